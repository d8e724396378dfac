// Writing one payload resource of the running program to a file.
#pragma once

#include <windows.h>

#include "payload_catalogue.h"

// The progress dialog whose source and destination lines show the writes and
// which owns the failure message; null when none is up.
void SetPayloadWindow(HWND hDlg);
HWND PayloadWindow();

// Writes resource nResId to pszPath, replacing a read-only file. With
// bKeepIfLocked a file that cannot be deleted stays and counts as written.
// Shows the "Copying to" message on failure. 1 on success, 0 on failure.
int ExtractPayload(int nResId, const char *pszPath, int bKeepIfLocked);
// The bare write: 1 when every byte of the resource reached the file.
int WriteResourceToFile(int nResId, const char *pszPath);

// The InstallSettings folder of a folder kind ("" for the printfax tree and
// the system folder, which their callers compose).
const char *PayloadFolderPath(PayloadFolder folder);
// Folder, backslash and file name into pszPath.
void JoinPath(char *pszPath, size_t nCapacity, const char *pszFolder, const char *pszName);
// The system folder without a trailing backslash.
void GetSystemFolder(char *pszPath, size_t nCapacity);
bool FileExistsAt(const char *pszPath);
