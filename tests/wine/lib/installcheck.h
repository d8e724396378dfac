// What a single-computer installation on Windows XP leaves,
// whether the wizard made it or an answer file did, and what the uninstall
// leaves: one table of expected results for both paths.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "bench.h"

// The print-to-fax printer of Windows XP and its driver stem, on the Windows
// the prefix plays (64-bit: the amd64 one).
std::string XpPrinter();
std::string XpDriverStem();

// One expected result: where to look, and what must be there.
struct Expected {
    enum Kind {
        IniKey,       // vlmr.ini: section, key
        EntryValue,   // the current user's Uninstall\Velmora key: value
        EntryNumber,  // the same, a number; value "> n" for at least n + 1
        DevicesValue, // WIN.INI [devices] (Wine keeps it in the registry)
        PortsValue,   // WIN.INI [PrinterPorts] (the same)
        ProfileValue, // WIN.INI, any other section: section, key
        LinkTarget,   // a shortcut: path; value target, args after a "|"
        PayloadFiles, // the payload of the install run and the printfax tree
        Folder,       // a folder that exists
        NoFolder,     // a folder that does not
    } kind;
    std::string where, name, value;
};

// The results of a single-computer installation with this sender.
std::vector<Expected> InstalledResults(const std::string &senderName, const std::string &faxId);
// Checks them all; first waits until the fax application that the
// installation starts has published its window.
void ExpectInstalled(const std::string &senderName, const std::string &faxId);
// After the uninstall: folder, printer, shortcuts and the entry gone.
void ExpectUninstalled();

std::string ShellPath(int nFolder);
// Target of a shortcut; its arguments in *pArgs.
std::string LinkTargetOf(const std::string &path, std::string *pArgs);
std::string IniText(const std::string &file, const char *pszSection, const char *pszKey);
std::string EntryText(const char *pszValue); // "<none>" when absent

// Closes the fax application that an installation started, through its
// contract, and waits until it has gone.
void CloseStartedApplication();

// The installer started as a user starts it (no arguments, from C:\) under
// the Windows version, and its copy in the installation folder, which the
// first stage waits for, once the copy shows the wizard's page that holds
// the item.
struct FirstStage {
    Process first;
    DWORD dwCopyPid = 0;
    HWND hPage = nullptr;
};
FirstStage StartFirstStageToPage(const char *pszVersion, int nItemId);

// Closing the installation's main window cancels it: what it did is undone,
// said so, and the run ends as cancelled.
void CloseMainWindow(Process &p, HWND hWnd);
