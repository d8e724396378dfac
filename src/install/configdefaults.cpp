// Loading an existing vlmr.ini and writing the application's defaults.
#include "configdefaults.h"

#include "../common/profile.h"
#include "../shell/msgbox.h"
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

void WriteInt(const char *pszKey, int32_t nValue)
{
    My_WritePrivateProfileInt(SECTION, pszKey, nValue, Ini());
}

void WriteULong(const char *pszKey, uint32_t dwValue)
{
    My_WritePrivateProfileULong(SECTION, pszKey, dwValue, Ini());
}

void WriteText(const char *pszKey, const char *pszValue)
{
    My_WritePrivateProfileString(SECTION, pszKey, pszValue, Ini());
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
void WriteModem(int nModem)
{
    const ModemSettings &m = InstallSettings.aModem[nModem];
    char sz[64];
    WriteInt(ModemKey(sz, sizeof sz, nModem, "ComPort"), m.byComPort);
    WriteInt(ModemKey(sz, sizeof sz, nModem, "Usage"), m.byUsage);
    WriteInt(ModemKey(sz, sizeof sz, nModem, "TimesToReDial"), m.byTimesToReDial);
    WriteInt(ModemKey(sz, sizeof sz, nModem, "WaitForDialTone"), m.byWaitForDialTone);
    WriteULong(ModemKey(sz, sizeof sz, nModem, "SecondsUntilReDial"), m.wSecondsUntilReDial);
    WriteInt(ModemKey(sz, sizeof sz, nModem, "Sound"), m.bySound);
    WriteInt(ModemKey(sz, sizeof sz, nModem, "Rings"), m.byRings);
    WriteInt(ModemKey(sz, sizeof sz, nModem, "ToneDial"), m.byToneDial);
    WriteULong(ModemKey(sz, sizeof sz, nModem, "FlowControl"), m.wFlowControl);
    WriteULong(ModemKey(sz, sizeof sz, nModem, "BaudRate"), uint32_t(m.nBaudRate));
    WriteInt(ModemKey(sz, sizeof sz, nModem, "TypeOfRingToAnswer"), m.byTypeOfRingToAnswer);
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
        ShowMessage(s.hMainWnd, PermissionsHelpText, CAPTION_PRODUCT, MB_OK | MB_ICONINFORMATION);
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

int WriteConfigDefaults()
{
    InstallSettingsRecord &s = InstallSettings;
    s.dwWantToolTip = 1;
    WriteULong("WantToolTip", s.dwWantToolTip);
    WriteULong("Modem1ModemNameIdx", s.wModem1ModemNameIdx);
    WriteText("Modem1ExtInitString", s.szModem1ExtInitString);
    WriteInt("Modem1ClassOverRide", s.wModem1ClassOverRide);
    for (int i = 0; i < 4; i++)
        WriteModem(i);
    WriteInt("WinType", s.byWinType);
    WriteInt("CoverPage", s.byCoverPage);
    WriteInt("CoarseOrFine", s.byCoarseOrFine);
    WriteInt("SendAndDel", s.bySendAndDel);
    WriteInt("TopMost", s.byTopMost);
    WriteInt("ScalingFactor", s.byScalingFactor);
    WriteInt("PrnAspect", s.byPrnAspect);
    WriteInt("Dither", s.byDither);
    char sz[64];
    for (int d = 0; d < DAYS_PER_WEEK; d++)
        WriteInt(DayKey(sz, sizeof sz, "SendFaxTimeConstraints", d),
                 int32_t(s.adwSendFaxTimeConstraints[d]));
    for (int d = 0; d < DAYS_PER_WEEK; d++)
        WriteULong(DayKey(sz, sizeof sz, "SendFaxTimeConstraintsStartStop", d),
                   s.adwSendFaxTimeConstraintsStartStop[d]);
    WriteText("DftFaxBook", s.szDftFaxBook);
    WriteText("DftGroupFaxBook", s.szDftGroupFaxBook);
    WriteText("DftListOfFaxNumbers", s.szDftListOfFaxNumbers);
    WriteText("DftFax", s.szDftFax);
    WriteText("DftCvr", s.szDftCvr);
    WriteText("DftTxt", s.szDftTxt);
    WriteText("PrintFaxPrnDrv", s.szDefaultPrinter);
    WriteText("NotePadPrnDrv", s.szNotePadPrinter);
    return 1;
}
