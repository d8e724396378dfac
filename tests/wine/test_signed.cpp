// The shipped program built signed (tests/wine/with_signed_product.sh builds
// it with a throw-away certificate, checks the signature and puts it into
// C:\vlmsigned): its own payload check passes and it installs; the copies it
// makes of itself, into the installation folder and for the uninstall, are
// the signed file byte for byte (kept in C:\vlmsigned\copies, where the
// script checks their signatures); one changed payload byte gives the
// damaged message and installs nothing.
#include "bench.h"
#include "installcheck.h"
#include "windriver.h"

#include "install/payload_catalogue.h"

#include <gtest/gtest.h>

namespace
{

const std::string DIR = "C:\\velmora";
const std::string SIGNED = "C:\\vlmsigned";
const std::string COPIES = SIGNED + "\\copies";

class Signed : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetState();
        SetWindowsVersion("vlminst.exe", "winxp");
    }
    void TearDown() override
    {
        CloseStartedApplication();
        WaitUntilNoneRuns("vlminst.exe");
        ResetState();
    }
};

std::string ImageOfWindow(HWND hWnd)
{
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    HANDLE hProcess = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwPid);
    char sz[MAX_PATH] = "";
    DWORD dwSize = sizeof sz;
    if (hProcess) {
        QueryFullProcessImageNameA(hProcess, 0, sz, &dwSize);
        CloseHandle(hProcess);
    }
    return sz;
}

} // namespace

TEST_F(Signed, InstallsAndItsCopiesAreTheSignedFile)
{
    const std::string signedExe = SIGNED + "\\download\\vlminst.exe";
    const std::string signedBytes = ReadFileBytes(signedExe);
    ASSERT_GT(signedBytes.size(), 100000u);
    MakeFolders(COPIES);
    WriteFileBytes(SIGNED + "\\answers.ini", "[Install]\r\nInstallType=Single\r\n"
                                             "SenderName=Signed Test\r\nFaxId=5550103\r\n"
                                             "Modem=None\r\n");
    Process first = StartProcess(signedExe, "/Answers=" + SIGNED + "\\answers.ini /Silent",
                                 SIGNED + "\\download");
    EXPECT_EQ(first.WaitExit(INFINITE), 3010u); // installed; XP must restart
    ExpectInstalled("Signed Test", "5550103");
    const std::string firstStageCopy = ReadFileBytes(DIR + "\\vlminst.exe");
    EXPECT_TRUE(firstStageCopy == signedBytes);
    WriteFileBytes(COPIES + "\\first_stage.exe", firstStageCopy);
    CloseStartedApplication();

    // The uninstall runs from a copy of its own: taken while it asks.
    Process p = StartProcess(DIR + "\\vlminst.exe", "UnInstall", "C:\\");
    HWND hBox = WaitForMessageBox(0, "Velmora");
    std::string copy = ImageOfWindow(hBox);
    EXPECT_NE(copy, DIR + "\\vlminst.exe");
    const std::string uninstallerCopy = ReadFileBytes(copy);
    EXPECT_TRUE(uninstallerCopy == signedBytes) << copy;
    WriteFileBytes(COPIES + "\\uninstaller.exe", uninstallerCopy);
    PostClick(hBox, IDNO);
    WaitGone(hBox);
    EXPECT_EQ(p.WaitExit(INFINITE), 0u);
}

// One byte of the packed payload changed after signing: the signature no
// longer holds (the script shows osslsigncode refusing it), and the program's
// own check refuses it before anything is written.
TEST_F(Signed, ChangedPayloadByteIsRefused)
{
    const std::string exe = SIGNED + "\\damaged\\vlminst.exe";
    Process p = StartProcess(exe, "", SIGNED + "\\damaged");
    std::string text = AnswerMessageBox(p.Pid(), "Velmora Installation", IDOK);
    EXPECT_NE(text.find("The setup program is damaged"), std::string::npos) << text;
    EXPECT_EQ(p.WaitExit(INFINITE), 0u);
    EXPECT_FALSE(FileExists(DIR + "\\vlminst.exe"));
    for (int nId = PAYLOAD_FIRST_ID; nId <= PAYLOAD_LAST_ID; nId++)
        EXPECT_FALSE(FileExists(DIR + "\\" + FindPayload(nId)->pszFileName));
    EXPECT_NE(ReadFileBytes(DIR + "\\sessions\\main_log.txt")
                  .find("CheckPayload: the payload of [" + exe + "] is damaged"),
              std::string::npos);
}
