// Fixed names of the product. No Win32 here.
#pragma once

#define PRODUCT_NAME "Velmora"
#define PRODUCT_VERSION "14.10.01"
#define MAKER_NAME "Quandermill"
#define INSTALLER_EXE "vlminst.exe"
#define APP_EXE "vlmr.exe"
#define APP_INI "vlmr.ini"
#define INSTALL_CAPTION PRODUCT_NAME " Installation" // "Velmora Installation"
// The entry in the current user's list of installed programs.
#define UNINSTALL_ENTRY_KEY "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" PRODUCT_NAME
