// Driver registration by registry, without the spooler's driver-installation
// interface: the same driver key goes into every control set so that the
// driver is there whichever set Windows starts with.
#include "driverreg.h"

#include <cstring>

#include "../common/sessionlog.h"
#include "../install/payload.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "printers.h"

namespace
{

const char *const s_apszControlSets[] = {"CurrentControlSet", "ControlSet001", "ControlSet002",
                                         "ControlSet003"};

// Abort: 0. Ignore: 1. Retry asks again.
int AskAboutPermissions(HWND hOwner)
{
    for (;;) {
        int nAnswer = ShowMessage(hOwner, PermissionsHelpText, CAPTION_INSTALL,
                                  MB_ABORTRETRYIGNORE | MB_ICONQUESTION);
        if (nAnswer == IDABORT)
            return 0;
        if (nAnswer == IDIGNORE)
            return 1;
    }
}

// Returns 0 when the user chose Abort or the spooler named no driver folder.
int WriteDriverFiles(const DriverVariantInfo &info, HWND hOwner)
{
    // The folder of the variant's own environment: a 32-bit installer on
    // 64-bit Windows would otherwise be given the x86 one.
    char szDriverDir[MAX_PATH], szSubDir[MAX_PATH], szPath[MAX_PATH], szSub[8];
    if (!SpoolerDriverDirectory(hOwner, info.pszEnvironment, szDriverDir, sizeof szDriverDir))
        return 0;
    FormatN(szSub, sizeof szSub, "%i", info.nVersion);
    JoinPath(szSubDir, sizeof szSubDir, szDriverDir, szSub);
    CreateDirectoryA(szSubDir, nullptr);

    bool bFirst = true;
    for (int i = 0; i < info.nFiles; i++) {
        const char *pszName = FindPayload(info.anFileIds[i])->pszFileName;
        JoinPath(szPath, sizeof szPath, szDriverDir, pszName);
        int bOk = ExtractPayload(info.anFileIds[i], szPath, 1);
        if (!bOk && bFirst && info.bVista && !AskAboutPermissions(hOwner))
            return 0;
        bFirst = false;
        JoinPath(szPath, sizeof szPath, szSubDir, pszName);
        ExtractPayload(info.anFileIds[i], szPath, 1);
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

void RegisterPort()
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft", 0, KEY_ALL_ACCESS | NativeView(),
                      &hKey) != ERROR_SUCCESS)
        return;
    RegCloseKey(hKey);
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                        "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports", 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | NativeView(), nullptr, &hKey,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(hKey, InstallSettings.szFaxmailPort, 0, REG_SZ,
                   reinterpret_cast<const BYTE *>(""), 1);
    RegCloseKey(hKey);
}

void SetValue(HKEY hKey, const DriverValue &v)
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
    RegSetValueExA(hKey, v.pszName, 0, DWORD(v.type), abData, dwSize);
}

bool KeyOpens(const char *pszKey)
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

void WriteDriverKey(const DriverVariantInfo &info, DriverVariant variant, int nSet)
{
    char szRoot[MAX_PATH], szVersion[MAX_PATH], szDriver[MAX_PATH];
    FormatN(szRoot, sizeof szRoot, "SYSTEM\\%s", s_apszControlSets[nSet]);
    // A numbered set that does not exist is not made up here.
    if (nSet > 0 && !KeyOpens(szRoot))
        return;
    FormatN(szVersion, sizeof szVersion,
            "%s\\Control\\Print\\Environments\\%s\\Drivers\\Version-%i", szRoot,
            info.pszEnvironment, info.nVersion);
    HKEY hKey;
    if (!KeyOpens(szVersion) &&
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, szVersion, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &hKey, nullptr) == ERROR_SUCCESS)
        RegCloseKey(hKey);
    if (!KeyOpens(szVersion))
        return;
    FormatN(szDriver, sizeof szDriver, "%s\\%s", szVersion, info.pszDriverName);
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, szDriver, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS) {
        WriteSessionLog(1, 1, "RegisterPrinterDriver: cannot create [%s]", szDriver);
        return;
    }
    char szInfPath[MAX_PATH];
    FormatN(szInfPath, sizeof szInfPath, "%s\\printfax\\printfax.inf",
            InstallSettings.szThisComputersDir);
    DriverValue aValues[DRIVER_VALUE_MAX];
    int nValues = DriverValues(variant, szInfPath, aValues, DRIVER_VALUE_MAX);
    for (int i = 0; i < nValues; i++)
        SetValue(hKey, aValues[i]);
    RegCloseKey(hKey);
}

} // namespace

int RegisterPrinterDriver(DriverVariant variant, HWND hOwner)
{
    const DriverVariantInfo &info = DriverVariantOf(variant);
    WriteSessionLog(1, 1, "RegisterPrinterDriver [%s] [%s]", info.pszLabel, info.pszDriverName);
    if (!WriteDriverFiles(info, hOwner))
        return 0;
    RegisterPort();
    for (int nSet = 0; nSet < 4; nSet++)
        WriteDriverKey(info, variant, nSet);
    return 1;
}
