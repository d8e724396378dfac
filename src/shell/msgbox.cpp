// The one place where the installer shows message boxes.
#include "msgbox.h"

#include <cstdarg>

int ShowMessage(HWND hOwner, const char *pszText, const char *pszCaption, UINT uStyle)
{
    return MessageBoxA(hOwner, pszText, pszCaption, uStyle);
}

int ShowMessageF(HWND hOwner, const char *pszCaption, UINT uStyle, const char *pszFormat, ...)
{
    char szText[4096];
    va_list args;
    va_start(args, pszFormat);
    FormatV(szText, sizeof szText, pszFormat, args);
    va_end(args);
    return ShowMessage(hOwner, szText, pszCaption, uStyle);
}
