// The modem search under Wine with emulated modems (tests/fixtures/
// modem_emulator.py, started by with_modems.sh): the serial layer and the
// probe in-process, the tester window stand-alone through the real
// vlminst.exe, and the modem page through modempage_probe.exe, which prints
// the values the page stores.
#include "../../resources/modem.h"
#include "../../resources/pages.h"
#include "bench.h"
#include "formserver.h"
#include "modemctl.h"
#include "windriver.h"

#include "modem/search.h"
#include "modem/serialport.h"
#include "support/sendlog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <regex>
#include <sys/stat.h>

namespace
{

const std::string ROOT = "C:\\modemtest";
const std::string PROBE_OUT = ROOT + "\\out.txt";
const std::string PAGE = "Velmora Installation 14.10.01";
const std::string TESTER = "Searching for COM-Ports and Modems";
const char SEND_QUESTION[] = "Click [Yes] to send this log to Quandermill for help.";
// A search over 256 ports takes 256 x 60 ms at least, plus ~6 s per modem.
// Emulated, on a machine that others share, several times that: the wait
// bounds only a search that never ends.
const DWORD SEARCH_WAIT_MS = 600000;

class Modem : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!ModemEmulatorAvailable())
            GTEST_SKIP() << "run through with_modems.sh";
        ResetModems();
        ResetState();
        DeleteTreeForTest(ROOT);
        MakeFolders(ROOT);
    }
    void TearDown() override
    {
        if (!ModemEmulatorAvailable())
            return;
        ResetModems();
        CloseWindowsTitled("Modem.txt");
        DeleteRegTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.txt");
        ResetState();
        DeleteTreeForTest(ROOT);
    }
};

// An emulated modem's options with %-encoded blanks.
std::string Ident(const std::string &text)
{
    std::string out = "ident=";
    for (char c : text)
        out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}

Process StartPageProbe(const char *pszMode, int nPort = 0, int nVisits = 1)
{
    return StartProcess(BinDir() + "\\modempage_probe.exe",
                        std::string(pszMode) + " " + PROBE_OUT + " " + ROOT + " " +
                            std::to_string(nPort) + " " + std::to_string(nVisits),
                        ROOT);
}

std::vector<std::string> ProbeLines()
{
    std::vector<std::string> lines;
    std::string text = ReadFileBytes(PROBE_OUT), line;
    for (char c : text)
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    return lines;
}

std::vector<std::string> ListEntries(HWND hDlg, int nId)
{
    std::vector<std::string> out;
    for (int i = 0; i < ListCount(hDlg, nId); i++)
        out.push_back(ListEntry(hDlg, nId, i));
    return out;
}

// The lines of one port in Modem.txt: from its label to the next empty line.
std::string PortSection(const std::string &log, unsigned nPort)
{
    std::string label = "\r\n\r\nCOM" + std::to_string(nPort) + " ";
    size_t nStart = log.find(label);
    if (nStart == std::string::npos)
        label = "\r\n\r\nCOM" + std::to_string(nPort) + ",", nStart = log.find(label);
    if (nStart == std::string::npos)
        return "";
    size_t nEnd = log.find("\r\n\r\n", nStart + 4);
    return log.substr(nStart + 4,
                      nEnd == std::string::npos ? std::string::npos : nEnd + 2 - nStart - 4);
}

BOOL CALLBACK AddTitle(HWND hWnd, LPARAM lParam)
{
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    *reinterpret_cast<std::string *>(lParam) += "[" + WindowText(hWnd) +
                                                (IsWindowVisible(hWnd) ? " v" : "") + " " +
                                                std::to_string(dwPid) + "]";
    return TRUE;
}

std::string AllWindowTitles()
{
    std::string out;
    EnumWindows(AddTitle, reinterpret_cast<LPARAM>(&out));
    return out;
}

// Waits until the hung line on COMn is in the state (waiting, open, closed).
void WaitForLineState(unsigned nPort, const std::string &state, DWORD dwTimeoutMs = 30000)
{
    DWORD dwStart = GetTickCount();
    std::string now;
    while ((now = ModemControl("STATE " + std::to_string(nPort))) != state) {
        if (GetTickCount() - dwStart > dwTimeoutMs)
            throw DriverError("COM" + std::to_string(nPort) + " stays " + now + ", not " + state);
        Sleep(20);
    }
}

// The stand-alone tester on drive M:, with Notepad as the viewer of its log
// (CloseViewer ends it).
Process StartStandAloneTester()
{
    MakeFolders("M:\\work");
    std::string exe = "M:\\work\\vlminst.exe";
    if (!CopyFileA(InstallerPath().c_str(), exe.c_str(), FALSE))
        throw DriverError("cannot copy vlminst.exe to " + exe);
    WriteRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.txt", "", "txtfile");
    return StartProcess(exe, "ModemTester", "C:\\");
}

// Waits until the search of the stand-alone tester has reached COM3, then
// stops it (and takes the notice); returns the tester window.
HWND StopLookingAtCom3(const Process &p)
{
    HWND hTester = WaitForDialog(p.Pid(), TESTER);
    for (DWORD dwStart = GetTickCount(); ItemText(hTester, 1090).find("COM3") == std::string::npos;
         Sleep(50))
        if (GetTickCount() - dwStart > 90000)
            throw DriverError("the search did not reach COM3");
    PostClick(hTester, 1091);
    AnswerMessageBox(p.Pid(), "Velmora", IDOK);
    return hTester;
}

// Closes the viewer that the tester opens after the search (it starts in its
// own time); false when none came.
bool CloseViewer()
{
    for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < 8000; Sleep(100))
        if (CloseWindowsTitled("Modem.txt"))
            return true;
    return false;
}

