// Detection of the running Windows.
#include "platform.h"

#include <windows.h>

#include "../shell/settings.h"
#include "platform_table.h"
#include "sessionlog.h"
#include "sysdll.h"
#include "texts.h"

namespace
{

typedef BOOL(WINAPI *IsWow64ProcessFn)(HANDLE, PBOOL);

bool RunsOn64BitWindows()
{
#ifdef _WIN64
    return true; // a 64-bit build can only run there
#else
    // Looked up at run time: Windows before XP SP2 lacks the function.
    auto pfn = LoadedFunction<IsWow64ProcessFn>("kernel32.dll", "IsWow64Process");
    BOOL bWow64 = FALSE;
    return pfn && pfn(GetCurrentProcess(), &bWow64) && bWow64;
#endif
}

void ReadProcessorArchitecture(char *pszCpu, DWORD nCapacity)
{
    StrCopyN(pszCpu, "AMD64", nCapacity);
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, TextOf(TXT_SYSTEM_CURRENTCONTROLSET_CONTROL_SESSION), 0,
                      KEY_READ, &hKey) != ERROR_SUCCESS)
        return;
    DWORD dwSize = nCapacity - 1, dwType = 0;
    char szValue[32] = "";
    if (RegQueryValueExA(hKey, "PROCESSOR_ARCHITECTURE", nullptr, &dwType,
                         reinterpret_cast<BYTE *>(szValue), &dwSize) == ERROR_SUCCESS)
        StrCopyN(pszCpu, szValue, nCapacity);
    RegCloseKey(hKey);
}

} // namespace

uint8_t GetWindowsPlatform()
{
    InstallSettingsRecord &s = InstallSettings;
    s.nWinBits = RunsOn64BitWindows() ? 64 : 32;
    if (s.nWinBits == 64) {
        char szCpu[32];
        ReadProcessorArchitecture(szCpu, sizeof szCpu);
        s.wCpuArch = StrStartsNoCase(szCpu, "IA64") ? 2 : 1;
        StrCopyN(s.szCpuName, szCpu, sizeof s.szCpuName);
    }

    OSVERSIONINFOA osvi = {};
    osvi.dwOSVersionInfoSize = sizeof osvi;
    GetVersionExA(&osvi);
    s.dwOsPlatformId = osvi.dwPlatformId;
    s.dwOsMajorVersion = osvi.dwMajorVersion;
    s.dwOsMinorVersion = osvi.dwMinorVersion;

    char szName[96];
    uint8_t byType = ClassifyWindows(s.dwOsPlatformId, s.dwOsMajorVersion, s.dwOsMinorVersion,
                                     szName, sizeof szName);
    FormatPlatformText(s.szPlatformText, sizeof s.szPlatformText, szName, s.nWinBits, s.szCpuName);
    char szCaption[SHORT_TEXT];
    FormatWinTypeCaption(szCaption, sizeof szCaption, false, s.dwOsPlatformId, s.dwOsMajorVersion,
                         s.dwOsMinorVersion);
    LogText(TXT_GETWINDOWSPLATFORM_S_S, szCaption, s.szPlatformText);
    FormatWinTypeCaption(s.szWinTypeCaption, sizeof s.szWinTypeCaption, true, s.dwOsPlatformId,
                         s.dwOsMajorVersion, s.dwOsMinorVersion);
    return byType;
}
