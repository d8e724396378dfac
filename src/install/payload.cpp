// Payload extraction: every file of the fax application is an RCDATA
// resource of the setup program, written byte for byte.
#include "payload.h"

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

int WriteResourceToFile(int nResId, const char *pszPath, DWORD *pdwError)
{
    *pdwError = ERROR_SUCCESS;
    HMODULE hModule = GetModuleHandleA(nullptr);
    HRSRC hRes = FindResourceA(hModule, MAKEINTRESOURCEA(nResId), RT_RCDATA);
    DWORD dwSize = hRes ? SizeofResource(hModule, hRes) : 0;
    HGLOBAL hData = hRes ? LoadResource(hModule, hRes) : nullptr;
    const char *pData = hData ? static_cast<const char *>(LockResource(hData)) : nullptr;
    if (!dwSize || !pData) {
        *pdwError = ERROR_RESOURCE_DATA_NOT_FOUND;
        return 0;
    }
    HANDLE hFile = CreateFileA(pszPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        *pdwError = GetLastError();
        return 0;
    }
    // In pieces, so that a disk that fills is told by the write that crosses
    // its end (which may still report success with fewer bytes).
    constexpr DWORD PIECE = 65536;
    for (DWORD dwDone = 0; dwDone < dwSize;) {
        DWORD dwWant = dwSize - dwDone < PIECE ? dwSize - dwDone : PIECE, dwWritten = 0;
        if (!WriteFile(hFile, pData + dwDone, dwWant, &dwWritten, nullptr)) {
            *pdwError = GetLastError();
            break;
        }
        if (dwWritten != dwWant) {
            *pdwError = ERROR_DISK_FULL;
            break;
        }
        dwDone += dwWritten;
    }
    if (!CloseHandle(hFile) && *pdwError == ERROR_SUCCESS)
        *pdwError = GetLastError();
    return *pdwError == ERROR_SUCCESS;
}

namespace
{

// Whether an existing file cannot be replaced now: another program holds it
// (a driver the spooler has loaded, a running program).
bool FileInUse(const char *pszPath)
{
    if (!FileExists(pszPath))
        return false;
    HANDLE hFile =
        CreateFileA(pszPath, GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(hFile);
        return false;
    }
    return true;
}

} // namespace

int ExtractPayload(int nResId, const char *pszPath, int bKeepIfLocked)
{
    HWND hDlg = s_hPayloadWnd;
    if (hDlg)
        SetDlgItemTextA(hDlg, IDC_INSTALL_DEST, pszPath);

    DWORD dwAttr = GetFileAttributesA(pszPath);
    if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(pszPath, dwAttr & ~DWORD(FILE_ATTRIBUTE_READONLY));
    // A driver file in use by the spooler stays; the one there is as good.
    if (bKeepIfLocked && FileInUse(pszPath))
        return 1;

    if (hDlg)
        SetDlgItemTextA(hDlg, IDC_INSTALL_SOURCE, "RCDATA");
    // Written beside the file and put in its place only when complete: a
    // full disk must not leave a cut program where the earlier one was.
    char szNew[MAX_PATH];
    TempPathFor(pszPath, TEMP_PAYLOAD, szNew, sizeof szNew);
    DWORD dwError = ERROR_SUCCESS;
    if (WriteResourceToFile(nResId, szNew, &dwError)) {
        dwError = ReplaceFileWith(szNew, pszPath);
        if (dwError != ERROR_SUCCESS && bKeepIfLocked && FileExists(pszPath)) {
            DeleteFileA(szNew);
            return 1;
        }
    }
    if (dwError == ERROR_SUCCESS)
        return 1;
    DeleteFileA(szNew);

    char szErr[512];
    FormatErrorText("Error: ", szErr, sizeof szErr, dwError);
    WriteSessionLog(1, 1, "ExtractPayload(%i) could not write [%s]\r\n%s", nResId, pszPath, szErr);
    ShowMessageF(
        hDlg, CAPTION_INSTALL, MB_OK | MB_ICONERROR,
        "Copying to:\n%s\nThe file could not be copied.\n\no Is %s in use?\no Is your disk "
        "full?\n",
        pszPath, pszPath);
    return 0;
}
