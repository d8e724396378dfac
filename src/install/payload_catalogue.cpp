// The payload catalogue. Keep one entry per line in the form
//   {id, "file name", folder, step},
// the build parses these lines to embed the files.
#include "payload_catalogue.h"

namespace
{

const PayloadEntry s_aCatalogue[PAYLOAD_COUNT] = {
    // clang-format off
    {132, "vlmr.exe", FolderWork, 2},
    {133, "CTIAPI.exe", FolderWork, 4},
    {134, "vlmrhelp.htm", FolderWork, 6},
    {135, "deskof.pcx", FolderData, 9},
    {136, "faxmemo.pcx", FolderData, 10},
    {137, "urgent.pcx", FolderData, 11},
    {138, "COMPUTER.PCX", FolderData, 12},
    {139, "DOVE.PCX", FolderData, 13},
    {140, "EAGLE.PCX", FolderData, 14},
    {141, "faxcover.pcx", FolderData, 15},
    {142, "faxlogo.pcx", FolderData, 16},
    {143, "NEWS.PCX", FolderData, 17},
    {144, "PROPOSAL.PCX", FolderData, 18},
    {145, "sample.txt", FolderMessages, 23},
    {146, "readme.txt", FolderThisComputer, 19},
    {147, "readme.ico", FolderThisComputer, 20},
    {148, "libeay32.dll", FolderWork, 27},
    {149, "ssleay32.dll", FolderWork, 28},
    {150, "msvcr71.dll", FolderWork, 29},
    {151, "manual.txt", FolderWork, 32},
    {152, "manual.ico", FolderWork, 31},
    {153, "tutorial.ico", FolderWork, 33},
    {154, "modem.ico", FolderWork, 30},
    {155, "uninstl.ico", FolderWork, 26},
    {156, "q_a.ico", FolderThisComputer, 22},
    {157, "q_a.txt", FolderThisComputer, 21},
    {158, "printfax.inf", FolderPrintfax, 1},
    {159, "qmwlhfax.dll", FolderPrintfaxI386, 1},
    {160, "qmwlhfax.gpd", FolderPrintfaxI386, 1},
    {161, "amd64fax.dll", FolderPrintfaxAmd64, 1},
    {162, "amd64fax.gpd", FolderPrintfaxAmd64, 1},
    {163, "ia64fax.dll", FolderPrintfaxIa64, 1},
    {164, "ia64fax.gpd", FolderPrintfaxIa64, 1},
    {165, "UNIDRV.dll", FolderSystem, 1},
    {166, "kx_pn_95.drv", FolderSystem, 1},
    {167, "KX_PN_NT.DLL", FolderWork, 1},
    {168, "QMY2KPRN.INF", FolderThisComputer, 1},
    {169, "RASDD.DLL", FolderThisComputer, 1},
    {170, "RASDDUI.DLL", FolderThisComputer, 1},
    {171, "RASDDUI.HLP", FolderThisComputer, 1},
    {172, "sample.dcx", FolderThisComputer, 24},
    {173, "sample.cvr", FolderMessages, 7},
    {174, "sample.fbk", FolderFaxNums, 8},
    // clang-format on
};

} // namespace

const PayloadEntry *PayloadCatalogue()
{
    return s_aCatalogue;
}

const PayloadEntry *FindPayload(int nId)
{
    if (nId < PAYLOAD_FIRST_ID || nId > PAYLOAD_LAST_ID)
        return nullptr;
    return &s_aCatalogue[nId - PAYLOAD_FIRST_ID];
}

const PayloadEntry *PayloadOfStep(int nStep)
{
    if (nStep < 2)
        return nullptr;
    for (const PayloadEntry &e : s_aCatalogue)
        if (e.nStep == nStep)
            return &e;
    return nullptr;
}
