// Built-in catalogue of fax modems: list names, init strings and flow control.
#pragma once

#include <cstdint>

constexpr int MODEM_CATALOGUE_SIZE = 325;
// String of every index the table does not name.
constexpr const char *MODEM_COMMON_INIT = "AT&F&C1&D2S7=60";

// Name shown in the modem list; nullptr outside 0..324.
const char *ModemCatalogueName(int nIndex);
// Initialisation string and flow control (1 Rts/Cts, 2 Xon/Xoff) of an index.
// Returns false and leaves both outputs alone outside 0..324.
bool ModemCatalogueLookup(int nIndex, const char **ppszInitString, uint16_t *pwFlowControl);
