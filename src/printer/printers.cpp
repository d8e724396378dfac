// Printers of the spooler by name.
#include "printers.h"

#include <cstring>

#include "../common/journal.h"
#include "../common/makepath.h"
#include "../common/sessionlog.h"
#include "../common/strutil.h"
#include "../shell/msgbox.h"
#include "spooler_api.h"
#include "../common/texts.h"

int DeletePrinterByName(const char *pszName)
{
    const SpoolerApi &api = Spooler();
    if (!api.pOpenPrinterA || !api.pDeletePrinter || !api.pClosePrinter)
        return 0;
    PRINTER_DEFAULTSA pd = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE hPrinter = nullptr;
    if (!api.pOpenPrinterA(const_cast<char *>(pszName), &hPrinter, &pd))
        return 0;
    // An installation records it with its settings, to add it back should
    // the installation not complete; an uninstall never does.
    JournalTag keep(JOURNAL_TAG_KEEP);
    int nResult = JournalDeletePrinter(hPrinter) ? 1 : 0;
    api.pClosePrinter(hPrinter);
    return nResult;
}

bool SpoolerDriverDirectory(HWND hOwner, const char *pszEnvironment, char *pszDir, size_t nCapacity)
{
    char szDir[MAX_PATH + 1] = "";
    DWORD dwNeeded = 0;
    auto pfnDriverDir = Spooler().pGetPrinterDriverDirectoryA;
    SetLastError(pfnDriverDir ? 0 : ERROR_PROC_NOT_FOUND);
    BOOL bAnswered =
        pfnDriverDir && pfnDriverDir(nullptr, const_cast<char *>(pszEnvironment), 1,
                                     reinterpret_cast<BYTE *>(szDir), MAX_PATH, &dwNeeded);
    DWORD dwError = GetLastError();
    TrimEndBackslash(szDir);
    // Only a full path will do: an empty or relative answer would put the
    // driver files where nothing looks for them. The spooler makes an
    // environment's folder when it first needs it, so a missing one is made.
    bool bFullPath = AsciiUpper(szDir[0]) >= 'A' && AsciiUpper(szDir[0]) <= 'Z' &&
                     szDir[1] == ':' && szDir[2] == '\\';
    if (bAnswered && bFullPath && strlen(szDir) < nCapacity &&
        (FolderExists(szDir) || MakePath(hOwner, szDir, false))) {
        StrCopyN(pszDir, szDir, nCapacity);
        return true;
    }
    char szErr[512];
    FormatErrorText("Error: ", szErr, sizeof szErr, dwError);
    const char *pszEnv = pszEnvironment ? pszEnvironment : "this computer";
    LogText(TXT_GETPRINTERDRIVERDIRECTORY_S_GAVE_NO, pszEnv, szDir, szErr);
    ShowMessageF(hOwner, CAPTION_INSTALL, MB_OK | MB_ICONERROR, TextOf(TXT_THE_PRINT_SPOOLER_DID),
                 pszEnv, szErr, PRODUCT_NAME);
    return false;
}
