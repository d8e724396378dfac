// Shell links on the desktop, in the program group and in the Startup folder.
#include "shortcuts.h"

#include <initializer_list>
#include <objbase.h>
#include <shlobj.h>

#include "../common/access_rights.h"
#include "../common/journal.h"
#include "../common/makepath.h"
#include "../common/shellopen.h"
#include "../common/strutil.h"
#include "../common/sysdll.h"
#include "../common/vendor.h"
#include "settings.h"
#include "waits.h"
#include "../common/texts.h"

namespace
{

// The shell's folder functions are looked up at run time: shells before
// Internet Explorer 4 lack the path one, and the shell of NT 3.51 has none.
template <typename T> T ShellFunction(const char *pszName)
{
    T pfn;
    // The callers test the result for null before they use it and then turn to another way of
    // finding the folder.
    BindFunction(LoadSystemDll("shell32.dll"), pszName, &pfn);
    return pfn;
}

// OLE too: ole32.dll is no KnownDLL on NT 4, so it is never imported.
#define VLM_OLE_FUNCTIONS(X)                                                                       \
    X(CoInitialize)                                                                                \
    X(CoCreateInstance)

struct OleApi {
    VLM_OLE_FUNCTIONS(VLM_DLL_TABLE_FIELD)
};

VLM_DLL_TABLE_LOADER(OleApi, "ole32.dll", VLM_OLE_FUNCTIONS)

bool ShellFolderByPath(HWND hOwner, int nFolder, char *pszPath)
{
    // The last argument, FALSE, asks the shell not to create a folder that is missing.
    auto pfn = ShellFunction<BOOL(WINAPI *)(HWND, LPSTR, int, BOOL)>("SHGetSpecialFolderPathA");
    return pfn && pfn(hOwner, pszPath, nFolder, FALSE);
}

// The way for shells without the path function: the folder's item list is fetched first and then
// turned into a path. SHGetMalloc is demanded before the list is asked for, because the list
// belongs to the shell's allocator and could not be given back without it.
bool ShellFolderByItemList(HWND hOwner, int nFolder, char *pszPath)
{
    auto pfnLocation =
        ShellFunction<HRESULT(WINAPI *)(HWND, int, LPITEMIDLIST *)>("SHGetSpecialFolderLocation");
    auto pfnPath = ShellFunction<BOOL(WINAPI *)(LPCITEMIDLIST, LPSTR)>("SHGetPathFromIDListA");
    auto pfnMalloc = ShellFunction<HRESULT(WINAPI *)(IMalloc **)>("SHGetMalloc");
    LPITEMIDLIST pidl = nullptr;
    if (!pfnLocation || !pfnPath || !pfnMalloc || FAILED(pfnLocation(hOwner, nFolder, &pidl)) ||
        !pidl)
        return false;
    bool bOk = pfnPath(pidl, pszPath) != FALSE;
    IMalloc *pMalloc = nullptr;
    if (SUCCEEDED(pfnMalloc(&pMalloc))) {
        pMalloc->Free(pidl);
        pMalloc->Release();
    }
    return bOk;
}

// The last source, used when the shell's functions give no path: the current user's registry key
// that lists the shell folders. Returns false and leaves pszPath alone when neither value can be
// read as a string.
bool RegistryFolder(int nFolder, char *pszPath, size_t nCapacity)
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, TextOf(TXT_SHELL_FOLDERS_KEY), 0, KEY_READ, &hKey) !=
        ERROR_SUCCESS)
        return false;
    const char *pszName = nFolder == FOLDER_DESKTOP    ? "Desktop"
                          : nFolder == FOLDER_PROGRAMS ? "Programs"
                                                       : "";
    char szCommon[64];
    FormatN(szCommon, sizeof szCommon, "Common %s", pszName);
    bool bFound = false;
    // The user's own folder is tried first, then the one for all users, for example "Desktop" and
    // then "Common Desktop".
    for (const char *pszValue : {pszName, static_cast<const char *>(szCommon)}) {
        char szData[MAX_PATH] = "";
        // A registry string may be stored without its closing zero; the byte held back here keeps
        // the zero that szData starts with. The size is set anew on each pass because the query
        // overwrites it.
        DWORD dwSize = sizeof szData - 1, dwType = 0;
        if (RegQueryValueExA(hKey, pszValue, nullptr, &dwType, reinterpret_cast<BYTE *>(szData),
                             &dwSize) == ERROR_SUCCESS &&
            (dwType == REG_SZ || dwType == REG_EXPAND_SZ)) {
            StrCopyN(pszPath, szData, nCapacity);
            bFound = true;
            break;
        }
    }
    RegCloseKey(hKey);
    return bFound;
}

