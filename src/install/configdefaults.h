// The fax application's first configuration: values taken over from an
// existing vlmr.ini, and the defaults written at the end of the install run.
#pragma once

#include "../common/profile.h"

constexpr int CONFIG_DEFAULT_KEYS = 78;

// The defaults as the settings to write, in their order, with their texts.
struct ConfigDefaultsList {
    ProfileSetting aSettings[CONFIG_DEFAULT_KEYS];
    char aszKeys[CONFIG_DEFAULT_KEYS][64];
    char aszValues[CONFIG_DEFAULT_KEYS][PROFILE_TEXT];
    int nCount;
};

// Reads an existing configuration into InstallSettings; 0 when it names no
// server drive.
int LoadConfigSettings();
// Writes the 78 default keys in their order, in one rewrite of the file;
// 0 when they could not be written (the writer has logged why).
int WriteConfigDefaults();
// The 78 keys and texts WriteConfigDefaults writes (it sets WantToolTip).
void CollectConfigDefaults(ConfigDefaultsList &list);
// The values the install run always writes, whatever was loaded or chosen.
void SetRunDefaults();
// The six default file paths, from the installation's folders.
void SetDefaultFilePaths();
