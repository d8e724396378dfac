// Running the install progress dialog through install_probe.exe and
// checking what it leaves: files, driver keys, the port and vlmr.ini. Shared
// by the install-run and printer-driver tests; every case starts and ends
// with CleanUpInstall.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "printer/driver_variants.h"

extern const std::string INSTALL_DIR; // C:\velmora
extern const std::string INSTALL_INI;
extern const char INSTALL_PROBE[]; // install_probe.exe
extern const char PORTS_KEY[];

std::string SysDir();
std::string WinDir();
// The spooler's driver folder of an environment ("Windows NT x86", "Windows
// x64", "Windows IA64"): spool\drivers\w32x86, x64 or ia64 of the system
// folder, named here rather than asked of the spooler, so that a test fails
// when the installer asks for the wrong environment.
std::string DriverDir(const char *pszEnvironment);

// The embedded bytes of a payload id, read from the build's sources.
std::string PayloadBytes(int nId);
void ExpectPayloadAt(int nId, const std::string &path);

struct RegValue {
    DWORD dwType = 0;
    std::string data;
};
// HKLM, native view.
bool ReadRegValue(const std::string &key, const std::string &name, RegValue *pValue);
bool KeyExists(const std::string &key);
std::string DriverKey(const char *pszSet, const char *pszEnv, int nVersion, const char *pszName);
// The variant's key with exactly the table's values, types and bytes.
void ExpectDriverKey(const char *pszSet, DriverVariant variant);
// "set|environment|n|name" of every driver key any variant could write.
std::vector<std::string> DriverKeysPresent();
// What DriverKeysPresent should list for these variants in these sets.
std::vector<std::string> Keys(const std::vector<DriverVariant> &variants,
                              std::vector<const char *> sets = {"CurrentControlSet",
                                                                "ControlSet001", "ControlSet002"});
// ControlSet001 and ControlSet002, which a fresh prefix lacks.
void MakeControlSets();
void SetProcessorArchitecture(const char *pszValue);

// Removes files, keys, INF fixtures and settings of earlier runs and puts
// the system's msvcr71.dll and PROCESSOR_ARCHITECTURE back.
void CleanUpInstall();

struct RunResult {
    DWORD dwExit = 0;
    std::string detected;           // the probe's "type= bits= cpu=" line
    std::vector<int> bars;          // bar lengths in the order seen
    std::vector<std::string> boxes; // message box texts in order
};
// The probe's argument that runs the 32-bit Windows variants: "bits=32" on a
// prefix that plays 64-bit Windows (the probe applies it after detection),
// none where the prefix plays 32-bit Windows and detection finds 32 itself.
std::string Bits32Args();

// Runs the dialog with Windows version pszVersion and the probe's args,
// records the bar and answers each message box with the next button of the
// list (IDOK when the list is used up). With bTryToClose, Escape and a close
// request come in during the run. Checks the platform, bits and processor
// the probe runs with against what the version and the prefix give.
RunResult RunInstall(const char *pszVersion, const std::string &args,
                     const std::vector<int> &answers = {}, bool bTryToClose = false);

// Section [Configure] of vlmr.ini as its key names in file order.
std::vector<std::string> ConfigureKeys();
std::string IniValue(const char *pszSection, const char *pszKey);

void ExpectStepPayload(bool bRuntimeWritten);
void ExpectPrintfaxTree(bool bPresent);
void ExpectNtFiles(bool bPresent);
// The variant's files in its environment's driver folder and its sub-folder,
// and in no other environment's.
void ExpectDriverDirFiles(const DriverVariantInfo &info);
