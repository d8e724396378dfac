/* wsock32.dll: the Windows Sockets 1.1 functions the log sender looks up. */
#include "marker.h"

/* Acts as a socket library that cannot start: WSAStartup returns an error, WSAGetLastError repeats
   the same code, and a caller that goes on regardless meets the failure value of each later call.
   Only WSACleanup reports success. */
MARKER_STUB(int, WSAStartup, (unsigned short wVersion, void *pData))
{
    return 10091;
}
MARKER_STUB(int, WSACleanup, (void))
{
    return 0;
}
MARKER_STUB(int, WSAGetLastError, (void))
{
    return 10091;
}
MARKER_STUB(unsigned long, socket, (int nAf, int nType, int nProtocol))
{
    /* All bits set is INVALID_SOCKET; 0 would pass for a valid socket. */
    return ~0ul;
}
MARKER_STUB(void *, gethostbyname, (const char *pszName))
{
    /* Null is this function's sign of a failed lookup. */
    return 0;
}
MARKER_STUB(int, connect, (unsigned long s, const void *pAddr, int nLength))
{
    return -1;
}
MARKER_STUB(int, send, (unsigned long s, const char *pBuf, int nLength, int nFlags))
{
    return -1;
}
MARKER_STUB(int, recv, (unsigned long s, char *pBuf, int nLength, int nFlags))
{
    return -1;
}
MARKER_STUB(int, select, (int n, void *pRead, void *pWrite, void *pExcept, const void *pTime))
{
    return -1;
}
MARKER_STUB(int, getsockopt, (unsigned long s, int nLevel, int nName, char *pVal, int *pnLength))
{
    return -1;
}
MARKER_STUB(int, ioctlsocket, (unsigned long s, long nCmd, unsigned long *pArg))
{
    return -1;
}
MARKER_STUB(int, closesocket, (unsigned long s))
{
    return -1;
}
