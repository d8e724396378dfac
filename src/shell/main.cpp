// Start-up: chooses the run mode, prepares the paths and the logs, and runs
// the one modal window of the process.
#include <windows.h>

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "../common/files.h"
#include "../common/journal.h"
#include "../common/makepath.h"
#include "../common/platform.h"
#include "../common/access_rights.h"
#include "../common/sessionlog.h"
#include "../common/sysdll.h"
#include "../modem/tester.h"
#include "mainwnd.h"
#include "msgbox.h"
#include "onerun.h"
#include "process.h"
#include "settings.h"
#include "startchecks.h"
#include "unattended.h"
#include "waits.h"
#include "../common/texts.h"

namespace
{

void CreateEmptyIniIfMissing()
{
    const char *pszIni = InstallSettings.szProgramIni;
    if (_access(pszIni, 0) == 0 || JournalKeepFile(pszIni) != ERROR_SUCCESS)
        return;
    int fd = _open(pszIni, _O_CREAT | _O_TRUNC | _O_BINARY | _O_RDWR, _S_IREAD | _S_IWRITE);
    if (fd >= 0)
        _close(fd);
    _chmod(pszIni, _S_IREAD | _S_IWRITE);
}

// An installation records every change from its first one on: the copy the
// first stage handed over to goes on with the first stage's journal. False
// (said, and the run fails) when nothing can be recorded: then nothing may
// be changed.
bool BeginInstallation()
{
    InstallSettingsRecord &s = InstallSettings;
    if (!JournalActive() && !JournalBegin()) {
        s.nExitCode = EXIT_FAILED;
        // The installation folder itself cannot be made: its message says so.
        if (!FolderExists(s.szThisComputersDir) && !MakePath(nullptr, s.szThisComputersDir, true))
            return false;
        ShowMessageF(nullptr, CAPTION_INSTALL, MB_OK | MB_ICONERROR, TextOf(TXT_S_CAN_NOT_KEEP),
                     PRODUCT_NAME, s.szSessionsDir);
        return false;
    }
    CreateEmptyIniIfMissing();
    return true;
}

// The tester keeps the configuration file of the drive it runs from.
void PrepareModemTester()
{
    InstallSettingsRecord &s = InstallSettings;
    char szFolder[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, szFolder, sizeof szFolder);
    if (strlen(szFolder) > 6 && StrFindNoCase(szFolder, "\\" INSTALLER_EXE) >= 0)
        *strrchr(szFolder, '\\') = '\0';
    else
        GetCurrentDirectoryA(248, szFolder);
    TrimEndSlashes(szFolder);
    StrCopyN(s.szSourceDir, szFolder, sizeof s.szSourceDir);
    s.szProgramIni[0] = szFolder[0];
    StrCopyN(s.szThisComputersDir, szFolder, sizeof s.szThisComputersDir);
    // Modem.txt goes to the data folder beside the program, where support
    // will ask the user to look; the search, the viewer and the sender all
    // take it from there.
    FormatN(s.szDataDir, sizeof s.szDataDir, "%s\\data", szFolder);
    CloseRunningApp(nullptr);
}

// Unattended runs end with the code their run decided. The user's cancel
// says so itself (the main window's Cancel); any other end that the run has
// not named is a failure. Every other run ends with 0, as always, unless it
// undid an installation.
int ExitCodeOf(INT_PTR nResult)
{
    const InstallSettingsRecord &s = InstallSettings;
    if (!s.bAnswerFile && !s.bSilent)
        return s.bRolledBack ? s.nExitCode : 0;
    if (s.nExitCode != EXIT_UNSET)
        return s.nExitCode;
    return nResult == IDOK ? EXIT_DONE : EXIT_FAILED;
}

// A second installation or uninstall while one runs changes nothing, not
// even the session log, which the running one writes.
int RefuseSecondRun()
{
    const InstallSettingsRecord &s = InstallSettings;
    if (!s.bSilent) {
        char szText[256];
        FormatN(szText, sizeof szText, TextOf(TXT_ANOTHER_RUN_S), PRODUCT_NAME);
        MessageBoxA(nullptr, szText, CAPTION_INSTALL, MB_OK | MB_ICONWARNING);
    }
    return s.bAnswerFile || s.bSilent ? EXIT_ANOTHER_RUN : 0;
}

// What a quiet uninstall can remove: the installer's copy in the
// installation folder, which the uninstall starts from, or the entry in the
// list of installed programs.
bool InstallationPresent()
{
    char szCopy[MAX_PATH];
    FormatN(szCopy, sizeof szCopy, "%s\\%s", InstallSettings.szThisComputersDir, INSTALLER_EXE);
    if (FileExists(szCopy))
        return true;
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, UNINSTALL_ENTRY_KEY, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

void LogEnding()
{
    LogText(TXT_S_VERSION_S_INSTALL, PRODUCT_NAME, PRODUCT_VERSION,
            static_cast<unsigned long>(InstallSettings.dwInstallStamp));
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // Before anything can load a DLL: none may come from the program's folder.
    RestrictDllSearch();
    InstallSettingsRecord &s = InstallSettings;
    InitDialogLook();
    // Taken from the process's own: the C library's start-up of some builds
    // takes a byte above 127 in the program's folder for a blank.
    StrCopyN(s.szCmdLine, ArgumentsOf(GetCommandLineA()), sizeof s.szCmdLine);
    static CommandLine s_cmd;
    ParseCommandLine(s.szCmdLine, &s_cmd);
    s.runMode = s_cmd.mode;
    s.bAnswerFile = s_cmd.bAnswers;
    s.bSilent = s_cmd.bSilent;
    StrCopyN(s.szAnswerFile, s_cmd.szAnswerFile, sizeof s.szAnswerFile);
    s.dwCallerWnd = s_cmd.dwCaller;
    if (s.runMode != RunModemTester && !EnterRun())
        return RefuseSecondRun();
    if (s.runMode == RunStartInstall)
        PumpWait(1128); // lets the process that started this one end

    char *const apszPaths[] = {s.szServerDrive, s.szFaxmailDir, s.szFaxmailPort,
                               s.szProgramIni,  s.szServerDir,  s.szThisComputersDir};
    ApplyWindowsDrive(apszPaths, sizeof apszPaths / sizeof apszPaths[0]);
    // Nothing to uninstall: a deployment tool learns it, and nothing is written.
    if (s.runMode == RunUnInstall && s.bSilent && !InstallationPresent())
        return EXIT_NOT_INSTALLED;
    FormatN(s.szSessionsDir, sizeof s.szSessionsDir, "%s\\sessions", s.szThisComputersDir);
    FormatN(s.szMainLogPath, sizeof s.szMainLogPath, "%s\\main_log.txt", s.szSessionsDir);
    if (!RefuseForeignFolders())
        return ExitCodeOf(IDCANCEL);
    bool bAdministrator = RunsAsAdministrator();
    if (bAdministrator && s.runMode != RunModemTester)
        EnableFolderRights();
    if (_access(s.szSessionsDir, 0) != 0)
        MakePath(nullptr, s.szSessionsDir, false);

    s.dwInstallStamp = DWORD(time(nullptr));
    LogText(TXT_S_VERSION_S_INSTALL_2, PRODUCT_NAME, PRODUCT_VERSION,
            static_cast<unsigned long>(s.dwInstallStamp));
    s.byWinTypeAutoDetect = s.byWinType = GetWindowsPlatform();
    if (!RefuseWithoutAdministrator(bAdministrator)) {
        LogEnding();
        return ExitCodeOf(IDCANCEL);
    }
    // Before anything else: an installation that was cut off is undone.
    JournalStartUp(s.runMode);

    if (s.bAnswerFile && !LoadAnswerFile(s_cmd.szError)) {
        LogEnding();
        return ExitCodeOf(IDCANCEL);
    }
    // Only an installation changes anything; a bad answer file has left
    // everything as it was, the session log that says why aside.
    bool bInstalls = s.runMode == RunFirstStage || s.runMode == RunStartInstall;
    if (bInstalls && !BeginInstallation()) {
        LogEnding();
        return ExitCodeOf(IDCANCEL);
    }
    if (s.runMode != RunModemTester) {
        CInstUnInstDlg dlg;
        INT_PTR nResult = dlg.DoModal(nullptr);
        if (nResult == -1) {
            char szErr[512];
            FormatErrorText("Error: ", szErr, sizeof szErr, GetLastError());
            LogText(TXT_THE_MAIN_WINDOW_COULD, szErr);
            LogEnding();
        }
        // Ended without completing nor handing over (the window closed, a
        // step that ended the process): undone. The wizard's own ends
        // have rolled back and said so already.
        int nFailed = JournalEndOfProcess();
        if (nFailed >= 0 && s.runMode == RunStartInstall) {
            ShowAbortMessage(nullptr, nFailed);
            if (s.nExitCode == EXIT_UNSET)
                s.nExitCode = EXIT_FAILED;
            s.bRolledBack = true;
        }
        return ExitCodeOf(nResult);
    }
    PrepareModemTester();
    static CModemTesterDlg s_tester;
    s_tester.DoModal(nullptr);
    return 0;
}
