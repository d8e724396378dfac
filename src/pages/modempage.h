// The wizard's modem page (dialog 209), shown to workstation 1.
#pragma once

#include <windows.h>

// IDOK after Finish or Back (InstallSettings.bWentBack tells), IDCANCEL after Exit.
INT_PTR RunModemPage(HWND hOwner);
