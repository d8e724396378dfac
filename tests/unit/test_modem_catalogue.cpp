// Unit tests of the built-in modem catalogue.
#include "pages/modem_catalogue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr uint16_t RTSCTS = 1;
constexpr uint16_t XONXOFF = 2;

struct Expected {
    int nIndex;
    const char *pszInit;
    uint16_t wFlow;
};

struct Looked {
    bool bFound;
    std::string strInit;
    uint16_t wFlow;
};

Looked Lookup(int nIndex)
{
    const char *psz = nullptr;
    uint16_t w = 0;
    bool b = ModemCatalogueLookup(nIndex, &psz, &w);
    return {b, psz ? psz : "", w};
}

// Raw strings on purpose: the backslashes are part of the AT commands.
const Expected s_aEdgeCases[] = {
    {0, R"(AT&F&C1&D2%E0S10=255&K3S7=60)", RTSCTS},
    {1, R"(AT&F&C1&D2%E0S10=255&K3S7=60)", RTSCTS},
    {4, R"(AT&F&C1&D2S7=60)", RTSCTS},
    {5, R"(AT&F&C1&D2&K3S7=60)", RTSCTS},
    {6, R"(AT&F&C1&D2&K4S7=60)", XONXOFF},
    {7, R"(AT&F&C1&D2\Q3S7=60)", RTSCTS},
    {8, R"(AT&F&C1&D2\Q1S7=60)", XONXOFF},
    {30, R"(AT&F&C1&D2S7=60)", RTSCTS},
    {32, R"(AT&F&C1&D2&K3S7=60)", RTSCTS},
    {91, R"(AT&F&C1&D2&H2&I2X4S7=60S36=0)", XONXOFF},
    {260, R"(AT&F&C1&D2&H1&R2X4S7=60S36=0)", RTSCTS},
    {181, R"(AT&F&C1&D2S7=60\J0\Q3W0S7=60)", RTSCTS},
    {324, R"(AT&F&C1&D2S7=60)", RTSCTS},
};

struct ExpectedRow {
    const char *pszInit;
    uint16_t wFlow;
    std::vector<int> anIndices;
};

