// Run modes chosen by the command line. No Win32 here.
#pragma once

#include <cstddef>

enum RunMode {
    RunFirstStage,   // no recognised argument: copy into the installation folder
    RunStartInstall, // "StartInstall": the installation wizard
    RunUnInstall,    // "UnInstall": copy out of the installation folder
    RunUnInstall2,   // "UnInstall2": the uninstall
    RunModemTester,  // "ModemTester": the modem tester window only
};

// The whole command line must equal one of the words, letter case aside.
RunMode ParseRunMode(const char *pszCmdLine);

// Exit codes of the unattended runs (other runs end with 0).
constexpr int EXIT_UNSET = -1;
constexpr int EXIT_DONE = 0;              // installed (or uninstalled)
constexpr int EXIT_BAD_ANSWERS = 87;      // a bad answer file or switch: nothing done
constexpr int EXIT_CANCELLED = 1602;      // a window was closed
constexpr int EXIT_FAILED = 1603;         // the run failed
constexpr int EXIT_NOT_INSTALLED = 1605;  // a quiet uninstall with nothing to remove
constexpr int EXIT_ANOTHER_RUN = 1618;    // another installation or uninstall runs
constexpr int EXIT_RESTART_NEEDED = 3010; // installed; Windows must restart

// What the next process of a run's chain ended with, as this process ends:
// one of the codes above passes; anything else (the exception code of a
// crash, a process ended from outside) is a failed run.
int ChainedExitCode(unsigned long dwExitCode);

constexpr size_t ANSWER_PATH_SIZE = 260;
constexpr size_t COMMAND_ERROR_SIZE = 160;

// The command line with the switches of the unattended runs. Only a line
// that starts with "/Answers=" (or is "StartInstall /Answers=...", the
// hand-over to the copy) runs from an answer file, and only "UnInstall
// /Silent" and "UnInstall2 /Silent" uninstall quietly; every other line
// means what ParseRunMode says.
struct CommandLine {
    RunMode mode = RunFirstStage;
    bool bAnswers = false; // install from the answer file szAnswerFile
    bool bSilent = false;  // no window: messages go to the session log
    char szAnswerFile[ANSWER_PATH_SIZE] = "";
    // The quiet uninstall's first process, waiting for the result: its main
    // window, as a number ("UnInstall2 /Silent /Caller=<window>").
    unsigned long dwCaller = 0;
    // Not empty when the line starts with "/Answers=" but is not right.
    char szError[COMMAND_ERROR_SIZE] = "";
};

void ParseCommandLine(const char *pszCmdLine, CommandLine *pCmd);
// The process's whole command line without the program's name, quoted or
// not; a byte above 127 belongs to the name (a folder named in ANSI).
const char *ArgumentsOf(const char *pszCommandLine);

// "StartInstall /Answers="<file>"[ /Silent]": what the first stage hands to
// the copy in the installation folder. -1 when it does not fit.
int FormatAnswersHandOver(char *pszBuf, size_t nCapacity, const char *pszAnswerFile, bool bSilent);
// "UnInstall2 /Silent /Caller=<window>".
int FormatQuietUninstallHandOver(char *pszBuf, size_t nCapacity, unsigned long dwCaller);
