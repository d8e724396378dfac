// Line tests used when the printer INF files are edited. No Win32 here.
#pragma once

// A piece read by ReadInfLine holds at most this many bytes.
constexpr int INF_PIECE_MAX = 2049;

// Windows 9x: the maker's line, quoted and ended by CR LF, is in the piece.
bool InfPieceHasMaker9x(const char *pszPiece);
// Windows 9x: the piece begins with "[Manufacturer]\r\n", letter case aside.
bool InfPieceIsManufacturer9x(const char *pszPiece);
// NT 4: the quoted maker name is in the line, whatever its line end.
bool InfLineHasMakerNt(const char *pszLine);
// NT 4: the line is the [Manufacturer] header (blanks and line end aside).
bool InfLineIsManufacturerNt(const char *pszLine);
