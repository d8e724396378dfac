// Detection of the running Windows: platform identifier, bitness, processor.
#pragma once

#include <cstdint>

// Fills the platform fields of InstallSettings, logs them, returns the identifier.
uint8_t GetWindowsPlatform();
