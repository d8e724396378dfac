// State of the test prefix: processes, files, registry and the Windows
// version that a program sees. Runs inside the prefix, next to the programs
// under test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Folder of the test programs and of the vlminst.exe under test.
std::string BinDir();
std::string InstallerPath();

// The Windows version Wine reports to one program ("winxp", "win7", ...);
// null or empty removes the setting.
void SetWindowsVersion(const std::string &exeName, const char *pszVersion);

// Removes what the installer and earlier cases left: folders on C: and M:,
// printers named "Quandermill ...", the VelmoraSrv service, the uninstall
// entry, version settings.
void ResetState();
// Ends what an earlier case may have left running: installers, the sample
// application, probes and the viewers the installer opens.
void EndStrayPrograms();
// Waits until no process of this program name runs (the event that proves
// that nothing more can happen); false after the time-out.
bool WaitProgramGone(const char *pszExeName, DWORD dwTimeoutMs = 15000);
void DeleteTestPrinters();
// The folders of the uninstaller's copies in Windows' temporary folder.
std::vector<std::string> UninstallerCopyFolders();
constexpr char SESSION_MANAGER_KEY[] = "System\\CurrentControlSet\\Control\\Session Manager";
void DeleteTestService();

class Process
{
  public:
    Process() = default;
    Process(Process &&other) noexcept;
    Process &operator=(Process &&other) noexcept;
    ~Process(); // kills a process still running
    DWORD Pid() const { return m_dwPid; }
    HANDLE Handle() const { return m_hProcess; }
    bool Running() const;
    // Exit code; throws when the process has not ended in time.
    DWORD WaitExit(DWORD dwTimeoutMs = 15000);

  private:
    friend Process StartCommandLine(const std::string &, const std::string &, const std::string &);
    HANDLE m_hProcess = nullptr;
    DWORD m_dwPid = 0;
};

// Starts "exe" args in the folder (empty: this process's folder); with an
// output file, its standard output and error go there (made anew).
Process StartProcess(const std::string &exe, const std::string &args,
                     const std::string &folder = "", const std::string &outputFile = "");
// The same with the command line as it stands (the program's name unquoted,
// for one).
Process StartCommandLine(const std::string &cmd, const std::string &folder = "",
                         const std::string &outputFile = "");
// Runs a console program to its end and returns its standard output.
std::string RunAndCapture(const std::string &exe, const std::string &args,
                          DWORD dwTimeoutMs = 15000);

// Processes of the prefix by program file name ("vlmr.exe").
std::vector<DWORD> ProcessesNamed(const char *pszExe);
// Waits, without a time limit, until no process of that name runs.
void WaitUntilNoneRuns(const char *pszExe);

bool FileExists(const std::string &path);
bool FolderExists(const std::string &path);
std::string ReadFileBytes(const std::string &path);
// The file's content once it ends with a whole line (CR LF): a writer that
// makes the file first and writes its line afterwards is never caught in
// between. Throws when no whole line came within the time.
std::string WaitForWholeLines(const std::string &path, DWORD dwTimeoutMs = 15000);
void WriteFileBytes(const std::string &path, const std::string &data);
void DeleteTreeForTest(const std::string &path);
void MakeFolders(const std::string &path);

// Registry helpers (64-bit or native view).
bool ReadRegString(HKEY hRoot, const std::string &key, const std::string &value,
                   std::string *pData);
void WriteRegString(HKEY hRoot, const std::string &key, const std::string &value,
                    const std::string &data, DWORD dwType = REG_SZ);
void DeleteRegValue(HKEY hRoot, const std::string &key, const std::string &value);
void DeleteRegTree(HKEY hRoot, const std::string &key);

// A transition that holds a mandated pause took dwTookMs, the same kind of
// transition without the pause dwWithoutMs: the pause is there when the one
// took at least half the pause longer. A lower bound alone would pass on any
// slow run; half the pause is more than two such transitions differ here.
void ExpectLongerBy(DWORD dwTookMs, DWORD dwWithoutMs, DWORD dwPauseMs);

// Counts occurrences of a text.
int CountOf(const std::string &text, const std::string &what);

// Printers of the prefix's spooler (a shared test driver on Wine's PostScript
// driver, port FILE:).
bool AddTestPrinter(const std::string &name);
bool PrinterExists(const std::string &name);
void DeleteTestPrinter(const std::string &name);

// Ends the process that owns the window; returns its id.
DWORD EndProcessOfWindow(HWND hWnd);
// The first stage starts the copy in the installation folder, which opens
// the main window "Velmora Installation": ends that process. False when no
// such window came within the time.
bool EndStartedInstaller(DWORD dwTimeoutMs = 15000);

// Checks that measure dialog text need Wine's own stand-ins for the dialog
// fonts (Debian package fonts-wine); without them Wine measures in a wider
// substitute. Empty when they are there, else what is missing and why.
std::string MissingWineFonts();

// A file held open by this process as another program would hold it, with
// the given sharing, for the life of the object.
struct Held {
    Held(const std::string &path, DWORD dwShare);
    ~Held();
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    HANDLE h;
};

// Drive N:, a disk of 1 MiB that the bench mounts when it can; empty when it
// is not there (the case then skips).
std::string SmallDrive();
// Fills the drive with one file until at most nLeave bytes are free.
void FillDrive(const std::string &drive, DWORD nLeave);

// The system's message text of an error code, without its line break.
std::string SystemText(DWORD dwError);

// The Windows the prefix plays: 64-bit when this test program is a 64-bit
// one or a 32-bit one under WOW64. Expectations that depend on the bitness
// of Windows derive from this, so that each test is right for every build
// and prefix.
bool Windows64();
// Whether the process runs as a 32-bit program under WOW64.
bool IsWow64(HANDLE hProcess);
