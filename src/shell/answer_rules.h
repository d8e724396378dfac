// The answer file of the unattended installation: its keys, the values they
// take and how each is checked, by the rules of the wizard page that asks
// the same question. No Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char ANSWER_SECTION[] = "Install";
constexpr size_t ANSWER_TEXT = 260;      // a key or a value, as the profile routines read it
constexpr size_t ANSWER_KEY_LIST = 4096; // the section's keys, zero-separated
constexpr size_t ANSWER_PROBLEM_SIZE = 640;
constexpr int ANSWER_WORKSTATIONS = 2; // the numbers the workstation page offers

// In the order the installation takes them.
enum AnswerKey {
    AnsInstallType,
    AnsPlatform,
    AnsWorkstation,
    AnsDateFormat,
    AnsTimeFormat,
    AnsServerDrive,
    AnsSenderName,
    AnsFaxId,
    AnsModem,
    AnsModemName,
    AnsFlowControl,
    AnsClassOverride,
    AnsWaitForDialTone,
    AnsSendMethod,
    AnsRestart,
    ANSWER_KEYS
};

// The radio buttons of the platform page, by the platform names of the log.
enum PlatformAnswer {
    PlatformDetected,
    PlatformWin95,    // "Windows 95/98/ME"
    PlatformWinNT3,   // "Windows NT 3.5x"
    PlatformWinNT4,   // "Windows NT 4.xx"
    PlatformWin2000,  // "Windows XP/2000/2003": the detected platform stays
    PlatformWinVista, // "Windows Vista, wlh, 2008, 7, 8": the detected platform stays
};

enum ModemAnswer {
    ModemNone,   // no modem: port "N/A"
    ModemSearch, // the modem search of the single-computer installation
    ModemOnPort, // a COM port and an entry of the modem list
};

enum RestartPolicy {
    RestartNever,    // no restart; exit code 3010 where the wizard would offer one
    RestartIfNeeded, // restart where the wizard would offer it
    RestartAlways,
};

// The values as read, empty for a key that is absent or has no value.
struct AnswerTexts {
    char aszValue[ANSWER_KEYS][ANSWER_TEXT] = {};
};

struct Answers {
    bool abGiven[ANSWER_KEYS] = {}; // the rest are defaults
    int bSingleComputer = 1;
    int nPlatform = PlatformDetected;
    int nWorkstation = 1;
    uint8_t byDateFormat = 1; // 1 USA, 2 UK, 3 WORLD
    uint8_t byTimeFormat = 1; // 1 am/pm, 2 24 hour
    char cServerDrive = '\0'; // '\0': the drive the server page starts with
    char szSenderName[32] = "";
    char szFaxId[21] = "";
    int nModem = ModemNone;
    unsigned nComPort = 0;
    int nModemIndex = -1;      // ModemName's entry of the modem list
    uint16_t wFlowControl = 0; // 0: the flow control of the modem's entry
    uint16_t wClassOverRide = 0;
    uint8_t byWaitForDialTone = 1;
    int bSendFaxByInternet = 0;
    int nRestart = RestartNever;
};

// Made empty by its two first characters: the compiler would otherwise keep a
// copy of the whole zeroed record in the program to start each one from.
struct AnswerProblem {
    AnswerProblem() { Clear(); }
    void Clear() { szKey[0] = szText[0] = '\0'; }
    char szKey[ANSWER_TEXT]; // empty: the file itself
    char szText[ANSWER_PROBLEM_SIZE];
};

const char *AnswerKeyName(int nKey);
// The key of that name (exact spelling, letter case aside); -1 when unknown.
int FindAnswerKey(const char *pszName);
// Whether a line of the section is a note: it begins with ";".
bool IsAnswerNote(const char *pszKey);

// Checks the keys of section [Install] (pszKeys as ProfileListKeys lists
// them, nKeys its result) and the values read for the known keys, and fills
// pAnswers. dwDriveMask has bit n set for each drive letter 'A' + n that
// exists. On the first problem, fills pProblem and returns false.
bool CheckAnswers(const char *pszKeys, int nKeys, const AnswerTexts &texts,
                  unsigned long dwDriveMask, Answers *pAnswers, AnswerProblem *pProblem);

// The message that refuses a file: its name, the key and what is wrong.
int FormatAnswerProblem(char *pszBuf, size_t nCapacity, const char *pszFile,
                        const AnswerProblem &problem);

// Names of the values, as the file writes them (for the session log).
const char *PlatformAnswerName(int nPlatform);
const char *RestartPolicyName(int nRestart);
// The entry of the modem list with exactly this name (the first one when a
// name is listed twice); -1 when there is none.
int FindModemCatalogueName(const char *pszName);
