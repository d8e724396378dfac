// Runs the modem page and prints what it stored in InstallSettings, since
// the install run that writes these values to vlmr.ini is not part of it.
//   modempage_probe single|custom OUTFILE ROOT [PORT [VISITS]]
// ROOT holds the session log and data\Modem.txt; PORT is the modem-1 port
// "loaded from the configuration" before the page opens; the page is shown
// VISITS times (default 1). One line per visit goes to OUTFILE.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "common/makepath.h"
#include "common/strutil.h"
#include "pages/modempage.h"
#include "shell/dialog.h"
#include "shell/settings.h"

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    InstallSettingsRecord &s = InstallSettings;
    s.bSingleComputer = strcmp(argv[1], "single") == 0;
    FormatN(s.szThisComputersDir, sizeof s.szThisComputersDir, "%s", argv[3]);
    FormatN(s.szSessionsDir, sizeof s.szSessionsDir, "%s\\sessions", argv[3]);
    FormatN(s.szMainLogPath, sizeof s.szMainLogPath, "%s\\main_log.txt", s.szSessionsDir);
    FormatN(s.szDataDir, sizeof s.szDataDir, "%s\\data", argv[3]);
    MakePath(nullptr, s.szSessionsDir, false);
    MakePath(nullptr, s.szDataDir, false);
    s.byModem1ComPort = uint8_t(argc > 4 ? atoi(argv[4]) : 0);
    s.wModem1FlowControl = 1;
    int nVisits = argc > 5 ? atoi(argv[5]) : 1;
    InitDialogLook();

    FILE *pOut = fopen(argv[2], "wb");
    if (!pOut)
        return 3;
    for (int i = 0; i < nVisits; i++) {
        s.bWentBack = 0;
        INT_PTR nResult = RunModemPage(nullptr);
        fprintf(pOut,
                "result=%s wentback=%d port=%u init=[%s] flow=%u index=%u class=%u dialtone=%u\n",
                nResult == IDOK       ? "OK"
                : nResult == IDCANCEL ? "CANCEL"
                                      : "FAILED",
                s.bWentBack, unsigned(s.byModem1ComPort), s.szModem1ExtInitString,
                unsigned(s.wModem1FlowControl), unsigned(s.wModem1ModemNameIdx),
                unsigned(s.wModem1ClassOverRide), unsigned(s.byModem1WaitForDialTone));
        fflush(pOut);
    }
    fclose(pOut);
    return 0;
}
