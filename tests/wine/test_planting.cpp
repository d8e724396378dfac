// DLL planting: marker DLLs named for the DLLs the installer takes functions
// from (the spooler, sockets, the process-status library) and for one that
// Windows' window code loads (uxtheme), placed beside the shipped program
// where a download would put it, and in the installation folder. Wine is
// told to prefer DLLs of those names from the program's folder, as Windows
// does for every DLL that is no KnownDLL. A marker that is loaded appends
// its path to C:\planted.txt: none may be. Wine's own DLLs import
// version.dll whatever a program asks, so that name would prove nothing and
// is no marker here.
#include "../../resources/pages.h"
#include "bench.h"
#include "windriver.h"

#include <gtest/gtest.h>

namespace
{

const char *const MARKERS[] = {"winspool.drv", "wsock32.dll", "psapi.dll", "uxtheme.dll"};
const std::string LOG = "C:\\planted.txt";
const std::string DOWNLOAD = "C:\\vlmdl";
const std::string DIR = "C:\\velmora";
const std::string PAGE = "Velmora Installation 14.10.01";

void PreferPlantedDlls(const char *pszExe, bool bOn)
{
    const std::string key =
        std::string("Software\\Wine\\AppDefaults\\") + pszExe + "\\DllOverrides";
    for (const char *pszMarker : MARKERS) {
        std::string name = pszMarker;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".dll")
            name.resize(name.size() - 4);
        if (bOn)
            WriteRegString(HKEY_CURRENT_USER, key, name, "native,builtin");
        else
            DeleteRegValue(HKEY_CURRENT_USER, key, name);
    }
}

void PlaceMarkers(const std::string &folder)
{
    MakeFolders(folder);
    for (const char *pszMarker : MARKERS)
        ASSERT_TRUE(CopyFileA((BinDir() + "\\markers\\" + pszMarker).c_str(),
                              (folder + "\\" + pszMarker).c_str(), FALSE))
            << pszMarker;
}

// What the markers wrote: the path of each one loaded.
std::string Planted()
{
    return FileExists(LOG) ? ReadFileBytes(LOG) : "";
}

std::string Lower(std::string text)
{
    for (char &c : text)
        c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

class Planting : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetState();
        Clean();
        for (const char *pszExe : {"vlminst.exe", "planted_import.exe"})
            PreferPlantedDlls(pszExe, true);
    }
    void TearDown() override
    {
        for (const char *pszExe : {"vlminst.exe", "planted_import.exe"})
            PreferPlantedDlls(pszExe, false);
        ResetState();
        Clean();
    }
    static void Clean()
    {
        EndStrayPrograms();
        DeleteTreeForTest(DOWNLOAD);
        DeleteFileA(LOG.c_str());
    }
};

} // namespace

// The control: a program that imports the spooler, as the installer once
// did, loads the spooler's marker from its folder, and Windows' window code
// the uxtheme one. So the setting works, and a marker that stays silent
// below was not loaded.
TEST_F(Planting, AProgramThatImportsTheSpoolerLoadsItsMarker)
{
    PlaceMarkers(DOWNLOAD);
    const std::string exe = DOWNLOAD + "\\planted_import.exe";
    ASSERT_TRUE(CopyFileA((BinDir() + "\\planted_import.exe").c_str(), exe.c_str(), FALSE));
    Process p = StartProcess(exe, "", DOWNLOAD);
    EXPECT_EQ(p.WaitExit(), 0u);
    const std::string log = Lower(Planted());
    EXPECT_NE(log.find(Lower(DOWNLOAD) + "\\winspool.drv"), std::string::npos) << log;
    EXPECT_NE(log.find(Lower(DOWNLOAD) + "\\uxtheme.dll"), std::string::npos) << log;
}

// The installation started from the download folder, through its first
// stage and page 204, whose Single Computer deletes old printers (the
// spooler) and records the default printer (the print dialog's library):
// markers beside both copies stay unloaded.
TEST_F(Planting, NoMarkerIsLoadedThroughTheFirstPage)
{
    PlaceMarkers(DOWNLOAD);
    PlaceMarkers(DIR);
    const std::string exe = DOWNLOAD + "\\vlminst.exe";
    ASSERT_TRUE(CopyFileA(InstallerPath().c_str(), exe.c_str(), FALSE));
    SetWindowsVersion("vlminst.exe", "winxp");
    Process first = StartProcess(exe, "", DOWNLOAD);
    HWND hPage = WaitForDialogWithItem(0, PAGE, I01_SINGLE, 30000);
    PostClick(hPage, I01_SINGLE);
    // The sender page: the platform's printers were deleted on the way.
    WaitForDialogWithItem(0, PAGE, I04_FAX_ID, 30000);
    EndStrayPrograms();
    EXPECT_TRUE(WaitProgramGone("vlminst.exe"));
    EXPECT_EQ(Planted(), "");
}

// The uninstall with the markers in the installation folder: its first
// process runs from there, and it removes the printers.
TEST_F(Planting, NoMarkerIsLoadedByTheUninstall)
{
    PlaceMarkers(DIR);
    ASSERT_TRUE(CopyFileA(InstallerPath().c_str(), (DIR + "\\vlminst.exe").c_str(), FALSE));
    WriteFileBytes(DIR + "\\vlmr.ini", "");
    Process p = StartProcess(DIR + "\\vlminst.exe", "UnInstall", DIR);
    EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDYES, 30000),
              "Do you really want to UnInstall Velmora?");
    PostClick(WaitForDialog(0, "Velmora UnInstall"), 1082);
    EXPECT_EQ(AnswerMessageBox(0, "Velmora", IDOK, 30000), "Velmora has been UnInstalled.");
    EXPECT_TRUE(WaitProgramGone("vlminst.exe"));
    EXPECT_FALSE(FolderExists(DIR));
    EXPECT_EQ(Planted(), "");
}
