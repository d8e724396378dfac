// Run-time binding of wsock32.dll.
#include "winsock_api.h"

namespace
{

template <typename T> bool Bind(HMODULE hLib, const char *pszName, T *ppfn)
{
    *ppfn = reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddress(hLib, pszName)));
    return *ppfn != nullptr;
}

} // namespace

const WinsockApi *LoadWinsock()
{
    static WinsockApi s_api;
    static int s_nState = 0; // 0 not tried, 1 bound, 2 missing
    if (s_nState == 0) {
        HMODULE hLib = LoadLibraryA("wsock32.dll");
        WinsockApi &a = s_api;
        bool bOk = hLib && Bind(hLib, "WSAStartup", &a.pWSAStartup) &&
                   Bind(hLib, "WSACleanup", &a.pWSACleanup) &&
                   Bind(hLib, "WSAGetLastError", &a.pWSAGetLastError) &&
                   Bind(hLib, "socket", &a.pSocket) &&
                   Bind(hLib, "gethostbyname", &a.pGetHostByName) &&
                   Bind(hLib, "connect", &a.pConnect) && Bind(hLib, "send", &a.pSend) &&
                   Bind(hLib, "recv", &a.pRecv) && Bind(hLib, "select", &a.pSelect) &&
                   Bind(hLib, "getsockopt", &a.pGetSockOpt) &&
                   Bind(hLib, "ioctlsocket", &a.pIoctlSocket) &&
                   Bind(hLib, "closesocket", &a.pCloseSocket);
        s_nState = bOk ? 1 : 2;
    }
    return s_nState == 1 ? &s_api : nullptr;
}
