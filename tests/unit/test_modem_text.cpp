// Unit tests of the modem search's text rules: line breaks, final results,
// open-error messages, the probe's command list, the identification and the
// classification, and the found-modem list entry.
#include "modem/modem_text.h"
#include "pages/found_modem.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

namespace
{

std::string Normalized(std::string text)
{
    std::vector<char> buf(MODEM_ANSWER_SIZE, '\0');
    text.copy(buf.data(), MODEM_ANSWER_SIZE - 1);
    NormalizeLineBreaks(buf.data());
    return buf.data();
}

TEST(NormalizeLineBreaks, Table)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\r\nZyXEL U-1496\r\n\r\nOK\r\n", "ZyXEL U-1496\r\nOK\r\n"},
        {"OK", "OK"},
        {"", ""},
        {"a\rb\nc\n\r\n\rd", "a\r\nb\r\nc\r\nd"},
        // At most ten leading breaks are skipped; the rest becomes one CR LF.
        {std::string(15, '\n'), "\r\n"},
        {std::string(10, '\r') + "x", "x"},
        {std::string(11, '\r') + "x", "\r\nx"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Normalized(c.in), c.out) << c.in;
}

TEST(NormalizeLineBreaks, StopsThreeShortOfTheBuffer)
{
    EXPECT_EQ(Normalized(std::string(3000, 'x')).size(), MODEM_ANSWER_SIZE - 3);
    // A break at the limit still fits whole.
    std::string out = Normalized(std::string(MODEM_ANSWER_SIZE - 4, 'x') + "\r\r\ryy");
    EXPECT_EQ(out.size(), MODEM_ANSWER_SIZE - 2);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
}

TEST(DropNulBytes, KeepsWhatFollows)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {std::string("\r\n\0OK\r\n", 7), "\r\nOK\r\n"},
        {std::string("\0\0", 2), ""},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case &c : cases) {
        std::vector<char> buf(c.in.begin(), c.in.end());
        buf.push_back('x'); // the terminator's place
        EXPECT_EQ(DropNulBytes(buf.data(), c.in.size()), c.out.size());
        EXPECT_EQ(std::string(buf.data()), c.out);
    }
}

TEST(FinalResult, NeedsCarriageReturn)
{
    EXPECT_TRUE(HasFinalResult("\r\nOK\r\n"));
    EXPECT_TRUE(HasFinalResult("junk ok\r"));
    EXPECT_TRUE(HasFinalResult("\r\nERROR\r\n"));
    EXPECT_FALSE(HasFinalResult("\r\nOK"));
    EXPECT_FALSE(HasFinalResult("OK\n"));
    EXPECT_FALSE(HasFinalResult(""));
    EXPECT_TRUE(IsAccepted("xxokxx"));
    EXPECT_FALSE(IsAccepted("\r\nERROR\r\n"));
}

TEST(OpenError, MessageByCode)
{
    struct Case {
        unsigned long dwCode;
        const char *pszText;
    } cases[] = {
        {2, "\r\nCOM7, return[2], no UART or modem."},
        {3, "\r\nCOM7, return[3], no UART or modem."},
        {15, "\r\nCOM7, return[15], no UART or modem."},
        {20, "\r\nCOM7, return[20], no UART or modem."},
        {4, "\r\nCOM7, return[4], too many things open."},
        {5, "\r\nCOM7, return[5], in use by another program, access is denied."},
        {32, "\r\nCOM7, return[32], in use by another program, sharing violation."},
        {7, "\r\nCOM7, return[7], The storage control blocks were destroyed."},
        {12, "\r\nCOM7, return[12], access code is invalid."},
        {8, "\r\nCOM7, return[8], memory shortage."},
        {21, "\r\nCOM7, return[21], \r\nCOM7 not ready."},
        {87, "\r\nCOM7, return[87], unspecified error."},
    };
    for (const Case &c : cases) {
        char sz[2048];
        FormatOpenError(sz, sizeof sz, "\r\nCOM7", c.dwCode);
        EXPECT_STREQ(sz, c.pszText);
    }
}

