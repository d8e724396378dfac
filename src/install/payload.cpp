// Payload extraction: every file of the fax application is an RCDATA
// resource of the setup program, written byte for byte.
#include "payload.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "../../resources/install.h"
#include "../common/sessionlog.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"

namespace
{
HWND s_hPayloadWnd = nullptr;
}

void SetPayloadWindow(HWND hDlg)
{
    s_hPayloadWnd = hDlg;
}

HWND PayloadWindow()
{
    return s_hPayloadWnd;
}

bool FileExistsAt(const char *pszPath)
{
    DWORD dwAttr = GetFileAttributesA(pszPath);
    return dwAttr != INVALID_FILE_ATTRIBUTES && !(dwAttr & FILE_ATTRIBUTE_DIRECTORY);
}

void JoinPath(char *pszPath, size_t nCapacity, const char *pszFolder, const char *pszName)
{
    FormatN(pszPath, nCapacity, "%s\\%s", pszFolder, pszName);
}

void GetSystemFolder(char *pszPath, size_t nCapacity)
{
    char szDir[MAX_PATH] = "";
    GetSystemDirectoryA(szDir, sizeof szDir);
    TrimEndBackslash(szDir);
    StrCopyN(pszPath, szDir, nCapacity);
}

const char *PayloadFolderPath(PayloadFolder folder)
{
    InstallSettingsRecord &s = InstallSettings;
    switch (folder) {
    case FolderWork:
        return s.szWorkDir;
    case FolderThisComputer:
        return s.szThisComputersDir;
    case FolderMessages:
        return s.szMessagesDir;
    case FolderFaxNums:
        return s.szFaxNumsDir;
    case FolderData:
        return s.szDataDir;
    default:
        return "";
    }
}

int WriteResourceToFile(int nResId, const char *pszPath)
{
    HMODULE hModule = GetModuleHandleA(nullptr);
    HRSRC hRes = FindResourceA(hModule, MAKEINTRESOURCEA(nResId), RT_RCDATA);
    if (!hRes)
        return 0;
    DWORD dwSize = SizeofResource(hModule, hRes);
    HGLOBAL hData = LoadResource(hModule, hRes);
    const void *pData = hData ? LockResource(hData) : nullptr;
    if (!dwSize || !pData)
        return 0;
    int fd = _open(pszPath, _O_CREAT | _O_TRUNC | _O_BINARY | _O_RDWR, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return 0;
    int nWritten = _write(fd, pData, unsigned(dwSize));
    _close(fd);
    return nWritten >= 0 && DWORD(nWritten) == dwSize;
}

int ExtractPayload(int nResId, const char *pszPath, int bKeepIfLocked)
{
    HWND hDlg = s_hPayloadWnd;
    if (hDlg)
        SetDlgItemTextA(hDlg, IDC_INSTALL_DEST, pszPath);

    DWORD dwAttr = GetFileAttributesA(pszPath);
    if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(pszPath, dwAttr & ~DWORD(FILE_ATTRIBUTE_READONLY));
    DeleteFileA(pszPath);
    // A driver file in use by the spooler stays; the one there is as good.
    if (bKeepIfLocked && FileExistsAt(pszPath))
        return 1;

    if (hDlg)
        SetDlgItemTextA(hDlg, IDC_INSTALL_SOURCE, "RCDATA");
    if (WriteResourceToFile(nResId, pszPath))
        return 1;

    char szErr[512];
    FormatErrorText("Error: ", szErr, sizeof szErr, GetLastError());
    WriteSessionLog(1, 1, "ExtractPayload(%i) could not write [%s]\r\n%s", nResId, pszPath, szErr);
    ShowMessageF(
        hDlg, CAPTION_INSTALL, MB_OK | MB_ICONERROR,
        "Copying to:\n%s\nThe file could not be copied.\n\no Is %s in use?\no Is your disk "
        "full?\n",
        pszPath, pszPath);
    return 0;
}
