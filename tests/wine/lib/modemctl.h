// Control of the modem emulator (tests/fixtures/modem_emulator.py) that
// tests/wine/with_modems.sh starts before a test program: it serves Hayes
// modems on pseudo-terminals mapped as COM ports of the test prefix.
#pragma once

#include <string>

// True when the program runs under with_modems.sh (VLM_MODEM_CONTROL set).
bool ModemEmulatorAvailable();
// Sends one control line and returns the reply; throws DriverError on "ERR".
std::string ModemControl(const std::string &line);
// A modem on COMn; options as "ident=ZyXEL%20U-1496 accept=AT&K3,AT&K4 delay=300".
void MapModem(unsigned nPort, const std::string &options = "");
void UnmapModem(unsigned nPort);
void ResetModems();
// The commands COMn has received, in order.
std::string ModemReceived(unsigned nPort);
