// Stand-in until the modem page is built: accepts the values as they are.
#include "modempage.h"

INT_PTR RunModemPage(HWND)
{
    return IDOK;
}
