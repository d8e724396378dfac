// The application's configuration in-process: the 78 defaults in order,
// values taken over from an existing vlmr.ini, and an unreadable server drive.
#include "bench.h"
#include "inproc.h"

#include "common/texts.h"
#include "install/configdefaults.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

const std::string ROOT = "C:\\vlmtest";
const std::string INI = ROOT + "\\vlmr.ini";

void ResetSettings()
{
    InstallSettingsRecord &s = InstallSettings;
    for (ModemSettings &m : s.aModem)
        m = ModemSettings();
    s.wModem1ModemNameIdx = 0;
    s.wModem1ClassOverRide = 0;
    s.szModem1ExtInitString[0] = '\0';
    s.byCoverPage = s.byCoarseOrFine = s.bySendAndDel = 0;
    s.byTopMost = s.byScalingFactor = s.byPrnAspect = 1;
    s.byDither = 2;
    for (int d = 0; d < DAYS_PER_WEEK; d++) {
        s.adwSendFaxTimeConstraints[d] = 1;
        s.adwSendFaxTimeConstraintsStartStop[d] = 0;
    }
    s.szDefaultPrinter[0] = s.szNotePadPrinter[0] = '\0';
    strcpy(s.szServerDrive, "C:");
    strcpy(s.szServerDir, "C:\\velmora");
    s.byWinType = 7;
    strcpy(s.szProgramIni, INI.c_str());
    strcpy(s.szFaxNumsDir, (ROOT + "\\faxnums").c_str());
    strcpy(s.szMessagesDir, (ROOT + "\\messages").c_str());
}

class ConfigDefaults : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        DeleteTreeForTest(ROOT);
        UseTestFolders(ROOT);
        ResetSettings();
    }
    void TearDown() override { DeleteTreeForTest(ROOT); }
};

