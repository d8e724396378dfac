// InstallSettings: the installer's one record of state, shared by every part
// of the installer on the GUI thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "../common/product.h"
#include "answer_rules.h"
#include "runmode.h"

constexpr size_t PATH_SIZE = 260;
constexpr size_t DIR_SIZE = 264;
constexpr size_t SHORT_TEXT = 128;

// One fax modem's group of keys (Modem1... to Modem4...) in the configuration.
struct ModemSettings {
    uint8_t byComPort = 0; // 0: none
    uint8_t byUsage = 0;
    uint8_t byTimesToReDial = 3;
    uint8_t byWaitForDialTone = 1;
    uint8_t bySound = 1;
    uint8_t byRings = 1;
    uint8_t byToneDial = 1;
    uint8_t byTypeOfRingToAnswer = 1;
    uint16_t wSecondsUntilReDial = 3;
    uint16_t wFlowControl = 0; // 1 Rts/Cts, 2 Xon/Xoff
    int32_t nBaudRate = 2;
};

enum { SUNDAY, MONDAY, TUESDAY, WEDNESDAY, THURSDAY, FRIDAY, SATURDAY, DAYS_PER_WEEK };

// The one record lives in static storage, which starts zeroed: a member
// without a value here starts empty, 0 or null, and no start-up code writes it.
struct InstallSettingsRecord {
    InstallSettingsRecord();
    InstallSettingsRecord(const InstallSettingsRecord &) = delete;

    char szCmdLine[1024];
    RunMode runMode = RunFirstStage;
    char szThisComputersDir[DIR_SIZE] = "C:\\velmora";
    char szProgramIni[PATH_SIZE] = "C:\\velmora\\" APP_INI;
    char szSourceDir[DIR_SIZE];
    char szWorkDir[DIR_SIZE];
    char szSessionsDir[PATH_SIZE];
    char szMainLogPath[PATH_SIZE];
    char szServerDrive[4] = "C:";
    char szServerDir[12] = "C:\\velmora";
    char szFaxInDir[PATH_SIZE];
    char szFaxOutDir[PATH_SIZE];
    char szQueueDir[PATH_SIZE];
    char szFaxmailDir[64] = "C:\\qmfax";
    char szFaxmailPort[64] = "C:\\qmfax\\fax";
    char szMessagesDir[PATH_SIZE];
    char szFaxNumsDir[PATH_SIZE];
    char szDataDir[PATH_SIZE];

    // Platform, filled once by GetWindowsPlatform.
    uint8_t byWinTypeAutoDetect;
    uint8_t byWinType;
    int nWinBits = 32;
    uint16_t wCpuArch; // on 64-bit Windows: 2 Itanium, 1 other
    char szCpuName[32] = "x86";
    DWORD dwOsPlatformId, dwOsMajorVersion, dwOsMinorVersion;
    char szPlatformText[SHORT_TEXT];
    char szWinTypeCaption[SHORT_TEXT] = "&Windows Type";

    const char *pszPrinterName;
    char szDriverStem[16];
    char szDefaultPrinter[181];
    char szNotePadPrinter[181];

    int bSingleComputer;
    int nWorkstation = 1;
    int nWorkstationCount = 2;
    uint8_t byDateFormat = 1;
    uint8_t byTimeFormat = 1;
    char szFaxFromName[32];
    char szOurTsiCsi[21];

    ModemSettings aModem[4];
    uint16_t wModem1ModemNameIdx;
    uint16_t wModem1ClassOverRide;
    char szModem1ExtInitString[SHORT_TEXT];
    // The modem page's names for the modem-1 group.
    uint8_t &byModem1ComPort = aModem[0].byComPort;
    uint16_t &wModem1FlowControl = aModem[0].wFlowControl;
    uint8_t &byModem1WaitForDialTone = aModem[0].byWaitForDialTone;

    // Application defaults written at the end of the install run.
    uint8_t byCoverPage, byCoarseOrFine, bySendAndDel, byTopMost = 1;
    uint8_t byScalingFactor = 1, byPrnAspect = 1, byDither = 2;
    uint32_t adwSendFaxTimeConstraints[DAYS_PER_WEEK] = {1, 1, 1, 1, 1, 1, 1};
    uint32_t adwSendFaxTimeConstraintsStartStop[DAYS_PER_WEEK];
    uint32_t dwWantToolTip = 1;
    char szDftFaxBook[PATH_SIZE];
    char szDftGroupFaxBook[PATH_SIZE];
    char szDftListOfFaxNumbers[PATH_SIZE];
    char szDftFax[PATH_SIZE];
    char szDftCvr[PATH_SIZE];
    char szDftTxt[PATH_SIZE];

    // Sent with a support log; nothing in the installer asks for them.
    char szUserName[SHORT_TEXT];
    char szUserEmail[SHORT_TEXT];

    int bSendFaxByInternet;
    int bRunAsNtService;
    int bWentBack;
    int nAutoNextResult; // 0 pending, 1 done, 2 failed
    DWORD hRunningApp;
    DWORD dwInstallStamp;
    HWND hMainWnd;
    HCURSOR hPrevCursor;

    // Unattended runs: the installation from an answer file and the quiet
    // uninstall. They end with an exit code for the program that started them.
    int bAnswerFile; // install with the answers of szAnswerFile
    int bSilent;     // no window; messages go to the session log
    char szAnswerFile[PATH_SIZE];
    Answers answers;
    DWORD dwCallerWnd;          // the quiet uninstall's first process, waiting
    int bResultHandedBack;      // that first process has received the result
    int nExitCode = EXIT_UNSET; // decided by the run before it ends the main window

    // Writes of the configuration file szProgramIni that failed in this run:
    // the installation is not complete without its keys.
    int nConfigWriteFailures;
    // An installation was undone and said so: an interactive run, too, ends
    // with nExitCode (failed, or cancelled by the user).
    bool bRolledBack;
};

extern InstallSettingsRecord InstallSettings;

// Puts the Windows drive letter into the first character of each path.
void ApplyWindowsDrive(char *const apszPaths[], int nPaths);
