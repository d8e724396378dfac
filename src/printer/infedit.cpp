// Printer INF editing: the driver files go into the system folders, and the
// maker, model and driver sections into MSPRINT.INF, NTPRINT.INF or
// PRINTER.INF, so that Windows offers the fax printer.
#include "infedit.h"

#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "../common/journal.h"
#include "../common/profile.h"
#include "../common/sessionlog.h"
#include "../install/payload.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "driver_variants.h"
#include "printers.h"
#include "../common/texts.h"

namespace
{

const char MAKER_LINE[] = "\"Quandermill\"\r\n";
const char NT_PRINTER[] = "\"Quandermill NT Print to Fax\"";
// The driver names the printers of the INF procedures have (pointers: the
// same texts elsewhere are then stored once).
const char *const NT_DRIVER = "Quandermill NT Print to Fax";
const char *const W9X_DRIVER = "Quandermill Print to Fax";

void ShowModifyMessage(HWND hOwner, const char *pszInf, int nNumber)
{
    ShowMessageF(hOwner, CAPTION_INSTALL, MB_OK | MB_ICONERROR, TextOf(TXT_UNABLE_TO_MODIFY_S),
                 pszInf, nNumber);
}

void InfFolderPath(char *pszPath, size_t nCapacity, const char *pszName)
{
    char szWinDir[MAX_PATH] = "";
    GetWindowsDirectoryA(szWinDir, sizeof szWinDir);
    TrimEndBackslash(szWinDir);
    FormatN(pszPath, nCapacity, "%s\\inf\\%s", szWinDir, pszName);
}

// True when a line of the file satisfies the test; a file that does not open
// holds no such line.
bool InfHasLine(const char *pszInf, bool (*pfnTest)(const char *))
{
    int fd = _open(pszInf, _O_RDONLY | _O_BINARY);
    if (fd < 0)
        return false;
    char szPiece[INF_PIECE_MAX + 1];
    int nLength, nLast;
    bool bFound = false;
    do {
        nLast = ReadInfLine(fd, szPiece, &nLength);
        bFound = pfnTest(szPiece);
    } while (!bFound && nLast > 0);
    _close(fd);
    return bFound;
}

// The driver's files: the uninstall removes them unless a printer still
// uses the driver.
int WriteNtDriverFile(const char *pszFolder, const char *pszName)
{
    JournalTag driver(JOURNAL_TAG_DRIVER, NT_DRIVER);
    char szPath[MAX_PATH];
    JoinPath(szPath, sizeof szPath, pszFolder, pszName);
    return ExtractPayload(167, szPath, 1);
}

// The KX_PN_NT.DLL copies of both NT procedures, and the empty .drv marker.
int WriteNtDriverFiles(HWND hOwner, const char *pszSysDir)
{
    char szDriverDir[MAX_PATH];
    if (!WriteNtDriverFile(pszSysDir, "KX_PN_NT.DLL"))
        return 0;
    // The NT driver is an x86 one, whatever process installs it.
    if (!SpoolerDriverDirectory(hOwner, "Windows NT x86", szDriverDir, sizeof szDriverDir))
        return 0;
    // The version-1 folder belongs to the spooler; it is not made here.
    if (!WriteNtDriverFile(szDriverDir, "KX_PN_NT.DLL") ||
        !WriteNtDriverFile(szDriverDir, "1\\KX_PN_NT.DLL"))
        return 0;
    JournalTag driver(JOURNAL_TAG_DRIVER, NT_DRIVER);
    char szPath[MAX_PATH];
    JoinPath(szPath, sizeof szPath, pszSysDir, "kx_pn_nt.drv");
    if (JournalKeepFile(szPath) != ERROR_SUCCESS)
        return 0;
    int fd = _open(szPath, _O_CREAT | _O_TRUNC | _O_BINARY | _O_RDWR, _S_IREAD | _S_IWRITE);
    if (fd >= 0)
        _close(fd);
    return 1;
}

// The copy of the INF file with the maker's line, written beside it and put
// in its place only when read and written in full: a failed read is no end
// of the file, and a failed rename leaves the old file as it was.
class InfCopy
{
  public:
    explicit InfCopy(const char *pszInf) : m_pszInf(pszInf)
    {
        TempPathFor(pszInf, TEMP_INF, m_szTmp, sizeof m_szTmp);
    }
    ~InfCopy()
    {
        if (m_fdIn >= 0)
            _close(m_fdIn);
        if (m_fdOut >= 0)
            _close(m_fdOut);
        if (!m_bPlaced)
            DeleteFileA(m_szTmp);
    }
    // Another program's moment with the file is waited out.
    bool OpenInput()
    {
        WaitOutLocks(m_pszInf, LOCK_WAIT_MS, [&] {
            m_fdIn = _open(m_pszInf, _O_RDONLY | _O_BINARY);
            return m_fdIn >= 0 ? DWORD(ERROR_SUCCESS) : GetLastError();
        });
        return m_fdIn >= 0;
    }
    // The copy is made new, never through a file or link already there.
    bool OpenOutput()
    {
        if (JournalClearForNewFile(m_szTmp) != ERROR_SUCCESS)
            return false;
        m_fdOut = _open(m_szTmp, _O_CREAT | _O_EXCL | _O_BINARY | _O_RDWR, _S_IREAD | _S_IWRITE);
        return m_fdOut >= 0;
    }
    // The next piece; false at the end of the file or on a read error.
    bool Read(char *pszPiece, int *pnLength)
    {
        int nRead = ReadInfLine(m_fdIn, pszPiece, pnLength);
        if (nRead < 0)
            Fail("reading", GetLastError());
        return nRead > 0;
    }
    bool Write(const char *pData, int nLength)
    {
        if (nLength == 0 || _write(m_fdOut, pData, unsigned(nLength)) == nLength)
            return true;
        // A disk that fills takes fewer bytes without an error of its own.
        DWORD dwError = GetLastError();
        Fail("writing", dwError ? dwError : ERROR_DISK_FULL);
        return false;
    }
    bool Failed() const { return m_bFailed; }
    // Closes both files and renames the copy into place; false (logged) when
    // anything failed, the INF file then being the old one.
    bool Place()
    {
        _close(m_fdIn);
        m_fdIn = -1;
        // On the disk before it is renamed into place.
        if (!m_bFailed && _commit(m_fdOut) != 0)
            Fail("writing", GetLastError());
        if (_close(m_fdOut) != 0)
            Fail("writing", GetLastError());
        m_fdOut = -1;
        if (m_bFailed)
            return false;
        DWORD dwError = ReplaceFileWith(m_szTmp, m_pszInf);
        if (dwError != ERROR_SUCCESS) {
            LogFailure("replacing", dwError);
            return false;
        }
        return m_bPlaced = true;
    }

