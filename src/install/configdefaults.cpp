// Loading an existing vlmr.ini and writing the application's defaults.
#include "configdefaults.h"

#include "../common/profile.h"
#include "../shell/msgbox.h"
#include "../common/texts.h"
#include "../shell/settings.h"

namespace
{

const char SECTION[] = "Configure";
const char *const s_apszDays[DAYS_PER_WEEK] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

const char *Ini()
{
    return InstallSettings.szProgramIni;
}

// "Modem2Usage" and the like.
const char *ModemKey(char *pszKey, size_t nCapacity, int nModem, const char *pszName)
{
    FormatN(pszKey, nCapacity, "Modem%i%s", nModem + 1, pszName);
    return pszKey;
}

template <typename T> void ReadInt(const char *pszKey, T &value)
{
    value = T(My_GetPrivateProfileInt(SECTION, pszKey, int32_t(value), Ini()));
}

template <typename T> void ReadULong(const char *pszKey, T &value)
{
    value = T(My_GetPrivateProfileULong(SECTION, pszKey, uint32_t(value), Ini()));
}

void ReadText(const char *pszSection, const char *pszKey, char *pszValue, unsigned nSize)
{
    char szValue[PATH_SIZE];
    My_GetPrivateProfileString(pszSection, pszKey, pszValue, szValue, nSize, Ini());
    StrCopyN(pszValue, szValue, nSize);
}

void AddText(ConfigDefaultsList &list, const char *pszKey, const char *pszValue)
{
    if (list.nCount >= CONFIG_DEFAULT_KEYS)
        return;
    int i = list.nCount++;
    StrCopyN(list.aszKeys[i], pszKey, sizeof list.aszKeys[i]);
    StrCopyN(list.aszValues[i], pszValue, sizeof list.aszValues[i]);
    list.aSettings[i] = ProfileSetting{SECTION, list.aszKeys[i], list.aszValues[i]};
}

// The texts My_WritePrivateProfileInt and ...ULong would write.
void AddInt(ConfigDefaultsList &list, const char *pszKey, int32_t nValue)
{
    char szValue[32];
    FormatN(szValue, sizeof szValue, "%i", int(nValue));
    AddText(list, pszKey, szValue);
}

void AddULong(ConfigDefaultsList &list, const char *pszKey, uint32_t dwValue)
{
    char szValue[32];
    FormatN(szValue, sizeof szValue, "%lu", static_cast<unsigned long>(dwValue));
    AddText(list, pszKey, szValue);
}

void LoadModem(int nModem)
{
    ModemSettings &m = InstallSettings.aModem[nModem];
    char sz[64];
    ReadInt(ModemKey(sz, sizeof sz, nModem, "ComPort"), m.byComPort);
    ReadInt(ModemKey(sz, sizeof sz, nModem, "Usage"), m.byUsage);
    ReadInt(ModemKey(sz, sizeof sz, nModem, "TimesToReDial"), m.byTimesToReDial);
    ReadInt(ModemKey(sz, sizeof sz, nModem, "WaitForDialTone"), m.byWaitForDialTone);
    ReadULong(ModemKey(sz, sizeof sz, nModem, "SecondsUntilReDial"), m.wSecondsUntilReDial);
    ReadInt(ModemKey(sz, sizeof sz, nModem, "Sound"), m.bySound);
    ReadInt(ModemKey(sz, sizeof sz, nModem, "Rings"), m.byRings);
    ReadInt(ModemKey(sz, sizeof sz, nModem, "ToneDial"), m.byToneDial);
    ReadULong(ModemKey(sz, sizeof sz, nModem, "FlowControl"), m.wFlowControl);
    ReadInt(ModemKey(sz, sizeof sz, nModem, "TypeOfRingToAnswer"), m.byTypeOfRingToAnswer);
}

// The eleven keys of a modem group, from ComPort to TypeOfRingToAnswer.
void AddModem(ConfigDefaultsList &list, int nModem)
{
    const ModemSettings &m = InstallSettings.aModem[nModem];
    char sz[64];
    AddInt(list, ModemKey(sz, sizeof sz, nModem, "ComPort"), m.byComPort);
    AddInt(list, ModemKey(sz, sizeof sz, nModem, "Usage"), m.byUsage);
    AddInt(list, ModemKey(sz, sizeof sz, nModem, "TimesToReDial"), m.byTimesToReDial);
    AddInt(list, ModemKey(sz, sizeof sz, nModem, "WaitForDialTone"), m.byWaitForDialTone);
    AddULong(list, ModemKey(sz, sizeof sz, nModem, "SecondsUntilReDial"), m.wSecondsUntilReDial);
    AddInt(list, ModemKey(sz, sizeof sz, nModem, "Sound"), m.bySound);
    AddInt(list, ModemKey(sz, sizeof sz, nModem, "Rings"), m.byRings);
    AddInt(list, ModemKey(sz, sizeof sz, nModem, "ToneDial"), m.byToneDial);
    AddULong(list, ModemKey(sz, sizeof sz, nModem, "FlowControl"), m.wFlowControl);
    AddULong(list, ModemKey(sz, sizeof sz, nModem, "BaudRate"), uint32_t(m.nBaudRate));
    AddInt(list, ModemKey(sz, sizeof sz, nModem, "TypeOfRingToAnswer"), m.byTypeOfRingToAnswer);
}

const char *DayKey(char *pszKey, size_t nCapacity, const char *pszName, int nDay)
{
    FormatN(pszKey, nCapacity, "%s%s", pszName, s_apszDays[nDay]);
    return pszKey;
}

} // namespace

