// Driver registration by registry, without the spooler's driver-installation
// interface: the same driver key goes into every control set so that the
// driver is there whichever set Windows starts with.
#include "driverreg.h"

#include <cstring>

#include "../common/journal.h"
#include "../common/sessionlog.h"
#include "../install/payload.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "printers.h"
#include "../common/texts.h"

namespace
{

const char *const s_apszControlSets[] = {"CurrentControlSet", "ControlSet001", "ControlSet002",
                                         "ControlSet003"};

// Abort: 0. Ignore: 1. Retry asks again.
int AskAboutPermissions(HWND hOwner)
{
    for (;;) {
        int nAnswer = ShowMessage(hOwner, TextOf(TXT_PERMISSIONS_HELP), CAPTION_INSTALL,
                                  MB_ABORTRETRYIGNORE | MB_ICONQUESTION);
        if (nAnswer == IDABORT)
            return 0;
        if (nAnswer == IDIGNORE)
            return 1;
    }
}

// The raster driver of Windows NT: shared by the system's own printers, it
// stays after an uninstall.
bool SharedDriverFile(int nId)
{
    return nId == 169 || nId == 170 || nId == 171;
}

// Returns 0 when the user chose Abort, the spooler named no driver folder or
// a file could not be recorded.
int WriteDriverFiles(const DriverVariantInfo &info, HWND hOwner)
{
    // The folder of the variant's own environment: a 32-bit installer on
    // 64-bit Windows would otherwise be given the x86 one.
    char szDriverDir[MAX_PATH], szSubDir[MAX_PATH], szPath[MAX_PATH], szSub[8];
    if (!SpoolerDriverDirectory(hOwner, info.pszEnvironment, szDriverDir, sizeof szDriverDir))
        return 0;
    FormatN(szSub, sizeof szSub, "%i", info.nVersion);
    JoinPath(szSubDir, sizeof szSubDir, szDriverDir, szSub);
    if (JournalCreateFolder(szSubDir) != ERROR_SUCCESS && JournalBroken())
        return 0;

    bool bFirst = true;
    for (int i = 0; i < info.nFiles; i++) {
        JournalTag tag(SharedDriverFile(info.anFileIds[i]) ? JOURNAL_TAG_KEEP : JOURNAL_TAG_DRIVER,
                       SharedDriverFile(info.anFileIds[i]) ? "" : info.pszDriverName);
        const char *pszName = FindPayload(info.anFileIds[i])->pszFileName;
        JoinPath(szPath, sizeof szPath, szDriverDir, pszName);
        int bOk = ExtractPayload(info.anFileIds[i], szPath, 1);
        if (!bOk && bFirst && info.bVista && !AskAboutPermissions(hOwner))
            return 0;
        bFirst = false;
        JoinPath(szPath, sizeof szPath, szSubDir, pszName);
        ExtractPayload(info.anFileIds[i], szPath, 1);
        if (JournalBroken())
            return 0;
    }
    return 1;
}

// The spooler of a 64-bit Windows reads the 64-bit view of the registry; a
// 32-bit installer asks for it explicitly (older Windows reject the flag, and
// 32-bit Windows has only the one view).
REGSAM NativeView()
{
    constexpr REGSAM WOW64_64KEY = 0x0100; // KEY_WOW64_64KEY
    return sizeof(void *) == 4 && InstallSettings.nWinBits == 64 ? WOW64_64KEY : 0;
}

// The port is ours unless another printer prints to it.
bool RegisterPort()
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft", 0, KEY_ALL_ACCESS | NativeView(),
                      &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    const char *pszPort = InstallSettings.szFaxmailPort;
    // The key holds every port of the computer; only the value is ours.
    if (JournalCreateKey(HKEY_LOCAL_MACHINE, NativeView(), TextOf(TXT_PORTS), false, &hKey) !=
        ERROR_SUCCESS)
        return false;
    JournalTag port(JOURNAL_TAG_PORT, pszPort);
    bool bOk = JournalSetValue(hKey, HKEY_LOCAL_MACHINE, NativeView(), TextOf(TXT_PORTS), pszPort,
                               REG_SZ, "", 1) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    return bOk;
}

