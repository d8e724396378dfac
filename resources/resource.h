// Resource identifiers of vlminst.exe.
#pragma once

#define IDI_PROGRAM 128
#define IDI_MODEM_TESTER 129
#define IDB_PRODUCT 131

#define IDD_MODEM_TESTER 200
#define IDD_SEND_METHOD 201
#define IDD_MAIN 202
#define IDD_UNINSTALL 203
#define IDD_PLATFORM 204
#define IDD_WORKSTATION 206
#define IDD_SERVER 207
#define IDD_SENDER 208
#define IDD_MODEM 209
#define IDD_INSTALL 210
#define IDD_HELP 213