// Must succeed before SaveLink runs, which uses the OLE table without testing it for null. A
// repeated call on the same thread is no failure: CoInitialize then returns S_FALSE, which
// SUCCEEDED accepts.
bool InitOle()
{
    const OleApi *pOle = BindOleApi(true);
    return pOle && SUCCEEDED(pOle->pCoInitialize(nullptr));
}

// The programs folder's links live in the product's group.
void LinkFolder(HWND hOwner, int nFolder, char *pszFolder, size_t nCapacity)
{
    FindSpecialFolder(hOwner, nFolder, pszFolder, nCapacity);
    if (nFolder == FOLDER_PROGRAMS) {
        StrCatN(pszFolder, "\\", nCapacity);
        StrCatN(pszFolder, PRODUCT_NAME, nCapacity);
    }
}

// Builds the link in memory through IShellLinkA, writes it to a temporary file through the same
// object's IPersistFile, then moves that file to pszLinkPath. Null or empty texts are left unset
// in the link. True only when the file has reached its place, so the folder of pszLinkPath must
// exist already: MoveFileA makes none.
bool SaveLink(const char *pszLinkPath, const char *pszTarget, const char *pszArgs,
              const char *pszWorkDir, const char *pszIconFile, int nIconIndex)
{
    IShellLinkA *pLink = nullptr;
    if (FAILED(BindOleApi(true)->pCoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                                   IID_IShellLinkA,
                                                   reinterpret_cast<void **>(&pLink))))
        return false;
    if (pszTarget && *pszTarget)
        pLink->SetPath(pszTarget);
    if (pszArgs && *pszArgs)
        pLink->SetArguments(pszArgs);
    if (pszWorkDir && *pszWorkDir)
        pLink->SetWorkingDirectory(pszWorkDir);
    if (pszIconFile && *pszIconFile)
        pLink->SetIconLocation(pszIconFile, nIconIndex);
    IPersistFile *pFile = nullptr;
    // QueryInterface adds a reference of its own, so from here on both pointers must be released.
    if (FAILED(pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&pFile)))) {
        pLink->Release();
        return false;
    }
    // Saved first in a folder of its own in the user's temporary folder,
    // made new and writable by administrators only, so that nobody can put
    // a link where the file goes; a link of the same name is never
    // overwritten, only moved into place.
    char szFolder[MAX_PATH], szTmp[MAX_PATH];
    bool bFolder = MakePrivateTempFolder("vlms", szFolder, sizeof szFolder) &&
                   FormatN(szTmp, sizeof szTmp, "%s\\tmp", szFolder) >= 0;
    WCHAR wszTmp[MAX_PATH];
    // IPersistFile::Save takes a wide path only. bFolder is tested first because szTmp holds
    // nothing usable when the folder could not be made.
    bool bSaved = bFolder && MultiByteToWideChar(CP_ACP, 0, szTmp, -1, wszTmp, MAX_PATH) &&
                  SUCCEEDED(pFile->Save(wszTmp, TRUE));
    pFile->Release();
    pLink->Release();
    // The journal learns of the link before it is moved into place.
    bool bMoved =
        bSaved && JournalKeepFile(pszLinkPath) == ERROR_SUCCESS && MoveFileA(szTmp, pszLinkPath);
    if (bFolder) {
        // After a successful move the file is gone and this call does nothing; after a failed save
        // or move it clears what was left, since RemoveDirectoryA takes only an empty folder.
        DeleteFileA(szTmp);
        RemoveDirectoryA(szFolder);
    }
    return bMoved;
}

} // namespace

