// The wizard's portable logic: the step table, the printer choice, the fax
// ID filter and the help text.
#include "pages/faxid_filter.h"
#include "pages/helptext.h"
#include "shell/printer_choice.h"
#include "shell/wizard_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(WizardTable, EveryTransition)
{
    struct Case {
        WizardStep step;
        PageResult result;
        int bSingle, nWorkstation;
        WizardStep expected;
    } cases[] = {
        // Next
        {WizStart, PageNext, 1, 1, WizWorkstation},
        {WizStart, PageNext, 0, 2, WizWorkstation},
        {WizWorkstation, PageNext, 1, 1, WizServer},
        {WizWorkstation, PageNext, 0, 2, WizServer},
        {WizServer, PageNext, 1, 1, WizSender},
        {WizServer, PageNext, 0, 2, WizSender},
        {WizSender, PageNext, 1, 1, WizModem},
        {WizSender, PageNext, 0, 1, WizModem},
        {WizSender, PageNext, 0, 2, WizInstall},
        {WizSender, PageNext, 1, 3, WizInstall},
        {WizModem, PageNext, 1, 1, WizInstall},
        {WizModem, PageNext, 0, 1, WizInstall},
        {WizInstall, PageNext, 1, 1, WizFinish},
        {WizInstall, PageNext, 0, 2, WizFinish},
        // Back: single-computer installations always return to the first page
        {WizWorkstation, PageBack, 1, 1, WizStart},
        {WizWorkstation, PageBack, 0, 1, WizStart},
        {WizServer, PageBack, 1, 1, WizStart},
        {WizServer, PageBack, 0, 1, WizWorkstation},
        {WizSender, PageBack, 1, 1, WizStart},
        {WizSender, PageBack, 0, 2, WizServer},
        {WizModem, PageBack, 1, 1, WizStart},
        {WizModem, PageBack, 0, 1, WizSender},
        // Cancel anywhere aborts
        {WizStart, PageCancel, 1, 1, WizAbort},
        {WizWorkstation, PageCancel, 0, 1, WizAbort},
        {WizServer, PageCancel, 1, 1, WizAbort},
        {WizSender, PageCancel, 0, 2, WizAbort},
        {WizModem, PageCancel, 0, 1, WizAbort},
        {WizInstall, PageCancel, 1, 1, WizAbort},
        // Steps without a page
        {WizFinish, PageNext, 1, 1, WizAbort},
        {WizAbort, PageNext, 1, 1, WizAbort},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NextWizardStep(c.step, c.result, c.bSingle, c.nWorkstation), c.expected)
            << "step " << c.step << " result " << c.result << " single " << c.bSingle
            << " workstation " << c.nWorkstation;
}

TEST(WizardTable, DialogOfEachStep)
{
    const struct {
        WizardStep step;
        int nDialog;
    } cases[] = {{WizStart, 204},  {WizWorkstation, 206}, {WizServer, 207},
                 {WizSender, 208}, {WizModem, 209},       {WizInstall, 210}};
    for (const auto &c : cases) {
        const WizardRow *pRow = FindWizardRow(c.step);
        ASSERT_NE(pRow, nullptr);
        EXPECT_EQ(pRow->nDialogId, c.nDialog);
    }
    EXPECT_EQ(FindWizardRow(WizFinish), nullptr);
    EXPECT_EQ(FindWizardRow(WizAbort), nullptr);
    EXPECT_EQ(nWizardTableRows, 6);
}

