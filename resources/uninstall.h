// Controls of the uninstall confirmation (dialog 203).
#pragma once

#define IDC_UNINSTALL_TEXT 1080
#define IDC_UNINSTALL_CANCEL 1081
#define IDC_UNINSTALL_FINISH 1082
