// Starting the fax application at the end of an installation with the
// rights of the user who is logged on, not the installer's.
#pragma once

#include <windows.h>

// Where Windows has elevation (Vista and later), the program starts as a
// child of the logged-on user's shell, with that shell's rights; without a
// shell to start it from it is not started (logged), since it would run as
// the installer. Older Windows have no elevation: the shell opens it as
// before. 1 when it was started.
int StartAsLoggedOnUser(HWND hOwner, const char *pszProgram, const char *pszArgument,
                        const char *pszFolder);
