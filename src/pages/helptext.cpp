// The installation help text shown by the Help buttons of the wizard pages.
// No Win32 here.
#include "helptext.h"

#include "../common/vendor.h"

#include <cstring>

namespace
{

// {PORT} stands for the printer port path, {SUPPORT} for the support contacts.
const char HELP_TEMPLATE[] =
    "Velmora Installation Help\r\n"
    "\r\n"
    "Please read on if the installation does not complete or the fax program does not work "
    "afterwards.\r\n"
    "Most problems come from programs running in the background, from missing rights on this "
    "computer or from a wrong drive mapping.\r\n"
    "If you still need help after reading this, contact Quandermill support: {SUPPORT}.\r\n"
    "Please have the session log main_log.txt of the sessions folder at hand when you call, it "
    "tells us what happened.\r\n"
    "\r\n"
    "INSTALLING OR REINSTALLING\r\n"
    "o When reinstalling, the Print to Fax printer must not be the default printer.\r\n"
    "  Make another printer the default printer in the Printers folder before you start the "
    "installation.\r\n"
    "o Always install the newest version of the fax program. Older versions may not\r\n"
    "  know your version of Windows or your modem, and newer versions correct known problems.\r\n"
    "o If the fax program is running or has been running, restart the computer first.\r\n"
    "  After the restart start no other program, and make sure that no part of the\r\n"
    "  fax program is running, also not as a Windows service.\r\n"
    "o Stop services that may hold the modem or other resources: remote access,\r\n"
    "  proxy, mail server, back-office services and the like. Restart them after\r\n"
    "  installing, once the fax program has found its modem and has sent a first test fax.\r\n"
    "o Log on as the administrator, or with an account that has administrator rights, before you "
    "start.\r\n"
    "  A [Standard User] account can not install printer drivers or write to the Windows "
    "folders.\r\n"
    "o Give the fax program full read and write access to its folders and files,\r\n"
    "  on this computer and on the server harddrive, for every user who will send or receive "
    "faxes.\r\n"
    "o Keep the time and date (and the time zone) the same on all computers of the network. The\r\n"
    "  workstations use them to order the faxes in the queue and to stamp the faxes they send.\r\n"
    "o Install with no program running in the background, and restart the computer\r\n"
    "  right after installing, before the fax program is started for the first time.\r\n"
    "\r\n"
    "THE DRIVES\r\n"
    "o This computer's harddrive is normally C: drive. The fax program and its\r\n"
    "  own folders (messages, faxnums, faxin, faxout, data and sessions) are installed there.\r\n"
    "o The [Server HardDrive] is the mapped drive that all instances of this fax\r\n"
    "  software share. On a standalone computer it is this computer's harddrive.\r\n"
    "  The incoming faxes, the outgoing faxes and the queue of all workstations are kept there.\r\n"
    "o Do not map a drive-letter to the fax program's folder-directory itself.\r\n"
    "  Map the drive-letter to the root of the server harddrive instead, and map\r\n"
    "  it with the same letter on every workstation of the network, also on the server itself.\r\n"
    "o If the mapping was wrong, correct it and then reinstall all workstations, one after the "
    "other.\r\n"
    "o A whole server harddrive may be dedicated to the fax program, which keeps other programs "
    "away from it.\r\n"
    "\r\n"
    "AFTER THE FINAL INSTALLATION\r\n"
    "o The Print to Fax printer must use the port {PORT}\r\n"
    "  (the drive letter is that of this installation).\r\n"
    "o No folder or file named {PORT} may exist: it is the printer's port.\r\n"
    "  Delete or rename anything of that name, then print again from any program to test the "
    "printer.\r\n"
    "o Do not share the Print to Fax printer. Each station has its own printer,\r\n"
    "  installed by its own installation of the fax program, even when all stations share one "
    "server.\r\n"
    "\r\n"
    "WINDOWS NT, 2000, XP AND LATER\r\n"
    "If the NT Print to Fax printer is missing after the restart, create it with the\r\n"
    "Add Printer wizard as the read-me file of the fax program (readme.txt in its folder) "
    "describes. Choose the\r\n"
    "port {PORT} and do not make the printer the default printer; keep the printer name it "
    "offers.\r\n"
    "Support: {SUPPORT}.\r\n"
    "\r\n"
    "WINDOWS 95, 98 AND ME\r\n"
    "If the Print to Fax printer is missing after the restart, create it this way:\r\n"
    " 1. Click the [Start] button, select [Settings] and then [Printers].\r\n"
    " 2. Double-click [Add Printer] and click [Next].\r\n"
    " 3. Select [Local printer] and click [Next].\r\n"
    " 4. Select Quandermill as the manufacturer (click [Have Disk] if it is not in the list).\r\n"
    " 5. Select the printer \"Quandermill Print to Fax\" and click [Next].\r\n"
    " 6. Select the port {PORT} and click [Next].\r\n"
    " 7. Keep the printer name, do not make it the default printer, and click [Next].\r\n"
    " 8. Print a test page and click [Finish].\r\n"
    " 9. Restart the computer before you send your first fax, so that Windows loads the new "
    "printer.\r\n"
    "\r\n"
    "Thank you for choosing Velmora. We hope it serves you well, and we welcome your comments and "
    "suggestions.\r\n";

const char SUPPORT_CONTACTS[] = VLM_SUPPORT_PHONE ", " VLM_PRODUCT_URL;

} // namespace

size_t BuildInstallHelpText(char *pszBuf, size_t nCapacity, const char *pszPort)
{
    if (!nCapacity)
        return 0;
    static const struct {
        const char *pszToken, *pszValue;
    } s_aTokens[] = {{"{PORT}", nullptr}, {"{SUPPORT}", SUPPORT_CONTACTS}};
    size_t nLen = 0;
    for (const char *p = HELP_TEMPLATE; *p;) {
        const char *pszValue = nullptr;
        size_t nSkip = 1;
        for (const auto &t : s_aTokens) {
            size_t n = strlen(t.pszToken);
            if (strncmp(p, t.pszToken, n) == 0) {
                pszValue = t.pszValue ? t.pszValue : pszPort;
                nSkip = n;
            }
        }
        const char *pszCopy = pszValue ? pszValue : p;
        size_t nCopy = pszValue ? strlen(pszValue) : 1;
        for (size_t i = 0; i < nCopy && nLen + 1 < nCapacity; i++)
            pszBuf[nLen++] = pszCopy[i];
        p += nSkip;
    }
    pszBuf[nLen] = '\0';
    return nLen;
}
