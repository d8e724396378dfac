// The installation from an answer file. The file is read with the
// configuration routines and checked as a whole before anything is written;
// then the wizard's steps run with its answers, each step doing what its
// page does after the user's choice, and each decision goes to the session
// log as the pages log theirs.
#include "unattended.h"

#include <cstdio>

#include "../common/logformat.h"
#include "../common/platform_table.h"
#include "../common/profile.h"
#include "../common/sessionlog.h"
#include "../install/configdefaults.h"
#include "../install/installrun.h"
#include "../modem/tester.h"
#include "../pages/found_modem.h"
#include "../pages/modem_catalogue.h"
#include "../pages/wizardpages.h"
#include "finish.h"
#include "msgbox.h"
#include "process.h"
#include "settings.h"
#include "../common/texts.h"

namespace
{

constexpr uint16_t FLOW_RTSCTS = 1;
constexpr uint16_t FLOW_XONXOFF = 2;
constexpr unsigned LARGEST_PORT = 255;

AnswerTexts s_texts; // as read, for the log
CModemTesterDlg s_tester;

const char *FlowName(uint16_t wFlow)
{
    return wFlow == FLOW_XONXOFF ? "Xon/Xoff" : "Rts/Cts";
}

// One entry per decision, as the pages write theirs.
void LogAnswer(const char *pszFormat, ...) VLM_PRINTF(1, 2);
void LogAnswer(const char *pszFormat, ...)
{
    char szText[LOG_MESSAGE_SIZE - 64];
    va_list args;
    va_start(args, pszFormat);
    FormatV(szText, sizeof szText, pszFormat, args);
    va_end(args);
    WriteSessionLog(1, 1, "Answer file: %s", szText);
}

// The value as the file gives it, or what stands for it when it is absent.
const char *Given(int nKey, const char *pszDefault)
{
    return InstallSettings.answers.abGiven[nKey] ? s_texts.aszValue[nKey] : pszDefault;
}

void RefuseRun(const char *pszText)
{
    InstallSettingsRecord &s = InstallSettings;
    char szLog[LOG_MESSAGE_SIZE - 64];
    CopyWithCrLf(szLog, sizeof szLog, pszText);
    LogText(TXT_UNATTENDED_RUN_REFUSED_EXIT, EXIT_BAD_ANSWERS, szLog);
    if (!s.bSilent)
        ShowMessage(nullptr, pszText, CAPTION_INSTALL, MB_OK | MB_ICONERROR);
    s.nExitCode = EXIT_BAD_ANSWERS;
}

// The drives of this computer. Asked letter by letter: the list of logical
// drives leaves out some that the server page can use (Wine's, for one).
unsigned long ExistingDrives()
{
    unsigned long dwMask = 0;
    for (char c = 'A'; c <= 'Z'; c++) {
        char szRoot[] = {c, ':', '\\', '\0'};
        UINT uType = GetDriveTypeA(szRoot);
        if (uType != DRIVE_UNKNOWN && uType != DRIVE_NO_ROOT_DIR)
            dwMask |= 1UL << (c - 'A');
    }
    return dwMask;
}

bool ReadAnswers(AnswerProblem *pProblem)
{
    InstallSettingsRecord &s = InstallSettings;
    const char *pszFile = s.szAnswerFile;
    DWORD dwAttributes = GetFileAttributesA(pszFile);
    FILE *fp = dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? nullptr
                   : fopen(pszFile, "rt");
    if (!fp) {
        pProblem->Clear();
        StrCopyN(pProblem->szText,
                 dwAttributes == INVALID_FILE_ATTRIBUTES     ? TextOf(TXT_THERE_IS_NO_SUCH)
                 : (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "it is a folder"
                                                             : "it can not be read",
                 sizeof pProblem->szText);
        return false;
    }
    fclose(fp);
    char szKeys[ANSWER_KEY_LIST];
    int nKeys = My_GetPrivateProfileKeys(ANSWER_SECTION, szKeys, sizeof szKeys, pszFile);
    for (int nKey = 0; nKey < ANSWER_KEYS; nKey++)
        My_GetPrivateProfileString(ANSWER_SECTION, AnswerKeyName(nKey), "", s_texts.aszValue[nKey],
                                   ANSWER_TEXT, pszFile);
    return CheckAnswers(szKeys, nKeys, s_texts, ExistingDrives(), &s.answers, pProblem);
}

void LogAcceptedAnswers()
{
    const InstallSettingsRecord &s = InstallSettings;
    char szList[2048] = "";
    for (int nKey = 0; nKey < ANSWER_KEYS; nKey++) {
        char szLine[ANSWER_TEXT + 64];
        FormatN(szLine, sizeof szLine, "\r\n%s=%s", AnswerKeyName(nKey),
                Given(nKey, TextOf(TXT_NOT_GIVEN_THE_DEFAULT)));
        StrCatN(szList, szLine, sizeof szList);
    }
    LogText(TXT_ANSWER_FILE_S_TAKEN, s.szAnswerFile, s.bSilent ? ", silent" : "", szList);
}

// The platform page's rules, without its question: the answer is the reply.
unsigned TakePlatformAnswer()
{
    const InstallSettingsRecord &s = InstallSettings;
    const Answers &a = s.answers;
    unsigned nDetected = s.byWinTypeAutoDetect;
    const char *pszName = PlatformAnswerName(a.nPlatform);
    switch (a.nPlatform) {
    case PlatformWin95:
    case PlatformWinNT3:
    case PlatformWinNT4: {
        unsigned nValue = Win95 + unsigned(a.nPlatform - PlatformWin95);
        if (nValue != nDetected)
            LogAnswer(TextOf(TXT_PLATFORM_S_PLATFORM_U), pszName, nValue, nDetected);
        else
            LogAnswer(TextOf(TXT_PLATFORM_S_PLATFORM_U_2), pszName, nValue);
        return nValue;
    }
    case PlatformWin2000:
    case PlatformWinVista:
        LogAnswer(TextOf(TXT_PLATFORM_S_STANDS_FOR), pszName, nDetected);
        return nDetected;
    default:
        LogAnswer(TextOf(TXT_PLATFORM_S_PLATFORM_U_3), Given(AnsPlatform, "Detected"), nDetected);
        return nDetected;
    }
}

// The found-modem entry, as the modem page takes it. 0 when none can be used.
unsigned SearchForModem(int *pnIndex)
{
    char szFound[256];
    RecordModemLog();
    s_tester.SetFoundModemBuffer(szFound, sizeof szFound);
    if (s_tester.DoModal(InstallSettings.hMainWnd) == -1) {
        LogAnswer(TextOf(TXT_MODEM_SEARCH_THE_MODEM));
        return 0;
    }
    if (!szFound[0]) {
        LogAnswer(TextOf(TXT_MODEM_SEARCH_NO_MODEM));
        return 0;
    }
    *pnIndex = FoundModemInitIndex(szFound);
    CutFoundModemInit(szFound);
    unsigned nPort = FoundModemPort(szFound);
    if (nPort == 0 || nPort > LARGEST_PORT) {
        LogAnswer(TextOf(TXT_MODEM_SEARCH_S_IS), szFound);
        return 0;
    }
    LogAnswer(TextOf(TXT_MODEM_SEARCH_S_FOUND), szFound, *pnIndex);
    return nPort;
}

// What the modem page stores after Finish, from the answers.
void TakeModemAnswers()
{
    InstallSettingsRecord &s = InstallSettings;
    const Answers &a = s.answers;
    int nIndex = 0;
    unsigned nPort = 0;
    if (a.nModem == ModemOnPort) {
        nPort = a.nComPort;
        nIndex = a.nModemIndex;
    } else if (a.nModem == ModemSearch) {
        nPort = SearchForModem(&nIndex);
    }
    uint16_t wEntryFlow = FLOW_RTSCTS; // the page's, until an entry is chosen
    const char *pszInit = nullptr;
    char szInit[SHORT_TEXT] = "";
    bool bEntry = nPort && ModemCatalogueLookup(nIndex, &pszInit, &wEntryFlow);
    if (bEntry) {
        StrCopyN(szInit, pszInit, sizeof szInit);
        // The page adds it when the dial-tone box is unchecked at the choice.
        if (!a.byWaitForDialTone)
            StrCatN(szInit, "X3", sizeof szInit);
    } else {
        nIndex = 0;
    }
    if (nPort || a.nModem == ModemNone)
        s.byModem1ComPort = uint8_t(nPort);
    uint16_t wFlow = a.wFlowControl ? a.wFlowControl : wEntryFlow;
    if (wFlow != wEntryFlow)
        LogAnswer(TextOf(TXT_FLOWCONTROL_S_DIFFERS_FROM), Given(AnsFlowControl, ""),
                  FlowName(wEntryFlow), FlowName(wFlow));
    s.wModem1FlowControl = wFlow;
    StrCopyN(s.szModem1ExtInitString, szInit, 126);
    s.byModem1WaitForDialTone = a.byWaitForDialTone;
    s.wModem1ModemNameIdx = uint16_t(nIndex);
    s.wModem1ClassOverRide = a.wClassOverRide;
    LogAnswer(TextOf(TXT_MODEM_S_MODEMNAME_S), Given(AnsModem, ""), Given(AnsModemName, "(none)"),
              s.byModem1ComPort, nIndex, bEntry ? ModemCatalogueName(nIndex) : "none chosen",
              s.szModem1ExtInitString, FlowName(wFlow), unsigned(s.wModem1ClassOverRide),
              unsigned(s.byModem1WaitForDialTone));
}

} // namespace

int LoadAnswerFile(const char *pszCommandError)
{
    InstallSettingsRecord &s = InstallSettings;
    char szText[LOG_MESSAGE_SIZE - 256];
    if (pszCommandError && pszCommandError[0]) {
        FormatN(szText, sizeof szText, TextOf(TXT_THE_COMMAND_LINE_S), s.szCmdLine,
                pszCommandError);
        RefuseRun(szText);
        return 0;
    }
    // The copy runs in the installation folder: a relative name would no
    // longer lead to the file there.
    if (s.runMode == RunFirstStage) {
        char szFull[MAX_PATH], *pszName = nullptr;
        DWORD dwLength = GetFullPathNameA(s.szAnswerFile, sizeof szFull, szFull, &pszName);
        if (dwLength && dwLength < sizeof szFull)
            StrCopyN(s.szAnswerFile, szFull, sizeof s.szAnswerFile);
    }
    AnswerProblem problem;
    if (!ReadAnswers(&problem)) {
        FormatAnswerProblem(szText, sizeof szText, s.szAnswerFile, problem);
        RefuseRun(szText);
        return 0;
    }
    LogAcceptedAnswers();
    return 1;
}

void RunCopyWithAnswers(HWND hMainWnd, const char *pszCopy)
{
    InstallSettingsRecord &s = InstallSettings;
    char szArgument[ANSWER_PATH_SIZE + 64];
    DWORD dwExitCode = DWORD(EXIT_FAILED);
    s.nExitCode = EXIT_FAILED;
    if (FormatAnswersHandOver(szArgument, sizeof szArgument, s.szAnswerFile, s.bSilent) < 0 ||
        !RunProgramAndWait(hMainWnd, pszCopy, szArgument, s.szThisComputersDir, SW_SHOWNORMAL,
                           nullptr, &dwExitCode))
        return;
    // A copy that crashed ends with its exception code: the run failed.
    s.nExitCode = ChainedExitCode(dwExitCode);
    LogText(TXT_UNATTENDED_INSTALLATION_S_S, pszCopy, szArgument, s.nExitCode);
    if (DWORD(s.nExitCode) != dwExitCode)
        LogText(TXT_UNATTENDED_INSTALLATION_THE_COPY, static_cast<unsigned long>(dwExitCode));
}

int InstallFromAnswers(HWND hMainWnd, const bool *pbEnded)
{
    InstallSettingsRecord &s = InstallSettings;
    const Answers &a = s.answers;

    // Page 204: platform and installation type.
    RecordSourceFolder();
    s.bSingleComputer = a.bSingleComputer;
    LogAnswer(TextOf(TXT_INSTALLTYPE_S_S_INSTALLATION), Given(AnsInstallType, ""),
              a.bSingleComputer ? "single-computer" : "multiple-workstation");
    LoadConfigSettings();
    ApplyPlatformChoice(hMainWnd, TakePlatformAnswer());
    LogAnswer(TextOf(TXT_BYWINTYPE_U_PRINTER_S), unsigned(s.byWinType), s.pszPrinterName,
              s.szDriverStem);
    s.nWorkstationCount = ANSWER_WORKSTATIONS;
    if (*pbEnded)
        return -1;

    // Page 206: workstation, formats and this computer's folders.
    s.nWorkstation = a.nWorkstation;
    s.byDateFormat = a.byDateFormat;
    s.byTimeFormat = a.byTimeFormat;
    LogAnswer(TextOf(TXT_WORKSTATION_S_DATEFORMAT_S), Given(AnsWorkstation, "1"),
              Given(AnsDateFormat, "USA"), Given(AnsTimeFormat, "AmPm"));
    if (!ApplyWorkstationChoices(hMainWnd) || *pbEnded)
        return *pbEnded ? -1 : 0;

    // Page 207: the server drive, by default the one the page starts with.
    char cDrive = a.cServerDrive ? a.cServerDrive : s.szServerDrive[0];
    LogAnswer(TextOf(TXT_SERVERDRIVE_S_SERVER_FOLDER),
              Given(AnsServerDrive, TextOf(TXT_THE_DRIVE_THE_SERVER)), cDrive);
    if (!ApplyServerDrive(hMainWnd, cDrive) || *pbEnded)
        return *pbEnded ? -1 : 0;

    // Page 208: sender name and fax ID.
    StrCopyN(s.szFaxFromName, a.szSenderName, sizeof s.szFaxFromName);
    StrCopyN(s.szOurTsiCsi, a.szFaxId, sizeof s.szOurTsiCsi);
    LogAnswer(TextOf(TXT_SENDERNAME_S_FAXID_S), s.szFaxFromName, s.szOurTsiCsi);
    WriteSenderKeys();

    // Page 209, on workstation 1 only.
    if (s.nWorkstation == 1) {
        TakeModemAnswers();
        if (*pbEnded)
            return -1;
    }

    // Dialog 210, then the finishing, which ends the main window.
    InvalidateRect(hMainWnd, nullptr, TRUE);
    UpdateWindow(hMainWnd);
    if (RunInstallDialog(hMainWnd) != IDOK)
        return 0;
    if (*pbEnded)
        return -1;
    FinishInstallation(hMainWnd); // ends the main window, also when it fails
    return 1;
}

void TakeSendMethodAnswer()
{
    InstallSettingsRecord &s = InstallSettings;
    s.bSendFaxByInternet = s.answers.bSendFaxByInternet;
    LogAnswer(TextOf(TXT_SENDMETHOD_S_SENDFAXBYINTERNET_I), Given(AnsSendMethod, "Modem"),
              s.bSendFaxByInternet);
}

bool RestartWantedByAnswer()
{
    InstallSettingsRecord &s = InstallSettings;
    int nPolicy = s.answers.nRestart;
    // Where the wizard offers a restart, Windows must restart.
    bool bNeeded = s.byWinType >= WinNT3;
    const char *pszPolicy = RestartPolicyName(nPolicy);
    s.nExitCode = bNeeded ? EXIT_RESTART_NEEDED : EXIT_DONE;
    if (nPolicy == RestartNever || (nPolicy == RestartIfNeeded && !bNeeded)) {
        LogAnswer(TextOf(TXT_RESTART_S_NO_RESTART), pszPolicy,
                  bNeeded ? TextOf(TXT_WINDOWS_MUST_RESTART_BEFORE) : TextOf(TXT_IS_NEEDED_ON_THIS),
                  s.nExitCode);
        return false;
    }
    return true;
}

int RestartByAnswer()
{
    InstallSettingsRecord &s = InstallSettings;
    const char *pszPolicy = RestartPolicyName(s.answers.nRestart);
    LogAnswer(TextOf(TXT_RESTART_S_RESTARTING_WINDOWS), pszPolicy);
    if (RebootComputer() == 1) {
        s.nExitCode = EXIT_DONE;
        return 1;
    }
    LogAnswer(TextOf(TXT_RESTART_S_WINDOWS_DID), pszPolicy, s.nExitCode);
    return 0;
}
