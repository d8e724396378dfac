// Access rights of the folders and files the installer makes.
#include "access_rights.h"

#include <cstring>
#include <initializer_list>

#include "../shell/settings.h"
#include "files.h"
#include "folder_rights.h"
#include "journal.h"
#include "sessionlog.h"
#include "strutil.h"
#include "sysdll.h"
#include "texts.h"

namespace
{

// The security calls, looked up at run time: Windows 95's advapi32 may lack
// them, and a program importing a missing function does not start.
typedef BOOL(WINAPI *GetTokenInformationFn)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
typedef BOOL(WINAPI *GetObjectSecurityFn)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, DWORD,
                                          LPDWORD);
typedef BOOL(WINAPI *SetObjectSecurityFn)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);
typedef BOOL(WINAPI *LookupAccountSidFn)(LPCSTR, PSID, LPSTR, LPDWORD, LPSTR, LPDWORD,
                                         PSID_NAME_USE);
typedef BOOLEAN(WINAPI *GenRandomFn)(PVOID, ULONG);

template <typename T> T Advapi(const char *pszName)
{
    return LoadedFunction<T>("advapi32.dll", pszName);
}

bool s_bRightsOn = false;

constexpr size_t SD_SIZE = 256;

// The token's user SID; its length, 0 when it cannot be read.
size_t TokenUserSid(uint8_t *pSid, size_t nCapacity)
{
    auto pfnInfo = Advapi<GetTokenInformationFn>("GetTokenInformation");
    HANDLE hToken;
    if (!pfnInfo || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return 0;
    alignas(8) uint8_t abInfo[256];
    DWORD dwSize = 0;
    size_t nLength = 0;
    if (pfnInfo(hToken, TokenUser, abInfo, sizeof abInfo, &dwSize)) {
        const uint8_t *pUser =
            static_cast<const uint8_t *>(reinterpret_cast<TOKEN_USER *>(abInfo)->User.Sid);
        size_t nMax = sizeof abInfo - size_t(pUser - abInfo);
        TrusteeOfSid(pUser, nMax, &nLength);
        if (nLength && nLength <= nCapacity)
            memcpy(pSid, pUser, nLength);
        else
            nLength = 0;
    }
    CloseHandle(hToken);
    return nLength;
}

// "S-1-5-21-..." for a SID that has no name here.
void FormatSid(const uint8_t *pSid, size_t nLength, char *pszText, size_t nCapacity)
{
    unsigned long long nAuthority = 0;
    for (int i = 2; i < 8; i++)
        nAuthority = nAuthority << 8 | pSid[i];
    FormatN(pszText, nCapacity, "S-%u-%lu", pSid[0], static_cast<unsigned long>(nAuthority));
    for (size_t i = 8; i + 4 <= nLength; i += 4) {
        char szPart[16];
        unsigned long n = pSid[i] | unsigned(pSid[i + 1]) << 8 | unsigned(pSid[i + 2]) << 16 |
                          static_cast<unsigned long>(pSid[i + 3]) << 24;
        FormatN(szPart, sizeof szPart, "-%lu", n);
        StrCatN(pszText, szPart, nCapacity);
    }
}

void NameOfSid(const uint8_t *pSid, size_t nLength, char *pszText, size_t nCapacity)
{
    char szName[128], szDomain[128];
    DWORD dwName = sizeof szName, dwDomain = sizeof szDomain;
    SID_NAME_USE use;
    auto pfnLookup = Advapi<LookupAccountSidFn>("LookupAccountSidA");
    if (pfnLookup && pfnLookup(nullptr, const_cast<uint8_t *>(pSid), szName, &dwName, szDomain,
                               &dwDomain, &use)) {
        if (szDomain[0])
            FormatN(pszText, nCapacity, "%s\\%s", szDomain, szName);
        else
            StrCopyN(pszText, szName, nCapacity);
        return;
    }
    FormatSid(pSid, nLength, pszText, nCapacity);
}

// The item itself, never what a link leads to; with rights to change its
// security. Null for a link or a file with more than one name (a hard link
// to a file elsewhere), whose rights are never touched.
HANDLE OpenForRights(const char *pszPath, DWORD dwAccess, DWORD *pdwError)
{
    HANDLE h =
        CreateFileA(pszPath, dwAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *pdwError = GetLastError();
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info;
    DWORD dwAttr = GetFileAttributesA(pszPath);
    bool bOk = GetFileInformationByHandle(h, &info) &&
               !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
               (dwAttr == INVALID_FILE_ATTRIBUTES || !(dwAttr & FILE_ATTRIBUTE_REPARSE_POINT)) &&
               ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || info.nNumberOfLinks <= 1);
    if (!bOk) {
        CloseHandle(h);
        *pdwError = ERROR_CANT_ACCESS_FILE;
        return nullptr;
    }
    return h;
}

// Disks that keep no rights (FAT) are left alone; where Windows does not
// say (Wine), the rights are asked for all the same.
bool DiskKeepsRights(const char *pszPath)
{
    char szRoot[4] = {pszPath[0], ':', '\\', '\0'};
    DWORD dwFlags = 0;
    return pszPath[0] == '\0' || pszPath[1] != ':' ||
           !GetVolumeInformationA(szRoot, nullptr, 0, nullptr, nullptr, &dwFlags, nullptr, 0) ||
           (dwFlags & FS_PERSISTENT_ACLS);
}

RightsKind KindOf(const char *pszPath)
{
    const InstallSettingsRecord &s = InstallSettings;
    RightsKind kind =
        s_bRightsOn ? RightsKindOf(pszPath, s.szThisComputersDir, s.szProgramIni, s.szFaxmailDir)
                    : RightsNone;
    return kind != RightsNone && DiskKeepsRights(pszPath) ? kind : RightsNone;
}

bool ProtectedRights()
{
    return LOBYTE(LOWORD(GetVersion())) >= 5;
}

void LogRights(const char *pszPath, RightsKind kind, DWORD dwError)
{
    const RightsEntry *pEntries;
    int nEntries = RightsEntries(kind, &pEntries);
    char szAdmins[64], szSystem[64], szUsers[96];
    DescribeRights(pEntries, nEntries, TrusteeAdministrators, szAdmins, sizeof szAdmins);
    DescribeRights(pEntries, nEntries, TrusteeSystem, szSystem, sizeof szSystem);
    DescribeRights(pEntries, nEntries, TrusteeUsers, szUsers, sizeof szUsers);
    char szErr[256] = "";
    if (dwError != ERROR_SUCCESS)
        FormatErrorText(" - not given: ", szErr, sizeof szErr, dwError);
    LogText(TXT_RIGHTS_OF_S_S, pszPath, RightsKindName(kind), szAdmins, szSystem, szUsers, szErr);
}

// The kind's rights on an existing item, through a handle of the item itself.
bool ApplyKind(const char *pszPath, RightsKind kind)
{
    alignas(8) uint8_t abSd[SD_SIZE];
    size_t nSd = BuildSecurityDescriptor(kind, ProtectedRights(), abSd, sizeof abSd);
    auto pfnSet = Advapi<SetObjectSecurityFn>("SetKernelObjectSecurity");
    DWORD dwError = ERROR_SUCCESS;
    HANDLE h = nSd && pfnSet
                   ? OpenForRights(pszPath, READ_CONTROL | WRITE_DAC | WRITE_OWNER, &dwError)
                   : nullptr;
    if (h) {
        // An owner that cannot be set (no such right) leaves the rights at least.
        if (!pfnSet(h, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, abSd) &&
            !pfnSet(h, DACL_SECURITY_INFORMATION, abSd))
            dwError = GetLastError();
        CloseHandle(h);
    } else if (dwError == ERROR_SUCCESS) {
        dwError = ERROR_PROC_NOT_FOUND;
    }
    LogRights(pszPath, kind, dwError);
    // A disk that keeps no rights (FAT) has nothing to give.
    return dwError == ERROR_SUCCESS || dwError == ERROR_NOT_SUPPORTED ||
           dwError == ERROR_INVALID_FUNCTION;
}

} // namespace

