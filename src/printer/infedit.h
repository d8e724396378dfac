// Installing the print-to-fax driver on Windows 9x, NT 3.5x and NT 4 through
// the system's printer INF file.
#pragma once

#include <windows.h>

#include "inf_text.h"

// Reads one piece (a line with its LF, or INF_PIECE_MAX bytes) from fd into
// pszPiece (capacity INF_PIECE_MAX + 1, cleared first), its length into
// *pnLength. Returns the result of the last byte read: 0 or less at the end.
int ReadInfLine(int fd, char *pszPiece, int *pnLength);

// Runs the procedure of the platform in effect; messages are owned by hOwner.
// 0 when a driver file could not be written or the INF file could not be
// edited in full (reported; fatal for the install run).
int PatchPrinterInf(HWND hOwner);
