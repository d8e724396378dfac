// The private folder: its access rights are built here by hand, from the
// documented layouts, because the helpers that build them are missing from
// Windows 95's advapi32 (and Windows 9x has no rights to give).
#include "privatefolder.h"

#include <windows.h>

#include <cstring>

#include "strutil.h"

namespace
{

// A SID of the NT authority with up to two sub-authorities.
struct NtSid {
    BYTE byRevision, byCount;
    BYTE abAuthority[6];
    DWORD adwSub[2];
};
const NtSid SID_SYSTEM = {1, 1, {0, 0, 0, 0, 0, 5}, {SECURITY_LOCAL_SYSTEM_RID, 0}};
const NtSid SID_ADMINS = {
    1, 2, {0, 0, 0, 0, 0, 5}, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}};

DWORD SidLength(const void *pSid)
{
    return 8 + 4 * DWORD(static_cast<const BYTE *>(pSid)[1]);
}

// The user this process runs as, from its token (GetTokenInformation is
// looked up: Windows 95 does not export it).
bool GetProcessUser(BYTE *pBuf, DWORD dwCapacity, const void **ppSid)
{
    typedef BOOL(WINAPI * GetTokenInformationFn)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD,
                                                 PDWORD);
    GetTokenInformationFn pfnGet = reinterpret_cast<GetTokenInformationFn>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleA("advapi32.dll"), "GetTokenInformation")));
    HANDLE hToken = nullptr;
    if (!pfnGet || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return false;
    DWORD dwSize = 0;
    BOOL bOk = pfnGet(hToken, TokenUser, pBuf, dwCapacity, &dwSize);
    CloseHandle(hToken);
    if (!bOk)
        return false;
    *ppSid = reinterpret_cast<TOKEN_USER *>(pBuf)->User.Sid;
    return true;
}

// Full control for each SID, inherited by files and folders inside.
bool BuildAcl(BYTE *pBuf, size_t nCapacity, const void *const *ppSids, int nSids)
{
    const DWORD dwAceBase = sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD);
    size_t nSize = sizeof(ACL);
    for (int i = 0; i < nSids; i++)
        nSize += dwAceBase + SidLength(ppSids[i]);
    if (nSize > nCapacity)
        return false;
    memset(pBuf, 0, nSize);
    ACL *pAcl = reinterpret_cast<ACL *>(pBuf);
    pAcl->AclRevision = ACL_REVISION;
    pAcl->AclSize = WORD(nSize);
    pAcl->AceCount = WORD(nSids);
    BYTE *p = pBuf + sizeof(ACL);
    for (int i = 0; i < nSids; i++) {
        ACCESS_ALLOWED_ACE *pAce = reinterpret_cast<ACCESS_ALLOWED_ACE *>(p);
        pAce->Header.AceType = ACCESS_ALLOWED_ACE_TYPE;
        pAce->Header.AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
        pAce->Header.AceSize = WORD(dwAceBase + SidLength(ppSids[i]));
        pAce->Mask = FILE_ALL_ACCESS;
        memcpy(&pAce->SidStart, ppSids[i], SidLength(ppSids[i]));
        p += pAce->Header.AceSize;
    }
    return true;
}

// A name no one can count on: the clock, where the stack lies (random on
// Windows that place it so) and the attempt mixed.
DWORD NextName(DWORD dwSeed)
{
    DWORD dw = dwSeed ^ GetTickCount() ^ DWORD(reinterpret_cast<UINT_PTR>(&dwSeed));
    dw ^= dw >> 15;
    dw *= 0x2C1B3C6Du;
    dw ^= dw >> 12;
    return dw;
}

} // namespace

bool MakePrivateRights(PrivateRights &rights)
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    rights.bRights = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    if (!rights.bRights)
        return true;
    const void *apSids[3] = {nullptr, &SID_SYSTEM, &SID_ADMINS};
    if (!GetProcessUser(rights.abUser, sizeof rights.abUser, &apSids[0]) ||
        !BuildAcl(rights.abAcl, sizeof rights.abAcl, apSids, 3))
        return false;
    rights.sd = SECURITY_DESCRIPTOR();
    rights.sd.Revision = SECURITY_DESCRIPTOR_REVISION;
    rights.sd.Control = SE_DACL_PRESENT;
    if (version.dwMajorVersion >= 5)
        rights.sd.Control |= SE_DACL_PROTECTED;
    rights.sd.Dacl = reinterpret_cast<ACL *>(rights.abAcl);
    return true;
}

int MakePrivateFolder(const char *pszPrefix, char *pszFolder, size_t nCapacity)
{
    char szTemp[MAX_PATH];
    DWORD dwLength = GetTempPathA(sizeof szTemp, szTemp);
    if (dwLength == 0 || dwLength >= sizeof szTemp)
        return 0;
    TrimEndBackslash(szTemp);

    PrivateRights rights;
    if (!MakePrivateRights(rights)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return 0;
    }
    SECURITY_ATTRIBUTES sa = {sizeof sa, &rights.sd, FALSE};
    DWORD dwName = 0;
    for (int nTry = 0; nTry < 100; nTry++) {
        dwName = NextName(dwName + DWORD(nTry));
        if (FormatN(pszFolder, nCapacity, "%s\\%s%08lX", szTemp, pszPrefix,
                    static_cast<unsigned long>(dwName)) < 0) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        if (CreateDirectoryA(pszFolder, rights.bRights ? &sa : nullptr))
            return 1;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return 0;
    }
    return 0;
}
