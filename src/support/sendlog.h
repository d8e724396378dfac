// Sending the modem log to the maker's support form, on a thread of its own.
#pragma once

#include <windows.h>

#include <atomic>

// The sender makes up to three attempts; each ends its name lookup, its
// connect, its sending and its wait for the reply at deadlines of their own,
// so that a resolver or a host that never answers, or a server that takes
// the connection and never reads, cannot hold it for good.
constexpr int SEND_LOG_ATTEMPTS = 3;
constexpr DWORD SEND_LOG_LOOKUP_MS = 10000;
constexpr DWORD SEND_LOG_CONNECT_MS = 10000;
constexpr DWORD SEND_LOG_SENDING_MS = 10000;
constexpr DWORD SEND_LOG_REPLY_MS = 10000;
// The sender's longest run.
constexpr DWORD SEND_LOG_LONGEST_MS =
    SEND_LOG_ATTEMPTS *
    (SEND_LOG_LOOKUP_MS + SEND_LOG_CONNECT_MS + SEND_LOG_SENDING_MS + SEND_LOG_REPLY_MS);

// Set while the sender runs; the thread clears dwSendThreadId as its last
// act (release), and the waiting thread reads it with acquire order.
extern std::atomic<DWORD> dwSendThreadId;
extern std::atomic<HANDLE> hSendThread;
// The support web server; a setting, replaceable for tests.
extern const char *pszSupportHost;

// Hands the log over and starts the sender. pszLogText is allocated with
// calloc and released by the sender (also when it cannot start). Returns 1
// when the thread runs.
int StartSendLogThread(HWND hOwner, const char *pszSubject, const char *pszMessage,
                       char *pszLogText);
// Starts Windows Sockets 1.1 once per process; 1 when that version runs.
int StartNetworking();
