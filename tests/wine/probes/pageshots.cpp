// Shows each wizard page, the help window and the send-method question with
// the templates of a vlminst.exe, for looking at their layout. For every
// window it creates C:\shots\<name>.req and closes the window once that file
// has been removed (by whoever took the picture).
#include <windows.h>

#include <thread>

#include "common/platform.h"
#include "pages/wizardpages.h"
#include "shell/dialog.h"
#include "shell/settings.h"

namespace
{

struct Shot {
    const char *pszName, *pszTitle;
    int nItemId;
};

const Shot SHOTS[] = {
    {"p204", "Velmora Installation 14.10.01", 1015},
    {"p213", "Velmora Install Help", 1079},
    {"p206", "Velmora Installation 14.10.01", 1032},
    {"p207", "Velmora Installation 14.10.01", 1047},
    {"p208", "Velmora Installation 14.10.01", 1053},
    {"p201", "Before you send a fax", 1083},
};

HWND FindOwnDialog(const char *pszTitle, int nItemId)
{
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        DWORD dwPid = 0;
        GetWindowThreadProcessId(h, &dwPid);
        char szTitle[128] = "";
        GetWindowTextA(h, szTitle, sizeof szTitle);
        if (dwPid == GetCurrentProcessId() && IsWindowVisible(h) && !strcmp(szTitle, pszTitle) &&
            GetDlgItem(h, nItemId))
            return h;
    }
    return nullptr;
}

void Photographer()
{
    CreateDirectoryA("C:\\shots", nullptr);
    for (const Shot &shot : SHOTS) {
        HWND hWnd = nullptr;
        for (int i = 0; i < 500 && !hWnd; i++, Sleep(20))
            hWnd = FindOwnDialog(shot.pszTitle, shot.nItemId);
        if (!hWnd)
            return;
        Sleep(500);
        char szReq[MAX_PATH];
        wsprintfA(szReq, "C:\\shots\\%s.req", shot.pszName);
        CloseHandle(CreateFileA(szReq, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        for (int i = 0; i < 1500 && GetFileAttributesA(szReq) != INVALID_FILE_ATTRIBUTES; i++)
            Sleep(20);
        PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    HMODULE hResources = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!hResources)
        return 3;
    SetDialogResourceModule(hResources);
    InitDialogLook();
    InstallSettingsRecord &s = InstallSettings;
    lstrcpyA(s.szProgramIni, "C:\\shots\\vlmr.ini");
    s.byWinTypeAutoDetect = s.byWinType = GetWindowsPlatform();
    std::thread photographer(Photographer);
    RunPlatformPage(nullptr);
    ShowInstallHelp(nullptr);
    s.bSingleComputer = 0;
    RunWorkstationPage(nullptr);
    RunServerPage(nullptr);
    RunSenderPage(nullptr);
    RunSendMethodQuestion(nullptr);
    photographer.join();
    return 0;
}
