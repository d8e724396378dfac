// Completing an installation after a successful install run: printer
// entries of the Windows profile, shortcuts, the last configuration keys,
// the automatic start, the uninstall entry, the restart offer and the start
// of the fax application. No step stops the sequence.
#include "finish.h"

#include <initializer_list>

#include "../common/access_rights.h"
#include "../common/profile.h"
#include "../common/vendor.h"
#include "../pages/wizardpages.h"
#include "msgbox.h"
#include "settings.h"
#include "../common/sessionlog.h"
#include "shortcuts.h"
#include "unattended.h"
#include "userstart.h"
#include "waits.h"

namespace
{

void WriteProfileEntries(char *pszSection, size_t nSectionCapacity)
{
    InstallSettingsRecord &s = InstallSettings;
    char szValue[256];
    WriteProfileStringA("ports", s.szFaxmailPort, "");
    FormatN(szValue, sizeof szValue, "%s,%s", s.szDriverStem, s.szFaxmailPort);
    WriteProfileStringA("devices", s.pszPrinterName, szValue);
    FormatN(szValue, sizeof szValue, "%s,%s,15,45", s.szDriverStem, s.szFaxmailPort);
    WriteProfileStringA("PrinterPorts", s.pszPrinterName, szValue);
    FormatN(pszSection, nSectionCapacity, "%s,%s", s.pszPrinterName, s.szFaxmailPort);
    WriteProfileStringA(pszSection, "Paper Size", "1");
    WriteProfileStringA(pszSection, "Orientation", "1");
}

// Windows 9x programs learn of profile changes only from this broadcast. A
// window that does not answer must not hold the installation up.
void NotifyProfileChanges(const char *pszPrinterSection)
{
    for (const char *pszSection : {pszPrinterSection, "ports", "devices", "PrinterPorts"}) {
        DWORD_PTR dwResult;
        SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0,
                            reinterpret_cast<LPARAM>(pszSection), SMTO_ABORTIFHUNG, 5000,
                            &dwResult);
    }
}

void RestorePreviousCursor()
{
    SetCursor(InstallSettings.hPrevCursor);
}

void WriteLastKeys()
{
    InstallSettingsRecord &s = InstallSettings;
    const char *pszIni = s.szProgramIni;
    My_WritePrivateProfileInt("Configure", "SendFaxByInternet", s.bSendFaxByInternet, pszIni);
    My_WritePrivateProfileInt("Configure", "InstallingTheProgram", 1, pszIni);
    My_WritePrivateProfileInt("Configure", "WinInteraction", 200, pszIni);
    My_WritePrivateProfileInt("Configure", "ModuleTuccType", 0, pszIni);
    My_WritePrivateProfileInt("Configure", "RunAsNtService", s.bRunAsNtService, pszIni);
    My_WritePrivateProfileInt("Configure", "AutoStart", 1, pszIni);
    My_WritePrivateProfileULong("Configure", "EmailFileFormat", 1, pszIni);
}

// Size in KB of the files under a folder, for the list of installed programs.
DWORD FolderSizeKb(const char *pszFolder, int nDepth = 0)
{
    char szPattern[MAX_PATH];
    if (nDepth > 8 || FormatN(szPattern, sizeof szPattern, "%s\\*.*", pszFolder) < 0)
        return 0;
    ULONGLONG nBytes = 0;
    DWORD dwKb = 0;
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA(szPattern, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (fd.cFileName[0] == '.')
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            char szSub[MAX_PATH];
            if (FormatN(szSub, sizeof szSub, "%s\\%s", pszFolder, fd.cFileName) >= 0)
                dwKb += FolderSizeKb(szSub, nDepth + 1);
        } else {
            nBytes += (ULONGLONG(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
        }
    } while (FindNextFileA(hFind, &fd));
    FindClose(hFind);
    return dwKb + DWORD((nBytes + 1023) / 1024);
}

void SetString(HKEY hKey, const char *pszName, const char *pszValue)
{
    RegSetValueExA(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE *>(pszValue),
                   DWORD(strlen(pszValue) + 1));
}

void SetNumber(HKEY hKey, const char *pszName, DWORD dwValue)
{
    RegSetValueExA(hKey, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&dwValue),
                   sizeof dwValue);
}

