// The run lock. The mutex serves by its existence, not by ownership: its
// object lives while any process of the run holds a handle to it, and a
// process that opens it by name and finds it there knows that a run is on.
// Ownership would not do, as it belongs to a thread and the first stage and
// its copy run side by side.
#include "onerun.h"

#include <cstdlib>

#include "../common/strutil.h"

namespace
{

// Every session's runs are one: a second user's installation at the same
// time on a terminal server would change the same files. Windows before
// the terminal services know no "Global\" and refuse the name; there the
// plain name is the same thing.
const char RUN_NAME_GLOBAL[] = "Global\\VelmoraSetupRun";
const char RUN_NAME[] = "VelmoraSetupRun";
// The handed-over handle, as a number, for the next process of the chain.
const char HAND_OVER_VARIABLE[] = "VLMINST_RUN";

HANDLE s_hRun = nullptr;
HANDLE s_hInheritable = nullptr; // while a hand-over is open

// A handle this process holds, made not inheritable: nothing the run starts
// later (the fax application) may keep the run alive.
HANDLE KeepPrivate(HANDLE h)
{
    HANDLE hPrivate = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &hPrivate, 0, FALSE,
                         DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE))
        return h;
    return hPrivate;
}

// The handle named by the starter, when it is one: only a mutex can be
// released after the wait. Null when there is none.
HANDLE TakeHandedOverRun()
{
    char szValue[32] = "";
    DWORD dwLength = GetEnvironmentVariableA(HAND_OVER_VARIABLE, szValue, sizeof szValue);
    // Read once: the programs this one starts must not see it.
    SetEnvironmentVariableA(HAND_OVER_VARIABLE, nullptr);
    if (dwLength == 0 || dwLength >= sizeof szValue)
        return nullptr;
    char *pszEnd = nullptr;
    unsigned long ulValue = strtoul(szValue, &pszEnd, 10);
    if (*pszEnd || ulValue == 0)
        return nullptr;
    HANDLE h = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(ulValue));
    DWORD dwWait = WaitForSingleObject(h, 0);
    if ((dwWait != WAIT_OBJECT_0 && dwWait != WAIT_ABANDONED) || !ReleaseMutex(h))
        return nullptr;
    return KeepPrivate(h);
}

} // namespace

int EnterRun()
{
    if (s_hRun)
        return 1;
    if ((s_hRun = TakeHandedOverRun()) != nullptr)
        return 1;
    HANDLE h = CreateMutexA(nullptr, FALSE, RUN_NAME_GLOBAL);
    if (!h && GetLastError() != ERROR_ALREADY_EXISTS)
        h = CreateMutexA(nullptr, FALSE, RUN_NAME);
    if (!h)
        return 1; // no lock to be had: the run goes on as it always did
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h);
        return 0;
    }
    s_hRun = h;
    return 1;
}

bool OpenRunHandOver()
{
    if (!s_hRun || !DuplicateHandle(GetCurrentProcess(), s_hRun, GetCurrentProcess(),
                                    &s_hInheritable, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return false;
    char szValue[32];
    FormatN(szValue, sizeof szValue, "%lu",
            static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(s_hInheritable)));
    SetEnvironmentVariableA(HAND_OVER_VARIABLE, szValue);
    return true;
}

void CloseRunHandOver()
{
    SetEnvironmentVariableA(HAND_OVER_VARIABLE, nullptr);
    if (s_hInheritable)
        CloseHandle(s_hInheritable);
    s_hInheritable = nullptr;
}
