// Helpers for tests that call the installer's routines in-process.
#include "inproc.h"

#include "bench.h"
#include "common/strutil.h"
#include "shell/settings.h"
#include "windriver.h"

#include <atomic>

void UseTestFolders(const std::string &root)
{
    InstallSettingsRecord &s = InstallSettings;
    MakeFolders(root + "\\sessions");
    StrCopyN(s.szThisComputersDir, root.c_str(), sizeof s.szThisComputersDir);
    StrCopyN(s.szSessionsDir, (root + "\\sessions").c_str(), sizeof s.szSessionsDir);
    StrCopyN(s.szMainLogPath, (root + "\\sessions\\main_log.txt").c_str(), sizeof s.szMainLogPath);
}

std::string TestLogText()
{
    std::string path = InstallSettings.szMainLogPath;
    return FileExists(path) ? ReadFileBytes(path) : "";
}

void ClearTestLog()
{
    DeleteFileA(InstallSettings.szMainLogPath);
}

std::string WithMessageBoxAnswer(const std::string &caption, int nButton,
                                 const std::function<void()> &fn, DWORD dwWaitMs)
{
    std::string text;
    std::atomic<bool> bDone{false};
    std::thread answerer([&] {
        DWORD dwStart = GetTickCount();
        while (!bDone && GetTickCount() - dwStart < dwWaitMs) {
            if (HWND hBox = FindDialog(GetCurrentProcessId(), caption)) {
                text = MessageBoxText(hBox);
                PostClick(hBox, nButton);
                return;
            }
            Sleep(10);
        }
    });
    fn();
    bDone = true;
    answerer.join();
    return text;
}