bool HasAccessRights()
{
    return !(GetVersion() & 0x80000000);
}

bool RunsAsAdministrator()
{
    if (!HasAccessRights())
        return true;
#ifdef VLM_NOT_ADMIN_SWITCH
    char szSwitch[8] = "";
    if (GetEnvironmentVariableA("VLM_TEST_NOT_ADMIN", szSwitch, sizeof szSwitch) &&
        strcmp(szSwitch, "1") == 0)
        return false;
#endif
    auto pfnInfo = Advapi<GetTokenInformationFn>("GetTokenInformation");
    HANDLE hToken;
    if (!pfnInfo || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return false;
    DWORD dwSize = 0;
    pfnInfo(hToken, TokenGroups, nullptr, 0, &dwSize);
    bool bAdmin = false;
    void *pInfo = dwSize ? HeapAlloc(GetProcessHeap(), 0, dwSize) : nullptr;
    if (pInfo && pfnInfo(hToken, TokenGroups, pInfo, dwSize, &dwSize)) {
        const TOKEN_GROUPS *pGroups = static_cast<const TOKEN_GROUPS *>(pInfo);
        const uint8_t *pEnd = static_cast<const uint8_t *>(pInfo) + dwSize;
        for (DWORD i = 0; i < pGroups->GroupCount && !bAdmin; i++) {
            const SID_AND_ATTRIBUTES &g = pGroups->Groups[i];
            const uint8_t *pSid = static_cast<const uint8_t *>(g.Sid);
            size_t nLength;
            // Vista's filtered token keeps the group for denying only.
            bAdmin = pSid < pEnd &&
                     TrusteeOfSid(pSid, size_t(pEnd - pSid), &nLength) == TrusteeAdministrators &&
                     (g.Attributes & SE_GROUP_ENABLED) &&
                     !(g.Attributes & SE_GROUP_USE_FOR_DENY_ONLY);
        }
    }
    if (pInfo)
        HeapFree(GetProcessHeap(), 0, pInfo);
    CloseHandle(hToken);
    return bAdmin;
}

FolderTrust CheckFolderTrust(const char *pszPath, char *pszOwner, size_t nCapacity)
{
    StrCopyN(pszOwner, "", nCapacity);
    DWORD dwAttr = GetFileAttributesA(pszPath);
    if (dwAttr == INVALID_FILE_ATTRIBUTES || !(dwAttr & FILE_ATTRIBUTE_DIRECTORY))
        return FolderMissing;
    if (!HasAccessRights())
        return FolderTrusted;
    if (dwAttr & FILE_ATTRIBUTE_REPARSE_POINT)
        return FolderIsLink;
    auto pfnGet = Advapi<GetObjectSecurityFn>("GetKernelObjectSecurity");
    DWORD dwError = ERROR_SUCCESS;
    HANDLE h = pfnGet ? OpenForRights(pszPath, READ_CONTROL, &dwError) : nullptr;
    if (!h)
        return dwError == ERROR_CANT_ACCESS_FILE ? FolderIsLink : FolderForeign;
    alignas(8) uint8_t abSd[1024];
    DWORD dwSize = 0;
    bool bRead = pfnGet(h, OWNER_SECURITY_INFORMATION, abSd, sizeof abSd, &dwSize) != FALSE;
    CloseHandle(h);
    // A descriptor read back is self-relative: the owner is at its offset.
    size_t nOwner = bRead ? (abSd[4] | unsigned(abSd[5]) << 8 | unsigned(abSd[6]) << 16) : 0;
    if (!nOwner || nOwner >= dwSize) {
        StrCopyN(pszOwner, "nobody known", nCapacity);
        return FolderForeign;
    }
    size_t nLength;
    int nTrustee = TrusteeOfSid(abSd + nOwner, dwSize - nOwner, &nLength);
    if (nTrustee == TrusteeAdministrators || nTrustee == TrusteeSystem)
        return FolderTrusted;
    uint8_t abUser[68];
    size_t nUser = TokenUserSid(abUser, sizeof abUser);
    if (nLength && nUser == nLength && memcmp(abUser, abSd + nOwner, nLength) == 0)
        return FolderTrusted;
    NameOfSid(abSd + nOwner, nLength, pszOwner, nCapacity);
    return FolderForeign;
}

void EnableFolderRights()
{
    s_bRightsOn = HasAccessRights();
}

bool MakeFolderWithRights(const char *pszPath)
{
    // A new folder is recorded while an installation runs.
    RightsKind kind = KindOf(pszPath);
    if (kind == RightsNone)
        return JournalCreateFolder(pszPath) == ERROR_SUCCESS;
    alignas(8) uint8_t abSd[SD_SIZE];
    SECURITY_ATTRIBUTES sa = {sizeof sa, abSd, FALSE};
    if (!FolderExists(pszPath) &&
        BuildSecurityDescriptor(kind, ProtectedRights(), abSd, sizeof abSd) &&
        JournalCreateFolder(pszPath, &sa) == ERROR_SUCCESS) {
        LogRights(pszPath, kind, ERROR_SUCCESS);
        return true;
    }
    // Already there (from an earlier installation, or made before the
    // rights were on), or the owner could not be set at once: given them now.
    return JournalCreateFolder(pszPath) == ERROR_SUCCESS && ApplyKind(pszPath, kind);
}

void ApplyInstallationRights()
{
    const InstallSettingsRecord &s = InstallSettings;
    if (!s_bRightsOn)
        return;
    char szPath[MAX_PATH];
    const char *const apszNames[] = {"",        "data",  "sessions", "messages",
                                     "faxnums", "faxin", "faxout",   "queue"};
    for (const char *pszName : apszNames) {
        if (*pszName)
            JoinPath(szPath, sizeof szPath, s.szThisComputersDir, pszName);
        else
            StrCopyN(szPath, s.szThisComputersDir, sizeof szPath);
        if (PathExists(szPath))
            ApplyKind(szPath, KindOf(szPath));
    }
    for (const char *pszPath : {s.szProgramIni, s.szFaxmailDir})
        if (PathExists(pszPath))
            ApplyKind(pszPath, KindOf(pszPath));
}

bool MakePrivateFolder(const char *pszParent, const char *pszPrefix, char *pszFolder,
                       size_t nCapacity)
{
    // Random where Windows gives it (XP and later); else the clock, the
    // counters and the process, which nobody else sees in advance.
    uint32_t adwRandom[2] = {};
    auto pfnRandom = Advapi<GenRandomFn>("SystemFunction036");
    if (!pfnRandom || !pfnRandom(adwRandom, sizeof adwRandom)) {
        LARGE_INTEGER counter = {};
        QueryPerformanceCounter(&counter);
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        adwRandom[0] = counter.LowPart ^ ft.dwLowDateTime ^ (GetCurrentProcessId() << 16);
        adwRandom[1] = counter.HighPart ^ ft.dwHighDateTime ^ GetTickCount() ^
                       (GetCurrentThreadId() << 8) ^ uint32_t(reinterpret_cast<uintptr_t>(&ft));
    }
    if (FormatN(pszFolder, nCapacity, "%s\\%s%08lX%08lX", pszParent, pszPrefix,
                static_cast<unsigned long>(adwRandom[0]),
                static_cast<unsigned long>(adwRandom[1])) < 0)
        return false;
    // During an installation, a rollback (also one at the next start after
    // a cut-off run) removes it with what it holds.
    if (DWORD dwError = JournalRecordNewFolder(pszFolder)) {
        SetLastError(dwError);
        return false;
    }
    if (!HasAccessRights())
        return CreateDirectoryA(pszFolder, nullptr) != FALSE;
    alignas(8) uint8_t abSd[SD_SIZE];
    SECURITY_ATTRIBUTES sa = {sizeof sa, abSd, FALSE};
    if (!BuildSecurityDescriptor(RightsPrivateFolder, ProtectedRights(), abSd, sizeof abSd) ||
        !CreateDirectoryA(pszFolder, &sa))
        return false;
    LogRights(pszFolder, RightsPrivateFolder, ERROR_SUCCESS);
    return true;
}

bool MakePrivateTempFolder(const char *pszPrefix, char *pszFolder, size_t nCapacity)
{
    char szTemp[MAX_PATH];
    DWORD dwTemp = GetTempPathA(sizeof szTemp, szTemp);
    if (!dwTemp || dwTemp >= sizeof szTemp)
        return false;
    TrimEndBackslash(szTemp);
    return MakePrivateFolder(szTemp, pszPrefix, pszFolder, nCapacity);
}
