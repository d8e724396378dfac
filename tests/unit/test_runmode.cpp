// Run mode chosen by the whole command line.
#include "shell/runmode.h"

#include <gtest/gtest.h>

#include <string>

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

// The program's name goes, as Windows writes it or as another program may:
// quoted with blanks, unquoted with a byte above 127 (a folder named in the
// ANSI code page), or alone.
TEST(ArgumentsOf, SkipsTheProgramName)
{
    struct Case {
        const char *pszLine, *pszArguments;
    } cases[] = {
        {"vlminst.exe ModemTester", "ModemTester"},
        {"M:\\work\\v\xe9lo\\vlminst.exe ModemTester", "ModemTester"},
        {"\"C:\\Program Files\\vlminst.exe\"  UnInstall2 /Silent", "UnInstall2 /Silent"},
        {"\"C:\\a b\"\\vlminst.exe\tStartInstall", "StartInstall"},
        {"vlminst.exe", ""},
        {"\"C:\\unclosed quote ModemTester", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(ArgumentsOf(c.pszLine), c.pszArguments) << c.pszLine;
}

TEST(ParseCommandLine, UnattendedSwitches)
{
    struct Case {
        const char *pszCmdLine;
        RunMode mode;
        bool bAnswers, bSilent;
        const char *pszFile;
        unsigned long dwCaller;
        bool bError;
    } cases[] = {
        {"/Answers=a.ini", RunFirstStage, true, false, "a.ini", 0, false},
        {"/answers=C:\\d\\a.ini /silent", RunFirstStage, true, true, "C:\\d\\a.ini", 0, false},
        {"/Answers=\"C:\\My Files\\a.ini\" /Silent  ", RunFirstStage, true, true,
         "C:\\My Files\\a.ini", 0, false},
        {"/Answers=\"C:\\My Files\\a.ini\"", RunFirstStage, true, false, "C:\\My Files\\a.ini", 0,
         false},
        {"StartInstall /Answers=\"C:\\a.ini\" /Silent", RunStartInstall, true, true, "C:\\a.ini", 0,
         false},
        {"startinstall /ANSWERS=C:\\a.ini", RunStartInstall, true, false, "C:\\a.ini", 0, false},
        {"UnInstall /Silent", RunUnInstall, false, true, "", 0, false},
        {"uninstall /SILENT", RunUnInstall, false, true, "", 0, false},
        {"UnInstall2 /Silent", RunUnInstall2, false, true, "", 0, false},
        {"UnInstall2 /Silent /Caller=65602", RunUnInstall2, false, true, "", 65602, false},
        {"UnInstall2 /Silent /Caller=4294967295", RunUnInstall2, false, true, "", 4294967295UL,
         false},
        // Starts with the switch but is not right: refused, not the wizard.
        {"/Answers=", RunFirstStage, true, false, "", 0, true},
        {"/Answers= /Silent", RunFirstStage, true, true, "", 0, true},
        {"/Answers=\"C:\\a.ini /Silent", RunFirstStage, true, false, "", 0, true},
        {"/Answers=\"\" /Silent", RunFirstStage, true, true, "", 0, true},
        {"/Answers=a.ini /Quiet", RunFirstStage, true, false, "a.ini", 0, true},
        {"/Answers=a.ini /Silent now", RunFirstStage, true, true, "a.ini", 0, true},
        {"/Answers=a.ini /Reboot /silent", RunFirstStage, true, true, "a.ini", 0, true},
        // Only resembles the switch: today's meaning.
        {"/Answer=a.ini", RunFirstStage, false, false, "", 0, false},
        {"Answers=a.ini", RunFirstStage, false, false, "", 0, false},
        {"-Answers=a.ini", RunFirstStage, false, false, "", 0, false},
        {"/Silent /Answers=a.ini", RunFirstStage, false, false, "", 0, false},
        {"\"/Answers=a.ini\"", RunFirstStage, false, false, "", 0, false},
        {"/AnswersFile=a.ini", RunFirstStage, false, false, "", 0, false},
        {"StartInstall foo", RunFirstStage, false, false, "", 0, false},
        {"StartInstall  /Answers=a.ini", RunFirstStage, false, false, "", 0, false},
        {"StartInstall /Silent", RunFirstStage, false, false, "", 0, false},
        {"UnInstall  /Silent", RunFirstStage, false, false, "", 0, false},
        {"UnInstall /Silent /Caller=5", RunFirstStage, false, false, "", 0, false},
        {"UnInstall2 /Silent /Caller=", RunFirstStage, false, false, "", 0, false},
        {"UnInstall2 /Silent /Caller=12x", RunFirstStage, false, false, "", 0, false},
        {"UnInstall2 /Silent /Caller=4294967296", RunFirstStage, false, false, "", 0, false},
        {"StartInstall", RunStartInstall, false, false, "", 0, false},
        {"UnInstall", RunUnInstall, false, false, "", 0, false},
        {"", RunFirstStage, false, false, "", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("[") + c.pszCmdLine + "]");
        CommandLine cmd;
        ParseCommandLine(c.pszCmdLine, &cmd);
        EXPECT_EQ(cmd.mode, c.mode);
        EXPECT_EQ(cmd.bAnswers, c.bAnswers);
        EXPECT_EQ(cmd.bSilent, c.bSilent);
        EXPECT_STREQ(cmd.szAnswerFile, c.pszFile);
        EXPECT_EQ(cmd.dwCaller, c.dwCaller);
        EXPECT_EQ(cmd.szError[0] != '\0', c.bError) << cmd.szError;
    }
}

TEST(ParseCommandLine, HandOversReadBack)
{
    char sz[512];
    CommandLine cmd;
    ASSERT_GT(FormatAnswersHandOver(sz, sizeof sz, "C:\\My Files\\a.ini", true), 0);
    EXPECT_STREQ(sz, "StartInstall /Answers=\"C:\\My Files\\a.ini\" /Silent");
    ParseCommandLine(sz, &cmd);
    EXPECT_EQ(cmd.mode, RunStartInstall);
    EXPECT_TRUE(cmd.bAnswers && cmd.bSilent && !cmd.szError[0]);
    EXPECT_STREQ(cmd.szAnswerFile, "C:\\My Files\\a.ini");

    ASSERT_GT(FormatAnswersHandOver(sz, sizeof sz, "C:\\a.ini", false), 0);
    ParseCommandLine(sz, &cmd);
    EXPECT_TRUE(cmd.bAnswers && !cmd.bSilent);

    ASSERT_GT(FormatQuietUninstallHandOver(sz, sizeof sz, 131234), 0);
    EXPECT_STREQ(sz, "UnInstall2 /Silent /Caller=131234");
    ParseCommandLine(sz, &cmd);
    EXPECT_EQ(cmd.mode, RunUnInstall2);
    EXPECT_EQ(cmd.dwCaller, 131234u);

    std::string longPath(300, 'x');
    EXPECT_LT(FormatAnswersHandOver(sz, 64, longPath.c_str(), false), 0);
    ParseCommandLine(("/Answers=" + longPath).c_str(), &cmd);
    EXPECT_NE(cmd.szError[0], '\0');

    ParseCommandLine("/Answers=a.ini /Silent /Reboot", &cmd);
    EXPECT_STREQ(cmd.szError,
                 "[/Reboot] after the answer file is no switch of this program (only /Silent is)");
}

// The next process of a chain ends with one of the run's codes; a crash or
// an outside end shows as some other number, which the run reports as failed.
TEST(ChainedExitCode, RunCodesPassOthersFail)
{
    struct Case {
        unsigned long dwExit;
        int nCode;
    } cases[] = {
        {0, 0},
        {87, 87},
        {1602, 1602},
        {1603, 1603},
        {1605, 1605},
        {1618, 1618},
        {3010, 3010},
        {1, 1603},
        {259, 1603},
        {0xC0000005UL, 1603},
        {0xC000013AUL, 1603},
        {0xFFFFFFFFUL, 1603},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChainedExitCode(c.dwExit), c.nCode) << c.dwExit;
}