int LoadConfigSettings()
{
    InstallSettingsRecord &s = InstallSettings;
    for (int i = 0; i < 4; i++)
        LoadModem(i);
    ReadInt("CoverPage", s.byCoverPage);
    ReadInt("CoarseOrFine", s.byCoarseOrFine);
    ReadInt("SendAndDel", s.bySendAndDel);
    ReadInt("TopMost", s.byTopMost);
    ReadInt("ScalingFactor", s.byScalingFactor);
    ReadInt("PrnAspect", s.byPrnAspect);
    ReadInt("Dither", s.byDither);
    char sz[64];
    for (int d = 0; d < DAYS_PER_WEEK; d++)
        ReadInt(DayKey(sz, sizeof sz, "SendFaxTimeConstraints", d), s.adwSendFaxTimeConstraints[d]);
    for (int d = 0; d < DAYS_PER_WEEK; d++)
        ReadULong(DayKey(sz, sizeof sz, "SendFaxTimeConstraintsStartStop", d),
                  s.adwSendFaxTimeConstraintsStartStop[d]);
    ReadText(SECTION, "DftFaxBook", s.szDftFaxBook, sizeof s.szDftFaxBook);
    ReadText(SECTION, "DftGroupFaxBook", s.szDftGroupFaxBook, sizeof s.szDftGroupFaxBook);
    ReadText(SECTION, "DftListOfFaxNumbers", s.szDftListOfFaxNumbers,
             sizeof s.szDftListOfFaxNumbers);
    ReadText(SECTION, "DftFax", s.szDftFax, sizeof s.szDftFax);
    ReadText(SECTION, "DftCvr", s.szDftCvr, sizeof s.szDftCvr);
    ReadText(SECTION, "DftTxt", s.szDftTxt, sizeof s.szDftTxt);
    ReadText(SECTION, "PrintFaxPrnDrv", s.szDefaultPrinter, sizeof s.szDefaultPrinter);
    ReadText(SECTION, "NotePadPrnDrv", s.szNotePadPrinter, sizeof s.szNotePadPrinter);

    ReadText("Paths", "ServerDrive", s.szServerDrive, 3);
    if (!s.szServerDrive[0]) {
        // An existing file we could not read properly: most often rights.
        ShowMessage(s.hMainWnd, TextOf(TXT_PERMISSIONS_HELP), CAPTION_PRODUCT,
                    MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    s.szServerDrive[0] = AsciiUpper(s.szServerDrive[0]);
    s.szServerDir[0] = s.szServerDrive[0];
    return 1;
}

void SetRunDefaults()
{
    InstallSettingsRecord &s = InstallSettings;
    for (int i = 0; i < 4; i++) {
        ModemSettings &m = s.aModem[i];
        m.byUsage = (i == 0 && m.byComPort != 0) ? 3 : 0;
        m.byTimesToReDial = 3;
        m.wSecondsUntilReDial = 3;
        m.bySound = 1;
        m.byRings = 1;
        m.byToneDial = 1;
        m.byTypeOfRingToAnswer = 1;
    }
    s.byCoverPage = 0;
    s.byCoarseOrFine = 0;
    s.bySendAndDel = 0;
    s.byTopMost = 1;
    s.byScalingFactor = 1;
    s.byPrnAspect = 1;
    s.byDither = 2;
    for (int d = 0; d < DAYS_PER_WEEK; d++) {
        s.adwSendFaxTimeConstraints[d] = 1;
        s.adwSendFaxTimeConstraintsStartStop[d] = 0;
    }
}

void SetDefaultFilePaths()
{
    InstallSettingsRecord &s = InstallSettings;
    FormatN(s.szDftFaxBook, sizeof s.szDftFaxBook, "%s\\sample.fbk", s.szFaxNumsDir);
    FormatN(s.szDftGroupFaxBook, sizeof s.szDftGroupFaxBook, "%s\\sample.fbk", s.szFaxNumsDir);
    FormatN(s.szDftListOfFaxNumbers, sizeof s.szDftListOfFaxNumbers, "%s\\sample.txt",
            s.szFaxNumsDir);
    FormatN(s.szDftFax, sizeof s.szDftFax, "%s\\sample.dcx", s.szThisComputersDir);
    FormatN(s.szDftCvr, sizeof s.szDftCvr, "%s\\sample.cvr", s.szMessagesDir);
    FormatN(s.szDftTxt, sizeof s.szDftTxt, "%s\\sample.txt", s.szMessagesDir);
}

void CollectConfigDefaults(ConfigDefaultsList &list)
{
    InstallSettingsRecord &s = InstallSettings;
    list.nCount = 0;
    s.dwWantToolTip = 1;
    AddULong(list, "WantToolTip", s.dwWantToolTip);
    AddULong(list, "Modem1ModemNameIdx", s.wModem1ModemNameIdx);
    AddText(list, "Modem1ExtInitString", s.szModem1ExtInitString);
    AddInt(list, "Modem1ClassOverRide", s.wModem1ClassOverRide);
    for (int i = 0; i < 4; i++)
        AddModem(list, i);
    AddInt(list, "WinType", s.byWinType);
    AddInt(list, "CoverPage", s.byCoverPage);
    AddInt(list, "CoarseOrFine", s.byCoarseOrFine);
    AddInt(list, "SendAndDel", s.bySendAndDel);
    AddInt(list, "TopMost", s.byTopMost);
    AddInt(list, "ScalingFactor", s.byScalingFactor);
    AddInt(list, "PrnAspect", s.byPrnAspect);
    AddInt(list, "Dither", s.byDither);
    char sz[64];
    for (int d = 0; d < DAYS_PER_WEEK; d++)
        AddInt(list, DayKey(sz, sizeof sz, "SendFaxTimeConstraints", d),
               int32_t(s.adwSendFaxTimeConstraints[d]));
    for (int d = 0; d < DAYS_PER_WEEK; d++)
        AddULong(list, DayKey(sz, sizeof sz, "SendFaxTimeConstraintsStartStop", d),
                 s.adwSendFaxTimeConstraintsStartStop[d]);
    AddText(list, "DftFaxBook", s.szDftFaxBook);
    AddText(list, "DftGroupFaxBook", s.szDftGroupFaxBook);
    AddText(list, "DftListOfFaxNumbers", s.szDftListOfFaxNumbers);
    AddText(list, "DftFax", s.szDftFax);
    AddText(list, "DftCvr", s.szDftCvr);
    AddText(list, "DftTxt", s.szDftTxt);
    AddText(list, "PrintFaxPrnDrv", s.szDefaultPrinter);
    AddText(list, "NotePadPrnDrv", s.szNotePadPrinter);
}

// One rewrite of the file instead of 78: each single write copies the
// whole file twice and waits for the disk.
int WriteConfigDefaults()
{
    ConfigDefaultsList list; // on the stack: a static one would be 26 KB of the file
    CollectConfigDefaults(list);
    return My_WritePrivateProfileSettings(list.aSettings, list.nCount, Ini());
}
