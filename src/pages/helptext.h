// The installation help text. No Win32 here.
#pragma once

#include <cstddef>

// Room for the whole text with long port and support texts.
constexpr size_t HELP_TEXT_SIZE = 6144;

// Writes the help text with the printer port path filled in; returns its length.
size_t BuildInstallHelpText(char *pszBuf, size_t nCapacity, const char *pszPort);
