// Stand-in until the send-method question is built: sending by modem.
#include "sendmethod.h"

INT_PTR RunSendMethodQuestion(HWND)
{
    return IDCANCEL;
}
