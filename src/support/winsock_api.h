// Windows Sockets 1.1, loaded from wsock32.dll when a log is sent: the
// installer itself must start on a machine without networking installed.
#pragma once

#include <winsock.h>

struct WinsockApi {
    decltype(&::WSAStartup) pWSAStartup;
    decltype(&::WSACleanup) pWSACleanup;
    decltype(&::WSAGetLastError) pWSAGetLastError;
    decltype(&::socket) pSocket;
    decltype(&::gethostbyname) pGetHostByName;
    decltype(&::connect) pConnect;
    decltype(&::send) pSend;
    decltype(&::recv) pRecv;
    decltype(&::select) pSelect;
    decltype(&::getsockopt) pGetSockOpt;
    decltype(&::ioctlsocket) pIoctlSocket;
    decltype(&::closesocket) pCloseSocket;
};

// The library's entry points, or null when it or one of them is missing.
// Loaded once and kept for the rest of the process.
const WinsockApi *LoadWinsock();