// A search record without a window, whose lines go to a file.
struct InProcessSearch {
    TesterSearch *pSearch = NewTesterSearch();
    std::string path = ROOT + "\\lines.txt";
    InProcessSearch()
    {
        pSearch->nLogFile =
            _open(path.c_str(), _O_CREAT | _O_TRUNC | _O_BINARY | _O_RDWR, _S_IREAD | _S_IWRITE);
    }
    ~InProcessSearch()
    {
        if (pSearch->nLogFile >= 0)
            _close(pSearch->nLogFile);
        Release(pSearch);
    }
    std::string Lines() const { return ReadFileBytes(path); }
    // Runs the probe of a port on its own thread and waits for its end.
    DWORD Probe(unsigned nPort, DWORD dwTimeoutMs = 20000)
    {
        pSearch->nComPort = nPort;
        AddRef(pSearch);
        DWORD dwId = 0;
        HANDLE h = CreateThread(nullptr, 0, ProbePortThread, pSearch, CREATE_SUSPENDED, &dwId);
        pSearch->dwProbeThreadId = dwId;
        DWORD dwStart = GetTickCount();
        ResumeThread(h);
        DWORD dwWait = WaitForSingleObject(h, dwTimeoutMs);
        CloseHandle(h);
        EXPECT_EQ(dwWait, WAIT_OBJECT_0);
        EXPECT_EQ(pSearch->dwProbeThreadId.load(), 0u);
        return GetTickCount() - dwStart;
    }
};

} // namespace

TEST_F(Modem, SerialLayerReadEndsAtTheFirstPollAfterTheAnswer)
{
    MapModem(13, "delay=350"); // lands between the third and the fourth poll
    InProcessSearch search;
    ModemPort port;
    port.pSearch = search.pSearch;
    ASSERT_TRUE(OpenModemPort(&port, 13));
    // The answer comes 350 ms after the command arrives, which may be before
    // a slow send returns: that bound counts from the send.
    DWORD dwStart = GetTickCount();
    SendAtCommand(&port, "AT&FV1E0\r", 20);
    char szAnswer[2048];
    DWORD dwRead = GetTickCount();
    ReadModemResponse(&port, szAnswer, sizeof szAnswer, 1, 2000, 1);
    // After the answer, at the first poll after it, so before the read's time-out.
    EXPECT_GE(GetTickCount() - dwStart, 350u);
    EXPECT_LT(GetTickCount() - dwRead, 2000u);
    EXPECT_STREQ(szAnswer, "OK\r\n");

    // Without the stop flag the read lasts its whole time.
    SendAtCommand(&port, "ATI3", 20);
    dwStart = GetTickCount();
    ReadModemResponse(&port, szAnswer, sizeof szAnswer, 0, 1000, 0);
    EXPECT_GE(GetTickCount() - dwStart, 1000u);
    EXPECT_STREQ(szAnswer, "\r\nGeneric 56K\r\n\r\nOK\r\n");
    CloseModemPort(&port);

    // A port that does not exist fails with code 2.
    EXPECT_FALSE(OpenModemPort(&port, 200));
    EXPECT_EQ(search.Lines(), "OUT: AT&FV1E0\r\nIN : OK\r\nOUT: ATI3\r\n\r\nCOM200, return[2], no "
                              "UART or modem.\r\n");
    EXPECT_EQ(ModemReceived(13), "AT&FV1E0|ATI3");
    // Each command ends in exactly one carriage return, whatever the caller's line end.
    EXPECT_EQ(ModemControl("CRS 13"), "2");
}

TEST_F(Modem, SerialLayerCutsALongAnswerAtTheBuffer)
{
    MapModem(17, "ident=" + std::string(3000, 'x'));
    InProcessSearch search;
    ModemPort port;
    port.pSearch = search.pSearch;
    ASSERT_TRUE(OpenModemPort(&port, 17));
    SendAtCommand(&port, "ATI3", 20);
    std::vector<char> answer(2048, 'z');
    ReadModemResponse(&port, answer.data(), answer.size(), 0, 1000, 1);
    EXPECT_EQ(strlen(answer.data()), 2047u);
    EXPECT_EQ(std::string(answer.data(), 2), "\r\n");
    // The rest was read from the port and dropped: the next answer is clean.
    SendAtCommand(&port, "AT&FV1E0", 20);
    ReadModemResponse(&port, answer.data(), answer.size(), 0, 1000, 1);
    EXPECT_STREQ(answer.data(), "\r\nOK\r\n");
    CloseModemPort(&port);
}

TEST_F(Modem, ProbeOfALineWithoutModemAndOfAModem)
{
    MapModem(14, "answers=0");
    MapModem(15, Ident("MultiModem ZDX") + " accept=AT&E4,AT&E5");
    InProcessSearch search;
    DWORD dwTook = search.Probe(14);
    EXPECT_GE(dwTook, 2000u);
    EXPECT_EQ(search.pSearch->bModemFound, 0);
    EXPECT_EQ(search.pSearch->wInitIndex, 0);
    EXPECT_EQ(search.Lines(), "\r\nCOM14, UART but no suitable modem.\r\n");

    search.Probe(15);
    EXPECT_EQ(search.pSearch->bModemFound, 1);
    EXPECT_EQ(search.pSearch->wInitIndex, 178);
    EXPECT_STREQ(search.pSearch->szModemIdent, "MultiModem ZDX");
    // 45 logged exchanges after the unlogged presence test.
    EXPECT_EQ(CountOf(search.Lines(), "OUT: "), 45);
    EXPECT_EQ(CountOf(search.Lines(), "IN : "), 45);
    EXPECT_NE(search.Lines().find("Available Modem: MultiModem ZDX\r\nOUT: ATI4\r\n"),
              std::string::npos);
}

