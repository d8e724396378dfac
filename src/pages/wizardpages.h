// The wizard pages and the small windows they open. Each page ends with
// IDOK (Next, or Back with InstallSettings.bWentBack set) or IDCANCEL.
#pragma once

#include <windows.h>

INT_PTR RunPlatformPage(HWND hOwner);    // 204
INT_PTR RunWorkstationPage(HWND hOwner); // 206
INT_PTR RunServerPage(HWND hOwner);      // 207
INT_PTR RunSenderPage(HWND hOwner);      // 208

// The help window 213; its result is of no interest to the pages.
void ShowInstallHelp(HWND hOwner);
// The send-method question 201: sets InstallSettings.bSendFaxByInternet.
INT_PTR RunSendMethodQuestion(HWND hOwner);

// Records the system's default printer in szDefaultPrinter and
// szNotePadPrinter; 0 when there is none (the fields are then unchanged).
int RecordDefaultPrinter(HWND hOwner);
