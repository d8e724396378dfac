// Writing one payload resource of the running program to a file.
#pragma once

#include <windows.h>

#include "../common/files.h"
#include "payload_catalogue.h"

// The progress dialog whose source and destination lines show the writes and
// which owns the failure message; null when none is up.
void SetPayloadWindow(HWND hDlg);
HWND PayloadWindow();

// Writes resource nResId to pszPath, replacing a read-only file; the file
// there stays intact until the new one is complete. With bKeepIfLocked a file
// that cannot be replaced stays and counts as written. Shows the "Copying to"
// message and logs the error on failure. 1 on success, 0 on failure.
int ExtractPayload(int nResId, const char *pszPath, int bKeepIfLocked);
// The bare write: 1 when every byte of the resource reached the file, else 0
// with the error of the call that failed in *pdwError.
int WriteResourceToFile(int nResId, const char *pszPath, DWORD *pdwError);

// The InstallSettings folder of a folder kind ("" for the printfax tree and
// the system folder, which their callers compose).
const char *PayloadFolderPath(PayloadFolder folder);