TEST_F(Modem, AbortDuringAti5EndsWithinOneExchange)
{
    MapModem(16, "delay=150");
    InProcessSearch search;
    search.pSearch->nComPort = 16;
    AddRef(search.pSearch);
    DWORD dwId = 0;
    HANDLE h = CreateThread(nullptr, 0, ProbePortThread, search.pSearch, 0, &dwId);
    DWORD dwStart = GetTickCount();
    while (search.Lines().find("OUT: ATI5") == std::string::npos &&
           GetTickCount() - dwStart < 15000)
        Sleep(10);
    search.pSearch->bAbort = 1;
    ASSERT_EQ(WaitForSingleObject(h, 15000), WAIT_OBJECT_0);
    CloseHandle(h);
    std::string lines = search.Lines();
    EXPECT_EQ(lines.find("OUT: ATI6"), std::string::npos) << lines;
    EXPECT_EQ(ModemReceived(16).find("ATI6"), std::string::npos);
    EXPECT_EQ(search.pSearch->bModemFound, 1);
    EXPECT_EQ(search.pSearch->wInitIndex, 4);
}

// One search from the modem page over every kind of modem, a line without a
// modem, a modem that stops answering, and unmapped ports.
TEST_F(Modem, PageSearchClassifiesEveryKindOfModem)
{
    struct Case {
        unsigned nPort;
        std::string options, entry;
    } cases[] = {
        {2, Ident("ZyXEL Omni 56K Plus") + " accept=AT&K3,AT&K4,AT\\Q3,AT&E4,AT&E5",
         "COM2, ZyXEL Omni 56K Plus - Init[2]"},
        {3, Ident("SmArT LiNk 56K V.92"), "COM3, Quandermill USB Fax Modem SL - Init[0]"},
        {4, Ident("Conexant CX93001-EIS_V0.2002") + " accept=AT&H1,AT&I0,AT&R0,AT&R1,AT&R2",
         "COM4, Quandermill USB Fax Modem CX - Init[1]"},
        {5, Ident("USR Courier V.Everything") + " accept=AT&H1,AT&I0,AT&R2,AT\\Q3",
         "COM5, USR Courier V.Everything - Init[3]"},
        {6, Ident("Generic Q3 Modem") + " accept=AT\\Q3,AT&E4,AT&E5,AT&K3,AT&K4",
         "COM6, Generic Q3 Modem - Init[7]"},
        {7, Ident("MultiModem II") + " accept=AT&E4,AT&E5,AT&K3,AT&K4",
         "COM7, MultiModem II - Init[178]"},
        {8, Ident("Rockwell K3 K4") + " accept=AT&K3,AT&K4", "COM8, Rockwell K3 K4 - Init[5]"},
        {9, Ident("Plain <Modem>") + " accept=AT&K3", "COM9, Plain <Modem> - Init[4]"},
        {10, "answers=0", ""},
        {11, "answers=1", ""},
        {12, Ident("After The Hang") + " delay=20", "COM12, After The Hang - Init[4]"},
        // Noise waits on the line when it is opened, and NULs come in every
        // answer: found and classified as if the line were clean.
        {13, Ident("Noisy Line 56K") + " accept=AT&K3,AT&K4 junk=1 nul=1 delay=150",
         "COM13, Noisy Line 56K - Init[5]"},
    };
    std::vector<std::string> expected;
    for (const Case &c : cases) {
        MapModem(c.nPort, c.options);
        if (!c.entry.empty())
            expected.push_back(c.entry);
    }
    Process p = StartPageProbe("custom");
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDYES),
              "Do you want to find and initialize your modem(s)?");
    HWND hTester = WaitForDialog(p.Pid(), TESTER);
    HWND hPage = FindDialogAnyState(p.Pid(), PAGE);
    ASSERT_NE(hPage, nullptr);

    // Escape and the close box do nothing while it searches: once it has
    // handled them, it is still up and the page still waits for it.
    PostMessageA(GetDlgItem(hTester, 1090), WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(hTester, WM_CLOSE, 0, 0);
    PostMessageA(hTester, WM_COMMAND, IDCANCEL, 0);
    WaitForPostedMessages(hTester);
    EXPECT_TRUE(IsWindowVisible(hTester));
    EXPECT_FALSE(IsWindowEnabled(hPage));
    EXPECT_NE(ItemText(hTester, 1090).find("Log of Modem Responses\r\nVelmora 14.10.01\r\n"),
              std::string::npos);

    // The page takes the first entry after asking.
    std::string question = AnswerMessageBox(p.Pid(), "Velmora", IDNO, SEARCH_WAIT_MS);
    EXPECT_EQ(question, "Do you want to use [COM2, ZyXEL Omni 56K Plus] on Modem1?");
    EXPECT_FALSE(IsWindow(hTester));
    EXPECT_EQ(ListEntries(hPage, 1060), expected);
    EXPECT_EQ(ListSelection(hPage, 1060), 0);
    EXPECT_EQ(ListSelection(hPage, 1058), -1); // declined: nothing chosen

    // Choosing the MultiModem entry fills port, catalogue entry and string.
    PickListEntry(hPage, 1060, 5);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDYES),
              "Do you want to use [COM7, MultiModem II] on Modem1?");
    // The catalogue choice that the page then posts itself fills the string.
    EXPECT_EQ(WaitForItemText(hPage, 1062, "AT&F&C1&D2&E4S7=60"), "AT&F&C1&D2&E4S7=60");
    EXPECT_EQ(ListSelection(hPage, 1058), 7);
    EXPECT_EQ(ListSelection(hPage, 1063), 178);
    PostClick(hPage, 1072);
    ASSERT_EQ(p.WaitExit(), 0u);
    EXPECT_EQ(ProbeLines(), std::vector<std::string>{"result=OK wentback=0 port=7 "
                                                     "init=[AT&F&C1&D2&E4S7=60] flow=1 "
                                                     "index=178 class=0 dialtone=1"});

    std::string log = ReadFileBytes(ROOT + "\\data\\Modem.txt");
    EXPECT_TRUE(std::regex_search(log, std::regex("^Log of Modem Responses\r\nVelmora 14\\.10\\.01"
                                                  "\r\nStart Modem Log - [A-Z][a-z]{2} [A-Z][a-z]{"
                                                  "2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                                  "[0-9]{4}\r\n\r\nCOM1, return\\[2\\], no UART "
                                                  "or modem\\.\r\n")))
        << log.substr(0, 300);
    EXPECT_TRUE(std::regex_search(log, std::regex("\r\n\r\nCOM256, return\\[2\\], no UART or "
                                                  "modem\\.\r\n\r\nEnd Modem Log - [A-Z][a-z]{2} "
                                                  "[^\r\n]+ [0-9]{4}\r\n$")))
        << log.substr(log.size() - 300);
    EXPECT_EQ(CountOf(log, "no UART or modem."), 256 - 12);
    EXPECT_EQ(CountOf(log, "\r\n\r\nCOM"), 256);
    EXPECT_EQ(log.find("User aborted"), std::string::npos);
    EXPECT_EQ(PortSection(log, 10), "COM10, UART but no suitable modem.\r\n");
    std::string zyxel = PortSection(log, 2);
    EXPECT_EQ(zyxel.find("COM2 found modem - will fax test...\r\nOUT: AT&FV1E0\r\nIN : OK\r\nOUT: "
                         "AT&V\r\nIN : ACTIVE PROFILE:\r\nE0 V1 &C1 &D2\r\nOK\r\nOUT: ATI0\r\n"),
              0u)
        << zyxel;
    EXPECT_NE(zyxel.find("OUT: ATI3\r\nIN : ZyXEL Omni 56K Plus\r\nOK\r\nAvailable Modem: ZyXEL "
                         "Omni 56K Plus\r\nOUT: ATI4\r\n"),
              std::string::npos);
    EXPECT_NE(zyxel.find("OUT: AT\\Q4\r\nIN : ERROR\r\n"), std::string::npos);
    EXPECT_EQ(CountOf(zyxel, "OUT: "), 45);
    // The CX chip gets no &R commands.
    std::string cx = PortSection(log, 4);
    EXPECT_EQ(CountOf(cx, "OUT: "), 42);
    EXPECT_EQ(cx.find("AT&R"), std::string::npos);
    EXPECT_NE(cx.find("Available Modem: Quandermill USB Fax Modem CX"), std::string::npos);
    EXPECT_EQ(ModemReceived(4).find("AT&R"), std::string::npos);
    EXPECT_NE(ModemReceived(5).find("AT&R2"), std::string::npos);
    // The modem that stops answering is ended by the search; the next port follows.
    std::string hang = PortSection(log, 11);
    EXPECT_NE(hang.find("COM11 found modem - will fax test...\r\nOUT: AT&FV1E0\r\nIN :\r\n"),
              std::string::npos)
        << hang;
    EXPECT_NE(log.find("\r\nWhile testing COM11 Modem Thread timed out.\r\n\r\nCOM12 found modem"),
              std::string::npos);
    // The abandoned probe writes nothing into the next port's lines.
    EXPECT_EQ(CountOf(PortSection(log, 12), "OUT: "), 45);
    // What follows each NUL reaches the log.
    std::string noisy = PortSection(log, 13);
    EXPECT_EQ(noisy.find("COM13 found modem - will fax test...\r\nOUT: AT&FV1E0\r\nIN : OK\r\nOUT: "
                         "AT&V\r\nIN : ACTIVE PROFILE:\r\nE0 V1 &C1 &D2\r\nOK\r\n"),
              0u)
        << noisy;
    EXPECT_NE(noisy.find("OUT: ATI3\r\nIN : Noisy Line 56K\r\nOK\r\nAvailable Modem: Noisy Line "
                         "56K\r\n"),
              std::string::npos);
    EXPECT_EQ(CountOf(noisy, "OUT: "), 45);
    EXPECT_EQ(log.find('\0'), std::string::npos);

    std::string session = ReadFileBytes(ROOT + "\\sessions\\main_log.txt");
    size_t nStart = session.find("Looking for modems start\r\n");
    ASSERT_NE(nStart, std::string::npos) << session;
    std::string found;
    for (const std::string &e : expected)
        found += "Found Modem: " + e + "\r\n";
    EXPECT_EQ(session.substr(nStart + 26, found.size() + 26),
              found + "Looking for modems end\r\n\r\n");
}

