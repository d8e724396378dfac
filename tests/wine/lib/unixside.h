// The Linux side of the Wine prefix, for the cases that need what Wine's
// own calls cannot make: symbolic links, folders of another owner. A test
// starts a shell command and then waits for the state it proves (Wine cannot
// wait for a Linux process).
#pragma once

#include <windows.h>

#include <string>

// The Linux path of a Windows path (Wine's own lookup); throws without one.
std::string UnixPath(const std::string &windowsPath);
// Starts /bin/sh -c with the command; does not wait.
void StartUnixCommand(const std::string &command);
// Waits until the test returns true, polling every 20 ms; false after the time.
bool WaitUntil(bool (*pfnTest)(const std::string &), const std::string &path,
               DWORD dwTimeoutMs = 15000);

// States the commands bring about.
bool IsLink(const std::string &path);
// The owner of a file or folder is someone else than this program's user.
bool IsForeignOwned(const std::string &path);
