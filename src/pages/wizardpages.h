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

// What the pages do once their questions are answered, shared with the
// installation from an answer file.
// Page 204's opening: szSourceDir (the current folder) and szWorkDir.
void RecordSourceFolder();
// Page 204 with the platform settled: byWinType, the printer name and driver
// stem, the old printers removed, the default printer recorded.
void ApplyPlatformChoice(HWND hOwner, unsigned nValue);
// Page 206's Next with nWorkstation and the formats recorded: the folders of
// this computer and TransHandle. 0 when a folder could not be made (MakePath
// has said why).
int ApplyWorkstationChoices(HWND hOwner);
// Page 207's Next with this drive letter: the server paths, their folders
// and ServerDrive. 0 when a folder could not be made.
int ApplyServerDrive(HWND hOwner, char cDrive);
// Page 208's Next: FaxFromName and Modem1OurTSI_CSI from the settings.
void WriteSenderKeys();

// Before a modem search: the search writes its log in place, so the
// journal keeps what the installation must put back.
void RecordModemLog();

// Records the system's default printer in szDefaultPrinter and
// szNotePadPrinter; 0 when there is none (the fields are then unchanged).
int RecordDefaultPrinter(HWND hOwner);
