// The Linux side of the Wine prefix.
#include "unixside.h"

#include "windriver.h"

#include <vector>

// Lets a test change the Linux file system below the Wine prefix and see the result through
// Windows calls. UnixPath gives the path to put into a shell command, and StartUnixCommand runs it
// without waiting. The caller then polls with WaitUntil, whose test can be IsLink or
// IsForeignOwned.
std::string UnixPath(const std::string &windowsPath)
{
    typedef char *(CDECL * UnixNameFn)(LPCWSTR);
    auto pfn = reinterpret_cast<UnixNameFn>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!pfn)
        throw DriverError("not under Wine: no Linux path for " + windowsPath);
    WCHAR wsz[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wsz, MAX_PATH);
    char *psz = pfn(wsz);
    if (!psz)
        throw DriverError("no Linux path for " + windowsPath);
    std::string path = psz;
    // Wine allocates the path on the process heap and leaves freeing it to the caller, so it is
    // copied first.
    HeapFree(GetProcessHeap(), 0, psz);
    return path;
}

void StartUnixCommand(const std::string &command)
{
    // The command sits inside double quotes, so it must not contain any itself.
    std::string line = "Z:\\bin\\sh -c \"" + command + "\"";
    // CreateProcess wants a command line it may write to, hence the copy.
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        throw DriverError("cannot start " + line + ": error " + std::to_string(GetLastError()));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

bool WaitUntil(bool (*pfnTest)(const std::string &), const std::string &path, DWORD dwTimeoutMs)
{
    // The test runs before the clock is read, so it is tried at least once, even with a time-out
    // of 0.
    for (DWORD dwStart = GetTickCount(); !pfnTest(path); Sleep(20))
        if (GetTickCount() - dwStart >= dwTimeoutMs)
            return false;
    return true;
}

bool IsLink(const std::string &path)
{
    DWORD dwAttr = GetFileAttributesA(path.c_str());
    // The failure value has all bits set and would pass for a link without the first check.
    return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsForeignOwned(const std::string &path)
{
    BYTE sd[1024], user[256];
    DWORD dwSize = 0;
    PSID pOwner = nullptr;
    BOOL bDefaulted = FALSE;
    HANDLE hToken = nullptr;
    if (!GetFileSecurityA(path.c_str(), OWNER_SECURITY_INFORMATION, sd, sizeof sd, &dwSize) ||
        !GetSecurityDescriptorOwner(sd, &pOwner, &bDefaulted) || !pOwner ||
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return false;
    bool bOk = GetTokenInformation(hToken, TokenUser, user, sizeof user, &dwSize);
    CloseHandle(hToken);
    return bOk && !EqualSid(pOwner, reinterpret_cast<TOKEN_USER *>(user)->User.Sid);
}
