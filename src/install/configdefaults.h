// The fax application's first configuration: values taken over from an
// existing vlmr.ini, and the defaults written at the end of the install run.
#pragma once

// Reads an existing configuration into InstallSettings; 0 when it names no
// server drive.
int LoadConfigSettings();
// Writes the 78 default keys in their order.
int WriteConfigDefaults();
// The values the install run always writes, whatever was loaded or chosen.
void SetRunDefaults();
// The six default file paths, from the installation's folders.
void SetDefaultFilePaths();
