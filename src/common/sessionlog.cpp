// The session log. Entries from the GUI thread and the modem search thread
// are serialised by one lock held from the size check to the close.
#include "sessionlog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "../shell/settings.h"
#include "files.h"
#include "logformat.h"
#include "profile.h"

namespace
{

class LogLock
{
  public:
    LogLock() { InitializeCriticalSection(&m_cs); }
    void Enter() { EnterCriticalSection(&m_cs); }
    void Leave() { LeaveCriticalSection(&m_cs); }

  private:
    CRITICAL_SECTION m_cs;
};

LogLock s_logLock;

bool WriteText(int fd, const char *psz)
{
    unsigned n = unsigned(strlen(psz));
    return _write(fd, psz, n) == int(n);
}

void WriteBannerLines(int fd, FILE *fp, const char *pszPath)
{
    char szLine[512];
    for (int i = 1;
         FormatLogBannerLine(i, szLine, sizeof szLine - 2, InstallSettings.szPlatformText, pszPath);
         i++) {
        StrCatN(szLine, "\r\n", sizeof szLine);
        if (fp)
            fputs(szLine, fp);
        else
            WriteText(fd, szLine);
    }
}

void CreateWithBanner(const char *pszPath)
{
    int fd = _open(pszPath, _O_CREAT | _O_TRUNC | _O_BINARY | _O_RDWR, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return;
    WriteBannerLines(fd, nullptr, pszPath);
    char szStamp[LOG_STAMP_SIZE + 8];
    FormatTimeStamp(szStamp, LOG_STAMP_SIZE);
    StrCatN(szStamp, "\r\n\r\n", sizeof szStamp);
    WriteText(fd, szStamp);
    _close(fd);
}

// Keeps the newer part: a fresh banner, then the lines from about byte 10000.
// The new log replaces the old one only when it was read and written in
// full: a full disk or a read error keeps the old log.
void CutBack(const char *pszPath)
{
    char szTmp[PATH_SIZE];
    TempPathFor(pszPath, TEMP_CONFIG, szTmp, sizeof szTmp);
    FILE *fpOld = fopen(pszPath, "rt");
    if (!fpOld)
        return;
    FILE *fpNew = fopen(szTmp, "wbc");
    if (!fpNew) {
        fclose(fpOld);
        return;
    }
    WriteBannerLines(-1, fpNew, pszPath);
    char szStamp[LOG_STAMP_SIZE];
    fputs("Log ajusted...\r\n", fpNew);
    fputs(FormatTimeStamp(szStamp, sizeof szStamp), fpNew);
    fputs("\r\n\r\n", fpNew);
    char szPiece[LOG_CUT_PIECE];
    bool bCopying = false;
    while (fgets(szPiece, sizeof szPiece, fpOld)) {
        if (!bCopying && ftell(fpOld) >= LOG_CUT_OFFSET)
            bCopying = true;
        if (bCopying) {
            TrimEnd(szPiece);
            fputs(szPiece, fpNew);
            fputs("\r\n", fpNew);
        }
    }
    bool bOk = !ferror(fpOld) && fflush(fpNew) == 0 && !ferror(fpNew);
    fclose(fpOld);
    bOk = fclose(fpNew) == 0 && bOk;
    if (!bOk || ReplaceFileUnrecorded(szTmp, pszPath) != ERROR_SUCCESS)
        DeleteFileA(szTmp);
}

void AppendEntry(int bStamp, int bBlank, const char *pszMessage)
{
    const char *pszPath = InstallSettings.szMainLogPath;
    if (_access(pszPath, 0) != 0)
        CreateWithBanner(pszPath);
    struct _stat st;
    if (_stat(pszPath, &st) == 0 && st.st_size > LOG_SIZE_LIMIT)
        CutBack(pszPath);

    FormatN(InstallSettings.szMainLogPath, sizeof InstallSettings.szMainLogPath, "%s\\main_log.txt",
            InstallSettings.szSessionsDir);
    int fd = _open(pszPath, _O_APPEND | _O_BINARY | _O_RDWR);
    if (fd < 0)
        return;
    bool bMessage = true;
    if (bStamp) {
        char szStamp[128];
        FormatTimeStamp(szStamp, sizeof szStamp - 2);
        StrCatN(szStamp, "\r\n", sizeof szStamp);
        bMessage = WriteText(fd, szStamp);
    }
    if (bMessage && WriteText(fd, pszMessage) && bBlank)
        WriteText(fd, "\r\n");
    _close(fd);
}

void WriteSessionLogV(int bStamp, int bBlank, const char *pszFormat, va_list args)
{
    char szMessage[LOG_MESSAGE_SIZE] = "";
    // Room for 4093 characters; a longer message is not logged at all.
    if (FormatV(szMessage, LOG_MESSAGE_SIZE - 2, pszFormat, args) < 0)
        return;
    TrimEnd(szMessage);
    StrCatN(szMessage, "\r\n", sizeof szMessage);

    s_logLock.Enter();
    AppendEntry(bStamp, bBlank, szMessage);
    s_logLock.Leave();
}

} // namespace

void WriteSessionLog(int bStamp, int bBlank, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    WriteSessionLogV(bStamp, bBlank, pszFormat, args);
    va_end(args);
}

void LogText(TextId nFormat, ...)
{
    va_list args;
    va_start(args, nFormat);
    WriteSessionLogV(1, 1, TextOf(nFormat), args);
    va_end(args);
}

char *FormatTimeStamp(char *pszBuf, size_t nCapacity)
{
    time_t now = time(nullptr);
    const struct tm *pTm = localtime(&now);
    if (!pTm) {
        StrCopyN(pszBuf, "", nCapacity);
        return pszBuf;
    }
    return FormatTimeStampParts(pszBuf, nCapacity, pTm->tm_year + 1900, pTm->tm_mon + 1,
                                pTm->tm_mday, pTm->tm_hour, pTm->tm_min, pTm->tm_sec);
}

char *FormatErrorText(const char *pszPrefix, char *pszBuf, size_t nCapacity, DWORD dwError)
{
    memset(pszBuf, 0, nCapacity);
    char szSystem[1024] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), szSystem, sizeof szSystem, nullptr);
    FormatN(pszBuf, nCapacity, "%s%s", pszPrefix, szSystem);
    TrimEnd(pszBuf);
    return pszBuf;
}
