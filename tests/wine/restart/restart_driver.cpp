// Drives the shipped vlminst.exe in a throw-away prefix up to its restart of
// Windows, and is then ended by that restart (tests/wine/restart/check.sh
// runs it and checks the outcome from outside the prefix):
//   restart_driver.exe always   a silent installation with Restart=Always
//   restart_driver.exe yes      the wizard, and Yes to the restart question
// First it leaves a mark that only a start of Windows sets off: a RunOnce
// entry that writes C:\restart\runonce.txt. It prints each step; "waiting for
// the restart" is its last line, after which the restart ends it. A step that
// fails, or an installer that ends without restarting Windows, ends it with 1
// and says why.
#include "../../../resources/pages.h"
#include "bench.h"
#include "windriver.h"

#include <cstdio>
#include <cstring>

namespace
{

const char PAGE[] = "Velmora Installation 14.10.01";
const char RUN_ONCE[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

void Step(const char *pszText)
{
    printf("%s\n", pszText);
    fflush(stdout);
}

// In the native view: the 64-bit side of Windows starts the RunOnce entries.
void SetRunOnceMark()
{
    MakeFolders("C:\\restart");
    HKEY hKey;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, RUN_ONCE, 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        throw DriverError("cannot make the RunOnce key");
    const char szCommand[] =
        "C:\\windows\\system32\\cmd.exe /c echo restarted>C:\\restart\\runonce.txt";
    RegSetValueExA(hKey, "VlmRestartMark", 0, REG_SZ, reinterpret_cast<const BYTE *>(szCommand),
                   sizeof szCommand);
    RegCloseKey(hKey);
}

// A silent single-computer installation that restarts Windows at its end.
Process StartAlways()
{
    MakeFolders("C:\\deploy");
    WriteFileBytes("C:\\deploy\\restart.ini",
                   "[Install]\r\nInstallType=Single\r\nSenderName=Restart Always\r\n"
                   "FaxId=5550195\r\nModem=None\r\nRestart=Always\r\n");
    return StartProcess(InstallerPath(), "/Answers=C:\\deploy\\restart.ini /Silent", "C:\\");
}

// The wizard of a single-computer installation to its restart question.
Process StartYes()
{
    Process p = StartProcess(InstallerPath(), "StartInstall", "C:\\");
    PostClick(WaitForDialogWithItem(p.Pid(), PAGE, I01_SINGLE), I01_SINGLE);
    HWND hPage = WaitForDialogWithItem(p.Pid(), PAGE, I04_FAX_ID);
    SetItemText(hPage, I04_NAME, "Restart Yes");
    SetItemText(hPage, I04_FAX_ID, "5550196");
    PostClick(hPage, I04_NEXT);
    Step("the modem search, the install run and the finishing");
    HWND hBox = WaitForMessageBox(p.Pid(), "Velmora", 300000);
    std::string question = MessageBoxText(hBox);
    if (question.rfind("To create the [Quandermill Print to Fax], you must restart", 0) != 0)
        throw DriverError("not the restart question: " + question);
    PostClick(hBox, IDYES);
    Step("Yes to the restart question");
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    const char *pszCase = argc > 1 ? argv[1] : "";
    if (strcmp(pszCase, "always") != 0 && strcmp(pszCase, "yes") != 0) {
        printf("usage: restart_driver.exe always|yes\n");
        return 2;
    }
    try {
        MarkCaseStart();
        SetRunOnceMark();
        SetWindowsVersion("vlminst.exe", "winxp");
        Step("RunOnce mark set; Windows XP");
        Process p = strcmp(pszCase, "always") == 0 ? StartAlways() : StartYes();
        Step("waiting for the restart");
        // The restart ends the installer and this process with it. An
        // installer that ends without one leaves this process running: it
        // gives the restart some time more, then says so.
        DWORD dwExit = p.WaitExit(INFINITE);
        if (WaitForSingleObject(GetCurrentProcess(), 120000) == WAIT_TIMEOUT)
            throw DriverError("the installer ended (exit code " + std::to_string(dwExit) +
                              ") and Windows did not restart");
    } catch (const DriverError &e) {
        printf("FAILED: %s\n", e.what());
        return 1;
    }
    return 1;
}
