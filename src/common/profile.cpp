// Configuration file I/O around the line rules of profile_engine.cpp.
//
// The writer never edits in place: it writes the changed copy into a
// temporary file and copies that back. bProfileBusy keeps a message handler
// that runs during a wait from starting another profile routine half-way.
#include "profile.h"

#include <windows.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "../shell/settings.h"
#include "../shell/waits.h"
#include "files.h"
#include "journal.h"
#include "profile_engine.h"
#include "sessionlog.h"
#include "strutil.h"
#include "texts.h"

int bProfileBusy = 0;

namespace
{

constexpr unsigned NUMBER_TEXT = 128;
constexpr int COPY_TRIES = 5;

void EnterProfile()
{
    while (bProfileBusy)
        PumpWait(20);
    bProfileBusy = 1;
}

const char *OrNull(const char *psz)
{
    return psz ? psz : "NULL";
}

void ErrnoText(char *pszBuf, size_t nCapacity)
{
    FormatErrorText("Error: ", pszBuf, nCapacity, DWORD(errno));
}

class FileSource final : public ProfileSource
{
  public:
    explicit FileSource(FILE *fp) : m_fp(fp) {}
    bool ReadPiece(char *pszBuf, int nCapacity) override
    {
        return fgets(pszBuf, nCapacity, m_fp) != nullptr;
    }

  private:
    FILE *m_fp;
};

struct WriteContext {
    const char *pszSection, *pszKey, *pszValue, *pszPath;
};

void LogWriteProblem(const WriteContext &ctx, const char *pszFormat, ...) VLM_PRINTF(2, 3);
void LogWriteProblem(const WriteContext &ctx, const char *pszFormat, ...)
{
    char szMessage[2048];
    va_list args;
    va_start(args, pszFormat);
    FormatV(szMessage, sizeof szMessage, pszFormat, args);
    va_end(args);
    LogText(TXT_MY_WRITEPRIVATEPROFILESTRING_VERSION_S, PRODUCT_VERSION, OrNull(ctx.pszSection),
            OrNull(ctx.pszKey), OrNull(ctx.pszValue), ctx.pszPath, szMessage);
}

// Collects the lines and writes them in large blocks; a block that cannot be
// written in full is reported with the number of its first line's write.
class TempFileSink final : public ProfileSink
{
  public:
    TempFileSink(HANDLE hFile, const char *pszTmp, const WriteContext &ctx)
        : m_hFile(hFile), m_pszTmp(pszTmp), m_ctx(ctx)
    {
    }
    bool Write(const char *pszText, int nWrite) override
    {
        size_t nLen = strlen(pszText);
        if (m_nUsed + nLen > sizeof m_aBuffer && !Flush())
            return false;
        if (m_nUsed == 0)
            m_nFirstWrite = nWrite;
        memcpy(m_aBuffer + m_nUsed, pszText, nLen);
        m_nUsed += nLen;
        return true;
    }
    bool Flush()
    {
        DWORD dwDone = 0;
        bool bOk =
            m_nUsed == 0 ||
            (WriteFile(m_hFile, m_aBuffer, DWORD(m_nUsed), &dwDone, nullptr) && dwDone == m_nUsed);
        if (!bOk)
            LogWriteProblem(m_ctx, "fputs[%i](%s)==EOF.", m_nFirstWrite, m_pszTmp);
        m_nUsed = 0;
        return bOk;
    }