// The keys 1 to 78 as the install run writes them.
std::string Defaults(const std::vector<std::string> &modem1, const std::string &printer)
{
    std::string text = "[Configure]\r\nWantToolTip=1\r\n";
    for (const std::string &line : modem1)
        text += line + "\r\n";
    for (int m = 2; m <= 4; m++) {
        std::string p = "Modem" + std::to_string(m);
        text += p + "ComPort=0\r\n" + p + "Usage=0\r\n" + p + "TimesToReDial=3\r\n" + p +
                "WaitForDialTone=1\r\n" + p + "SecondsUntilReDial=3\r\n" + p + "Sound=1\r\n" + p +
                "Rings=1\r\n" + p + "ToneDial=1\r\n" + p + "FlowControl=0\r\n" + p +
                "BaudRate=2\r\n" + p + "TypeOfRingToAnswer=1\r\n";
    }
    text += "WinType=7\r\nCoverPage=0\r\nCoarseOrFine=0\r\nSendAndDel=0\r\nTopMost=1\r\n"
            "ScalingFactor=1\r\nPrnAspect=1\r\nDither=2\r\n";
    for (const char *pszDay : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"})
        text += std::string("SendFaxTimeConstraints") + pszDay + "=1\r\n";
    for (const char *pszDay : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"})
        text += std::string("SendFaxTimeConstraintsStartStop") + pszDay + "=0\r\n";
    text += "DftFaxBook=" + ROOT + "\\faxnums\\sample.fbk\r\nDftGroupFaxBook=" + ROOT +
            "\\faxnums\\sample.fbk\r\nDftListOfFaxNumbers=" + ROOT +
            "\\faxnums\\sample.txt\r\nDftFax=" + ROOT + "\\sample.dcx\r\nDftCvr=" + ROOT +
            "\\messages\\sample.cvr\r\nDftTxt=" + ROOT + "\\messages\\sample.txt\r\n" +
            "PrintFaxPrnDrv=" + printer + "\r\nNotePadPrnDrv=" + printer + "\r\n";
    return text;
}

void RunFinish()
{
    SetRunDefaults();
    SetDefaultFilePaths();
    EXPECT_EQ(WriteConfigDefaults(), 1);
}

} // namespace

TEST_F(ConfigDefaults, FirstInstallationWritesAllKeysInOrder)
{
    struct Case {
        int nComPort;
        const char *pszUsage;
    } cases[] = {{0, "0"}, {2, "3"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nComPort);
        DeleteFileA(INI.c_str());
        ResetSettings();
        InstallSettings.byModem1ComPort = uint8_t(c.nComPort);
        InstallSettings.wModem1ModemNameIdx = 17;
        strcpy(InstallSettings.szModem1ExtInitString, "ATX3");
        InstallSettings.wModem1FlowControl = 2;
        InstallSettings.wModem1ClassOverRide = 1;
        RunFinish();
        std::string com = std::to_string(c.nComPort);
        EXPECT_EQ(
            ReadFileBytes(INI),
            Defaults({"Modem1ModemNameIdx=17", "Modem1ExtInitString=ATX3", "Modem1ClassOverRide=1",
                      "Modem1ComPort=" + com, std::string("Modem1Usage=") + c.pszUsage,
                      "Modem1TimesToReDial=3", "Modem1WaitForDialTone=1",
                      "Modem1SecondsUntilReDial=3", "Modem1Sound=1", "Modem1Rings=1",
                      "Modem1ToneDial=1", "Modem1FlowControl=2", "Modem1BaudRate=2",
                      "Modem1TypeOfRingToAnswer=1"},
                     ""));
        EXPECT_EQ(InstallSettings.dwWantToolTip, 1u);
    }
}

TEST_F(ConfigDefaults, ExistingValuesAreLoadedAndRunDefaultsWin)
{
    WriteFileBytes(INI, "[Configure]\r\nModem1ComPort=3\r\nModem1WaitForDialTone=0\r\n"
                        "Modem1FlowControl=1\r\nModem1Usage=0\r\nModem1ModemNameIdx=99\r\n"
                        "Modem3ComPort=4\r\nModem3Usage=3\r\nModem3Sound=0\r\nTopMost=0\r\n"
                        "Dither=5\r\nSendFaxTimeConstraintsWed=0\r\n"
                        "SendFaxTimeConstraintsStartStopSun=11\r\n"
                        "SendFaxTimeConstraintsStartStopMon=22\r\n"
                        "SendFaxTimeConstraintsStartStopSat=77\r\nDftFax=D:\\old.dcx\r\n"
                        "PrintFaxPrnDrv=Laser,winspool,LPT1:\r\nNotePadPrnDrv=Other,x,COM2:\r\n"
                        "[Paths]\r\nServerDrive=m:\r\n");
    ASSERT_EQ(LoadConfigSettings(), 1);
    InstallSettingsRecord &s = InstallSettings;
    EXPECT_EQ(s.aModem[0].byComPort, 3);
    EXPECT_EQ(s.aModem[0].byWaitForDialTone, 0);
    EXPECT_EQ(s.aModem[0].wFlowControl, 1);
    EXPECT_EQ(s.wModem1ModemNameIdx, 0); // not read
    EXPECT_EQ(s.aModem[2].byComPort, 4);
    EXPECT_EQ(s.aModem[2].byUsage, 3);
    EXPECT_EQ(s.aModem[2].bySound, 0);
    EXPECT_EQ(s.byTopMost, 0);
    EXPECT_EQ(s.byDither, 5);
    EXPECT_EQ(s.adwSendFaxTimeConstraints[WEDNESDAY], 0u);
    EXPECT_EQ(s.adwSendFaxTimeConstraintsStartStop[SUNDAY], 11u);
    EXPECT_EQ(s.adwSendFaxTimeConstraintsStartStop[MONDAY], 22u);
    EXPECT_EQ(s.adwSendFaxTimeConstraintsStartStop[TUESDAY], 0u);
    EXPECT_EQ(s.adwSendFaxTimeConstraintsStartStop[SATURDAY], 77u);
    EXPECT_STREQ(s.szDftFax, "D:\\old.dcx");
    EXPECT_STREQ(s.szDefaultPrinter, "Laser,winspool,LPT1:");
    EXPECT_STREQ(s.szNotePadPrinter, "Other,x,COM2:");
    EXPECT_STREQ(s.szServerDrive, "M:");
    EXPECT_EQ(s.szServerDir[0], 'M');

    RunFinish();
    std::string text = ReadFileBytes(INI);
    for (const char *pszLine :
         {"\r\nModem1ComPort=3\r\n", "\r\nModem1Usage=3\r\n", "\r\nModem1WaitForDialTone=0\r\n",
          "\r\nModem1FlowControl=1\r\n", "\r\nModem1ModemNameIdx=0\r\n",
          "\r\nModem3ComPort=4\r\nModem3Usage=0\r\n", "\r\nModem4ComPort=0\r\n",
          "\r\nModem3Sound=1\r\n", "\r\nTopMost=1\r\n", "\r\nDither=2\r\n",
          "\r\nSendFaxTimeConstraintsWed=1\r\n", "\r\nSendFaxTimeConstraintsStartStopSun=0\r\n",
          "\r\nSendFaxTimeConstraintsStartStopSat=0\r\n", "\r\nDftFax=C:\\vlmtest\\sample.dcx\r\n",
          "\r\nPrintFaxPrnDrv=Laser,winspool,LPT1:\r\n", "\r\nNotePadPrnDrv=Other,x,COM2:\r\n"})
        EXPECT_NE(text.find(pszLine), std::string::npos) << pszLine << "\n" << text;
    EXPECT_EQ(CountOf(text, "Modem3ComPort="), 1);
}

TEST_F(ConfigDefaults, MissingFileLeavesTheSettings)
{
    InstallSettings.aModem[1].byComPort = 6;
    ASSERT_EQ(LoadConfigSettings(), 1);
    EXPECT_EQ(InstallSettings.aModem[1].byComPort, 6);
    EXPECT_STREQ(InstallSettings.szServerDrive, "C:");
}

TEST_F(ConfigDefaults, EmptyServerDriveShowsThePermissionsHelp)
{
    // An empty value reads as the default; blanks read as nothing.
    WriteFileBytes(INI, "[Configure]\r\nModem2ComPort=5\r\n[Paths]\r\nServerDrive=  \r\n");
    int nResult = -1;
    std::string text =
        WithMessageBoxAnswer("Velmora", IDOK, [&] { nResult = LoadConfigSettings(); });
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(text, TextOf(TXT_PERMISSIONS_HELP));
    EXPECT_EQ(InstallSettings.aModem[1].byComPort, 5); // read before the drive
    EXPECT_EQ(InstallSettings.szServerDir[0], 'C');
}

// The one-pass write of the defaults leaves the file byte for byte as the 78
// single writes do, from no file, an empty one and one with other sections,
// notes and line-feed-only lines; its checks and their log lines come once.
TEST_F(ConfigDefaults, BatchedDefaultsEqualSingleWrites)
{
    const std::string other = "top line\n; a note\n[Handles]\r\nTransHandle=0\r\n\r\n"
                              "[configure]\nModem3ComPort=4\n;Modem3Usage=3\nOwnKey=kept\n\n"
                              "[CurrentFaxBookEntry]\r\nCurrentRecipient=Quandermill\r\n"
                              "[Paths]\nServerDrive=M:\n";
    struct Case {
        const char *pszName;
        bool bExists;
        std::string text;
    } cases[] = {{"no file", false, ""}, {"empty file", true, ""}, {"other sections", true, other}};
    InstallSettings.byModem1ComPort = 2;
    InstallSettings.wModem1ModemNameIdx = 17;
    strcpy(InstallSettings.szDefaultPrinter, "Laser,winspool,LPT1:");
    strcpy(InstallSettings.szNotePadPrinter, "Laser,winspool,LPT1:");
    SetRunDefaults();
    SetDefaultFilePaths();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        DeleteFileA(INI.c_str());
        if (c.bExists)
            WriteFileBytes(INI, c.text);
        ConfigDefaultsList list;
        CollectConfigDefaults(list);
        ASSERT_EQ(list.nCount, CONFIG_DEFAULT_KEYS);
        for (const ProfileSetting &set : list.aSettings)
            ASSERT_EQ(
                My_WritePrivateProfileString(set.pszSection, set.pszKey, set.pszValue, INI.c_str()),
                1);
        std::string single = ReadFileBytes(INI);

        DeleteFileA(INI.c_str());
        if (c.bExists)
            WriteFileBytes(INI, c.text);
        ClearTestLog();
        EXPECT_EQ(WriteConfigDefaults(), 1);
        EXPECT_EQ(ReadFileBytes(INI), single);
        // The missing file is created and logged once, not once per key.
        EXPECT_EQ(CountOf(TestLogText(), "says [" + INI + "] was created"), c.bExists ? 0 : 1);
    }
}

// A batch whose copy back is refused leaves the file as it was.
TEST_F(ConfigDefaults, RefusedBatchLeavesTheFile)
{
    const std::string before = "[Configure]\r\nTopMost=0\r\n";
    WriteFileBytes(INI, before);
    SetRunDefaults();
    SetDefaultFilePaths();
    {
        Held held(INI, FILE_SHARE_READ);
        ClearTestLog();
        WriteConfigDefaults();
        EXPECT_EQ(CountOf(TestLogText(), "CopyFile try "), 5);
    }
    EXPECT_EQ(ReadFileBytes(INI), before);
}
