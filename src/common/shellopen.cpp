// Opening a document or program through the shell.
#include "shellopen.h"

#include "sysdll.h"

INT_PTR ShellOpen(HWND hOwner, const char *pszFile, const char *pszParameters,
                  const char *pszFolder, int nShow)
{
    typedef HINSTANCE(WINAPI * ShellExecuteFn)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
    static ShellExecuteFn s_pfn;
    if (!s_pfn && !BindFunction(LoadSystemDll("shell32.dll"), "ShellExecuteA", &s_pfn))
        return ERROR_PROC_NOT_FOUND;
    return reinterpret_cast<INT_PTR>(
        s_pfn(hOwner, "open", pszFile, pszParameters, pszFolder, nShow));
}