TEST_F(Modem, SingleComputerPageTakesTheFirstModemByItself)
{
    MapModem(6, Ident("Generic Q3 Modem") + " accept=AT\\Q3");
    MapModem(7, Ident("MultiModem II") + " accept=AT&E4,AT&E5");
    Process p = StartPageProbe("single");
    HWND hTester = WaitForDialog(p.Pid(), TESTER);
    EXPECT_NE(hTester, nullptr);
    ASSERT_EQ(p.WaitExit(SEARCH_WAIT_MS), 0u);
    EXPECT_EQ(ProbeLines(), std::vector<std::string>{"result=OK wentback=0 port=6 "
                                                     "init=[AT&F&C1&D2\\Q3S7=60] flow=1 index=7 "
                                                     "class=0 dialtone=1"});
}

TEST_F(Modem, CustomPageQuestions)
{
    Process p = StartPageProbe("custom", 3, 2);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDNO),
              "Do you want to find and initialize your modem(s)?");
    HWND hPage = WaitForDialog(p.Pid(), PAGE);
    EXPECT_EQ(FindDialog(p.Pid(), TESTER), nullptr);
    EXPECT_TRUE(IsItemChecked(hPage, 1065));
    EXPECT_FALSE(IsItemChecked(hPage, 1066));
    EXPECT_TRUE(IsItemChecked(hPage, 1068));
    EXPECT_EQ(ListCount(hPage, 1058), 257);
    EXPECT_EQ(ListEntry(hPage, 1058, 256), "COM256");
    EXPECT_EQ(ListCount(hPage, 1063), 325);
    EXPECT_EQ(ListEntry(hPage, 1063, 178), "MultiTech II, MultiModem, class 2");
    EXPECT_EQ(ListSelection(hPage, 1058), -1);
    EXPECT_EQ(ListSelection(hPage, 1063), -1);
    EXPECT_EQ(ListSelection(hPage, 1067), 0);
    EXPECT_EQ(ListEntry(hPage, 1067, 3), "Class 2.0");
    EXPECT_EQ(ItemText(hPage, 1062), "");

    PostClick(hPage, 1071);
    std::string help = AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK);
    EXPECT_EQ(help.find("Selecting an initialization string for your modem from the list."), 0u);
    EXPECT_NE(help.find("you most likely selected the wrong string or the wrong flow control."),
              std::string::npos);

    // A declined port goes back to the stored one (3, loaded before).
    PickListEntry(hPage, 1058, 5);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDNO),
              "Is there a modem on COM5?\n\nDo you want to switch to COM5?");
    EXPECT_EQ(ListSelection(hPage, 1058), 3);
    // COM256 cannot be stored in one byte: refused with a message, not stored as 0.
    PickListEntry(hPage, 1058, 256);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK),
              "COM256 can not be used by Velmora.\n\nPlease select a port from COM1 to COM255.");
    EXPECT_EQ(ListSelection(hPage, 1058), 3);
    PickListEntry(hPage, 1058, 5);
    AnswerMessageBox(p.Pid(), "Velmora", IDYES);
    EXPECT_EQ(ListSelection(hPage, 1058), 5);

    // Entry 6 with the dial-tone box unchecked; checking it again afterwards
    // leaves the string as it is.
    ClickItem(hPage, 1068);
    EXPECT_FALSE(IsItemChecked(hPage, 1068));
    PickListEntry(hPage, 1063, 6);
    EXPECT_EQ(ItemText(hPage, 1062), "AT&F&C1&D2&K4S7=60X3");
    EXPECT_TRUE(IsItemChecked(hPage, 1066));
    EXPECT_FALSE(IsItemChecked(hPage, 1065));
    ClickItem(hPage, 1068);
    EXPECT_TRUE(IsItemChecked(hPage, 1068));
    WaitForPostedMessages(hPage);
    EXPECT_EQ(ItemText(hPage, 1062), "AT&F&C1&D2&K4S7=60X3");

    // Rts/Cts against an Xon/Xoff string: Yes puts Xon/Xoff back.
    const std::string xonConflict =
        "You selected an Xon/Xoff initialization string, and then you set the flow control to "
        "Rts/Cts. This will cause a software/hardware conflict.\n\nYou may need to select the "
        "initialization string again.\n\n";
    CheckItem(hPage, 1066, false);
    CheckItem(hPage, 1065, true);
    PostClick(hPage, 1065);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDYES),
              xonConflict + "Do you want to fix this by setting the flow control back to "
                            "Xon/Xoff? (Y/n)");
    EXPECT_TRUE(IsItemChecked(hPage, 1066));
    EXPECT_FALSE(IsItemChecked(hPage, 1065));
    // No keeps the user's buttons.
    CheckItem(hPage, 1066, false);
    CheckItem(hPage, 1065, true);
    PostClick(hPage, 1065);
    AnswerMessageBox(p.Pid(), "Velmora", IDNO);
    EXPECT_TRUE(IsItemChecked(hPage, 1065));

    PickListEntry(hPage, 1067, 2);
    PostClick(hPage, 1072);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDYES),
              xonConflict + "Do you want Velmora to fix this for you by setting the flow control "
                            "back to Xon/Xoff? (Y/n)");

    // Second visit: empty selections, but the earlier catalogue choice still counts.
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDNO),
              "Do you want to find and initialize your modem(s)?");
    hPage = WaitForDialog(p.Pid(), PAGE);
    EXPECT_EQ(ListSelection(hPage, 1063), -1);
    EXPECT_EQ(ListSelection(hPage, 1058), -1);
    EXPECT_TRUE(IsItemChecked(hPage, 1065));
    PostClick(hPage, 1072);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDNO),
              xonConflict + "Do you want Velmora to fix this for you by setting the flow control "
                            "back to Xon/Xoff? (Y/n)");
    ASSERT_EQ(p.WaitExit(), 0u);
    EXPECT_EQ(ProbeLines(),
              (std::vector<std::string>{
                  "result=OK wentback=0 port=5 init=[AT&F&C1&D2&K4S7=60X3] flow=2 index=6 "
                  "class=2 dialtone=1",
                  "result=OK wentback=0 port=5 init=[] flow=1 index=6 class=0 dialtone=1"}));
}