  private:
    void Fail(const char *pszWhat, DWORD dwError)
    {
        if (!m_bFailed)
            LogFailure(pszWhat, dwError);
        m_bFailed = true;
    }
    void LogFailure(const char *pszWhat, DWORD dwError)
    {
        char szErr[512];
        FormatErrorText("Error: ", szErr, sizeof szErr, dwError);
        LogText(TXT_PATCHPRINTERINF_S_S_THROUGH, pszWhat, m_pszInf, m_szTmp, szErr);
    }
    const char *m_pszInf;
    char m_szTmp[MAX_PATH];
    int m_fdIn = -1, m_fdOut = -1;
    bool m_bFailed = false, m_bPlaced = false;
};

// Windows 9x: copies MSPRINT.INF with the maker's line after the
// [Manufacturer] header. False (reported) when it could not.
bool InsertMaker9x(HWND hOwner, const char *pszInf)
{
    InfCopy copy(pszInf);
    if (!copy.OpenInput()) {
        ShowModifyMessage(hOwner, pszInf, 2);
        // A missing file is made by the model lines that follow.
        return !FileExists(pszInf);
    }
    if (!copy.OpenOutput()) {
        ShowModifyMessage(hOwner, pszInf, 1);
        return false;
    }
    char szPiece[INF_PIECE_MAX + sizeof MAKER_LINE];
    int nLength;
    bool bMore;
    do {
        bMore = copy.Read(szPiece, &nLength);
        if (InfPieceIsManufacturer9x(szPiece)) {
            memcpy(szPiece + nLength, MAKER_LINE, sizeof MAKER_LINE);
            nLength += int(sizeof MAKER_LINE - 1);
        }
    } while (copy.Write(szPiece, nLength) && bMore);
    if (copy.Place())
        return true;
    ShowModifyMessage(hOwner, pszInf, 4);
    return false;
}

// NT 4: adds the maker's line to [Manufacturer], keeping the lines there;
// the file gets the section when it has none. A missing file is made by the
// model lines that follow. False (logged) when the copy failed.
bool InsertMakerNt(const char *pszInf)
{
    if (!FileExists(pszInf))
        return true;
    InfCopy copy(pszInf);
    if (!copy.OpenInput() || !copy.OpenOutput())
        return false;
    char szPiece[INF_PIECE_MAX + 1];
    int nLength;
    bool bMore, bOk, bInserted = false, bLastEndsLine = true;
    do {
        bMore = copy.Read(szPiece, &nLength);
        bOk = copy.Write(szPiece, nLength);
        if (nLength)
            bLastEndsLine = szPiece[nLength - 1] == '\n';
        if (bOk && !bInserted && InfLineIsManufacturerNt(szPiece)) {
            if (!bLastEndsLine)
                bOk = copy.Write("\r\n", 2);
            bOk = bOk && copy.Write(MAKER_LINE, int(sizeof MAKER_LINE - 1));
            bInserted = bLastEndsLine = true;
        }
    } while (bOk && bMore);
    if (bOk && !bInserted && !copy.Failed()) {
        if (!bLastEndsLine)
            bOk = copy.Write("\r\n", 2);
        const char szSection[] = "[Manufacturer]\r\n";
        bOk = bOk && copy.Write(szSection, int(sizeof szSection - 1)) &&
              copy.Write(MAKER_LINE, int(sizeof MAKER_LINE - 1));
    }
    return copy.Place();
}

// A protected INF file is refused whole: it keeps its protection and its
// text, and the installation does not go on without the driver.
bool IsReadOnly(const char *pszPath)
{
    DWORD dwAttr = GetFileAttributesA(pszPath);
    return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_READONLY);
}

