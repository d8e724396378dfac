// Writing one payload resource of the running program to a file.
#pragma once

#include <windows.h>

#include "../common/files.h"
#include "payload_catalogue.h"
#include "payload_codec.h"

// The progress dialog whose source and destination lines show the writes and
// which owns the failure message; null when none is up.
void SetPayloadWindow(HWND hDlg);
HWND PayloadWindow();

// Writes resource nResId to pszPath, replacing a read-only file; the file
// there stays intact until the new one is complete. With bKeepIfLocked a file
// that cannot be replaced stays and counts as written. Shows the "Copying to"
// message and logs the error on failure. 1 on success, 0 on failure.
int ExtractPayload(int nResId, const char *pszPath, int bKeepIfLocked);
// The bare write: decodes the resource into the file; 1 when every byte
// reached it and the whole file proved its recorded size and CRC, else 0 with
// the error of the call that failed (ERROR_INVALID_DATA for damaged packed
// data) in *pdwError.
int WriteResourceToFile(int nResId, const char *pszPath, DWORD *pdwError);
// Decodes one resource without writing it; 0 with the reason when it does not
// give what the build recorded.
int CheckPayloadResource(int nResId, const char **ppszProblem);
// Checks every payload resource once per process (the window answers between
// pieces); a damaged one is logged and the "setup program is damaged" message
// shown each time this is called. 1 when every resource is whole.
int CheckPayload(HWND hOwner);

// What the build recorded of a payload resource; null for other ids.
const PayloadSum *FindPayloadSum(int nResId);

// The product picture travels packed like the payload, under its own type.
#define RT_PACKED_PICTURE "VLMPICTURE"
// The packed .bmp resource as a bitmap for hdc; null when it is missing or
// damaged (the window then shows no picture).
HBITMAP LoadPackedPicture(HDC hdc, int nResId);

// The InstallSettings folder of a folder kind ("" for the printfax tree and
// the system folder, which their callers compose).
const char *PayloadFolderPath(PayloadFolder folder);
