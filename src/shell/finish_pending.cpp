// Stand-ins until finishing and the uninstall are built.
#include "finish.h"

void FinishInstallation(HWND hMainWnd)
{
    EndDialog(hMainWnd, IDOK);
}
void RelaunchUninstall(HWND hMainWnd)
{
    EndDialog(hMainWnd, IDCANCEL);
}
void RunUninstall(HWND hMainWnd)
{
    EndDialog(hMainWnd, IDCANCEL);
}
