// Loading Windows' own DLLs by their full path in the system folder.
#include "sysdll.h"

#include "files.h"
#include "strutil.h"

namespace
{

// LOAD_LIBRARY_SEARCH_SYSTEM32: declared here, as the headers of the oldest
// target lack it.
constexpr DWORD SEARCH_SYSTEM32 = 0x00000800;

struct LoadedDll {
    char szName[32];
    HMODULE hModule;
};
// The few DLLs the program loads itself: wsock32, psapi, shell32, ole32,
// winspool.drv.
LoadedDll s_aLoaded[8];

} // namespace

void RestrictDllSearch()
{
    typedef BOOL(WINAPI * SetDefaultDirsFn)(DWORD);
    typedef BOOL(WINAPI * SetDllDirectoryFn)(LPCSTR);
    if (auto pfnDefault =
            LoadedFunction<SetDefaultDirsFn>("kernel32.dll", "SetDefaultDllDirectories"))
        if (pfnDefault(SEARCH_SYSTEM32))
            return;
    if (auto pfnDirectory = LoadedFunction<SetDllDirectoryFn>("kernel32.dll", "SetDllDirectoryA"))
        pfnDirectory("");
}

HMODULE LoadSystemDll(const char *pszName)
{
    size_t nFree = sizeof s_aLoaded / sizeof s_aLoaded[0];
    for (size_t i = 0; i < sizeof s_aLoaded / sizeof s_aLoaded[0]; i++) {
        if (!s_aLoaded[i].szName[0]) {
            if (nFree == sizeof s_aLoaded / sizeof s_aLoaded[0])
                nFree = i;
        } else if (StrEqualNoCase(s_aLoaded[i].szName, pszName)) {
            return s_aLoaded[i].hModule;
        }
    }
    char szSystem[MAX_PATH], szPath[MAX_PATH];
    GetSystemFolder(szSystem, sizeof szSystem);
    if (!szSystem[0] || FormatN(szPath, sizeof szPath, "%s\\%s", szSystem, pszName) < 0)
        return nullptr;
    // The DLL's own imports are then looked for beside it, in the system
    // folder, before the program's folder, also where the search could not
    // be restricted.
    HMODULE hModule = LoadLibraryExA(szPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (hModule && nFree < sizeof s_aLoaded / sizeof s_aLoaded[0]) {
        StrCopyN(s_aLoaded[nFree].szName, pszName, sizeof s_aLoaded[nFree].szName);
        s_aLoaded[nFree].hModule = hModule;
    }
    return hModule;
}

FARPROC LoadedDllFunction(const char *pszDll, const char *pszName)
{
    HMODULE hModule = GetModuleHandleA(pszDll);
    return hModule ? GetProcAddress(hModule, pszName) : nullptr;
}
