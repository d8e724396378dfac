// Shell links on the desktop, in the program group and in the Startup folder.
#pragma once

#include <windows.h>

// Shell folder identifiers used by the installer.
enum ShellFolder {
    FOLDER_DESKTOP = 0,
    FOLDER_PROGRAMS = 2,
    FOLDER_STARTUP = 7,
    FOLDER_COMMON_PROGRAMS = 23,
    FOLDER_COMMON_STARTUP = 24,
    FOLDER_LOCAL_APPDATA = 28,
};

// The shell's path of the folder (MAX_PATH buffer), by identifier or by item
// list; false when the shell does not know it.
bool ShellFolderPath(HWND hOwner, int nFolder, char *pszPath);
// The folder's path without trailing blanks, line breaks or backslashes,
// falling back to the registry and then to the Windows folder.
void FindSpecialFolder(HWND hOwner, int nFolder, char *pszPath, size_t nCapacity);
// 1 when the link was stored (folder mode: when the folder exists).
int CreateShortcut(HWND hOwner, int nFolder, const char *pszTarget, const char *pszArgs,
                   const char *pszName, const char *pszWorkDir, const char *pszIconFile,
                   int nIconIndex, bool bOpen, bool bFolderMode);
// 1 when the link or the group was removed.
int RemoveShortcut(HWND hOwner, int nFolder, const char *pszName, bool bGroup);
// Value 1 creates the Startup link that starts the application with
// "AutoStart"; anything else removes it. Always 1.
int UpdateAutoStart(int nValue, HWND hOwner);

// The removals of an installation's shortcuts, in their order, with a pause
// after each (the last pause is nLastPauseMs).
void RemoveAllShortcuts(HWND hOwner, unsigned nLastPauseMs);
// Creates shortcuts 1 to 10; returns whether the UnInstall link was made.
// pfnAfterFirst runs once the first link is made.
bool CreateAllShortcuts(HWND hOwner, void (*pfnAfterFirst)());