// The commands as the probe sends them, with the CX modem's omissions.
std::vector<std::string> Commands(bool bCx)
{
    std::vector<std::string> out;
    for (const ProbeStep *p = ProbeSteps(); p->pszCommand || p->nTimeoutMs; p++)
        if (p->pszCommand && !(bCx && p->bSkipForCx))
            out.push_back(p->pszCommand);
    return out;
}

TEST(ProbeSteps, SequenceAndCounts)
{
    std::vector<std::string> all = Commands(false);
    // With the presence test: 46 exchanges, 43 for the CX modem.
    EXPECT_EQ(all.size() + 1, 46u);
    EXPECT_EQ(Commands(true).size() + 1, 43u);
    EXPECT_EQ(all[5], "ATI3");
    EXPECT_EQ(all[10], "AT&FV1E0");
    EXPECT_EQ(all.back(), "AT+FCLASS=3");
    for (const ProbeStep *p = ProbeSteps(); p->pszCommand || p->nTimeoutMs; p++) {
        if (!p->pszCommand) {
            EXPECT_EQ(p->nTimeoutMs, 500u); // the pause before ATI3
            EXPECT_STREQ(p[1].pszCommand, "ATI3");
            continue;
        }
        std::string c = p->pszCommand;
        bool bIdent = c.rfind("ATI", 0) == 0 || c == "AT&V" || (p < ProbeSteps() + 1);
        if (bIdent)
            EXPECT_EQ(p->nTimeoutMs, 2000u) << c;
        else
            EXPECT_EQ(p->nTimeoutMs, 1000u) << c;
        EXPECT_EQ(p->bSkipForCx, c.rfind("AT&R", 0) == 0) << c;
    }
    struct {
        const char *pszCommand;
        unsigned uBit;
    } recorded[] = {{"AT&K3", ACC_K3},  {"AT&K4", ACC_K4}, {"AT&E4", ACC_E4}, {"AT&E5", ACC_E5},
                    {"AT\\Q3", ACC_Q3}, {"AT&H1", ACC_H1}, {"AT&I0", ACC_I0}, {"AT&R2", ACC_R2}};
    unsigned uSeen = 0;
    for (const ProbeStep *p = ProbeSteps(); p->pszCommand || p->nTimeoutMs; p++) {
        if (!p->uRecord)
            continue;
        bool bKnown = false;
        for (const auto &r : recorded)
            if (std::string(p->pszCommand) == r.pszCommand) {
                EXPECT_EQ(p->uRecord, r.uBit) << r.pszCommand;
                bKnown = true;
            }
        EXPECT_TRUE(bKnown) << p->pszCommand;
        uSeen |= p->uRecord;
    }
    EXPECT_EQ(uSeen, 0xFFu);
}

TEST(ModemIdent, FirstLineAndMakerNames)
{
    struct Case {
        const char *pszAnswer, *pszIdent;
    } cases[] = {
        {"ZyXEL Omni 56K\r\nOK\r\n", "ZyXEL Omni 56K"},
        {"\r\n\r\nHayes Accura\r\n", "Hayes Accura"},
        {"Conexant CX93001-EIS_V0.2002\r\nOK\r\n", "Quandermill USB Fax Modem CX"},
        {"conexant cx93001\r\n", "conexant cx93001"}, // the chip name is compared with case
        {"SmArT LiNk 56K\r\nOK\r\n", "Quandermill USB Fax Modem SL"},
        {"OK\r\n", "OK"},
        {"", ""},
        // Only the first line counts.
        {"Generic\r\nCX93001 Smart Link\r\n", "Generic"},
    };
    for (const Case &c : cases) {
        char sz[MODEM_IDENT_SIZE] = "junk";
        ExtractModemIdent(c.pszAnswer, sz, sizeof sz);
        EXPECT_STREQ(sz, c.pszIdent) << c.pszAnswer;
    }
    char sz[MODEM_IDENT_SIZE];
    ExtractModemIdent(std::string(300, 'm').c_str(), sz, sizeof sz);
    EXPECT_EQ(std::string(sz), std::string(127, 'm'));
}

