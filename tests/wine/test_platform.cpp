// Platform detection under the Windows versions Wine can report, checked
// through a probe program that runs the real detection code.
#include "bench.h"
#include "installcheck.h"
#include "windriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

// What only the test builds compile in (README: "What only the test builds
// show"): a shipped program holds none of these texts, a test build all.
const char *const TEST_BUILD_MARKERS[] = {
    "restart requested (test build", // VLM_LOG_RESTART: the logged restart
    "127.0.0.1",                     // VLM_LOCAL_SUPPORT_HOST: the support host
};

// The program under test is the one ctest names for this kind (VLM_PRODUCT:
// the product build's vlminst.exe, VLM_PRODUCT_BITS, VLM_PRODUCT_BUILD
// "shipped" or "test"), byte for byte: the 32-bit kinds run the shipped
// 32-bit program (a 32-bit process, under WOW64 on 64-bit Windows), never a
// test build or a 64-bit build they fell back to; and its own detection, as
// it logs it, finds the Windows of the prefix.
TEST(Platform, ProgramUnderTestIsTheBuildsOwn)
{
    const char *pszProduct = getenv("VLM_PRODUCT"), *pszBits = getenv("VLM_PRODUCT_BITS"),
               *pszBuild = getenv("VLM_PRODUCT_BUILD");
    ASSERT_TRUE(pszProduct && pszBits && pszBuild)
        << "VLM_PRODUCT, VLM_PRODUCT_BITS and VLM_PRODUCT_BUILD name the product build of this "
           "kind (ctest sets them)";
    const bool b64 = std::string(pszBits) == "64";
    const bool bShipped = std::string(pszBuild) == "shipped";
    ASSERT_TRUE(b64 || std::string(pszBits) == "32") << pszBits;
    ASSERT_TRUE(bShipped || std::string(pszBuild) == "test") << pszBuild;

    const std::string image = ReadFileBytes(InstallerPath());
    EXPECT_TRUE(image == ReadFileBytes(pszProduct)) << InstallerPath() << " is not " << pszProduct;
    for (const char *pszMarker : TEST_BUILD_MARKERS)
        EXPECT_EQ(image.find(pszMarker) != std::string::npos, !bShipped) << pszMarker;
    IMAGE_DOS_HEADER dos = {};
    IMAGE_FILE_HEADER file = {};
    ASSERT_GT(image.size(), sizeof dos);
    memcpy(&dos, image.data(), sizeof dos);
    ASSERT_GT(image.size(), size_t(dos.e_lfanew) + 4 + sizeof file);
    memcpy(&file, image.data() + dos.e_lfanew + 4, sizeof file);
    EXPECT_EQ(file.Machine, b64 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386);

    ResetState();
    SetWindowsVersion("vlminst.exe", "win7");
    Process p = StartProcess(InstallerPath(), "StartInstall", "C:\\");
    HWND hWnd = WaitForDialog(p.Pid(), "Velmora Installation");
    EXPECT_EQ(IsWow64(p.Handle()), !b64 && Windows64());
    CloseMainWindow(p, hWnd);
    std::string log = ReadFileBytes("C:\\velmora\\sessions\\main_log.txt");
    EXPECT_NE(log.find(Windows64() ? "7 or 2008 R2, 64bit, CPU: AMD64]"
                                   : "7 or 2008 R2, 32bit, CPU: x86]"),
              std::string::npos)
        << log;
    ResetState();
}