  private:
    HANDLE m_hFile;
    const char *m_pszTmp;
    const WriteContext &m_ctx;
    char m_aBuffer[16384];
    size_t m_nUsed = 0;
    int m_nFirstWrite = 0;
};

// The folder and file checks that precede every write; they concern the
// installation folder whatever file is written.
void CheckFolderAndFile(const WriteContext &ctx)
{
    char szErr[512];
    const char *pszDir = InstallSettings.szThisComputersDir;
    errno = 0;
    if (_access(pszDir, 0) != 0) {
        ErrnoText(szErr, sizeof szErr);
        LogWriteProblem(ctx, TextOf(TXT_ACCESS_SZTHISCOMPUTERSDIR_0_SAYS), pszDir, szErr);
        JournalCreateFolder(pszDir);
    }
    errno = 0;
    if (_access(pszDir, 6) != 0) {
        ErrnoText(szErr, sizeof szErr);
        LogWriteProblem(ctx, TextOf(TXT_ACCESS_SZTHISCOMPUTERSDIR_6_SAYS), pszDir, szErr);
        _chmod(pszDir, _S_IREAD | _S_IWRITE);
    }
    errno = 0;
    if (_access(ctx.pszPath, 0) != 0) {
        ErrnoText(szErr, sizeof szErr);
        LogWriteProblem(ctx, TextOf(TXT_ACCESS_PSZPROGRAMINI_0_SAYS), ctx.pszPath, szErr);
        errno = 0;
        int fd =
            JournalKeepFile(ctx.pszPath) == ERROR_SUCCESS
                ? _open(ctx.pszPath, _O_CREAT | _O_EXCL | _O_BINARY | _O_RDWR, _S_IREAD | _S_IWRITE)
                : -1;
        ErrnoText(szErr, sizeof szErr);
        if (fd >= 0) {
            _close(fd);
            LogWriteProblem(ctx, TextOf(TXT_OPEN_PSZPROGRAMINI_SAYS_S), ctx.pszPath, szErr);
        } else {
            LogWriteProblem(ctx, TextOf(TXT_OPEN_PSZPROGRAMINI_SAYS_S_2), ctx.pszPath, szErr);
        }
    }
    errno = 0;
    if (_access(ctx.pszPath, 6) != 0) {
        LogWriteProblem(ctx, TextOf(TXT_ACCESS_PSZPROGRAMINI_6_SAYS), ctx.pszPath);
        // Its protection comes back with the installation's rollback.
        if (JournalKeepFile(ctx.pszPath) == ERROR_SUCCESS)
            _chmod(ctx.pszPath, _S_IREAD | _S_IWRITE);
    }
}

// Work room for the passes of a batch: the text as read, and what every key
// may add to it.
struct BatchRoom {
    char *pA = nullptr, *pB = nullptr;
    size_t nCapacity = 0;
    ~BatchRoom()
    {
        free(pA);
        free(pB);
    }
};

int WriteLocked(const WriteContext &ctx, const ProfileSetting *aSettings, int nCount)
{
    CheckFolderAndFile(ctx);
    char szTmp[PROFILE_TEXT];
    TempPathFor(ctx.pszPath, TEMP_CONFIG, szTmp, sizeof szTmp);

    // Another program's moment with the file (a virus scanner) is waited out.
    FILE *fpIn = nullptr;
    WaitOutLocks(ctx.pszPath, LOCK_WAIT_MS, [&] {
        fpIn = fopen(ctx.pszPath, "rt");
        return fpIn ? DWORD(ERROR_SUCCESS) : GetLastError();
    });
    if (!fpIn) {
        LogWriteProblem(ctx, TextOf(TXT_FOPEN_PSZPROGRAMINI_R_COULD), ctx.pszPath);
        return 0;
    }
    DWORD dwTmpError = ERROR_SUCCESS;
    HANDLE hTmp = CreateNewFile(szTmp, GENERIC_READ | GENERIC_WRITE, &dwTmpError);
    if (hTmp == INVALID_HANDLE_VALUE) {
        fclose(fpIn);
        LogWriteProblem(ctx, TextOf(TXT_FOPEN_SZPROGRAMTMP_WBC_COULD), szTmp);
        return 0;
    }
    FileSource src(fpIn);
    TempFileSink sink(hTmp, szTmp, ctx);
    int nFailed = 0;
    if (nCount == 1) {
        nFailed = ProfileRewrite(src, sink, ctx.pszSection, ctx.pszKey, ctx.pszValue);
    } else {
        BatchRoom room;
        // A line ended by a line feed alone comes out with CR LF: the text
        // may grow by half before the keys add their lines.
        struct _stat st;
        size_t nFile = _stat(ctx.pszPath, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
        room.nCapacity = 2 * nFile + size_t(nCount) * PROFILE_PASS_GROWTH;
        room.pA = static_cast<char *>(malloc(room.nCapacity));
        room.pB = static_cast<char *>(malloc(room.nCapacity));
        if (room.pA && room.pB) {
            nFailed = ProfileRewriteSettings(src, sink, aSettings, nCount, room.pA, room.pB,
                                             room.nCapacity);
        } else {
            LogWriteProblem(ctx, TextOf(TXT_MALLOC_LU_FAILED_FOR),
                            static_cast<unsigned long>(room.nCapacity), nCount);
            nFailed = 1;
        }
    }
    if (!sink.Flush())
        nFailed++;
    // A read error is no end of the file: the copy would lack the rest.
    if (ferror(fpIn)) {
        char szErr[512];
        ErrnoText(szErr, sizeof szErr);
        LogWriteProblem(ctx, TextOf(TXT_FGETS_PSZPROGRAMINI_COULD_NOT), ctx.pszPath, szErr);
        nFailed++;
    }
    fclose(fpIn);
    if (!FlushFileBuffers(hTmp) && !nFailed) {
        LogWriteProblem(ctx, "fflush(%s)==EOF.", szTmp);
        nFailed = 1;
    }
    CloseHandle(hTmp);
    // A damaged copy must never replace the file, nor stay behind.
    if (nFailed) {
        DeleteFileA(szTmp);
        return 0;
    }

    // The new copy takes the file's name by renaming: an interrupted copy
    // back would leave a damaged file that the next write copies on. The
    // tries together wait out a hold of a few seconds.
    for (int nTry = 1; nTry <= COPY_TRIES; nTry++) {
        DWORD dwError = ReplaceFileWith(szTmp, ctx.pszPath, LOCK_WAIT_MS / COPY_TRIES);
        if (dwError == ERROR_SUCCESS)
            return 1;
        char szErr[512];
        FormatErrorText("Error: ", szErr, sizeof szErr, dwError);
        LogWriteProblem(ctx, TextOf(TXT_COPYFILE_TRY_I_COULD), nTry, szTmp, ctx.pszPath, szErr);
        // A plain sleep: dispatching here could start another profile
        // routine, which would wait for this one for ever.
        Sleep(20);
    }
    return 0;
}

} // namespace

namespace
{

void LogReadProblem(const char *pszSection, const char *pszKey, const char *pszDefault,
                    const char *pszPath, const char *pszWhat, const char *pszErr,
                    const char *pszReturned)
{
    LogText(TXT_MY_GETPRIVATEPROFILESTRING_VERSION_S, PRODUCT_VERSION, OrNull(pszSection),
            OrNull(pszKey), OrNull(pszDefault), pszPath, pszWhat, pszPath, pszErr, pszReturned);
}

// The run counts the configuration file's failed writes (the keys are
// missing) and does not end as complete with any.
int CountConfigFailure(int nResult, const char *pszPath)
{
    if (!nResult && StrEqualNoCase(pszPath, InstallSettings.szProgramIni))
        InstallSettings.nConfigWriteFailures++;
    return nResult;
}

} // namespace

unsigned My_GetPrivateProfileString(const char *pszSection, const char *pszKey,
                                    const char *pszDefault, char *pszOut, unsigned nSize,
                                    const char *pszPath)
{
    EnterProfile();
    if (nSize > PROFILE_TEXT)
        nSize = PROFILE_TEXT;
    char szValue[PROFILE_TEXT] = "";
    if (pszDefault)
        StrCopyN(szValue, pszDefault, nSize);

    if (FILE *fp = fopen(pszPath, "rt")) {
        FileSource src(fp);
        char szFound[PROFILE_TEXT];
        StrCopyN(szFound, szValue, sizeof szFound);
        ProfileFindValue(src, pszSection, pszKey, szFound, nSize);
        // A read error is no end of the file: what was found may be cut.
        if (ferror(fp)) {
            char szErr[512];
            ErrnoText(szErr, sizeof szErr);
            LogReadProblem(pszSection, pszKey, pszDefault, pszPath,
                           TextOf(TXT_FGETS_PSZPROGRAMINI_COULD_NOT_2), szErr, szValue);
        } else {
            StrCopyN(szValue, szFound, sizeof szValue);
        }
        fclose(fp);
    } else {
        char szErr[512];
        FormatErrorText("Error: ", szErr, sizeof szErr, GetLastError());
        LogReadProblem(pszSection, pszKey, pszDefault, pszPath,
                       TextOf(TXT_FOPEN_PSZPROGRAMINI_R_COULD_2), szErr, szValue);
    }
    if (nSize) {
        memset(pszOut, 0, nSize);
        StrCopyN(pszOut, szValue, nSize);
        TrimEnd(pszOut);
    }
    bProfileBusy = 0;
    return unsigned(strlen(nSize ? pszOut : ""));
}

int My_GetPrivateProfileKeys(const char *pszSection, char *pszKeys, unsigned nSize,
                             const char *pszPath)
{
    EnterProfile();
    int nKeys = 0;
    // Binary: in text mode the C library takes a Ctrl-Z for the end of the
    // file, and the keys after it would go unlisted, unchecked.
    if (FILE *fp = fopen(pszPath, "rb")) {
        FileSource src(fp);
        nKeys = ProfileListKeys(src, pszSection, pszKeys, nSize);
        // A read error is no end of the file: the list would lack the rest.
        if (ferror(fp)) {
            char szErr[512];
            ErrnoText(szErr, sizeof szErr);
            LogText(TXT_MY_GETPRIVATEPROFILEKEYS_VERSION_S, PRODUCT_VERSION, OrNull(pszSection),
                    pszPath, pszPath, szErr);
            nKeys = PROFILE_KEYS_UNREAD;
            if (nSize >= 2)
                pszKeys[0] = pszKeys[1] = '\0';
        }
        fclose(fp);
    } else {
        char szErr[512];
        FormatErrorText("Error: ", szErr, sizeof szErr, GetLastError());
        LogText(TXT_MY_GETPRIVATEPROFILEKEYS_VERSION_S_2, PRODUCT_VERSION, OrNull(pszSection),
                pszPath, pszPath, szErr);
        if (nSize >= 2)
            pszKeys[0] = pszKeys[1] = '\0';
    }
    bProfileBusy = 0;
    return nKeys;
}

int My_WritePrivateProfileString(const char *pszSection, const char *pszKey, const char *pszValue,
                                 const char *pszPath)
{
    EnterProfile();
    ProfileSetting set = {pszSection, pszKey, pszValue};
    int nResult = WriteLocked(WriteContext{pszSection, pszKey, pszValue, pszPath}, &set, 1);
    bProfileBusy = 0;
    return CountConfigFailure(nResult, pszPath);
}

// The log names the first key of the batch: its problems are the file's.
int My_WritePrivateProfileSettings(const ProfileSetting *aSettings, int nCount, const char *pszPath)
{
    if (nCount < 1)
        return 1;
    EnterProfile();
    const ProfileSetting &first = aSettings[0];
    int nResult = WriteLocked(WriteContext{first.pszSection, first.pszKey, first.pszValue, pszPath},
                              aSettings, nCount);
    bProfileBusy = 0;
    return CountConfigFailure(nResult, pszPath);
}

int32_t My_GetPrivateProfileInt(const char *pszSection, const char *pszKey, int32_t nDefault,
                                const char *pszPath)
{
    char szDefault[NUMBER_TEXT], szValue[NUMBER_TEXT];
    FormatN(szDefault, sizeof szDefault, "%i", int(nDefault));
    My_GetPrivateProfileString(pszSection, pszKey, szDefault, szValue, sizeof szValue, pszPath);
    return int32_t(strtol(szValue, nullptr, 10));
}

uint32_t My_GetPrivateProfileULong(const char *pszSection, const char *pszKey, uint32_t dwDefault,
                                   const char *pszPath)
{
    char szDefault[NUMBER_TEXT], szValue[NUMBER_TEXT];
    FormatN(szDefault, sizeof szDefault, "%lu", static_cast<unsigned long>(dwDefault));
    My_GetPrivateProfileString(pszSection, pszKey, szDefault, szValue, sizeof szValue, pszPath);
    return uint32_t(strtoul(szValue, nullptr, 0));
}

int My_WritePrivateProfileInt(const char *pszSection, const char *pszKey, int32_t nValue,
                              const char *pszPath)
{
    char szValue[NUMBER_TEXT];
    FormatN(szValue, sizeof szValue, "%i", int(nValue));
    return My_WritePrivateProfileString(pszSection, pszKey, szValue, pszPath);
}

int My_WritePrivateProfileULong(const char *pszSection, const char *pszKey, uint32_t dwValue,
                                const char *pszPath)
{
    char szValue[NUMBER_TEXT];
    FormatN(szValue, sizeof szValue, "%lu", static_cast<unsigned long>(dwValue));
    return My_WritePrivateProfileString(pszSection, pszKey, szValue, pszPath);
}
