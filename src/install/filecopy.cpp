// Copying a file in blocks and giving the copy the source's last-write time.
#include "filecopy.h"

#include <windows.h>

#include "../shell/waits.h"

namespace
{

constexpr DWORD BLOCK_SIZE = 8192;
constexpr int OPEN_ATTEMPTS = 50;
constexpr unsigned OPEN_RETRY_MS = 100;

HANDLE OpenForReading(const char *pszPath)
{
    return CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A source that another program holds briefly (a virus scanner, the process
// that just ended) is waited for rather than given up at once.
bool ReadSourceTime(const char *pszSource, FILETIME *pftWrite)
{
    HANDLE hSource = INVALID_HANDLE_VALUE;
    for (int i = 0; i < OPEN_ATTEMPTS; i++) {
        hSource = OpenForReading(pszSource);
        if (hSource != INVALID_HANDLE_VALUE)
            break;
        if (i + 1 < OPEN_ATTEMPTS)
            PumpWait(OPEN_RETRY_MS);
    }
    if (hSource == INVALID_HANDLE_VALUE)
        return false;
    bool bOk = GetFileTime(hSource, nullptr, nullptr, pftWrite) != FALSE;
    CloseHandle(hSource);
    return bOk;
}

// Copies until a read returns no bytes: a short read alone does not mean the
// end of the file.
bool CopyBlocks(HANDLE hSource, HANDLE hDest, char *pBuffer)
{
    for (;;) {
        DWORD dwRead = 0, dwWritten = 0;
        if (!ReadFile(hSource, pBuffer, BLOCK_SIZE, &dwRead, nullptr))
            return false;
        if (dwRead == 0)
            return true;
        if (!WriteFile(hDest, pBuffer, dwRead, &dwWritten, nullptr) || dwWritten != dwRead)
            return false;
    }
}

bool SetWriteTime(const char *pszDest, const FILETIME &ftWrite)
{
    HANDLE hDest = CreateFileA(pszDest, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hDest == INVALID_HANDLE_VALUE)
        return false;
    bool bOk = SetFileTime(hDest, nullptr, nullptr, &ftWrite) != FALSE;
    CloseHandle(hDest);
    return bOk;
}

} // namespace

int CopyFileKeepTime(const char *pszSource, const char *pszDest, int bKeepTime)
{
    char *pBuffer = static_cast<char *>(GlobalAlloc(GPTR, BLOCK_SIZE));
    if (!pBuffer)
        return 0;
    int nResult = 0;
    FILETIME ftWrite = {};
    HANDLE hSource = INVALID_HANDLE_VALUE, hDest = INVALID_HANDLE_VALUE;
    if (bKeepTime == 1 && !ReadSourceTime(pszSource, &ftWrite))
        goto done;
    hSource = OpenForReading(pszSource);
    if (hSource == INVALID_HANDLE_VALUE)
        goto done;
    hDest = CreateFileA(pszDest, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hDest == INVALID_HANDLE_VALUE)
        goto done;
    // On the disk before anything renames it into place.
    if (!CopyBlocks(hSource, hDest, pBuffer) || !FlushFileBuffers(hDest))
        goto done;
    CloseHandle(hSource);
    CloseHandle(hDest);
    hSource = hDest = INVALID_HANDLE_VALUE;
    if (bKeepTime == 1 && !SetWriteTime(pszDest, ftWrite))
        goto done;
    nResult = 1;
done:
    if (hSource != INVALID_HANDLE_VALUE)
        CloseHandle(hSource);
    if (hDest != INVALID_HANDLE_VALUE)
        CloseHandle(hDest);
    GlobalFree(pBuffer);
    return nResult;
}