TEST_F(Modem, FirstVisitDefaultsBackAndExit)
{
    Process p = StartPageProbe("custom", 0, 3);
    AnswerMessageBox(p.Pid(), "Velmora Installation", IDNO);
    HWND hPage = WaitForDialog(p.Pid(), PAGE);
    // Nothing chosen yet: the catalogue flow control is Rts/Cts.
    CheckItem(hPage, 1065, false);
    CheckItem(hPage, 1066, true);
    PostClick(hPage, 1066);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDYES),
              "You selected an Rts/Cts initialization string, and then you set the flow control "
              "to Xon/Xoff. This will cause a software/hardware conflict.\n\nYou may need to "
              "select the initialization string again.\n\nDo you want to fix this by setting the "
              "flow control back to Rts/Cts? (Y/n)");
    EXPECT_TRUE(IsItemChecked(hPage, 1065));
    PostClick(hPage, 1069); // Back
    AnswerMessageBox(p.Pid(), "Velmora Installation", IDNO);
    hPage = WaitForDialog(p.Pid(), PAGE);
    PostClick(hPage, 1072); // Finish, no question
    AnswerMessageBox(p.Pid(), "Velmora Installation", IDNO);
    hPage = WaitForDialog(p.Pid(), PAGE);
    PostMessageA(hPage, WM_CLOSE, 0, 0); // the close box cancels the page
    ASSERT_EQ(p.WaitExit(), 0u);
    EXPECT_EQ(ProbeLines(),
              (std::vector<std::string>{
                  "result=OK wentback=1 port=0 init=[] flow=1 index=0 class=0 dialtone=1",
                  "result=OK wentback=0 port=0 init=[] flow=1 index=0 class=0 dialtone=1",
                  "result=CANCEL wentback=0 port=0 init=[] flow=1 index=0 class=0 dialtone=1"}));
}

