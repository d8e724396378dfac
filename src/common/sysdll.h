// Loading Windows' own DLLs and looking up their functions at run time: the
// one place that does. A setup program runs with administrator rights from
// folders that others can write (downloads, temporary folders), so a DLL is
// only ever taken from the system folder, never searched for.
#pragma once

#include <windows.h>

// The first act of start-up: later searches for a DLL (by this program or by
// Windows' own DLLs on its behalf) look in the system folder only, where
// Windows can restrict them (Windows 8, or Vista and 7 with the update that
// brought SetDefaultDllDirectories); else the program's current folder at
// least leaves the search (SetDllDirectory, XP SP1 and later).
void RestrictDllSearch();

// The DLL of that name (such as "wsock32.dll") loaded from the system folder
// by its full path, once per process, and kept; null when it is missing.
HMODULE LoadSystemDll(const char *pszName);

// A function of a DLL that every process has loaded already (kernel32,
// advapi32, ntdll, user32 ...), or null on a Windows that lacks it.
FARPROC LoadedDllFunction(const char *pszDll, const char *pszName);

// Binds *ppfn to the DLL's function pszName; false when it is missing.
template <typename T> bool BindFunction(HMODULE hDll, const char *pszName, T *ppfn)
{
    *ppfn = hDll ? reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddress(hDll, pszName)))
                 : nullptr;
    return *ppfn != nullptr;
}

// The same for a function of a loaded DLL, typed by the caller.
template <typename T> T LoadedFunction(const char *pszDll, const char *pszName)
{
    return reinterpret_cast<T>(reinterpret_cast<void *>(LoadedDllFunction(pszDll, pszName)));
}

// A table of functions of one system DLL, bound all at once: the table's
// X-macro list names each function, the struct holds a pointer of its own
// type named p<function>. Adding a function is one line in the list.
#define VLM_DLL_TABLE_FIELD(name) decltype(&::name) p##name;
#define VLM_DLL_TABLE_BIND(name) bOk = BindFunction(hDll, #name, &api.p##name) && bOk;
// Defines BindApi(bComplete) for a struct Api of such pointers: the table,
// bound on first use and kept for the rest of the process; with bComplete,
// null unless the DLL and every function of the list were found.
#define VLM_DLL_TABLE_LOADER(Api, pszDll, LIST)                                                    \
    const Api *Bind##Api(bool bComplete)                                                           \
    {                                                                                              \
        static Api s_api;                                                                          \
        static int s_nState = 0; /* 0 not bound, 1 complete, 2 something missing */                \
        if (s_nState == 0) {                                                                       \
            HMODULE hDll = LoadSystemDll(pszDll);                                                  \
            Api &api = s_api;                                                                      \
            bool bOk = hDll != nullptr;                                                            \
            LIST(VLM_DLL_TABLE_BIND)                                                               \
            s_nState = bOk ? 1 : 2;                                                                \
        }                                                                                          \
        return s_nState == 1 || !bComplete ? &s_api : nullptr;                                     \
    }
