/* The part every marker shares: the log line written when it is loaded. */
#include <windows.h>

#include "marker.h"

/* Appends the DLL's own path as one line to the log when a process loads it; a log that cannot be
   opened does not stop the load. */
BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved)
{
    (void)pReserved;
    if (dwReason == DLL_PROCESS_ATTACH) {
        /* Two extra bytes for the line end, which replaces the terminator. */
        char szLine[MAX_PATH + 2];
        DWORD dwLength = GetModuleFileNameA(hInstance, szLine, MAX_PATH);
        szLine[dwLength++] = '\r';
        szLine[dwLength++] = '\n';
        HANDLE hLog = CreateFileA(MARKER_LOG, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (hLog != INVALID_HANDLE_VALUE) {
            DWORD dwWritten;
            WriteFile(hLog, szLine, dwLength, &dwWritten, NULL);
            CloseHandle(hLog);
        }
    }
    return TRUE;
}