// Stand-alone: the log goes to the data folder beside the program; Stop
// Looking ends the search within one exchange; the viewer shows that log.
TEST_F(Modem, StandAloneStopLooking)
{
    MakeFolders("M:\\work");
    std::string exe = "M:\\work\\vlminst.exe";
    ASSERT_TRUE(CopyFileA(InstallerPath().c_str(), exe.c_str(), FALSE));
    MapModem(2, Ident("First <Modem>") + " delay=50");
    MapModem(3, Ident("Second Modem") + " delay=100");
    MapModem(4, Ident("Never Probed"));
    // This prefix has no viewer for .txt files: Notepad for the test.
    WriteRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.txt", "", "txtfile");
    Process p = StartProcess(exe, "ModemTester", "C:\\");
    HWND hTester = WaitForDialog(p.Pid(), TESTER);
    DWORD dwStart = GetTickCount();
    while (ItemText(hTester, 1090).find("OUT: ATI1") == std::string::npos ||
           ItemText(hTester, 1090).find("COM3 found") == std::string::npos) {
        ASSERT_LT(GetTickCount() - dwStart, 60000u) << ItemText(hTester, 1090);
        Sleep(20);
    }
    PostClick(hTester, 1091);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK),
              "The search has been aborted, but could take a few seconds to stop.");
    HWND hBox = WaitForDialog(p.Pid(), "Velmora", 10000);
    EXPECT_EQ(MessageBoxText(hBox), SEND_QUESTION);
    // The viewer shows the same log (it starts in its own time).
    int nViewers = 0;
    for (DWORD dw = GetTickCount(); !nViewers && GetTickCount() - dw < 8000; Sleep(100))
        nViewers = CloseWindowsTitled("Modem.txt");
    EXPECT_GE(nViewers, 1) << AllWindowTitles();
    AnswerMessageBox(p.Pid(), "Velmora", IDNO);
    ASSERT_EQ(p.WaitExit(), 0u);

    std::string log = ReadFileBytes("M:\\work\\data\\Modem.txt");
    EXPECT_NE(log.find("Available Modem: First <Modem>\r\n"), std::string::npos);
    EXPECT_EQ(CountOf(PortSection(log, 2), "OUT: "), 45);
    std::string second = PortSection(log, 3);
    EXPECT_LT(CountOf(second, "OUT: "), 10);
    EXPECT_EQ(log.find("COM4"), std::string::npos);
    EXPECT_EQ(ModemReceived(4), "");
    EXPECT_TRUE(std::regex_search(
        log, std::regex("\r\nUser aborted FindModemThread\r\n\r\nEnd Modem Log - [^\r\n]+\r\n$")));
    // Stand-alone searches add no found-modem entries to the session log.
    std::string session = ReadFileBytes("C:\\velmora\\sessions\\main_log.txt");
    EXPECT_NE(session.find("Looking for modems start"), std::string::npos);
    EXPECT_NE(session.find("Looking for modems end"), std::string::npos);
    EXPECT_EQ(session.find("Found Modem"), std::string::npos);
}

// Stop Looking while the probe is stuck in a driver call (COM2: the port
// opens, its first write never returns): the search ends at once, not after
// the probe's ~30 s, probes no later port, and the probe it let go writes
// nothing after the end line when it does get on.
TEST_F(Modem, StandAloneStopLookingLetsAStuckProbeGo)
{
    MapModem(2, "hang=1");
    MapModem(3, Ident("Never Probed"));
    Process p = StartStandAloneTester();
    HWND hTester = WaitForDialog(p.Pid(), TESTER);
    WaitForLineState(2, "open");
    PostClick(hTester, 1091);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK),
              "The search has been aborted, but could take a few seconds to stop.");
    // The search has ended when the send question comes. "A few seconds",
    // thrice: only a search that waits for the stuck probe takes longer.
    HWND hBox = WaitForMessageBox(p.Pid(), "Velmora", 10000);
    EXPECT_EQ(MessageBoxText(hBox), SEND_QUESTION);
    EXPECT_TRUE(CloseViewer()) << AllWindowTitles();
    std::string log = ReadFileBytes("M:\\work\\data\\Modem.txt");
    EXPECT_TRUE(std::regex_search(
        log, std::regex("\r\nCOM1, return\\[2\\], no UART or modem\\.\r\nUser aborted "
                        "FindModemThread\r\n\r\nEnd Modem Log - [^\r\n]+\r\n$")))
        << log;
    EXPECT_EQ(log.find("COM3"), std::string::npos);
    EXPECT_EQ(ModemReceived(3), "");

    // Once let go, the probe's write goes through, no answer comes, and it
    // closes the port: past that it has nothing left to write.
    ModemControl("FREE 2");
    WaitForLineState(2, "closed");
    EXPECT_EQ(ModemReceived(2), "AT&FV1E0");
    EXPECT_EQ(ReadFileBytes("M:\\work\\data\\Modem.txt"), log);
    AnswerMessageBox(p.Pid(), "Velmora", IDNO);
    ASSERT_EQ(p.WaitExit(), 0u);
}