// Each procedure's edit is one unit: the model and driver lines go in with
// one rewrite, and when any step fails the installation ends and its
// rollback puts the whole file back.
int Win9xProcedure(HWND hOwner, const char *pszSysDir)
{
    char szPath[MAX_PATH];
    JoinPath(szPath, sizeof szPath, pszSysDir, "UNIDRV.dll");
    // The system's own universal driver is never replaced; one written here
    // is shared with the other printers and stays after an uninstall.
    {
        JournalTag shared(JOURNAL_TAG_KEEP);
        if (!FileExists(szPath) && !ExtractPayload(165, szPath, 1))
            return 0;
    }
    {
        JournalTag driver(JOURNAL_TAG_DRIVER, W9X_DRIVER);
        JoinPath(szPath, sizeof szPath, pszSysDir, "kx_pn_95.drv");
        if (!ExtractPayload(166, szPath, 1))
            return 0;
    }
    char szInf[MAX_PATH];
    InfFolderPath(szInf, sizeof szInf, "MSPRINT.INF");
    if (IsReadOnly(szInf)) {
        ShowModifyMessage(hOwner, szInf, 4);
        return 0;
    }
    if (!InfHasLine(szInf, InfPieceHasMaker9x) && !InsertMaker9x(hOwner, szInf))
        return 0;
    const ProfileSetting aLines[] = {
        {"Quandermill", "\"Quandermill Print to Fax\"", "kx_pn_95.drv"},
        {"kx_pn_95.drv", "CopyFiles", "@kx_pn_95.drv,UNI"},
        {"kx_pn_95.drv", "DataSection", "UNI_DATA"},
    };
    if (!My_WritePrivateProfileSettings(aLines, 3, szInf)) {
        ShowModifyMessage(hOwner, szInf, 3);
        return 0;
    }
    return 1;
}

int Nt4Procedure(HWND hOwner, const char *pszSysDir)
{
    if (!WriteNtDriverFiles(hOwner, pszSysDir))
        return 0;
    char szInf[MAX_PATH];
    InfFolderPath(szInf, sizeof szInf, "NTPRINT.INF");
    const ProfileSetting aLines[] = {
        {"Quandermill", NT_PRINTER, "kx_pn_nt.dll"},
        {"kx_pn_nt.dll", "CopyFiles", "@kx_pn_nt.dll,RASDD"},
        {"kx_pn_nt.dll", "DataSection", "RASDD_DATA"},
    };
    if (IsReadOnly(szInf) || (!InfHasLine(szInf, InfLineHasMakerNt) && !InsertMakerNt(szInf)) ||
        !My_WritePrivateProfileSettings(aLines, 3, szInf)) {
        ShowMessageF(hOwner, CAPTION_INSTALL, MB_OK | MB_ICONERROR, TextOf(TXT_LOCKED_TEXT),
                     "NTPRINT.INF");
        return 0;
    }
    return 1;
}

int Nt35Procedure(HWND hOwner, const char *pszSysDir)
{
    if (!WriteNtDriverFiles(hOwner, pszSysDir))
        return 0;
    char szInf[MAX_PATH];
    JoinPath(szInf, sizeof szInf, pszSysDir, "PRINTER.INF");
    const ProfileSetting aLines[] = {
        {"Options", NT_PRINTER, "rasddui, kx_pn_nt, rasdd"},
        {"OptionsTextENG", NT_PRINTER, NT_PRINTER},
        {"Files-PrinterData", "kx_pn_nt", "13,kx_pn_nt.dll , SIZE=25600"},
    };
    if (IsReadOnly(szInf) || !My_WritePrivateProfileSettings(aLines, 3, szInf)) {
        ShowMessageF(hOwner, CAPTION_INSTALL, MB_OK | MB_ICONERROR, TextOf(TXT_LOCKED_TEXT),
                     "PRINTER.INF");
        return 0;
    }
    return 1;
}

} // namespace

int ReadInfLine(int fd, char *pszPiece, int *pnLength)
{
    memset(pszPiece, 0, INF_PIECE_MAX + 1);
    int nLength = 0, nRead;
    do {
        nRead = _read(fd, pszPiece + nLength, 1);
        if (nRead <= 0)
            break;
    } while (pszPiece[nLength++] != '\n' && nLength < INF_PIECE_MAX);
    *pnLength = nLength;
    return nRead;
}

int PatchPrinterInf(HWND hOwner)
{
    char szSysDir[MAX_PATH];
    GetSystemFolder(szSysDir, sizeof szSysDir);
    switch (InfProcedureOf(InstallSettings.byWinType)) {
    case InfWin9x:
        return Win9xProcedure(hOwner, szSysDir);
    case InfNt35:
        return Nt35Procedure(hOwner, szSysDir);
    case InfNt4:
        return Nt4Procedure(hOwner, szSysDir);
    default:
        return 1;
    }
}
