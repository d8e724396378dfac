// The question "Before you send a fax" (dialog 201): modem or internet.
#pragma once

#include <windows.h>

// Sets InstallSettings.bSendFaxByInternet by the button pressed; leaves it
// alone when the window is closed another way.
INT_PTR RunSendMethodQuestion(HWND hOwner);