// The shipped program's modem page: its first search is stopped while the
// probe of COM2 hangs in the port's first write, and lets that probe go. The
// page's next search comes to COM2 while the probe still holds it: it waits
// until the probe has closed the port (the line is never open twice at one
// time, where Windows would refuse the second open as "in use"), and then
// finds the port as what it is, a line without a modem.
TEST_F(Modem, NextSearchWaitsForThePortAStoppedProbeHolds)
{
    const std::string WAITING = "COM2 is still held by the probe of the last search: waiting "
                                "until it lets the port go.";
    MapModem(2, "hang=1");
    SetWindowsVersion("vlminst.exe", "winxp");
    Process p = StartProcess(InstallerPath(), "StartInstall", "C:\\");
    PostClick(WaitForDialogWithItem(p.Pid(), PAGE, I01_MULTIPLE, 60000), I01_MULTIPLE);
    PostClick(WaitForDialogWithItem(p.Pid(), PAGE, I02_NEXT), I02_NEXT);
    PostClick(WaitForDialogWithItem(p.Pid(), PAGE, I03_NEXT), I03_NEXT);
    HWND hSender = WaitForDialogWithItem(p.Pid(), PAGE, I04_FAX_ID);
    SetItemText(hSender, I04_NAME, "Port Test");
    SetItemText(hSender, I04_FAX_ID, "1");
    PostClick(hSender, I04_NEXT);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDYES, 30000),
              "Do you want to find and initialize your modem(s)?");
    HWND hTester = WaitForDialog(p.Pid(), TESTER);
    WaitForLineState(2, "open");
    PostClick(hTester, IDC_STOP_LOOKING);
    AnswerMessageBox(p.Pid(), "Velmora", IDOK);
    WaitGone(hTester, 30000);

    HWND hPage = WaitForDialogWithItem(p.Pid(), PAGE, IDC_MODEM_FIND);
    PostClick(hPage, IDC_MODEM_FIND);
    hTester = WaitForDialog(p.Pid(), TESTER, 30000);
    for (DWORD dwStart = GetTickCount();
         ItemText(hTester, IDC_TESTER_LOG).find(WAITING) == std::string::npos; Sleep(20))
        ASSERT_LT(GetTickCount() - dwStart, 60000u) << ItemText(hTester, IDC_TESTER_LOG);
    EXPECT_EQ(ModemControl("OPENS 2"), "1 1"); // only the probe let go has it
    ModemControl("FREE 2");
    WaitGone(hTester, SEARCH_WAIT_MS);
    std::string log = ReadFileBytes("C:\\velmora\\data\\Modem.txt");
    EXPECT_NE(log.find(WAITING), std::string::npos) << log;
    EXPECT_EQ(PortSection(log, 2), "COM2, UART but no suitable modem.\r\n") << log;
    EXPECT_EQ(log.find("timed out"), std::string::npos) << log;
    // Opened twice, once by each search's probe, never both at one time.
    EXPECT_EQ(ModemControl("OPENS 2"), "2 1");
    EXPECT_EQ(ModemReceived(2), "AT&FV1E0|AT&FV1E0");
    PostClick(hPage, IDC_MODEM_EXIT);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK),
              "Conditions Prevented Proper Installation.\n\nThe computer has been put back as it "
              "was before the installation began.");
    EXPECT_EQ(p.WaitExit(), 1602u);
}

// Stand-alone, Yes to the send question: the log, angle brackets turned to
// square ones, reaches the support form (the program's support host leads
// to this kind's loopback address, where this test serves the form).
TEST_F(Modem, StandAloneSendsTheLog)
{
    if (ProductPostsHere().empty())
        GTEST_SKIP() << "the support host " << pszSupportHost << " does not lead to "
                     << FormServerAddress() << " here";
    FormServer server("HTTP/1.1 200 OK\r\n\r\n<html>Thank you</html>\r\n");
    MapModem(2, Ident("Bracket <Modem> 56K"));
    Process p = StartStandAloneTester();
    StopLookingAtCom3(p);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDYES, 15000), SEND_QUESTION);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK, 15000),
              "The log is being sent to Quandermill...");
    ASSERT_EQ(p.WaitExit(30000), 0u);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    std::string body = FormField(requests[0], "EmailBody");
    EXPECT_EQ(body.find("Log+of+Modem+Responses%0D%0A"), 0u) << body.substr(0, 200);
    EXPECT_NE(body.find("Bracket+%5BModem%5D+56K"), std::string::npos);
    EXPECT_EQ(body.find("%3C"), std::string::npos); // no angle bracket left
    EXPECT_EQ(FormField(requests[0], "Subject"), "Find+all+fax+modems+log+%5BVelmora%5D");
}

