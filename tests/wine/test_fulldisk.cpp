// The installation folder on a disk that fills up (the bench's 1 MiB drive
// N:, mounted as C:\velmora by tests/wine/with_small_install.sh): wherever the
// installation meets the full disk, it ends, puts the computer back as it
// was and says so, and nothing of it is left on the disk.
#include "../../resources/pages.h"
#include "bench.h"
#include "installcheck.h"
#include "snapshot.h"
#include "windriver.h"

#include <gtest/gtest.h>

namespace
{

const std::string DIR = "C:\\velmora";
const std::string PAGE = "Velmora Installation 14.10.01";
const std::string BOX = "Velmora Installation";
const std::string PUT_BACK = "Conditions Prevented Proper Installation.\n\nThe computer has been "
                             "put back as it was before the installation began.";

// The folder is on a disk of at most 1 MiB (a bind mount of drive N:).
bool InstallationOnSmallDrive()
{
    ULARGE_INTEGER free = {}, total = {};
    return !SmallDrive().empty() &&
           GetDiskFreeSpaceExA((DIR + "\\").c_str(), &free, &total, nullptr) &&
           total.QuadPart <= 1024 * 1024;
}

} // namespace

// Room for the installer's own copy and a little more: the disk fills up in
// the install run, at a payload file or at a record of the journal.
TEST(FullDisk, InstallationMeetsTheFullDiskAndPutsTheComputerBack)
{
    if (!InstallationOnSmallDrive())
        GTEST_SKIP() << "C:\\velmora is not on the small drive N: (mounting a tmpfs needs "
                        "root): run through with_small_install.sh";
    EndStrayPrograms();
    MarkCaseStart();
    WIN32_FILE_ATTRIBUTE_DATA installer = {};
    ASSERT_TRUE(GetFileAttributesExA(InstallerPath().c_str(), GetFileExInfoStandard, &installer));
    FillDrive(SmallDrive(), installer.nFileSizeLow + 96 * 1024);
    Snapshot before = TakeSnapshot();

    FirstStage stage = StartFirstStageToPage("win7", I01_SINGLE);
    DWORD dwPid = stage.dwCopyPid;
    PostClick(stage.hPage, I01_SINGLE);
    HWND h = WaitForDialogWithItem(dwPid, PAGE, I04_FAX_ID, 60000);
    SetItemText(h, I04_NAME, "Full Disk");
    SetItemText(h, I04_FAX_ID, "5550111");
    PostClick(h, I04_NEXT);
    // The modem page searches by itself; then the install run meets the
    // full disk: every message it shows is answered until the abort.
    std::string said, last;
    for (int i = 0; i < 40 && last != PUT_BACK; i++) {
        last = AnswerMessageBox(dwPid, BOX, IDOK, 180000);
        said += last + "\n--\n";
    }
    EXPECT_EQ(last, PUT_BACK) << said;
    EXPECT_NE(said.find("o Is your disk full?"), std::string::npos) << said;
    EXPECT_EQ(stage.first.WaitExit(30000), 1603u); // after its copy, as it ended

    DeleteFileA("N:\\filler.bin");
    EXPECT_EQ(SnapshotDiff(before, TakeSnapshot()), "");
    SetWindowsVersion("vlminst.exe", nullptr);
}
