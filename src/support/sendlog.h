// Hand-over of the modem log to the support log sender (SendLogThread).
#pragma once

#include <windows.h>

#include <atomic>

// Set while a sending runs; the sender clears dwSendThreadId (release
// store) when it ends, and the waiting thread closes hSendThread after
// seeing it cleared.
extern std::atomic<DWORD> dwSendThreadId;
extern std::atomic<HANDLE> hSendThread;

// Starts the sender thread with copies of the subject and message (128 bytes
// each). pszLogText was allocated with malloc/calloc and always becomes the
// sender's: it releases it with free, also when it cannot start. Returns 1
// when the thread runs (hSendThread and dwSendThreadId then set), else 0.
// Messages of the sender are owned by hOwner.
int StartSendLogThread(HWND hOwner, const char *pszSubject, const char *pszMessage,
                       char *pszLogText /* released by the sender */);
