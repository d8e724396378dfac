// Control identifiers of the modem tester window (200) and the modem page (209).
#pragma once

#define IDC_TESTER_LOG 1090
#define IDC_STOP_LOOKING 1091
#define ID_TESTER_SEARCH 1092 // posted by the window to itself: start the search

#define IDC_MODEM_COMPORT 1058
#define IDC_MODEM_FIND 1059
#define IDC_MODEM_FOUND 1060
#define IDC_MODEM_INIT 1062
#define IDC_MODEM_CATALOGUE 1063
#define IDC_MODEM_RTSCTS 1065
#define IDC_MODEM_XONXOFF 1066
#define IDC_MODEM_CLASS 1067
#define IDC_MODEM_DIALTONE 1068
#define IDC_MODEM_BACK 1069
#define IDC_MODEM_EXIT 1070
#define IDC_MODEM_HELP 1071
#define IDC_MODEM_FINISH 1072