bool ShellFolderPath(HWND hOwner, int nFolder, char *pszPath)
{
    return ShellFolderByPath(hOwner, nFolder, pszPath) ||
           ShellFolderByItemList(hOwner, nFolder, pszPath);
}

// Has no failure result: when the shell and the registry both give nothing, the path is put
// together from the Windows folder, whichever nFolder was asked for. The callers here that act on
// the path therefore test it with FolderExists first.
void FindSpecialFolder(HWND hOwner, int nFolder, char *pszPath, size_t nCapacity)
{
    char szPath[MAX_PATH] = "";
    if (!ShellFolderPath(hOwner, nFolder, szPath) &&
        !RegistryFolder(nFolder, szPath, sizeof szPath)) {
        GetWindowsDirectoryA(szPath, sizeof szPath);
        // GetWindowsDirectoryA ends in a backslash when Windows sits in a drive's root, and the
        // text added next brings its own.
        TrimEndBackslash(szPath);
        StrCatN(szPath, "\\Start Menu\\Programs", sizeof szPath);
    }
    TrimEndBackslash(szPath);
    StrCopyN(pszPath, szPath, nCapacity);
}

// Makes either a group folder (bFolderMode) or one link, and returns 1 on success. In folder mode
// only pszName, nFolder and bOpen count; for a link bOpen is ignored. A link in FOLDER_PROGRAMS
// goes inside the product's group, which this call does not create, so the folder mode call has to
// come first.
int CreateShortcut(HWND hOwner, int nFolder, const char *pszTarget, const char *pszArgs,
                   const char *pszName, const char *pszWorkDir, const char *pszIconFile,
                   int nIconIndex, bool bOpen, bool bFolderMode)
{
    if (!InitOle())
        return 0;
    char szFolder[MAX_PATH];
    FindSpecialFolder(hOwner, nFolder, szFolder, sizeof szFolder);
    if (!FolderExists(szFolder))
        return 0;
    char szPath[MAX_PATH];
    if (bFolderMode) {
        // A group someone has put a folder into stays after an uninstall.
        FormatN(szPath, sizeof szPath, "%s\\%s", szFolder, pszName);
        JournalCreateFolder(szPath);
        if (bOpen)
            ShellOpen(hOwner, szPath, "", szPath, SW_SHOWNORMAL);
        return FolderExists(szPath) ? 1 : 0;
    }
    // Links are ours: an uninstall removes them.
    JournalTag ours(JOURNAL_TAG_OURS);
    // Looks the folder up again and replaces the one tested above: for FOLDER_PROGRAMS the name
    // "Read Me" now leads to "<programs>\<product>\Read Me.lnk".
    LinkFolder(hOwner, nFolder, szFolder, sizeof szFolder);
    FormatN(szPath, sizeof szPath, "%s\\%s", szFolder, pszName);
    char szLower[MAX_PATH];
    StrCopyN(szLower, szPath, sizeof szLower);
    for (char *p = szLower; *p; p++)
        *p = AsciiLower(*p);
    if (StrFindNoCase(szLower, ".lnk") < 0)
        StrCatN(szPath, ".lnk", sizeof szPath);
    return SaveLink(szPath, pszTarget, pszArgs, pszWorkDir, pszIconFile, nIconIndex) ? 1 : 0;
}

