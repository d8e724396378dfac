// Platform detection under the Windows versions Wine can report, checked
// through a probe program that runs the real detection code.
#include "bench.h"
#include "windriver.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

std::map<std::string, std::string> Probe(const char *pszVersion)
{
    SetWindowsVersion("platform_probe.exe", pszVersion);
    std::string out = RunAndCapture(BinDir() + "\\platform_probe.exe", "");
    SetWindowsVersion("platform_probe.exe", nullptr);
    std::map<std::string, std::string> values;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        std::string line = out.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
        pos = end == std::string::npos ? out.size() : end + 1;
    }
    return values;
}

const char ENV_KEY[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

} // namespace

TEST(Platform, EachWineVersion)
{
    struct Case {
        const char *pszVersion, *pszType, *pszName, *pszCaption;
    } cases[] = {
        {"win98", "3", "Windows 98", "&Windows Type: 1.4.10 - QM:14.10.01"},
        {"nt351", "4", "Windows NT 3.51", "&Windows Type: 2.3.51 - QM:14.10.01"},
        {"nt40", "5", "Windows NT 4.0", "&Windows Type: 2.4.0 - QM:14.10.01"},
        {"win2k", "6", "Windows 2000", "&Windows Type: 2.5.0 - QM:14.10.01"},
        {"winxp", "7", "Windows XP", "&Windows Type: 2.5.1 - QM:14.10.01"},
        {"win2003", "8", "Windows Server 2003 family", "&Windows Type: 2.5.2 - QM:14.10.01"},
        {"vista", "9", "Windows Vista", "&Windows Type: 2.6.0 - QM:14.10.01"},
        {"win7", "10", "Windows 7 or 2008 R2", "&Windows Type: 2.6.1 - QM:14.10.01"},
        {"win8", "10", "Windows 8", "&Windows Type: 2.6.2 - QM:14.10.01"},
    };
    const std::string bits = Windows64() ? "64" : "32";
    const std::string tail = Windows64() ? ", 64bit, CPU: AMD64" : ", 32bit, CPU: x86";
    for (const Case &c : cases) {
        auto v = Probe(c.pszVersion);
        EXPECT_EQ(v["type"], c.pszType) << c.pszVersion;
        EXPECT_EQ(v["bits"], bits) << c.pszVersion;
        EXPECT_EQ(v["cpu"], Windows64() ? "1" : "0") << c.pszVersion;
        EXPECT_EQ(v["text"], c.pszName + tail) << c.pszVersion;
        EXPECT_EQ(v["caption"], c.pszCaption) << c.pszVersion;
    }
}

TEST(Platform, ItaniumFromTheEnvironmentKey)
{
    if (!Windows64())
        GTEST_SKIP() << "32-bit Windows: the processor kind is not looked at";
    std::string saved;
    ASSERT_TRUE(ReadRegString(HKEY_LOCAL_MACHINE, ENV_KEY, "PROCESSOR_ARCHITECTURE", &saved));
    WriteRegString(HKEY_LOCAL_MACHINE, ENV_KEY, "PROCESSOR_ARCHITECTURE", "IA64");
    auto v = Probe("winxp");
    WriteRegString(HKEY_LOCAL_MACHINE, ENV_KEY, "PROCESSOR_ARCHITECTURE", saved);
    EXPECT_EQ(v["cpu"], "2");
    EXPECT_EQ(v["cpuname"], "IA64");
    EXPECT_EQ(v["text"], "Windows XP, 64bit, CPU: IA64");
}

// The program under test is the build's own: the 32-bit tests run the
// shipped 32-bit vlminst.exe (a 32-bit process, under WOW64 on 64-bit
// Windows), never a 64-bit build they fell back to; and its own detection,
// as it logs it, finds the Windows of the prefix.
TEST(Platform, ProgramUnderTestIsTheBuildsOwn)
{
    ResetState();
    Process p = StartProcess(InstallerPath(), "StartInstall", "C:\\");
    HWND hWnd = WaitForDialog(p.Pid(), "Velmora Installation");
    EXPECT_EQ(IsWow64(p.Handle()), sizeof(void *) == 4 && Windows64());
    HANDLE hFile = CreateFileA(InstallerPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    IMAGE_DOS_HEADER dos = {};
    IMAGE_NT_HEADERS32 nt = {};
    DWORD dwRead = 0;
    ReadFile(hFile, &dos, sizeof dos, &dwRead, nullptr);
    SetFilePointer(hFile, dos.e_lfanew, nullptr, FILE_BEGIN);
    ReadFile(hFile, &nt, sizeof nt, &dwRead, nullptr);
    CloseHandle(hFile);
    EXPECT_EQ(nt.FileHeader.Machine, sizeof(void *) == 4 ? IMAGE_FILE_MACHINE_I386
                                                          : IMAGE_FILE_MACHINE_AMD64);
    PostMessageA(hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(), 0u);
    std::string log = ReadFileBytes("C:\\velmora\\sessions\\main_log.txt");
    EXPECT_NE(log.find(Windows64() ? "7 or 2008 R2, 64bit, CPU: AMD64]"
                                   : "7 or 2008 R2, 32bit, CPU: x86]"),
              std::string::npos)
        << log;
    ResetState();
}