namespace
{

struct LayoutArgs {
    HWND hDlg;
    std::vector<std::string> *pProblems;
};

BOOL CALLBACK CheckChild(HWND hCtl, LPARAM lParam)
{
    auto *pArgs = reinterpret_cast<LayoutArgs *>(lParam);
    char szClass[32] = "";
    GetClassNameA(hCtl, szClass, sizeof szClass);
    std::string text = WindowText(hCtl), shown;
    for (char c : text)
        if (c != '&')
            shown += c;
    RECT rc;
    GetClientRect(hCtl, &rc);
    LONG nStyle = GetWindowLongA(hCtl, GWL_STYLE);
    bool bButton = strcmp(szClass, "Button") == 0;
    if (shown.empty() || !bButton)
        return TRUE;
    HDC hdc = GetDC(hCtl);
    HGDIOBJ hOld = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageA(hCtl, WM_GETFONT, 0, 0)));
    SIZE size;
    GetTextExtentPoint32A(hdc, shown.c_str(), int(shown.size()), &size);
    SelectObject(hdc, hOld);
    ReleaseDC(hCtl, hdc);
    LONG nType = nStyle & BS_TYPEMASK;
    // Check boxes and radio buttons lose their box; group boxes their corners.
    int nRoom = rc.right - ((nType == BS_PUSHBUTTON || nType == BS_DEFPUSHBUTTON) ? 6
                            : nType == BS_GROUPBOX                                ? 16
                                                                                  : 20);
    if (size.cx > nRoom)
        pArgs->pProblems->push_back("\"" + text + "\" needs " + std::to_string(size.cx) +
                                    " px, has " + std::to_string(nRoom));
    return TRUE;
}

INT_PTR CALLBACK IgnoreAll(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// Every control's rectangle in dialog coordinates.
std::vector<std::pair<std::string, RECT>> ControlRects(HWND hDlg)
{
    std::vector<std::pair<std::string, RECT>> out;
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char szClass[32] = "";
        GetClassNameA(h, szClass, sizeof szClass);
        if ((GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX &&
            strcmp(szClass, "Button") == 0)
            continue; // group boxes hold controls
        RECT rc;
        GetWindowRect(h, &rc);
        MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT *>(&rc), 2);
        if (IsRectEmpty(&rc))
            continue;                         // the icon, not loaded from a data file
        if (strcmp(szClass, "ComboBox") == 0) // the closed height, not the drop-down's
            rc.bottom = rc.top + int(SendMessageA(h, CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 6;
        out.push_back({WindowText(h) + "#" + std::to_string(GetDlgCtrlID(h)), rc});
    }
    return out;
}

} // namespace

// The templates in vlminst.exe: every button text fits, no two controls overlap.
TEST(ModemTemplates, TextsFitAndNothingOverlaps)
{
    ASSERT_EQ(MissingWineFonts(), "");
    HMODULE hExe = LoadLibraryExA(InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(hExe, nullptr);
    for (int nId : {200, 209}) {
        SCOPED_TRACE("dialog " + std::to_string(nId));
        HRSRC hRes = FindResourceA(hExe, MAKEINTRESOURCEA(nId), MAKEINTRESOURCEA(5));
        ASSERT_NE(hRes, nullptr);
        auto *pTemplate = static_cast<const DLGTEMPLATE *>(LockResource(LoadResource(hExe, hRes)));
        HWND hDlg =
            CreateDialogIndirectParamA(GetModuleHandleA(nullptr), pTemplate, nullptr, IgnoreAll, 0);
        ASSERT_NE(hDlg, nullptr);
        std::vector<std::string> problems;
        LayoutArgs args{hDlg, &problems};
        EnumChildWindows(hDlg, CheckChild, reinterpret_cast<LPARAM>(&args));
        auto rects = ControlRects(hDlg);
        RECT rcClient;
        GetClientRect(hDlg, &rcClient);
        for (size_t i = 0; i < rects.size(); i++) {
            RECT rcOut;
            if (!IntersectRect(&rcOut, &rects[i].second, &rcClient) ||
                !EqualRect(&rcOut, &rects[i].second))
                problems.push_back(rects[i].first + " leaves the window");
            for (size_t j = i + 1; j < rects.size(); j++)
                if (IntersectRect(&rcOut, &rects[i].second, &rects[j].second))
                    problems.push_back(rects[i].first + " overlaps " + rects[j].first);
        }
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        DestroyWindow(hDlg);
    }
    FreeLibrary(hExe);
}

// Stand-alone, sending to a server that takes the log and never answers:
// closing the window ends its wait for the sender, and the process ends with
// it, before the sender's attempts are over.
TEST_F(Modem, StandAloneClosesWhileSending)
{
    if (ProductPostsHere().empty())
        GTEST_SKIP() << "the support host " << pszSupportHost << " does not lead to "
                     << FormServerAddress() << " here";
    StallingServer server(false);
    MapModem(2, Ident("First Modem"));
    Process p = StartStandAloneTester();
    HWND hTester = StopLookingAtCom3(p);
    EXPECT_TRUE(CloseViewer()) << AllWindowTitles();
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDYES, 15000), SEND_QUESTION);
    EXPECT_EQ(AnswerMessageBox(p.Pid(), "Velmora", IDOK, 15000),
              "The log is being sent to Quandermill...");
    PostMessageA(hTester, WM_CLOSE, 0, 0);
    ASSERT_EQ(p.WaitExit(SEND_LOG_LONGEST_MS), 0u);
    // Every attempt waits 10 s for the reply: the window did not wait for them.
    EXPECT_LT(server.Accepted(), SEND_LOG_ATTEMPTS);
}