// Returns 1 only when the link or the group folder was really removed; one that is not there gives
// 0. With bGroup set, pszName is a folder directly under nFolder and LinkFolder is not used, as it
// would add the product's name a second time.
int RemoveShortcut(HWND hOwner, int nFolder, const char *pszName, bool bGroup)
{
    if (!InitOle())
        return 0;
    char szFolder[MAX_PATH], szPath[MAX_PATH];
    FindSpecialFolder(hOwner, nFolder, szFolder, sizeof szFolder);
    if (!FolderExists(szFolder))
        return 0;
    // The tag stays in scope until the function returns, past all the journal calls below.
    JournalTag ours(JOURNAL_TAG_OURS);
    if (!bGroup) {
        LinkFolder(hOwner, nFolder, szFolder, sizeof szFolder);
        FormatN(szPath, sizeof szPath, "%s\\%s.lnk", szFolder, pszName);
        return FileExists(szPath) && JournalDeleteFile(szPath) == ERROR_SUCCESS ? 1 : 0;
    }
    // Only the group's files go; a sub-folder someone put there keeps it.
    char szGroup[MAX_PATH], szPattern[MAX_PATH];
    FormatN(szGroup, sizeof szGroup, "%s\\%s", szFolder, pszName);
    FormatN(szPattern, sizeof szPattern, "%s\\*.*", szGroup);
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA(szPattern, &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, ".."))
                continue;
            // An entry whose full path does not fit is skipped, so that a shortened path never
            // names another file to delete.
            if (FormatN(szPath, sizeof szPath, "%s\\%s", szGroup, fd.cFileName) >= 0 &&
                !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                JournalDeleteFile(szPath);
        } while (FindNextFileA(hFind, &fd));
        FindClose(hFind);
    }
    // A folder that still holds something cannot be removed, and the result is then 0.
    return FolderExists(szGroup) && JournalRemoveFolder(szGroup) == ERROR_SUCCESS ? 1 : 0;
}

// 1 creates the Startup link, which starts the application with the argument "AutoStart"; any
// other value removes it. The result is 1 whether or not the link could be written or deleted.
int UpdateAutoStart(int nValue, HWND hOwner)
{
    const char *pszDir = InstallSettings.szThisComputersDir;
    char szApp[MAX_PATH];
    FormatN(szApp, sizeof szApp, "%s\\%s", pszDir, APP_EXE);
    if (nValue == 1)
        CreateShortcut(hOwner, FOLDER_STARTUP, szApp, "AutoStart", PRODUCT_NAME, pszDir, szApp, 0,
                       false, false);
    else
        RemoveShortcut(hOwner, FOLDER_STARTUP, PRODUCT_NAME, false);
    return 1;
}

void RemoveAllShortcuts(HWND hOwner, unsigned nLastPauseMs)
{
    static const struct {
        int nFolder;
        bool bGroup;
    } s_aRemovals[] = {{FOLDER_STARTUP, false},
                       {FOLDER_COMMON_STARTUP, false},
                       {FOLDER_DESKTOP, false},
                       {FOLDER_COMMON_PROGRAMS, true},
                       {FOLDER_PROGRAMS, true}};
    // Results are ignored, since some of these links may not exist. The first four removals are
    // each followed by 64 ms of PumpWait, the fifth by nLastPauseMs.
    for (size_t i = 0; i < sizeof s_aRemovals / sizeof s_aRemovals[0]; i++) {
        RemoveShortcut(hOwner, s_aRemovals[i].nFolder, PRODUCT_NAME, s_aRemovals[i].bGroup);
        PumpWait(i + 1 < sizeof s_aRemovals / sizeof s_aRemovals[0] ? 64 : nLastPauseMs);
    }
}

