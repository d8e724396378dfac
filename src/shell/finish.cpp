// Completing an installation after a successful install run: printer
// entries of the Windows profile, shortcuts, the last configuration keys,
// the automatic start, the uninstall entry, the restart offer and the start
// of the fax application. No step stops the sequence.
#include "finish.h"

#include <initializer_list>

#include "../common/access_rights.h"
#include "../common/journal.h"
#include "../common/profile.h"
#include "../common/vendor.h"
#include "../pages/wizardpages.h"
#include "msgbox.h"
#include "mainwnd.h"
#include "settings.h"
#include "../common/sessionlog.h"
#include "shortcuts.h"
#include "unattended.h"
#include "userstart.h"
#include "waits.h"
#include "../common/texts.h"

namespace
{

const char *const UNINSTALL_KEY = UNINSTALL_ENTRY_KEY;

// False when an entry could not be written.
bool WriteProfileEntries(char *pszSection, size_t nSectionCapacity)
{
    InstallSettingsRecord &s = InstallSettings;
    char szValue[256];
    FormatN(pszSection, nSectionCapacity, "%s,%s", s.pszPrinterName, s.szFaxmailPort);
    bool bOk;
    {
        // The port's entry is ours unless another printer prints to it.
        JournalTag port(JOURNAL_TAG_PORT, s.szFaxmailPort);
        bOk = JournalWriteProfileString("ports", s.szFaxmailPort, "") != FALSE;
    }
    // The printer's entries are ours.
    JournalTag ours(JOURNAL_TAG_OURS);
    FormatN(szValue, sizeof szValue, "%s,%s", s.szDriverStem, s.szFaxmailPort);
    bOk = bOk && JournalWriteProfileString("devices", s.pszPrinterName, szValue);
    FormatN(szValue, sizeof szValue, "%s,%s,15,45", s.szDriverStem, s.szFaxmailPort);
    bOk = bOk && JournalWriteProfileString("PrinterPorts", s.pszPrinterName, szValue);
    bOk = bOk && JournalWriteProfileString(pszSection, "Paper Size", "1");
    return bOk && JournalWriteProfileString(pszSection, "Orientation", "1");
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

// False when a key could not be written.
bool WriteLastKeys()
{
    InstallSettingsRecord &s = InstallSettings;
    const char *pszIni = s.szProgramIni;
    bool bOk =
        My_WritePrivateProfileInt("Configure", "SendFaxByInternet", s.bSendFaxByInternet, pszIni);
    bOk = My_WritePrivateProfileInt("Configure", "InstallingTheProgram", 1, pszIni) && bOk;
    bOk = My_WritePrivateProfileInt("Configure", "WinInteraction", 200, pszIni) && bOk;
    bOk = My_WritePrivateProfileInt("Configure", "ModuleTuccType", 0, pszIni) && bOk;
    bOk =
        My_WritePrivateProfileInt("Configure", "RunAsNtService", s.bRunAsNtService, pszIni) && bOk;
    bOk = My_WritePrivateProfileInt("Configure", "AutoStart", 1, pszIni) && bOk;
    return My_WritePrivateProfileULong("Configure", "EmailFileFormat", 1, pszIni) && bOk;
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

// The values of the entry, each recorded with what it replaces.
struct EntryWriter {
    HKEY hKey;
    bool bOk = true;
    void String(const char *pszName, const char *pszValue)
    {
        bOk = bOk && JournalSetValue(hKey, HKEY_CURRENT_USER, 0, UNINSTALL_KEY, pszName, REG_SZ,
                                     pszValue, DWORD(strlen(pszValue) + 1)) == ERROR_SUCCESS;
    }
    void Number(const char *pszName, DWORD dwValue)
    {
        bOk = bOk && JournalSetValue(hKey, HKEY_CURRENT_USER, 0, UNINSTALL_KEY, pszName, REG_DWORD,
                                     &dwValue, sizeof dwValue) == ERROR_SUCCESS;
    }
};

// False when the entry could not be written: an installation that Windows
// does not list could not be uninstalled.
bool WriteUninstallEntry()
{
    const char *pszDir = InstallSettings.szThisComputersDir;
    // The entry is ours, whatever made it before.
    JournalTag ours(JOURNAL_TAG_OURS);
    EntryWriter entry;
    LONG lResult = JournalCreateKey(HKEY_CURRENT_USER, 0, UNINSTALL_KEY, true, &entry.hKey);
    if (lResult != ERROR_SUCCESS) {
        char szErr[512];
        FormatErrorText("Error: ", szErr, sizeof szErr, DWORD(lResult));
        LogText(TXT_FINISHING_THE_UNINSTALL_ENTRY, UNINSTALL_KEY, szErr);
        return false;
    }
    char szValue[MAX_PATH + 32];
    entry.String("DisplayName", PRODUCT_NAME);
    FormatN(szValue, sizeof szValue, "\"%s\\%s\" UnInstall", pszDir, INSTALLER_EXE);
    entry.String("UninstallString", szValue);
    // What deployment tools run to uninstall without questions.
    StrCatN(szValue, " /Silent", sizeof szValue);
    entry.String("QuietUninstallString", szValue);
    entry.String("InstallLoaction", pszDir); // the name the fax application reads
    entry.String("Publisher", MAKER_NAME);
    entry.String("URLInfoAbout", VLM_PRODUCT_URL);
    entry.String("URLUpdateInfo", VLM_PRODUCT_URL);
    // What the list of installed programs shows for a well-made product.
    entry.String("DisplayVersion", PRODUCT_VERSION);
    FormatN(szValue, sizeof szValue, "%s\\%s,0", pszDir, APP_EXE);
    entry.String("DisplayIcon", szValue);
    entry.Number("NoModify", 1);
    entry.Number("NoRepair", 1);
    entry.Number("EstimatedSize", FolderSizeKb(pszDir));
    RegCloseKey(entry.hKey);
    if (!entry.bOk)
        LogText(TXT_FINISHING_THE_VALUES_OF);
    return entry.bOk;
}

// Whether the user wants the restart (only NT asks).
bool RestartWanted(HWND hMainWnd)
{
    if (InstallSettings.byWinType < 4)
        return false;
    return ShowMessageF(hMainWnd, CAPTION_PRODUCT, MB_YESNO | MB_ICONQUESTION,
                        TextOf(TXT_TO_CREATE_THE_S), "Quandermill Print to Fax") == IDYES;
}

// A step the installation cannot go on from: everything is undone.
void FailFinishing(HWND hMainWnd, const char *pszWhat)
{
    LogText(TXT_FINISHING_S_THE_INSTALLATION, pszWhat);
    AbortInstallation(hMainWnd, EXIT_FAILED, pszWhat);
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
                    "RebootComputer: restart requested (test build: Windows is not restarted)");
    return 1;
#else
    return ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0) ? 1 : 0;
#endif
}

void FinishInstallation(HWND hMainWnd)
{
    InstallSettingsRecord &s = InstallSettings;
    InvalidateRect(hMainWnd, nullptr, TRUE);
    UpdateWindow(hMainWnd);

    char szPrinterSection[256];
    if (!WriteProfileEntries(szPrinterSection, sizeof szPrinterSection)) {
        FailFinishing(hMainWnd, TextOf(TXT_THE_PRINTER_ENTRIES_OF));
        return;
    }
    if (s.byWinType <= 3)
        NotifyProfileChanges(szPrinterSection);

    s.hPrevCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    RemoveAllShortcuts(hMainWnd, 500);
    if (!CreateAllShortcuts(hMainWnd, RestorePreviousCursor)) {
        ShowMessage(hMainWnd, TextOf(TXT_THERE_WAS_AN_ERROR), CAPTION_INSTALL,
                    MB_OK | MB_ICONERROR);
        ShowMessage(hMainWnd, TextOf(TXT_PERMISSIONS_HELP), CAPTION_INSTALL,
                    MB_OK | MB_ICONINFORMATION);
    }
    PumpWait(512);

    if (s.bSingleComputer == 1)
        s.bSendFaxByInternet = 0;
    else if (s.bAnswerFile)
        TakeSendMethodAnswer();
    else
        RunSendMethodQuestion(hMainWnd);
    if (!WriteLastKeys() || s.nConfigWriteFailures) {
        if (s.nConfigWriteFailures)
            LogText(TXT_FINISHING_STOPPED_I_WRITES, s.nConfigWriteFailures, s.szProgramIni);
        FailFinishing(hMainWnd, TextOf(TXT_THE_LAST_CONFIGURATION_KEYS));
        return;
    }
    UpdateAutoStart(1, hMainWnd);
    if (!WriteUninstallEntry()) {
        FailFinishing(hMainWnd, TextOf(TXT_THE_UNINSTALL_ENTRY_COULD));
        return;
    }
    // The last writes are done: the files replaced meanwhile get their rights.
    ApplyInstallationRights();
    PumpWait(128);

    // Complete once the user has answered: cut off before, it is undone.
    bool bRestart = s.bAnswerFile ? RestartWantedByAnswer() : RestartWanted(hMainWnd);
    if (JournalBroken() || (JournalActive() && !JournalCommit())) {
        FailFinishing(hMainWnd, TextOf(TXT_ITS_CHANGES_COULD_NOT));
        return;
    }
    if (bRestart && (s.bAnswerFile ? RestartByAnswer() : RebootComputer())) {
        EndDialog(hMainWnd, IDOK);
        return;
    }
    char szApp[MAX_PATH];
    FormatN(szApp, sizeof szApp, "%s\\%s", s.szThisComputersDir, APP_EXE);
    SetCurrentDirectoryA(s.szThisComputersDir);
    StartAsLoggedOnUser(hMainWnd, szApp, "InstallingTheProgram", s.szThisComputersDir);
    if (s.bAnswerFile && s.nExitCode == EXIT_UNSET)
        s.nExitCode = EXIT_DONE;
    EndDialog(hMainWnd, IDOK);
}