// Every index not listed here takes the common string with Rts/Cts.
const ExpectedRow s_aRows[] = {
    {R"(AT&F&C1&D2%E0S10=255&K3S7=60)", RTSCTS, {0, 1}},
    {R"(AT&F1X4S7=60)", RTSCTS, {3, 89, 257}},
    {R"(AT&F&C1&D2&K3S7=60)", RTSCTS, {5,   9,   32,  35,  48,  58,  105, 106, 107, 132, 142,
                                       146, 147, 150, 152, 167, 185, 186, 193, 197, 202, 204,
                                       206, 208, 210, 217, 238, 240, 270, 272, 274, 278, 280,
                                       284, 286, 288, 290, 292, 294, 298, 300, 303, 306, 311}},
    {R"(AT&F&C1&D2&K4S7=60)", XONXOFF, {6,   14,  38,  49,  137, 138, 199, 205, 209, 211, 252,
                                        271, 273, 275, 276, 277, 279, 281, 282, 285, 287, 289,
                                        291, 293, 295, 296, 297, 299, 301, 305, 307, 309}},
    {R"(AT&F&C1&D2\Q3S7=60)", RTSCTS, {7, 21, 23, 37, 39, 130, 177, 253, 269}},
    {R"(AT&F&C1&D2\Q1S7=60)", XONXOFF, {8, 22, 126, 134, 195}},
    {R"(AT&F&C1&D2+C61S7=60)", RTSCTS, {25}},
    {R"(AT&K3+FDCC=,3,0,2,0)", RTSCTS, {26}},
    {R"(AT&K5S7=60+FDCC=,3,0,2,0)", RTSCTS, {27}},
    {R"(AT&F&C1&D2&K3S95=44)", RTSCTS, {36, 151, 153, 266}},
    {R"(AT&FE1V1L3X4&C1&D2S0=0S7=60S95=44)", RTSCTS, {41}},
    {R"(AT&F&H1&R2&I2S7=60)", RTSCTS, {51}},
    {R"(AT&F&C1&D2\J0\Q3W0S7=60)", RTSCTS, {53}},
    {R"(AT&FS63=7&C1&D2)", RTSCTS, {56}},
    {R"(AT&F\J0\Q3W0)", RTSCTS, {70, 93}},
    {R"(AT&FS63=7)", RTSCTS, {71, 92}},
    {R"(AT&F*F2*S0&C1&D2S7=60)", RTSCTS, {73, 76}},
    {R"(AT&FS63=7S7=60)", RTSCTS, {77}},
    {R"(AT&F*LG1S7=60)", RTSCTS, {87}},
    {R"(AT&F2X4S7=60)", XONXOFF, {90, 258, 264}},
    {R"(AT&F&C1&D2&H2&I2X4S7=60S36=0)", XONXOFF, {91, 259}},
    {R"(AT&F&C1&D2+FDCC=,3S7=60)", RTSCTS, {96}},
    {R"(AT&F&C1&D2&K6)", RTSCTS, {103}},
    {R"(AT&F0&C1&D0S7=60)", RTSCTS, {108}},
    {R"(AT&F0%H1&C1&D2S7=60)", RTSCTS, {109}},
    {R"(AT&F&C1&D2W2)", RTSCTS, {111}},
    {R"(AT&F&C1&D2&K3S95=44S7=60)", RTSCTS, {119, 140, 143, 145, 239, 283, 304}},
    {R"(AT&F\Q3+FDCC=,3S7=60)", RTSCTS, {123}},
    {R"(AT&F\Q3S7=60)", RTSCTS, {125}},
    {R"(AT&F0S7=60)", RTSCTS, {127}},
    {R"(AT&FW1&C1&D2&R0%E1\A3\L2S7=60)", RTSCTS, {128}},
    {R"(AT&FX4&C1&D2\J0\N3\Q3\V1\X1S7=60)", RTSCTS, {129}},
    {R"(AT&FE1V1Q0L2&C1&D2&K3S38=0S95=0)", RTSCTS, {131}},
    {R"(AT&F&C1&D2S7=60B0+C61&P1)", RTSCTS, {158, 235}},
    {R"(AT&F+C61B0&C1&D2%P1%D0%L2)", RTSCTS, {159}},
    {R"(AT&F\J0\Q3W0S7=60)", RTSCTS, {161, 164, 166}},
    {R"(AT&F&C1&D2\J0\Q3S7=60)", RTSCTS, {162, 168}},
    {R"(AT&F2\N6\Q3\J\V1%C1)", RTSCTS, {170, 173}},
    {R"(AT&F&C1&D2$E1$F4$S1)", RTSCTS, {171}},
    {R"(AT&F&C1&D2)", RTSCTS, {172}},
    {R"(AT&F&C1&D2&E4S7=60)", RTSCTS, {178, 179, 180}},
    {R"(AT&F&C1&D2S7=60\J0\Q3W0S7=60)", RTSCTS, {181}},
    {R"(AT+FDCC=,3,0,2,0)", RTSCTS, {184}},
    {R"(AT\J0\Q3W2S7=60)", RTSCTS, {203}},
    {R"(AT&F&C1&D2+FDCC,,,,,1)", RTSCTS, {221, 223, 227}},
    {R"(AT+FDCC=,,,,,1)", RTSCTS, {222}},
    {R"(AT&F+C61B0&C1&D2&P1S7=60)", RTSCTS, {236}},
    {R"(AT&C61&P1X4)", RTSCTS, {246}},
    {R"(AT&F&C1&D2S7=60\J0\Q3W0)", RTSCTS, {247}},
    {R"(AT&F&C1&D2\Q3\J0S7=60)", RTSCTS, {251}},
    {R"(AT&F&C1&D2&H1&R2X4S7=60S36=0)", RTSCTS, {260}},
    {R"(AT&F&C1&D2&H1X4S7=60)", RTSCTS, {261}},
    {R"(AT&F&C1&D2&H1&I2&R2X4S7=60S36=0)", RTSCTS, {262}},
    {R"(AT&F&K3S7=60)", RTSCTS, {263}},
    {R"(AT&F&C1W1S95=44)", RTSCTS, {267}},
    {R"(AT&C1&D2&K3S7=60)", RTSCTS, {308}},
    {R"(AT&F&C1&D2&H3S7=60)", RTSCTS, {315}},
};

const std::pair<int, const char *> s_aNameCases[] = {
    {0, "Quandermill USB Fax Modem SL"},
    {2, "ZyXEL Omni 56K COM/USB Plus, class 1,2,2.0"},
    {4, "Generic Universal default Rts/Cts flow control"},
    {5, "Generic Universal &K3 for Rts/Cts flow control"},
    {6, "Generic Universal &K4 for Xon/Xoff flow control"},
    {7, R"(Generic Universal \Q3 for Rts/Cts flow control)"},
    {8, R"(Generic Universal \Q1 for Xon/Xoff flow control)"},
    {178, "MultiTech II, MultiModem, class 2"},
    {198, "Pace Micro Microlin fx  class 2"},
    {313, "ZyXEL class 1,2,2.0"},
    {324, "ZyXEL U-1496S class 2"},
};

} // namespace

TEST(ModemCatalogue, EdgeCases)
{
    for (const Expected &c : s_aEdgeCases) {
        SCOPED_TRACE(c.nIndex);
        Looked got = Lookup(c.nIndex);
        EXPECT_TRUE(got.bFound);
        EXPECT_EQ(got.strInit, c.pszInit);
        EXPECT_EQ(got.wFlow, c.wFlow);
    }
}

