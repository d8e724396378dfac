// Control identifiers of the wizard pages, the help window and the
// send-method question.
#pragma once

// Page 204: platform and installation type.
#define I01_GROUP 1000
#define I01_INTRO 1001
#define I01_FROM_LABEL 1002
#define I01_SOURCE_DIR 1003
#define I01_WIN_TYPE_GROUP 1004
#define I01_WIN_310_RB 1005
#define I01_WIN_311_RB 1006
#define I01_WIN_95_RB 1007
#define I01_WIN_NT3_RB 1008
#define I01_WIN_NT4_RB 1009
#define I01_WIN_2000_RB 1010
#define I01_WIN_VISTA_RB 1011
#define I01_INSTALL_DIR 1012
#define I01_EXIT 1013
#define I01_HELP 1014
#define I01_SINGLE 1015
#define I01_MULTIPLE 1016

// Page 206: workstation number, date and time format.
#define I02_WORKSTATION 1032
#define I02_THIS_DIR 1033
#define I02_DATE_USA 1034
#define I02_DATE_UK 1035
#define I02_DATE_WORLD 1036
#define I02_TIME_AMPM 1037
#define I02_TIME_24 1038
#define I02_BACK 1039
#define I02_EXIT 1040
#define I02_HELP 1041
#define I02_NEXT 1042

// Page 207: server drive and faxmail paths.
#define I03_EXPLAIN 1043
#define I03_FAXIN 1044
#define I03_FAXOUT 1045
#define I03_QUEUE 1046
#define I03_DRIVE 1047
#define I03_BACK 1048
#define I03_EXIT 1049
#define I03_HELP 1050
#define I03_NEXT 1051

// Page 208: sender name and fax ID.
#define I04_NAME 1052
#define I04_FAX_ID 1053
#define I04_BACK 1054
#define I04_EXIT 1055
#define I04_HELP 1056
#define I04_NEXT 1057

// Help window 213.
#define IDC_HELP_OK 1078
#define IDC_HELP_TEXT 1079

// Send-method question 201.
#define IDC_SEND_TEXT 1083
#define IDC_SEND_MODEM 1084
#define IDC_SEND_INTERNET 1085
