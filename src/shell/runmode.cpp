// Run modes chosen by the command line.
#include "runmode.h"

#include "../common/strutil.h"

RunMode ParseRunMode(const char *pszCmdLine)
{
    static const struct {
        const char *pszWord;
        RunMode mode;
    } s_aModes[] = {{"StartInstall", RunStartInstall},
                    {"UnInstall", RunUnInstall},
                    {"UnInstall2", RunUnInstall2},
                    {"ModemTester", RunModemTester}};
    for (const auto &m : s_aModes)
        if (StrEqualNoCase(pszCmdLine, m.pszWord))
            return m.mode;
    return RunFirstStage;
}
