// The changes an installation makes, each recorded in the journal with what
// undoes it before it is made. Without an installation being recorded (the
// uninstall, the modem tester) they are plain changes.
#include "journal.h"

#include "../printer/spooler_api.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "files.h"
#include "journal_store.h"
#include "sessionlog.h"

namespace
{

bool CoveredPath(const char *pszPath)
{
    char szKey[COVER_KEY_MAX];
    return JournalCoverKey(szKey, sizeof szKey, COVER_PATH, pszPath) && JournalCovered(szKey);
}

// Records a change unless the target is recorded already: ERROR_SUCCESS,
// or the error that must stop the change.
DWORD Record(char cKind, std::initializer_list<const char *> fields)
{
    if (!JournalRecordChange(cKind, fields.begin(), int(fields.size())))
        return ERROR_WRITE_FAULT;
    return ERROR_SUCCESS;
}

bool Recording()
{
    return JournalActive();
}

DWORD NoRecordPossible()
{
    return ERROR_WRITE_FAULT;
}

// A folder's change, recorded unless nothing is being recorded or the
// folder was recorded before: ERROR_SUCCESS, or the error that must stop it.
DWORD RecordFolder(char cKind, const char *pszPath)
{
    if (!Recording())
        return ERROR_SUCCESS;
    if (JournalBroken())
        return NoRecordPossible();
    return CoveredPath(pszPath) ? ERROR_SUCCESS : Record(cKind, {pszPath});
}

} // namespace

DWORD JournalCreateFolder(const char *pszPath, SECURITY_ATTRIBUTES *psa)
{
    if (FolderExists(pszPath))
        return ERROR_SUCCESS;
    if (DWORD dwError = RecordFolder(JkFolderNew, pszPath))
        return dwError;
    return CreateDirectoryA(pszPath, psa) || FolderExists(pszPath) ? ERROR_SUCCESS : GetLastError();
}

DWORD JournalRecordNewFolder(const char *pszPath)
{
    return RecordFolder(JkFolderNew, pszPath);
}

DWORD JournalRemoveFolder(const char *pszPath)
{
    if (!FolderExists(pszPath))
        return ERROR_SUCCESS;
    if (DWORD dwError = RecordFolder(JkFolderGone, pszPath))
        return dwError;
    return RemoveDirectoryA(pszPath) ? ERROR_SUCCESS : GetLastError();
}

