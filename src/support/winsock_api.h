// Windows Sockets 1.1, loaded from wsock32.dll when a log is sent: the
// installer itself must start on a machine without networking installed.
#pragma once

#include <winsock.h>

#include "../common/sysdll.h"

// The functions the log sender calls; a pointer p<name> of each one's type.
#define VLM_WINSOCK_FUNCTIONS(X)                                                                   \
    X(WSAStartup)                                                                                  \
    X(WSACleanup)                                                                                  \
    X(WSAGetLastError)                                                                             \
    X(socket)                                                                                      \
    X(gethostbyname)                                                                               \
    X(connect)                                                                                     \
    X(send)                                                                                        \
    X(recv)                                                                                        \
    X(select)                                                                                      \
    X(getsockopt)                                                                                  \
    X(ioctlsocket)                                                                                 \
    X(closesocket)

struct WinsockApi {
    VLM_WINSOCK_FUNCTIONS(VLM_DLL_TABLE_FIELD)
};

// The library's entry points, or null when it or one of them is missing.
// Loaded once and kept for the rest of the process.
const WinsockApi *LoadWinsock();