TEST(ModemCatalogue, RepeatedCommandIsKept)
{
    std::string str = Lookup(181).strInit;
    size_t nFirst = str.find("S7=60");
    ASSERT_NE(nFirst, std::string::npos);
    EXPECT_NE(str.find("S7=60", nFirst + 1), std::string::npos);
    EXPECT_NE(str.find(R"(\J0\Q3W0)"), std::string::npos);
}

TEST(ModemCatalogue, OutOfRangeLeavesOutputsAlone)
{
    const char szSentinel[] = "untouched";
    for (int nIndex : {-1, MODEM_CATALOGUE_SIZE, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(nIndex);
        const char *psz = szSentinel;
        uint16_t w = 0xBEEF;
        EXPECT_FALSE(ModemCatalogueLookup(nIndex, &psz, &w));
        EXPECT_EQ(psz, szSentinel);
        EXPECT_EQ(w, 0xBEEF);
        EXPECT_EQ(ModemCatalogueName(nIndex), nullptr);
    }
}

TEST(ModemCatalogue, RowsCoverEachNamedIndexOnce)
{
    std::vector<int> anRowOf(MODEM_CATALOGUE_SIZE, -1);
    for (size_t nRow = 0; nRow < std::size(s_aRows); ++nRow)
        for (int nIndex : s_aRows[nRow].anIndices) {
            ASSERT_GE(nIndex, 0);
            ASSERT_LT(nIndex, MODEM_CATALOGUE_SIZE);
            EXPECT_EQ(anRowOf[nIndex], -1) << "index " << nIndex << " listed twice";
            anRowOf[nIndex] = int(nRow);
        }

    int nCommon = 0;
    for (int nIndex = 0; nIndex < MODEM_CATALOGUE_SIZE; ++nIndex) {
        SCOPED_TRACE(nIndex);
        Looked got = Lookup(nIndex);
        ASSERT_TRUE(got.bFound);
        if (anRowOf[nIndex] < 0) {
            ++nCommon;
            EXPECT_EQ(got.strInit, MODEM_COMMON_INIT);
            EXPECT_EQ(got.wFlow, RTSCTS);
        } else {
            const ExpectedRow &row = s_aRows[anRowOf[nIndex]];
            EXPECT_EQ(got.strInit, row.pszInit);
            EXPECT_EQ(got.wFlow, row.wFlow);
        }
    }
    EXPECT_EQ(nCommon, 155);
}

TEST(ModemCatalogue, CommonStringCount)
{
    int nCommon = 0;
    for (int nIndex = 0; nIndex < MODEM_CATALOGUE_SIZE; ++nIndex) {
        Looked got = Lookup(nIndex);
        if (got.strInit == MODEM_COMMON_INIT) {
            EXPECT_EQ(got.wFlow, RTSCTS) << "index " << nIndex;
            ++nCommon;
        }
    }
    EXPECT_EQ(nCommon, 155);
}

TEST(ModemCatalogue, NamesUniqueExceptSmartOne)
{
    std::map<std::string, std::vector<int>> mapIndices;
    for (int nIndex = 0; nIndex < MODEM_CATALOGUE_SIZE; ++nIndex) {
        const char *psz = ModemCatalogueName(nIndex);
        ASSERT_NE(psz, nullptr) << "index " << nIndex;
        mapIndices[psz].push_back(nIndex);
    }
    EXPECT_EQ(mapIndices.size(), size_t(MODEM_CATALOGUE_SIZE - 1));
    for (const auto &entry : mapIndices)
        if (entry.second.size() > 1) {
            EXPECT_EQ(entry.first, "Best Data Products SmartOne class 1");
            EXPECT_EQ(entry.second, (std::vector<int>{30, 32}));
        }
    EXPECT_NE(Lookup(30).strInit, Lookup(32).strInit);
}

TEST(ModemCatalogue, FieldLimits)
{
    for (int nIndex = 0; nIndex < MODEM_CATALOGUE_SIZE; ++nIndex) {
        SCOPED_TRACE(nIndex);
        size_t nName = std::strlen(ModemCatalogueName(nIndex));
        EXPECT_GT(nName, 0u);
        EXPECT_LE(nName, 47u);
        Looked got = Lookup(nIndex);
        EXPECT_GT(got.strInit.size(), 0u);
        EXPECT_LE(got.strInit.size(), 33u);
        EXPECT_TRUE(got.wFlow == RTSCTS || got.wFlow == XONXOFF);
    }
}

TEST(ModemCatalogue, SpotCheckNames)
{
    for (const auto &c : s_aNameCases) {
        SCOPED_TRACE(c.first);
        ASSERT_NE(ModemCatalogueName(c.first), nullptr);
        EXPECT_STREQ(ModemCatalogueName(c.first), c.second);
    }
}
