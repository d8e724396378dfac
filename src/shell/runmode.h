// Run modes chosen by the command line. No Win32 here.
#pragma once

enum RunMode {
    RunFirstStage,   // no recognised argument: copy into the installation folder
    RunStartInstall, // "StartInstall": the installation wizard
    RunUnInstall,    // "UnInstall": copy out of the installation folder
    RunUnInstall2,   // "UnInstall2": the uninstall
    RunModemTester,  // "ModemTester": the modem tester window only
};

// The whole command line must equal one of the words, letter case aside.
RunMode ParseRunMode(const char *pszCmdLine);
