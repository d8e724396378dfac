// Undoing one journal record: for a rollback, back to what was there before
// the change; for the uninstall, also removing what is ours.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "../printer/spooler_api.h"
#include "../uninstall/uninstall.h"
#include "files.h"
#include "journal.h"
#include "journal_store.h"
#include "sessionlog.h"
#include "sysdll.h"
#include "texts.h"

namespace
{

// The result is always false, so a caller can log and fail in one return statement. The text names
// field 1, which for registry records is the root and not the key.
bool Failed(const JournalRecord &r, const char *pszWhat, DWORD dwError)
{
    char szErr[512];
    FormatErrorText("Error: ", szErr, sizeof szErr, dwError);
    LogText(TXT_JOURNAL_COULD_NOT_S, pszWhat, r.nFields > 1 ? r.apszField[1] : "", r.cKind, szErr);
    return false;
}

bool NotFound(DWORD dwError)
{
    return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND;
}

DWORD RemoveFile(const char *pszPath)
{
    DWORD dwAttr = GetFileAttributesA(pszPath);
    // Nothing there, or a folder of that name, counts as done: this function never removes a
    // folder.
    if (dwAttr == INVALID_FILE_ATTRIBUTES || (dwAttr & FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_SUCCESS;
    // Windows refuses to delete a read-only file, so the attribute goes first.
    if (dwAttr & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(pszPath, dwAttr & ~DWORD(FILE_ATTRIBUTE_READONLY));
    DWORD dwError = DeleteFileWaiting(pszPath);
    // The file may vanish between the look at its attributes and the deletion; the aim is reached
    // all the same.
    return NotFound(dwError) ? ERROR_SUCCESS : dwError;
}

// The backup takes the file's place again (a file there now goes first). A
// missing backup means the change was not made, or was committed.
bool PutBackup(const JournalRecord &r)
{
    const char *pszPath = r.apszField[1], *pszBackup = r.apszField[2];
    // Tested before the current file is touched: without a backup, deleting that file would leave
    // nothing in its place. It also lets a rollback run a second time, when the backup has already
    // moved back.
    if (!PathExists(pszBackup))
        return true;
    if (DWORD dwError = RemoveFile(pszPath))
        return Failed(r, "delete", dwError);
    if (DWORD dwError = MoveFileWaiting(pszBackup, pszPath))
        return Failed(r, TextOf(TXT_PUT_BACK_THE_BACKUP), dwError);
    return true;
}

bool RemoveFolder(const JournalRecord &r, JournalUndo undo)
{
    const char *pszPath = r.apszField[1];
    if (!FolderExists(pszPath))
        return true;
    if (undo == UndoRemoveIfEmpty) {
        // Somebody's files keep it; that is no failure.
        RemoveDirectoryA(pszPath);
        return true;
    }
    TreeFailure failure = {};
    // What counts is whether the folder is still there; an error on the way to its disappearance
    // is not reported.
    if (!DeleteTree(pszPath, &failure) && FolderExists(pszPath))
        return Failed(r, "remove the folder", failure.dwError);
    return true;
}

// RegDeleteKeyExA is there from 64-bit Windows XP on, where the view counts.
LONG DeleteOneKey(HKEY hRoot, REGSAM samView, const char *pszKey)
{
    typedef LONG(WINAPI * DeleteKeyExFn)(HKEY, LPCSTR, REGSAM, DWORD);
    // Looked up once at run time, since a fixed import would keep the program from starting where
    // advapi32 lacks the function.
    static auto s_pfn = LoadedFunction<DeleteKeyExFn>("advapi32.dll", "RegDeleteKeyExA");
    // Without a view the plain call does the same; with one, the plain call could not name the
    // 64-bit side.
    if (samView && s_pfn)
        return s_pfn(hRoot, pszKey, samView, 0);
    return RegDeleteKeyA(hRoot, pszKey);
}

// Deletes depth first and returns the result of the key itself. A missing key is success, so the
// undoing can be repeated.
LONG DeleteKeyTree(HKEY hRoot, REGSAM samView, const char *pszKey, int nDepth = 0)
{
    HKEY hKey;
    LONG lResult = RegOpenKeyExA(hRoot, pszKey, 0, KEY_READ | samView, &hKey);
    if (NotFound(DWORD(lResult)))
        return ERROR_SUCCESS;
    if (lResult != ERROR_SUCCESS)
        return lResult;
    char szSub[MAX_PATH], szPath[2 * MAX_PATH];
    // Sub-keys first: NT deletes only an empty key.
    for (DWORD dwIndex = 0; nDepth < 32;) {
        // Set anew in each round, as RegEnumKeyExA replaces it with the length of the name found.
        DWORD dwLength = sizeof szSub;
        if (RegEnumKeyExA(hKey, dwIndex, szSub, &dwLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        FormatN(szPath, sizeof szPath, "%s\\%s", pszKey, szSub);
        if (DeleteKeyTree(hRoot, samView, szPath, nDepth + 1) != ERROR_SUCCESS)
            dwIndex++; // left behind, and the key with it
    }
    // Closed before the deletion, so that our own handle does not hold on to the key.
    RegCloseKey(hKey);
    lResult = DeleteOneKey(hRoot, samView, pszKey);
    return NotFound(DWORD(lResult)) ? ERROR_SUCCESS : lResult;
}

// A key that cannot be opened or queried counts as not empty. UndoKey then leaves it alone and
// reports success, which also covers a key that is gone.
bool KeyIsEmpty(HKEY hRoot, REGSAM samView, const char *pszKey)
{
    HKEY hKey;
    if (RegOpenKeyExA(hRoot, pszKey, 0, KEY_READ | samView, &hKey) != ERROR_SUCCESS)
        return false;
    DWORD dwKeys = 0, dwValues = 0;
    bool bEmpty =
        RegQueryInfoKeyA(hKey, nullptr, nullptr, nullptr, &dwKeys, nullptr, nullptr, &dwValues,
                         nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        dwKeys == 0 && dwValues == 0;
    RegCloseKey(hKey);
    return bEmpty;
}

bool UndoKey(const JournalRecord &r, JournalUndo undo)
{
    HKEY hRoot;
    REGSAM samView;
    if (!JournalRootOf(r.apszField[1], &hRoot, &samView))
        return Failed(r, "read the root of", ERROR_INVALID_DATA);
    const char *pszKey = r.apszField[2];
    // Tested up front because DeleteKeyTree would take values and sub-keys along.
    if (undo == UndoRemoveIfEmpty && !KeyIsEmpty(hRoot, samView, pszKey))
        return true;
    if (LONG lResult = DeleteKeyTree(hRoot, samView, pszKey))
        return Failed(r, TextOf(TXT_DELETE_THE_REGISTRY_KEY), DWORD(lResult));
    return true;
}

bool UndoValue(const JournalRecord &r, JournalUndo undo)
{
    HKEY hRoot, hKey;
    REGSAM samView;
    if (!JournalRootOf(r.apszField[1], &hRoot, &samView))
        return Failed(r, "read the root of", ERROR_INVALID_DATA);
    const char *pszKey = r.apszField[2], *pszName = r.apszField[3], *pszType = r.apszField[4];
    // The type "-" records that no value was there, so restoring that state also means deleting.
    bool bRemove = undo == UndoRemove || strcmp(pszType, "-") == 0;
    LONG lResult = RegOpenKeyExA(hRoot, pszKey, 0, KEY_SET_VALUE | samView, &hKey);
    // With the key gone, a value to be removed is gone too. A value to be put back has no place
    // then, and that is a failure: the key is not created here.
    if (lResult != ERROR_SUCCESS)
        return bRemove && NotFound(DWORD(lResult)) ? true
                                                   : Failed(r, "open the key", DWORD(lResult));
    if (bRemove) {
        lResult = RegDeleteValueA(hKey, pszName);
        if (NotFound(DWORD(lResult)))
            lResult = ERROR_SUCCESS;
    } else {
        // Sized for the largest value the journal keeps; longer data makes the decoder return -1,
        // which becomes ERROR_INVALID_DATA below.
        BYTE abData[JOURNAL_VALUE_MAX];
        int nSize = JournalHexDecode(r.apszField[5], abData, sizeof abData);
        // The type is a decimal number. Type "4" with data "01000000" sets a REG_DWORD of 1, its
        // low byte first.
        lResult = nSize < 0 ? LONG(ERROR_INVALID_DATA)
                            : RegSetValueExA(hKey, pszName, 0, DWORD(strtoul(pszType, nullptr, 10)),
                                             abData, DWORD(nSize));
    }
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS || Failed(r, TextOf(TXT_SET_BACK_THE_VALUE), DWORD(lResult));
}

bool UndoProfile(const JournalRecord &r, JournalUndo undo)
{
    const char *pszSection = r.apszField[1];
    BOOL bOk;
    if (r.cKind == JkProfileSection) {
        // Only ever empty: a section someone else has put an entry into
        // since stays (on Windows NT some sections are registry keys).
        char szKeys[16];
        // A null key name asks for the names of all entries. Only whether there are any matters,
        // so the short buffer is enough.
        if (GetProfileStringA(pszSection, nullptr, "", szKeys, sizeof szKeys) != 0)
            return true;
        // A null key name deletes the whole section.
        bOk = WriteProfileStringA(pszSection, nullptr, nullptr);
    } else {
        // The old value is used only for a restore of an entry marked "1"; in the other cases the
        // entry is deleted.
        bool bWasThere = undo == UndoRestore && strcmp(r.apszField[3], "1") == 0;
        // An entry gone already is undone (a rollback may run twice).
        char szNow[1024];
        // The marker comes back only for a missing entry, which tells it from one that is there
        // with an empty value.
        GetProfileStringA(pszSection, r.apszField[2], PROFILE_ABSENT, szNow, sizeof szNow);
        if (!bWasThere && strcmp(szNow, PROFILE_ABSENT) == 0)
            return true;
        // A null value deletes the entry.
        bOk = WriteProfileStringA(pszSection, r.apszField[2], bWasThere ? r.apszField[4] : nullptr);
    }
    return bOk || Failed(r, TextOf(TXT_SET_BACK_THE_PROFILE), GetLastError());
}

bool AddPrinterBack(const JournalRecord &r)
{
    const char *const *f = r.apszField;
    const SpoolerApi &api = Spooler();
    // The functions come from a table of pointers, so each one needed is tested before the first
    // call.
    if (!api.pOpenPrinterA || !api.pClosePrinter || !api.pAddPrinterA)
        return Failed(r, TextOf(TXT_ADD_BACK_THE_PRINTER), ERROR_PROC_NOT_FOUND);
    PRINTER_DEFAULTSA pd = {nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE hPrinter = nullptr;
    // A printer of this name that opens is there already, so it is not added again.
    if (api.pOpenPrinterA(const_cast<char *>(f[PrnName]), &hPrinter, &pd)) {
        api.pClosePrinter(hPrinter);
        return true;
    }
    // The journal writes a null text as an empty field, so an empty field becomes null again. The
    // cast is needed only because the structure's members are not const.
    auto text = [](const char *psz) { return *psz ? const_cast<char *>(psz) : nullptr; };
    // Members without a field in the record, such as the device mode and the security descriptor,
    // stay null.
    PRINTER_INFO_2A info = {};
    info.pPrinterName = text(f[PrnName]);
    info.pShareName = text(f[PrnShare]);
    info.pPortName = text(f[PrnPort]);
    info.pDriverName = text(f[PrnDriver]);
    info.pComment = text(f[PrnComment]);
    info.pLocation = text(f[PrnLocation]);
    info.pSepFile = text(f[PrnSepFile]);
    info.pPrintProcessor = text(f[PrnProcessor]);
    info.pDatatype = text(f[PrnDatatype]);
    info.pParameters = text(f[PrnParameters]);
    info.Attributes = DWORD(strtoul(f[PrnAttributes], nullptr, 10));
    info.Priority = DWORD(strtoul(f[PrnPriority], nullptr, 10));
    info.DefaultPriority = DWORD(strtoul(f[PrnDefaultPriority], nullptr, 10));
    info.StartTime = DWORD(strtoul(f[PrnStartTime], nullptr, 10));
    info.UntilTime = DWORD(strtoul(f[PrnUntilTime], nullptr, 10));
    // Level 2 has to agree with the PRINTER_INFO_2A passed.
    hPrinter = api.pAddPrinterA(nullptr, 2, reinterpret_cast<BYTE *>(&info));
    if (!hPrinter)
        return Failed(r, TextOf(TXT_ADD_BACK_THE_PRINTER), GetLastError());
    api.pClosePrinter(hPrinter);
    return true;
}

} // namespace

bool JournalUndoRecord(const JournalRecord &r, JournalUndo undo)
{
    if (undo == UndoNothing)
        return true;
    const char *pszPath = r.nFields > 1 ? r.apszField[1] : "";
    switch (r.cKind) {
    case JkFileNew: {
        DWORD dwError = RemoveFile(pszPath);
        return dwError == ERROR_SUCCESS || Failed(r, "delete", dwError);
    }
    case JkFileReplaced:
    case JkFileGone:
        // For a restore the old file comes back; for a removal both the current file and its
        // backup go.
        if (undo == UndoRestore)
            return PutBackup(r);
        if (DWORD dwError = RemoveFile(pszPath))
            return Failed(r, "delete", dwError);
        // The result is ignored: a backup left behind does not make the undoing fail.
        RemoveFile(r.apszField[2]);
        return true;
    case JkFolderNew:
        return RemoveFolder(r, undo);
    case JkFolderGone:
        // CreateDirectoryA also fails when the folder exists, so that case is asked for before it
        // counts as a failure.
        return CreateDirectoryA(pszPath, nullptr) || FolderExists(pszPath) ||
               Failed(r, TextOf(TXT_MAKE_AGAIN_THE_FOLDER), GetLastError());
    case JkKeyNew:
        return UndoKey(r, undo);
    case JkKeyOurs:
        // The key was there before, so a restore has nothing to do to it; its changed values have
        // records of their own.
        return undo == UndoRestore || UndoKey(r, undo);
    case JkValue:
        return UndoValue(r, undo);
    case JkProfileEntry:
    case JkProfileSection:
        return UndoProfile(r, undo);
    case JkPrinterGone:
        // The uninstall's rules give UndoNothing for this kind, so a printer is added back only
        // when a caller asks for a restore.
        return undo != UndoRestore || AddPrinterBack(r);
    default:
        return true;
    }
}

void JournalReleaseBackup(const JournalRecord &r)
{
    if (r.cKind != JkFileReplaced && r.cKind != JkFileGone)
        return;
    const char *pszPath = r.apszField[1], *pszBackup = r.apszField[2];
    if (!PathExists(pszBackup))
        return;
    // A replaced file whose new copy is missing gets its old one back: a
    // backup is never deleted while its file is missing.
    if (r.cKind == JkFileReplaced && !PathExists(pszPath)) {
        // Only a replaced file comes here. For a file deleted on purpose, being missing is the
        // expected state, and its backup is deleted below.
        MoveFileWaiting(pszBackup, pszPath);
        return;
    }
    // Clears the read-only attribute the backup may have kept from the old file, which would block
    // the deletion.
    SetFileAttributesA(pszBackup, FILE_ATTRIBUTE_NORMAL);
    if (DWORD dwError = DeleteFileWaiting(pszBackup))
        Failed(r, TextOf(TXT_DELETE_THE_BACKUP_OF), dwError);
}

// Any root but HKEY_CURRENT_USER gets an HKLM name, so callers must pass one of these two. The
// names are stored in journals and have to match the table in JournalRootOf.
const char *JournalRootName(HKEY hRoot, REGSAM samView)
{
    bool b64 = (samView & KEY_WOW64_64KEY) != 0;
    if (hRoot == HKEY_CURRENT_USER)
        return b64 ? "HKCU64" : "HKCU";
    return b64 ? "HKLM64" : "HKLM";
}

bool JournalRootOf(const char *pszName, HKEY *phRoot, REGSAM *psamView)
{
    static const struct {
        const char *pszName;
        HKEY hRoot;
        REGSAM samView;
    } s_aRoots[] = {{"HKLM", HKEY_LOCAL_MACHINE, 0},
                    {"HKLM64", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
                    {"HKCU", HKEY_CURRENT_USER, 0},
                    {"HKCU64", HKEY_CURRENT_USER, KEY_WOW64_64KEY}};
    // The comparison minds letter case. For an unknown name the outputs stay unset, so callers
    // must test the result before using them.
    for (const auto &root : s_aRoots)
        if (strcmp(root.pszName, pszName) == 0) {
            *phRoot = root.hRoot;
            *psamView = root.samView;
            return true;
        }
    return false;
}
