// Run mode chosen by the whole command line.
#include "shell/runmode.h"

#include <gtest/gtest.h>

TEST(ParseRunMode, WholeLineCaseInsensitive)
{
    struct Case {
        const char *pszCmdLine;
        RunMode mode;
    } cases[] = {
        {"", RunFirstStage},
        {"StartInstall", RunStartInstall},
        {"startinstall", RunStartInstall},
        {"StartInstall now", RunFirstStage},
        {" StartInstall", RunFirstStage},
        {"UnInstall", RunUnInstall},
        {"UNINSTALL2", RunUnInstall2},
        {"uninstall3", RunFirstStage},
        {"ModemTester", RunModemTester},
        {"/S", RunFirstStage},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseRunMode(c.pszCmdLine), c.mode) << "[" << c.pszCmdLine << "]";
}
