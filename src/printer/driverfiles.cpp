// Step 1 of the install run: the printfax tree, the NT driver files, the
// registry variants and the INF procedure, as the platform asks.
#include "driverfiles.h"

#include <initializer_list>

#include "../common/journal.h"
#include "../common/sessionlog.h"
#include "../install/payload.h"
#include "../shell/settings.h"
#include "driverreg.h"
#include "infedit.h"
#include "../common/texts.h"

namespace
{

void WritePayloadInto(const char *pszFolder, int nId)
{
    char szPath[MAX_PATH];
    JoinPath(szPath, sizeof szPath, pszFolder, FindPayload(nId)->pszFileName);
    ExtractPayload(nId, szPath, 1);
}

// The Version-3 files of every processor, for the printer wizard's INF.
void WritePrintfaxTree()
{
    const char *pszBase = InstallSettings.szThisComputersDir;
    char szPrintfax[MAX_PATH], szI386[MAX_PATH], szAmd64[MAX_PATH], szIa64[MAX_PATH];
    JoinPath(szPrintfax, sizeof szPrintfax, pszBase, "printfax");
    JoinPath(szI386, sizeof szI386, szPrintfax, "i386");
    JoinPath(szAmd64, sizeof szAmd64, szPrintfax, "amd64");
    JoinPath(szIa64, sizeof szIa64, szPrintfax, "ia64");
    for (const char *psz : {szPrintfax, szI386, szAmd64, szIa64})
        JournalCreateFolder(psz);
    WritePayloadInto(szPrintfax, 158);
    WritePayloadInto(szI386, 159);
    WritePayloadInto(szAmd64, 161);
    WritePayloadInto(szIa64, 163);
    WritePayloadInto(szI386, 160);
    WritePayloadInto(szAmd64, 162);
    WritePayloadInto(szIa64, 164);
}

void WriteNtFiles()
{
    WritePayloadInto(InstallSettings.szWorkDir, 167);
    for (int nId = 168; nId <= 171; nId++)
        WritePayloadInto(InstallSettings.szThisComputersDir, nId);
}

} // namespace

int InstallPrinterDriverFiles(HWND hOwner)
{
    InstallSettingsRecord &s = InstallSettings;
    if (s.byWinType >= 6)
        WritePrintfaxTree();
    DriverVariant aVariants[2];
    bool bNtFiles = false;
    int nVariants = ChooseDriverVariants(s.byWinType, s.nWinBits, s.wCpuArch, aVariants, &bNtFiles);
    if (bNtFiles)
        WriteNtFiles();
    // A driver that was not registered (the spooler named no driver folder,
    // or the user stopped it) leaves no print-to-fax printer: the run fails,
    // and its end puts back what came before.
    for (int i = 0; i < nVariants; i++)
        if (!RegisterPrinterDriver(aVariants[i], hOwner)) {
            LogText(TXT_INSTALLPRINTERDRIVERFILES_THE_DRIVER_S,
                    DriverVariantOf(aVariants[i]).pszLabel);
            return 0;
        }
    return PatchPrinterInf(hOwner) && !JournalBroken();
}
