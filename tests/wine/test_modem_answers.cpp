// The modem search of an installation from an answer file (Modem=Search),
// silent, with emulated modems (with_modems.sh): the first modem found gives
// the modem keys exactly as the single-computer modem page takes it, and the
// search's window never shows.
#include "bench.h"
#include "installcheck.h"
#include "modemctl.h"
#include "windriver.h"

#include <gtest/gtest.h>

namespace
{

const std::string DIR = "C:\\velmora";
const std::string INI = DIR + "\\vlmr.ini";
const std::string ANSWERS = "C:\\deploy\\search.ini";

// An emulated modem's options with %-encoded blanks.
std::string Ident(const std::string &text)
{
    std::string out = "ident=";
    for (char c : text)
        out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}

class ModemAnswers : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!ModemEmulatorAvailable())
            GTEST_SKIP() << "run through with_modems.sh";
        ResetModems();
        ResetState();
        MakeFolders("C:\\deploy");
    }
    void TearDown() override
    {
        if (!ModemEmulatorAvailable())
            return;
        CloseStartedApplication();
        WaitUntilNoneRuns("vlminst.exe");
        ResetModems();
        ResetState();
        DeleteTreeForTest("C:\\deploy");
    }
};

} // namespace

TEST_F(ModemAnswers, SilentSearchTakesTheFirstModemAsThePageDoes)
{
    // The same modems as the modem page's single-computer test.
    MapModem(6, Ident("Generic Q3 Modem") + " accept=AT\\Q3");
    MapModem(7, Ident("MultiModem II") + " accept=AT&E4,AT&E5");
    WriteFileBytes(ANSWERS, "[Install]\r\nInstallType=Single\r\nSenderName=Search Test\r\n"
                            "FaxId=5550103\r\nModem=Search\r\nRestart=Never\r\n");
    SetWindowsVersion("vlminst.exe", "winxp");
    WindowWatch watch;
    Process first = StartProcess(InstallerPath(), "/Answers=" + ANSWERS + " /Silent", "C:\\");
    EXPECT_EQ(first.WaitExit(INFINITE), 3010u);
    WaitUntilNoneRuns("vlminst.exe");
    EXPECT_EQ(watch.Stop(), "");
    // What the page stores for these modems: port=6 init=[AT&F&C1&D2\Q3S7=60]
    // flow=1 index=7 class=0 dialtone=1.
    struct Key {
        const char *pszKey, *pszValue;
    } keys[] = {{"Modem1ComPort", "6"},       {"Modem1ExtInitString", "AT&F&C1&D2\\Q3S7=60"},
                {"Modem1FlowControl", "1"},   {"Modem1ModemNameIdx", "7"},
                {"Modem1ClassOverRide", "0"}, {"Modem1WaitForDialTone", "1"}};
    for (const Key &k : keys)
        EXPECT_EQ(IniText(INI, "Configure", k.pszKey), k.pszValue) << k.pszKey;
    std::string log = ReadFileBytes(DIR + "\\sessions\\main_log.txt");
    EXPECT_NE(log.find("Answer file: Modem=Search: [COM6, Generic Q3 Modem] found, entry 7 of the "
                       "modem list"),
              std::string::npos)
        << log;
    EXPECT_NE(ReadFileBytes(DIR + "\\data\\Modem.txt").find("COM7"), std::string::npos);
}