TEST(PrinterChoice, ByPlatformBitsAndProcessor)
{
    struct Case {
        unsigned nWinType;
        int nBits;
        unsigned wArch;
        const char *pszName, *pszStem;
    } cases[] = {
        {0, 32, 0, "Quandermill Print to Fax", "kx_pn_95"},
        {1, 32, 0, "Quandermill Print to Fax", "kx_pn_95"},
        {2, 32, 0, "Quandermill Print to Fax", "kx_pn_95"},
        {3, 32, 0, "Quandermill Print to Fax", "kx_pn_95"},
        {3, 64, 2, "Quandermill Print to Fax", "kx_pn_95"},
        {4, 32, 0, "Quandermill NT Print to Fax", "kx_pn_nt"},
        {5, 32, 0, "Quandermill NT Print to Fax", "kx_pn_nt"},
        {7, 32, 0, "Quandermill NT Print to Fax", "kx_pn_nt"},
        {8, 32, 2, "Quandermill NT Print to Fax", "kx_pn_nt"},
        {9, 32, 0, "Quandermill Vista Fax", "qmwlhfax"},
        {10, 32, 2, "Quandermill Vista Fax", "qmwlhfax"},
        {9, 64, 2, "Quandermill ia64 Fax", "ia64fax"},
        {4, 64, 2, "Quandermill ia64 Fax", "ia64fax"},
        {6, 64, 9, "Quandermill amd64 Fax", "amd64fax"},
        {8, 64, 0, "Quandermill amd64 Fax", "amd64fax"},
        {10, 64, 1, "Quandermill amd64 Fax", "amd64fax"},
    };
    for (const Case &c : cases) {
        PrinterChoice choice = ChoosePrintToFaxPrinter(c.nWinType, c.nBits, c.wArch);
        EXPECT_STREQ(choice.pszName, c.pszName) << c.nWinType << "/" << c.nBits << "/" << c.wArch;
        EXPECT_STREQ(choice.pszDriverStem, c.pszStem)
            << c.nWinType << "/" << c.nBits << "/" << c.wArch;
    }
}

TEST(PrinterChoice, DescriptionCutAt180)
{
    char sz[181];
    JoinPrinterDescription(sz, sizeof sz, "Office", "Laser Driver", "LPT1:");
    EXPECT_STREQ(sz, "Office,Laser Driver,LPT1:");
    std::string device(170, 'd');
    JoinPrinterDescription(sz, sizeof sz, device.c_str(), "Driver", "FILE:");
    EXPECT_EQ(std::string(sz), (device + ",Driver,FILE:").substr(0, 180));
    EXPECT_EQ(strlen(sz), 180u);
}

TEST(FaxIdFilter, DigitsKeptOthersRejectedInOrder)
{
    struct Case {
        const char *pszIn, *pszDigits, *pszRejected;
    } cases[] = {
        {"", "", ""},           {"3334445555", "3334445555", ""},
        {"12-34", "1234", "-"}, {"+9 8 7", "987", "+  "},
        {"abc", "", "abc"},
    };
    for (const Case &c : cases) {
        char szDigits[21], szRejected[21];
        int n =
            FilterFaxIdDigits(c.pszIn, szDigits, sizeof szDigits, szRejected, sizeof szRejected);
        EXPECT_STREQ(szDigits, c.pszDigits) << c.pszIn;
        EXPECT_STREQ(szRejected, c.pszRejected) << c.pszIn;
        EXPECT_EQ(n, int(strlen(c.pszRejected))) << c.pszIn;
    }
}

TEST(HelpText, SectionsLinesAndPort)
{
    char sz[HELP_TEXT_SIZE];
    size_t nLen = BuildInstallHelpText(sz, sizeof sz, "D:\\qmfax\\fax");
    std::string text(sz, nLen);
    EXPECT_GT(nLen, 4400u);
    EXPECT_LT(nLen, 5000u);
    int nLines = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\n') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(text[i - 1], '\r') << "bare LF at " << i;
            nLines++;
        }
    }
    EXPECT_EQ(nLines, 66);
    EXPECT_EQ(text.find('{'), std::string::npos);
    size_t nPrev = 0;
    for (const char *pszSection :
         {"INSTALLING OR REINSTALLING", "THE DRIVES", "AFTER THE FINAL INSTALLATION", "WINDOWS NT",
          "WINDOWS 95", "Thank you"}) {
        size_t nAt = text.find(pszSection);
        ASSERT_NE(nAt, std::string::npos) << pszSection;
        EXPECT_GT(nAt, nPrev) << pszSection;
        nPrev = nAt;
    }
    int nPorts = 0;
    for (size_t at = text.find("D:\\qmfax\\fax"); at != std::string::npos;
         at = text.find("D:\\qmfax\\fax", at + 1))
        nPorts++;
    EXPECT_EQ(nPorts, 4);
    // A small buffer gets a cut, terminated text.
    char szSmall[16];
    EXPECT_EQ(BuildInstallHelpText(szSmall, sizeof szSmall, "C:"), 15u);
}
