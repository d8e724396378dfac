// Writing the payload files that the running program carries.
#pragma once

#include <windows.h>

#include "../common/files.h"
#include "payload_catalogue.h"
#include "payload_codec.h"

// The packed payload: one RCDATA resource holding every file of the
// catalogue as an entry named by its id.
#define PAYLOAD_RESOURCE "PAYLOAD"

// The progress dialog whose source and destination lines show the writes and
// which owns the failure message; null when none is up, which also ends the
// run's use of the decoded files (see WriteResourceToFile).
void SetPayloadWindow(HWND hDlg);
HWND PayloadWindow();

// Writes payload file nResId to pszPath, replacing a read-only file; the file
// there stays intact until the new one is complete. With bKeepIfLocked a file
// that cannot be replaced stays and counts as written. Shows the "Copying to"
// message and logs the error on failure. 1 on success, 0 on failure.
int ExtractPayload(int nResId, const char *pszPath, int bKeepIfLocked);
// The bare write. The first call of a run decodes the whole stream once into
// new files of a private folder, since the run writes files in its own order,
// some several times and some never; each write then copies one of them. 1
// when every byte reached the file and it proved its recorded size and CRC,
// else 0 with the error of the call that failed (ERROR_INVALID_DATA for
// damaged packed data) in *pdwError.
int WriteResourceToFile(int nResId, const char *pszPath, DWORD *pdwError);
// Decodes the whole payload without writing it; 0 with the reason, and the
// id of the entry when one is to blame (else 0), when it does not give what
// it records or lacks a file of the catalogue.
int CheckPayloadStream(const char **ppszProblem, int *pnId);
// Checks the payload once per process (the window answers between pieces); a
// damaged one is logged and the "setup program is damaged" message shown
// each time this is called. 1 when the payload is whole.
int CheckPayload(HWND hOwner);

// The product picture travels packed like the payload, under its own type.
#define RT_PACKED_PICTURE "VLMPICTURE"
// The packed .bmp resource as a bitmap for hdc; null when it is missing or
// damaged (the window then shows no picture).
HBITMAP LoadPackedPicture(HDC hdc, int nResId);

// The InstallSettings folder of a folder kind ("" for the printfax tree and
// the system folder, which their callers compose).
const char *PayloadFolderPath(PayloadFolder folder);