bool CreateAllShortcuts(HWND hOwner, void (*pfnAfterFirst)())
{
    const char *pszDir = InstallSettings.szThisComputersDir, *pszWork = InstallSettings.szWorkDir;
    // The system's own programs by their full path: a bare name would be
    // searched for, in the current folder first.
    enum Base { NONE, DIR, WORK, WINDOWS };
    // Each row is one CreateShortcut call, and the order matters: the folder mode row makes the
    // product's group, and the FOLDER_PROGRAMS links after it are moved into that group. The Base
    // columns say which folder goes in front of the text beside them. The UnInstall row alone runs
    // from the work folder, not from the program folder.
    static const struct {
        int nFolder;
        const char *pszName;
        Base targetBase;
        const char *pszTarget;
        Base argBase;
        const char *pszArg;
        Base workBase, iconBase;
        const char *pszIcon;
        int nIcon;
        bool bFolderMode;
    } s_aLinks[] = {
        {FOLDER_DESKTOP, PRODUCT_NAME, DIR, APP_EXE, NONE, "", DIR, DIR, APP_EXE, 0, false},
        {FOLDER_PROGRAMS, PRODUCT_NAME, NONE, "", NONE, "", NONE, NONE, "", 0, true},
        {FOLDER_PROGRAMS, PRODUCT_NAME, DIR, APP_EXE, NONE, "", DIR, DIR, APP_EXE, 0, false},
        {FOLDER_PROGRAMS, "Manual", WINDOWS, "write.exe", DIR, "manual.txt", DIR, DIR, "manual.ico",
         0, false},
        {FOLDER_PROGRAMS, "Read Me", WINDOWS, "write.exe", DIR, "readme.txt", DIR, DIR,
         "readme.ico", 0, false},
        {FOLDER_PROGRAMS, "Q and A", WINDOWS, "write.exe", DIR, "q_a.txt", DIR, DIR, "q_a.ico", 0,
         false},
        {FOLDER_PROGRAMS, PRODUCT_NAME " Tutor", NONE, VLM_TUTORIAL_URL, NONE, "", DIR, DIR,
         "tutorial.ico", 0, false},
        {FOLDER_PROGRAMS, PRODUCT_NAME " Help", DIR, "vlmrhelp.htm", NONE, "", DIR, DIR,
         "vlmrhelp.htm", 0, false},
        {FOLDER_PROGRAMS, "Modem Tester", DIR, INSTALLER_EXE, NONE, "ModemTester", DIR, DIR,
         INSTALLER_EXE, 1, false},
        {FOLDER_PROGRAMS, "UnInstall", WORK, INSTALLER_EXE, NONE, "UnInstall", WORK, WORK,
         "uninstl.ico", 0, false},
    };
    char szWindows[MAX_PATH] = "";
    GetWindowsDirectoryA(szWindows, sizeof szWindows);
    TrimEndBackslash(szWindows);
    // NONE passes the text on unchanged, as the web address, plain arguments and empty fields
    // need; the other bases put their folder in front. With the default folder, DIR and
    // "manual.txt" give "C:\velmora\manual.txt".
    auto join = [&](Base base, const char *pszName, char *pszOut, size_t nCap) {
        const char *pszBase = base == DIR ? pszDir : base == WORK ? pszWork : szWindows;
        if (base == NONE)
            StrCopyN(pszOut, pszName, nCap);
        else
            FormatN(pszOut, nCap, "%s\\%s", pszBase, pszName);
    };
    int nLast = 0;
    const size_t nLinks = sizeof s_aLinks / sizeof s_aLinks[0];
    for (size_t i = 0; i < nLinks; i++) {
        const auto &l = s_aLinks[i];
        char szTarget[MAX_PATH], szArg[MAX_PATH], szWork[MAX_PATH], szIcon[MAX_PATH];
        join(l.targetBase, l.pszTarget, szTarget, sizeof szTarget);
        join(l.argBase, l.pszArg, szArg, sizeof szArg);
        join(l.workBase, "", szWork, sizeof szWork);
        // Joining a folder with an empty name leaves a backslash at the end, "C:\velmora\", which
        // is taken off here.
        TrimEndBackslash(szWork);
        join(l.iconBase, l.pszIcon, szIcon, sizeof szIcon);
        // nLast is replaced on each pass, so the function's result is that of the last row, the
        // UnInstall link. A row that fails does not stop the ones after it.
        nLast = CreateShortcut(hOwner, l.nFolder, szTarget, szArg, l.pszName, szWork, szIcon,
                               l.nIcon, false, l.bFolderMode);
        // Called once, after the desktop link has been tried, whatever its result; null means that
        // the caller wants no such call.
        if (i == 0 && pfnAfterFirst)
            pfnAfterFirst();
        if (i + 1 < nLinks)
            PumpWait(64);
    }
    return nLast == 1;
}