TEST(ClassifyModem, FirstMatchingRule)
{
    const unsigned USR = ACC_H1 | ACC_I0 | ACC_R2;
    struct Case {
        const char *pszIdent;
        unsigned uAccepted;
        uint16_t wIndex;
    } cases[] = {
        {"ZyXEL U-1496", 0, 2},
        {"ZYXEL", 0xFF, 2},
        {"my zyxel clone", ACC_Q3, 2},
        {MODEM_NAME_SL, 0xFF, 0},
        {MODEM_NAME_CX, 0xFF, 1},
        {"quandermill usb fax modem cx", 0, 4}, // the names are compared with case
        {"Courier", USR, 3},
        {"Courier", USR | ACC_Q3 | ACC_E4 | ACC_E5 | ACC_K3 | ACC_K4, 3},
        {"Courier", ACC_H1 | ACC_I0, 4},
        {"Courier", ACC_H1 | ACC_R2 | ACC_Q3, 7},
        {"Generic", ACC_Q3, 7},
        {"Generic", ACC_Q3 | ACC_E4 | ACC_E5, 7},
        {"MultiModem", ACC_E4 | ACC_E5, 178},
        {"MultiModem", ACC_E4 | ACC_E5 | ACC_K3 | ACC_K4, 178},
        {"MultiModem", ACC_E4, 4},
        {"Generic", ACC_K3 | ACC_K4, 5},
        {"Generic", ACC_K3, 4},
        {"Generic", ACC_K4, 4},
        {"Generic", 0, 4},
        {"", 0, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClassifyModem(c.pszIdent, c.uAccepted), c.wIndex)
            << c.pszIdent << " " << c.uAccepted;
}

TEST(ReplaceAngleBrackets, ForTheSupportForm)
{
    char sz[] = "IN : <Modem> a<b>c >< \r\n";
    ReplaceAngleBrackets(sz);
    EXPECT_STREQ(sz, "IN : [Modem] a[b]c ][ \r\n");
    ReplaceAngleBrackets(nullptr);
}

TEST(FoundModem, EntryRoundTrip)
{
    char sz[256];
    FormatFoundModem(sz, sizeof sz, 2, "Generic 56K", 4);
    EXPECT_STREQ(sz, "COM2, Generic 56K - Init[4]");
    EXPECT_EQ(FoundModemInitIndex(sz), 4);
    CutFoundModemInit(sz);
    EXPECT_STREQ(sz, "COM2, Generic 56K");
    EXPECT_EQ(FoundModemPort(sz), 2u);

    struct Case {
        const char *pszEntry;
        int nIndex;
        const char *pszCut;
        unsigned nPort;
    } cases[] = {
        {"COM3, Modem [x] - Init[178]", 178, "COM3, Modem [x]", 3},
        {"COM12, Modem - INIT[5]", 5, "COM12, Modem", 12},
        {"COM256, Modem", 4, "COM256, Modem", 256},
        {"CO", 4, "CO", 0},
        {"COM9, A - Init[x]", 0, "COM9, A", 9},
    };
    for (const Case &c : cases) {
        snprintf(sz, sizeof sz, "%s", c.pszEntry);
        EXPECT_EQ(FoundModemInitIndex(sz), c.nIndex) << c.pszEntry;
        CutFoundModemInit(sz);
        EXPECT_STREQ(sz, c.pszCut);
        EXPECT_EQ(FoundModemPort(sz), c.nPort) << c.pszEntry;
    }
}

} // namespace