LONG SetValue(HKEY hKey, const char *pszKey, const DriverValue &v)
{
    BYTE abData[1024] = {};
    DWORD dwSize = 0;
    switch (v.type) {
    case ValueSz:
        StrCopyN(reinterpret_cast<char *>(abData), v.pszText, sizeof abData);
        dwSize = DWORD(strlen(v.pszText) + 1);
        break;
    case ValueMultiSz:
        for (int i = 0; i < v.nList; i++) {
            size_t nLen = strlen(v.apszList[i]) + 1;
            if (dwSize + nLen + 1 > sizeof abData)
                break;
            memcpy(abData + dwSize, v.apszList[i], nLen);
            dwSize += DWORD(nLen);
        }
        // The list ends with an empty string; an empty list is that alone.
        abData[dwSize++] = 0;
        if (dwSize == 1)
            abData[dwSize++] = 0;
        break;
    case ValueDword: {
        DWORD dw = DWORD(v.dwValue);
        memcpy(abData, &dw, sizeof dw);
        dwSize = sizeof dw;
        break;
    }
    case ValueBinary:
        dwSize = DWORD(v.nZeroBytes);
        break;
    }
    return JournalSetValue(hKey, HKEY_LOCAL_MACHINE, 0, pszKey, v.pszName, DWORD(v.type), abData,
                           dwSize);
}

bool KeyOpens(const char *pszKey)
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

// False when the key of an existing control set could not be written.
bool WriteDriverKey(const DriverVariantInfo &info, DriverVariant variant, int nSet)
{
    char szRoot[MAX_PATH], szVersion[MAX_PATH], szDriver[MAX_PATH];
    FormatN(szRoot, sizeof szRoot, "SYSTEM\\%s", s_apszControlSets[nSet]);
    // A numbered set that does not exist is not made up here.
    if (nSet > 0 && !KeyOpens(szRoot))
        return true;
    FormatN(szVersion, sizeof szVersion, TextOf(TXT_S_CONTROL_PRINT_ENVIRONMENTS), szRoot,
            info.pszEnvironment, info.nVersion);
    FormatN(szDriver, sizeof szDriver, "%s\\%s", szVersion, info.pszDriverName);
    // The driver key is ours, made now or by an earlier installation; the
    // keys on the way are the spooler's.
    JournalTag driver(JOURNAL_TAG_DRIVER, info.pszDriverName);
    HKEY hKey;
    LONG lResult = JournalCreateKey(HKEY_LOCAL_MACHINE, 0, szDriver, true, &hKey);
    if (lResult != ERROR_SUCCESS) {
        char szErr[512];
        FormatErrorText("Error: ", szErr, sizeof szErr, DWORD(lResult));
        LogText(TXT_REGISTERPRINTERDRIVER_CANNOT_CREATE_S, szDriver, szErr);
        return false;
    }
    char szInfPath[MAX_PATH];
    FormatN(szInfPath, sizeof szInfPath, "%s\\printfax\\printfax.inf",
            InstallSettings.szThisComputersDir);
    DriverValue aValues[DRIVER_VALUE_MAX];
    int nValues = DriverValues(variant, szInfPath, aValues, DRIVER_VALUE_MAX);
    bool bOk = true;
    for (int i = 0; i < nValues && bOk; i++)
        bOk = SetValue(hKey, szDriver, aValues[i]) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    if (!bOk)
        LogText(TXT_REGISTERPRINTERDRIVER_CANNOT_WRITE_THE, szDriver);
    return bOk;
}

} // namespace

int RegisterPrinterDriver(DriverVariant variant, HWND hOwner)
{
    const DriverVariantInfo &info = DriverVariantOf(variant);
    LogText(TXT_REGISTERPRINTERDRIVER_S_S, info.pszLabel, info.pszDriverName);
    if (!WriteDriverFiles(info, hOwner))
        return 0;
    if (!RegisterPort()) {
        LogText(TXT_REGISTERPRINTERDRIVER_THE_PORT_S, InstallSettings.szFaxmailPort);
        return 0;
    }
    for (int nSet = 0; nSet < 4; nSet++)
        if (!WriteDriverKey(info, variant, nSet))
            return 0;
    return 1;
}
