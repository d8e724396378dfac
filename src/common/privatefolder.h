// A folder made new for this process that only its user, the system and
// administrators can enter: where the installer keeps files between
// decoding and placing them.
#pragma once

#include <windows.h>

#include <cstddef>

// The rights of a private folder on Windows NT: full control for the user
// this process runs as, the system and administrators, inherited by what the
// folder holds, and no rights inherited from the folder above (which on NT 4
// all users share). Windows 2000 and later take that as the protection mark
// of the rights; on NT 4 rights given to a new folder are all it gets.
struct PrivateRights {
    bool bRights; // Windows NT; Windows 9x has no rights to give
    SECURITY_DESCRIPTOR sd;
    BYTE abUser[256]; // the user's SID, from the process token
    BYTE abAcl[512];
};
// False when Windows has rights but the user is not known.
bool MakePrivateRights(PrivateRights &rights);

// Makes a new folder in the user's temporary folder, named pszPrefix and
// eight hexadecimal digits; a name that exists already is never taken, so
// nothing another program put there beforehand is ever used. Where Windows
// has access rights the folder gets its own, inherited by what it holds.
// 1 with its path in pszFolder, 0 with the error in GetLastError.
int MakePrivateFolder(const char *pszPrefix, char *pszFolder, size_t nCapacity);
