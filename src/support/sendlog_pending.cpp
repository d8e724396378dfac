// Stand-in until the log sender is built: sends nothing.
#include "sendlog.h"

#include <cstdlib>

std::atomic<DWORD> dwSendThreadId{0};
std::atomic<HANDLE> hSendThread{nullptr};

int StartSendLogThread(HWND, const char *, const char *, char *pszLogText)
{
    free(pszLogText);
    return 0;
}