DWORD JournalDeleteFile(const char *pszPath)
{
    DWORD dwAttr = GetFileAttributesA(pszPath);
    if (dwAttr == INVALID_FILE_ATTRIBUTES)
        return ERROR_SUCCESS;
    if (dwAttr & FILE_ATTRIBUTE_DIRECTORY)
        return ERROR_ACCESS_DENIED;
    if (Recording() && JournalBroken())
        return NoRecordPossible();
    if (Recording() && !CoveredPath(pszPath)) {
        // Moved aside rather than deleted, until the commit releases it; a
        // link is moved as the link.
        char szBackup[MAX_PATH];
        if (!FreshBackupPath(pszPath, szBackup, sizeof szBackup))
            return ERROR_FILENAME_EXCED_RANGE;
        if (DWORD dwError = Record(JkFileGone, {pszPath, szBackup}))
            return dwError;
        return MoveFileWaiting(pszPath, szBackup);
    }
    if (dwAttr & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(pszPath, dwAttr & ~DWORD(FILE_ATTRIBUTE_READONLY));
    return DeleteFileWaiting(pszPath);
}

DWORD JournalKeepFile(const char *pszPath)
{
    if (!Recording() || CoveredPath(pszPath))
        return ERROR_SUCCESS;
    if (JournalBroken())
        return NoRecordPossible();
    if (!FileExists(pszPath))
        return Record(JkFileNew, {pszPath});
    char szBackup[MAX_PATH];
    if (!FreshBackupPath(pszPath, szBackup, sizeof szBackup))
        return ERROR_FILENAME_EXCED_RANGE;
    if (DWORD dwError = Record(JkFileReplaced, {pszPath, szBackup}))
        return dwError;
    return CopyFileA(pszPath, szBackup, TRUE) ? ERROR_SUCCESS : GetLastError();
}

DWORD JournalMoveAside(const char *pszPath, char *pszBackup, size_t nCapacity, bool *pbMoved,
                       DWORD dwWaitMs)
{
    *pbMoved = false;
    if (!Recording() || CoveredPath(pszPath))
        return ERROR_SUCCESS;
    if (JournalBroken())
        return NoRecordPossible();
    if (!PathExists(pszPath))
        return Record(JkFileNew, {pszPath});
    if (!FreshBackupPath(pszPath, pszBackup, nCapacity))
        return ERROR_FILENAME_EXCED_RANGE;
    if (DWORD dwError = Record(JkFileReplaced, {pszPath, pszBackup}))
        return dwError;
    DWORD dwError = MoveFileWaiting(pszPath, pszBackup, dwWaitMs);
    *pbMoved = dwError == ERROR_SUCCESS;
    return dwError;
}

DWORD JournalClearForNewFile(const char *pszPath)
{
    if (PathExists(pszPath))
        if (DWORD dwError = JournalDeleteFile(pszPath))
            return dwError;
    if (!Recording() || CoveredPath(pszPath))
        return ERROR_SUCCESS;
    if (JournalBroken())
        return NoRecordPossible();
    return Record(JkFileNew, {pszPath});
}

// Registry.

namespace
{

// The key as the journal names it, in the 64-bit view when asked for.
REGSAM ViewOf(REGSAM samView)
{
    return samView & KEY_WOW64_64KEY;
}

bool KeyExists(HKEY hRoot, REGSAM samView, const char *pszKey)
{
    HKEY hKey;
    if (RegOpenKeyExA(hRoot, pszKey, 0, KEY_READ | ViewOf(samView), &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

} // namespace

LONG JournalCreateKey(HKEY hRoot, REGSAM samView, const char *pszKey, bool bOurs, HKEY *phKey)
{
    const char *pszRoot = JournalRootName(hRoot, samView);
    if (Recording()) {
        if (JournalBroken())
            return LONG(NoRecordPossible());
        char szPath[MAX_PATH];
        StrCopyN(szPath, pszKey, sizeof szPath);
        size_t nLength = strlen(szPath);
        // Each key made on the way, from the first missing one down.
        bool bMissing = false;
        for (size_t i = 1; i <= nLength; i++) {
            if (szPath[i] != '\\' && szPath[i] != '\0')
                continue;
            char c = szPath[i];
            szPath[i] = '\0';
            bMissing = bMissing || !KeyExists(hRoot, samView, szPath);
            char szCover[COVER_KEY_MAX];
            if (bMissing && JournalCoverKey(szCover, sizeof szCover, COVER_KEY, pszRoot, szPath) &&
                !JournalCovered(szCover)) {
                // The keys on the way are nobody's in particular; the key
                // itself is what the tag says.
                DWORD dwError;
                if (c) {
                    JournalTag plain(JOURNAL_TAG_PLAIN);
                    dwError = Record(JkKeyNew, {pszRoot, szPath});
                } else {
                    dwError = Record(JkKeyNew, {pszRoot, szPath});
                }
                if (dwError)
                    return LONG(dwError);
            }
            szPath[i] = c;
        }
        char szCover[COVER_KEY_MAX];
        if (!bMissing && bOurs && !JournalKeyIsNew(pszRoot, pszKey) &&
            JournalCoverKey(szCover, sizeof szCover, COVER_OURS, pszRoot, pszKey) &&
            !JournalCovered(szCover))
            if (DWORD dwError = Record(JkKeyOurs, {pszRoot, pszKey}))
                return LONG(dwError);
    }
    return RegCreateKeyExA(hRoot, pszKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS | ViewOf(samView), nullptr, phKey, nullptr);
}

LONG JournalSetValue(HKEY hKey, HKEY hRoot, REGSAM samView, const char *pszKey, const char *pszName,
                     DWORD dwType, const void *pData, DWORD cbData)
{
    if (Recording()) {
        if (JournalBroken())
            return LONG(NoRecordPossible());
        const char *pszRoot = JournalRootName(hRoot, samView);
        char szCover[COVER_KEY_MAX];
        if (!JournalKeyIsNew(pszRoot, pszKey) &&
            JournalCoverKey(szCover, sizeof szCover, COVER_VALUE, pszRoot, pszKey, pszName) &&
            !JournalCovered(szCover)) {
            BYTE abOld[JOURNAL_VALUE_MAX];
            DWORD dwOldType = 0, cbOld = sizeof abOld;
            LONG lResult = RegQueryValueExA(hKey, pszName, nullptr, &dwOldType, abOld, &cbOld);
            char szType[16] = "-", szHex[JOURNAL_VALUE_MAX * 2 + 1] = "";
            if (lResult == ERROR_SUCCESS) {
                FormatN(szType, sizeof szType, "%lu", static_cast<unsigned long>(dwOldType));
                JournalHexEncode(abOld, cbOld, szHex, sizeof szHex);
            } else if (lResult != ERROR_FILE_NOT_FOUND) {
                return lResult; // a value too large to keep is not changed
            }
            if (DWORD dwError = Record(JkValue, {pszRoot, pszKey, pszName, szType, szHex}))
                return LONG(dwError);
        }
    }
    return RegSetValueExA(hKey, pszName, 0, dwType, static_cast<const BYTE *>(pData), cbData);
}

// The Windows profile.

BOOL JournalWriteProfileString(const char *pszSection, const char *pszKey, const char *pszValue)
{
    if (Recording()) {
        if (JournalBroken())
            return FALSE;
        // The file as it was, for a rollback: Windows rewrites all of it. It
        // is the system's: an uninstall removes entries, never the file.
        char szWinIni[MAX_PATH] = "";
        GetWindowsDirectoryA(szWinIni, sizeof szWinIni);
        TrimEndBackslash(szWinIni);
        StrCatN(szWinIni, "\\win.ini", sizeof szWinIni);
        DWORD dwKept;
        {
            JournalTag system(JOURNAL_TAG_KEEP);
            dwKept = JournalKeepFile(szWinIni);
        }
        if (dwKept != ERROR_SUCCESS)
            return FALSE;
        char szCover[COVER_KEY_MAX], szOld[1024];
        // A section without keys is taken for one that is not there: once
        // its entries are undone, it goes too when nothing else is in it.
        if (JournalCoverKey(szCover, sizeof szCover, COVER_SECTION, pszSection) &&
            !JournalCovered(szCover) &&
            GetProfileStringA(pszSection, nullptr, "", szOld, sizeof szOld) == 0 &&
            Record(JkProfileSection, {pszSection}) != ERROR_SUCCESS)
            return FALSE;
        if (JournalCoverKey(szCover, sizeof szCover, COVER_ENTRY, pszSection, pszKey) &&
            !JournalCovered(szCover)) {
            GetProfileStringA(pszSection, pszKey, PROFILE_ABSENT, szOld, sizeof szOld);
            bool bThere = strcmp(szOld, PROFILE_ABSENT) != 0;
            if (Record(JkProfileEntry, {pszSection, pszKey, bThere ? "1" : "0",
                                        bThere ? szOld : ""}) != ERROR_SUCCESS)
                return FALSE;
        }
    }
    return WriteProfileStringA(pszSection, pszKey, pszValue);
}

// Printers.

BOOL JournalDeletePrinter(HANDLE hPrinter)
{
    const SpoolerApi &api = Spooler();
    if (!api.pDeletePrinter)
        return FALSE;
    if (Recording()) {
        if (JournalBroken() || !api.pGetPrinterA)
            return FALSE;
        DWORD dwNeeded = 0;
        api.pGetPrinterA(hPrinter, 2, nullptr, 0, &dwNeeded);
        BYTE *pBuf = dwNeeded ? static_cast<BYTE *>(malloc(dwNeeded)) : nullptr;
        if (!pBuf || !api.pGetPrinterA(hPrinter, 2, pBuf, dwNeeded, &dwNeeded)) {
            free(pBuf);
            return FALSE; // what cannot be brought back is not deleted
        }
        const PRINTER_INFO_2A &p = *reinterpret_cast<const PRINTER_INFO_2A *>(pBuf);
        char aszNumbers[5][16];
        const DWORD adwNumbers[5] = {p.Attributes, p.Priority, p.DefaultPriority, p.StartTime,
                                     p.UntilTime};
        for (int i = 0; i < 5; i++)
            FormatN(aszNumbers[i], sizeof aszNumbers[i], "%lu",
                    static_cast<unsigned long>(adwNumbers[i]));
        DWORD dwError =
            Record(JkPrinterGone,
                   {p.pPrinterName, p.pShareName, p.pPortName, p.pDriverName, p.pComment,
                    p.pLocation, p.pSepFile, p.pPrintProcessor, p.pDatatype, p.pParameters,
                    aszNumbers[0], aszNumbers[1], aszNumbers[2], aszNumbers[3], aszNumbers[4]});
        free(pBuf);
        if (dwError)
            return FALSE;
    }
    return api.pDeletePrinter(hPrinter);
}
