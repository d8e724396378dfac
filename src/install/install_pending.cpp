// Stand-ins until the install run and the configuration defaults are built.
#include "configdefaults.h"
#include "installrun.h"

INT_PTR RunInstallDialog(HWND) { return IDCANCEL; }
int LoadConfigSettings() { return 1; }
int WriteConfigDefaults() { return 1; }