void WriteUninstallEntry()
{
    const char *pszDir = InstallSettings.szThisComputersDir;
    HKEY hKey;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, UNINSTALL_ENTRY_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return;
    char szValue[MAX_PATH + 32];
    SetString(hKey, "DisplayName", PRODUCT_NAME);
    FormatN(szValue, sizeof szValue, "\"%s\\%s\" UnInstall", pszDir, INSTALLER_EXE);
    SetString(hKey, "UninstallString", szValue);
    // What deployment tools run to uninstall without questions.
    StrCatN(szValue, " /Silent", sizeof szValue);
    SetString(hKey, "QuietUninstallString", szValue);
    SetString(hKey, "InstallLoaction", pszDir); // the name the fax application reads
    SetString(hKey, "Publisher", MAKER_NAME);
    SetString(hKey, "URLInfoAbout", VLM_PRODUCT_URL);
    SetString(hKey, "URLUpdateInfo", VLM_PRODUCT_URL);
    // What the list of installed programs shows for a well-made product.
    SetString(hKey, "DisplayVersion", PRODUCT_VERSION);
    FormatN(szValue, sizeof szValue, "%s\\%s,0", pszDir, APP_EXE);
    SetString(hKey, "DisplayIcon", szValue);
    SetNumber(hKey, "NoModify", 1);
    SetNumber(hKey, "NoRepair", 1);
    SetNumber(hKey, "EstimatedSize", FolderSizeKb(pszDir));
    RegCloseKey(hKey);
}

// 1 when the user wants the restart and Windows accepted it.
int OfferRestart(HWND hMainWnd)
{
    if (InstallSettings.byWinType < 4)
        return 0;
    if (ShowMessageF(hMainWnd, CAPTION_PRODUCT, MB_YESNO | MB_ICONQUESTION,
                     "To create the [%s], you must restart this computer, and then start the fax "
                     "program at least one time.\n\nIf you want to restart this computer now, be "
                     "sure to close all other programs except this one first.\n\nDo you want to "
                     "restart this computer now?",
                     "Quandermill Print to Fax") != IDYES)
        return 0;
    return RebootComputer();
}

} // namespace

int RebootComputer()
{
    HANDLE hToken;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &hToken))
        return 0;
    TOKEN_PRIVILEGES tp = {};
    LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid);
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(hToken, FALSE, &tp, 0, nullptr, nullptr);
    DWORD dwError = GetLastError();
    CloseHandle(hToken);
    if (dwError != ERROR_SUCCESS)
        return 0;
#ifdef VLM_LOG_RESTART
    // The test build stops here: a restart would end the tests with Windows.
    WriteSessionLog(1, 1,
                    "RebootComputer: restart requested (test build: Windows is not "
                    "restarted)");
    return 1;
#else
    return ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0) ? 1 : 0;
#endif
}

int FinishInstallation(HWND hMainWnd)
{
    InstallSettingsRecord &s = InstallSettings;
    InvalidateRect(hMainWnd, nullptr, TRUE);
    UpdateWindow(hMainWnd);

    char szPrinterSection[256];
    WriteProfileEntries(szPrinterSection, sizeof szPrinterSection);
    if (s.byWinType <= 3)
        NotifyProfileChanges(szPrinterSection);

    s.hPrevCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    RemoveAllShortcuts(hMainWnd, 500);
    if (!CreateAllShortcuts(hMainWnd, RestorePreviousCursor)) {
        ShowMessage(hMainWnd, "There was an error while creating the group.", CAPTION_INSTALL,
                    MB_OK | MB_ICONERROR);
        ShowMessage(hMainWnd, PermissionsHelpText, CAPTION_INSTALL, MB_OK | MB_ICONINFORMATION);
    }
    PumpWait(512);

    if (s.bSingleComputer == 1)
        s.bSendFaxByInternet = 0;
    else if (s.bAnswerFile)
        TakeSendMethodAnswer();
    else
        RunSendMethodQuestion(hMainWnd);
    WriteLastKeys();
    if (s.nConfigWriteFailures) {
        WriteSessionLog(1, 1, "Finishing stopped: %i writes of [%s] failed", s.nConfigWriteFailures,
                        s.szProgramIni);
        return 0;
    }
    UpdateAutoStart(1, hMainWnd);
    WriteUninstallEntry();
    // The last writes are done: the files replaced meanwhile get their rights.
    ApplyInstallationRights();
    PumpWait(128);

    if (s.bAnswerFile ? RestartByAnswer() : OfferRestart(hMainWnd)) {
        EndDialog(hMainWnd, IDOK);
        return 1;
    }
    char szApp[MAX_PATH];
    FormatN(szApp, sizeof szApp, "%s\\%s", s.szThisComputersDir, APP_EXE);
    SetCurrentDirectoryA(s.szThisComputersDir);
    StartAsLoggedOnUser(hMainWnd, szApp, "InstallingTheProgram", s.szThisComputersDir);
    if (s.bAnswerFile && s.nExitCode == EXIT_UNSET)
        s.nExitCode = EXIT_DONE;
    EndDialog(hMainWnd, IDOK);
    return 1;
}
