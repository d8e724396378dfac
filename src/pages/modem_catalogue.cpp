// Built-in catalogue of fax modems: list names, init strings and flow control.
#include "modem_catalogue.h"

#include <cstddef>

namespace
{

constexpr uint16_t FLOW_RTSCTS = 1;
constexpr uint16_t FLOW_XONXOFF = 2;

// List order is the order of Modem1ModemNameIdx values already written to
// existing configurations, so entries may only ever be appended.
const char *const s_apszNames[MODEM_CATALOGUE_SIZE] = {
    // 0
    "Quandermill USB Fax Modem SL",
    "Quandermill USB Fax Modem CX",
    "ZyXEL Omni 56K COM/USB Plus, class 1,2,2.0",
    "USRobotics and Gateway, Choice 1",
    "Generic Universal default Rts/Cts flow control",
    "Generic Universal &K3 for Rts/Cts flow control",
    "Generic Universal &K4 for Xon/Xoff flow control",
    "Generic Universal \\Q3 for Rts/Cts flow control",
    "Generic Universal \\Q1 for Xon/Xoff flow control",
    "Altima class 1",
    // 10
    "AmberLogic class 2",
    "AMT Star, International Industries",
    "Anchor Automation Patriot class 2",
    "Angia Communications class 1,2",
    "Angia Communications Pocket class 2",
    "Apex Data class 1",
    "ArchTech SmartLink 9624 class 2",
    "ARN Informatique class 1,2",
    "Ascom Hasler AM2496F class 2",
    "Askey Computer Dynalink class 1,2",
    // 20
    "AST Research 96/24 class 1,2",
    "AT&T Paradyne class 1,2 running class 1",
    "AT&T Paradyne class 1,2 running class 2",
    "AT&T PCMCIA Paradyne class 1",
    "Atech class 1",
    "Avtek Data class 1",
    "Avtek Data class 2",
    "Avtek Data MegaPlus class 2",
    "Banksia Information Technology class 2",
    "Best Data Products 9624F/FX9624 class 2",
    // 30
    "Best Data Products SmartOne class 1",
    "Best Data Products FX9624 class 2",
    "Best Data Products SmartOne class 1",
    "Best Data Products Traveller 96/24 class 1",
    "Boca FM9624 FM96EX M0024E class 1",
    "Boca M1440,PM1440,MV24KE class 1",
    "Boca BocaFax class 2",
    "Boca FDV24E 9624 class 1",
    "Boca MV24KE class 2",
    "Boca PCMCIA class 1",
    // 40
    "CALPAK MX-9696,MXE-9696 class 2",
    "CALPAK MX-9696B,MXE-9696B class 2",
    "Cardinal class 1,2",
    "Cirrus Logic CL-MD9624AT/EC class 1",
    "Comma class 1,2",
    "Compaq Computer class 1",
    "Complete PC Complete Modem Plus class 1",
    "Complete PC Fax/Portable Plus class 2",
    "Complete PC GOLD class 1",
    "Complete PC Turbo Modem Plus class 2",
    // 50
    "CompuAdd Express Notebook class 1",
    "Comstar Highspeed Modem class 1",
    "Dallas Fax 2496 Internal class 2",
    "Dallas Fax 9696P class 1",
    "Dallas Fax 9696i Internal class 1,2",
    "Dataflex class 1,2",
    "DATARACE Action PC class 1",
    "DATARACE RediCARD class 1",
    "DATARACE RediModem class 1",
    "DATARACE RediModem AP 1496 class 1",
    // 60
    "DATARACE RediModem AP 9696 class 1",
    "DATARACE RediModem CML/CMC 9696 class 1",
    "DATARACE RediModem CML/CMC 1496 class 1",
    "DATARACE RediModem HC 1496 class 1",
    "DATARACE RediModem HC 9696 class 1",
    "DATARACE RediModem TP 1496 class 1",
    "DATARACE RediModem TP 9696 class 1",
    "DATARACE RediModem TSE 1496 class 1",
    "DATARACE RediModem TSE9696 class 1",
    "Datatronics Discovery 2496AF class 2",
    // 70
    "Dell Notebook (320,325 series) class 1",
    "Dell Laptop/Notebook (316,320,325) class 1",
    "Digicom Connection 96+ class 1",
    "Digicom EaglePlus class 1",
    "Digicom Model 9624PC+ class 2",
    "Digicom Scout class 1",
    "Digicom ScoutPlus class 1",
    "Digital Equipment DEC Laptop class 1",
    "Digitan Systems DS92 class 2",
    "Dynalink Pocket class 2",
    // 80
    "Easytel Oy Easytel class 2",
    "Etech Research class 2",
    "Everex EverFax class 2",
    "Exar class 2",
    "Falcon class 1,2",
    "Fax-It class 2",
    "Frecom FAX 496 class 2",
    "Frecom Winfast 1445-FXD1 class 2",
    "Fremont Frecom class 2",
    "Gateway 2000 Telepath, Rts/Cts flow control",
    // 90
    "Gateway 2000 Telepath, Xon/Xoff flow control",
    "Gateway 2000 Nomad Laptop class 1",
    "GRiD 2496 class 1",
    "GRiD 9600 class 1",
    "GVC 9600 BPS G3 class 1",
    "GVC 9648 class 1",
    "GVC FM 144/144V class 2",
    "GVC FM 9648/24 class 1,2 running class 1",
    "GVC FM 9696/24 class 1,2 running class 2",
    "GVC FM 9696H class 2",
    // 100
    "GVC FMM 9648/24 class 1,2 running class 1",
    "GVC FMM 9696/24 class 1,2 running class 2",
    "GVC SM class 2",
    "Handy 9672CC class 1,2",
    "Hayes 5114AM class 1",
    "Hayes Accura class 1",
    "Hayes Optima 14.4 class 1",
    "Hayes Optima 28.8+ class 1",
    "Hewlett-Packard OmniBook class 2",
    "Hewlett-Packard OmniBook Acoustic class 2",
    // 110
    "Hidem 14400FAX class 2",
    "Hidem 14400P/FAX class 2",
    "Hidem 14400i/FAX class 2",
    "Hidem 2442FAX class 2",
    "Hidem 2442P/FAX class 2",
    "Hidem 2442i/FAX class 2",
    "Husky FC9624 FaxModem 96 class 2",
    "IBM L40SX laptop class 1",
    "Identity class 2",
    "Image Comm Twincomm 144/DF class 1,2",
    // 120
    "Image Comm Twincomm 2496 class 2",
    "INCOMM Vision PC class 2",
    "Infinity class 2",
    "Intel 144/144 class 2",
    "Intel 24/96 class 1",
    "Intel 24/96v class 2",
    "Intel 96/96 class 2",
    "Intel PCMCIA 24/96 class 1",
    "Intel PCMCIA 96/96,14.4/14.4 class 1",
    "Intel PCMCIA 96/96,14.4/14.4 class 2",
    // 130
    "Intel PCMCIA FAX 9600 class 1",
    "Intel PCMCIA International class 2",
    "Intel SatisFAXtion Modem/100,400e class 1",
    "Intel SatisFAXtion Modem/300 class 1",
    "InterLink FaxModem class 2",
    "InterLink NovaCom,OmniCom,Voidax class 1,2",
    "Kortex KxPro 2400 class 2",
    "Kortex KxTel class 1,2",
    "LASAT CLM144 class 1,2",
    "LASAT CLM24L,DNM24L class 1",
    // 140
    "LASAT CREDIT class 2",
    "LASAT ILM24L,INM24L,ONM24L class 1",
    "LASAT PCM144 class 1,2 running class 1",
    "LASAT PCM144 class 1,2 running class 2",
    "LASAT PCM24L,TNM24L class 1",
    "LASAT unique 24/96,144 class 2",
    "LCE 126 class 1",
    "Lectron Pragmatic 14400 MNP51 class 1",
    "Lightning LightCom144F class 1,2",
    "Logicode 9600,9624 class 1,2",
    // 150
    "Logicode XEBA class 1,2 running class 1",
    "Logicode XEBA class 1,2 running class 2",
    "Logicode XEBA 9624 class 1,2 running class 1",
    "Logicode XEBA 9624 class 1,2 running class 2",
    "Logicode XEBA 9624LX,XV class 1,2",
    "Logidata DSM1414XP Pocket Modem class 1",
    "Macronix MaxFax,MaxLite class 1,2",
    "Maestro 144FM,96FM,9600XR,9642XR class 2",
    "Maestro (Maestro) RC224FM class 1",
    "Maestro RC224FM class 1",
    // 160
    "Megahertz for Compaq Notebooks class 2",
    "Megahertz C596FM class 1",
    "Megahertz P2144 class 1",
    "Megahertz P224FMV Pocket modem class 2",
    "Megahertz P296FMV class 1",
    "Megahertz T324FM Toshiba notebook class 2",
    "Megahertz T396FM class 1",
    "Megahertz XJACK class 1",
    "Megahertz Z3144 class 1",
    "Micro Direct Apache 1414-A class 2",
    // 170
    "Micro Direct Apache 1414-G class 2",
    "Micro Direct Apache 1414MX,P1414MX class 2",
    "Micro Direct Apache 1414i-A class 2",
    "Micro Direct Apache 1414i-G class 2",
    "Micro Direct Apache 9624i class 1,2",
    "Micro Electronic Technologies class 2",
    "Micro-Q 2400F class 1",
    "Microcom DeskPorte,MicroPorte class 1",
    "MultiTech II, MultiModem, class 2",
    "MultiTech MT932EAF/FC, class 2",
    // 180
    "MultiTech MT1432BA/BR/MU, class 2",
    "NCR Safari class 1",
    "NetComm SM7200(M4F) class 2",
    "NetComm AM1500,IN1500,PM1500 class 1",
    "NetComm SM7700(M7F) class 2",
    "New Media PCMCIA class 1",
    "New Media PCMCIA 24/96 class 1",
    "Nuvotel 9624IFX,96424PFX class 1",
    "Omron Impala class 1",
    "Option International Compaq class 2",
    // 190
    "Option International Rosita class 1,2",
    "Option International Toshiba class 2",
    "Option International Zenith class 2",
    "Orbit Voice Modem class 1",
    "OSMOS COMPLUS FM 9624,FM 9642 class 1,2",
    "OZ-E-Mail FM3i class 2",
    "OZ-E-Mail V32FX,V32Fi class 1,2",
    "Pace Micro Microlin fx Pocket class 1",
    "Pace Micro Microlin fx  class 2",
    "Panacea class 2",
    // 200
    "PC Logic class 1,2",
    "Perfect Data EasyModem 24F class 1",
    "Perfect Data EasyModem 24F PLUS class 1,2",
    "Piiceon 96/96 Medium Range class 1",
    "Piiceon class 1,2 running class 1",
    "Piiceon class 1,2 running class 2",
    "PNB Baby Samantha, PCMCIA class 1",
    "Pora PROLINK class 1,2",
    "Practical Peripherals pocket class 1,2(1)",
    "Practical Peripherals pocket class 1,2(2)",
    // 210
    "Practical Peripherals class 1,2 running class 1",
    "Practical Peripherals class 1,2 running class 2",
    "Practical Peripherals PM 14400FXSA class 1",
    "Practical Peripherals PM 2400FX96 class 2",
    "Practical Peripherals PM 2400FX96SA class 2",
    "Practical Peripherals PM 2400FXSA class 2",
    "Prometheus 2496 BSR+ class 2",
    "PSI Integration Comstation 2 class 1",
    "PSI Integration Comstation 5 class 1",
    "PSION Advanced D-Series class 1",
    // 220
    "PSION Gold Card class 2",
    "PSION PC4F class 2",
    "PSION PDM40F class 2",
    "PSION PDM4F class 2",
    "PSION PDM50F class 1",
    "PSION PDM60F class 1",
    "PSION PDM6F class 1",
    "PSION TQF2400 class 2",
    "Quantum Active class 1,2",
    "Quay Communications class 1,2",
    // 230
    "Quickcomm Spirit I class 1",
    "Sevel class 2",
    "Sierra Computer S/R class 2",
    "Simple Computing SimpleModem class 1",
    "SimpleModem class 1,2",
    "SimpleModem Australia 24f class 1",
    "SimpleModem (Some 24f) class 1",
    "Solectek Pocket class 1",
    "Supra class 1,2 running class 1",
    "Supra class 1,2 running class 2",
    // 240
    "Supra 144LC class 1",
    "Supra 24/96i class 1",
    "Supra Plus class 1,2",
    "Takamisawa SSX196 class 2",
    "Technology Concepts OmniLink class 1,2",
    "Telebit WorldBlazer class 2",
    "Tenari MDFAX class 1",
    "Texas Instruments Notebook class 1",
    "Texas Instruments LMS PCMCIA class 1,2",
    "TGC class 1,2",
    // 250
    "Tricom Pearl, TempestSixfax class 2",
    "Tricom Tornado class 1",
    "Twinhead Notebook class 1,2",
    "UDS Motorola class 1",
    "Unique Hardware class 1,2",
    "Universal Communicat, UCom, Traveler class 2",
    "Unlimited Konnex 305 class 1",
    "USRobotics, Choice 1, Rts/Cts flow control",
    "USRobotics, Choice 2, Xon/Xoff flow control",
    "USRobotics, Choice 3",
    // 260
    "USRobotics, Choice 4",
    "USRobotics, Choice 5",
    "USRobotics, Choice 6",
    "USRobotics WorldPort class 1",
    "USRobotics WorldPort class 1,2.0",
    "Ven-Tel class 2",
    "ViVa class 1,2",
    "ViVa class 2",
    "Zenith Z3144A Laptop class 1",
    "Zoltrix class 2",
    // 270
    "Zoltrix class 1,2 running class 1",
    "Zoltrix class 1,2 running class 2",
    "Zoom class 1,2 running class 1",
    "Zoom class 1,2 running class 2",
    "Zoom AFC, AFX, PKT class 1",
    "Zoom FC96/24 class 2",
    "Zoom FCV, VFDI class 2",
    "Zoom FXV, VFDX class 2",
    "Zoom PKT class 1,2 running class 1",
    "Zoom PKT class 1,2 running class 2",
    // 280
    "Zoom RC9624AC class 1,2 running class 1",
    "Zoom RC9624AC class 1,2 running class 2",
    "Zoom V.32, 9600 bps fax class 2",
    "Zoom V.32bis, Internal class 2",
    "Zoom V.32bis class 1,2 running class 1",
    "Zoom V.32bis class 1,2 running class 2",
    "Zoom VDFX class 1,2 running class 1",
    "Zoom VDFX class 1,2 running class 2",
    "Zoom VFDI Voice/Fax class 1,2 running class 1",
    "Zoom VFDI Voice/Fax class 1,2 running class 2",
    // 290
    "Zoom VFP 14.4 class 1,2 running class 1",
    "Zoom VFP 14.4 class 1,2 running class 2",
    "Zoom VFP 24K class 1,2 running class 1",
    "Zoom VFP 24K class 1,2 running class 2",
    "Zoom VFP 28.8+ class 1,2 running class 1",
    "Zoom VFP 28.8+ class 1,2 running class 2",
    "Zoom VFPV32, VFXV32 class 2",
    "Zoom VFPV32bis, VPV32bis, VFP14.4V class 2",
    "Zoom VFX 14.4V class 1,2 running class 1",
    "Zoom VFX 14.4V class 1,2 running class 2",
    // 300
    "Zoom VFX 24K class 1,2 running class 1",
    "Zoom VFX 24K class 1,2 running class 2",
    "Zoom VFX V.32 9600 (Data & Fax) class 2",
    "Zoom VFX Data/Fax class 1,2 running class 1",
    "Zoom VFX Data/Fax class 1,2 running class 2",
    "Zoom VFX V32bis, VXV32bis, VFX144 class 2",
    "Zoom Voice/Data/Fax class 1,2 running class 1",
    "Zoom Voice/Data/Fax class 1,2 running class 2",
    "Zoom Pocket Fax class 1,2 running class 1",
    "Zoom Pocket Fax class 1,2 running class 2",
    // 310
    "Zypcom Z32b-PX class 1,2",
    "Zypcom Z32b-SX class 1",
    "Zypcom Z32b-SX and Z32t-SX class 1,2",
    "ZyXEL class 1,2,2.0",
    "ZyXEL 2496 class 2",
    "ZyXEL U-1496 class 2",
    "ZyXEL U-1496 PLUS class 2",
    "ZyXEL U-1496 Plus fax/voice class 2",
    "ZyXEL U-1496B class 2",
    "ZyXEL U-1496B PLUS class 2",
    // 320
    "ZyXEL U-1496E class 2",
    "ZyXEL U-1496E PLUS class 2",
    "ZyXEL U-1496P class 2",
    "ZyXEL U-1496R class 2",
    "ZyXEL U-1496S class 2",
};

// Strings are shared by many modems, so each row names its indices
// ("a, b, c-d"); every index no row names takes the first row.
struct InitRow {
    const char *pszInit;
    uint16_t wFlowControl;
    const char *pszIndices;
};

constexpr InitRow s_aRows[] = {
    {MODEM_COMMON_INIT, FLOW_RTSCTS, ""},
    {"AT&F&C1&D2%E0S10=255&K3S7=60", FLOW_RTSCTS, "0, 1"},
    {"AT&F1X4S7=60", FLOW_RTSCTS, "3, 89, 257"},
    {"AT&F&C1&D2&K3S7=60", FLOW_RTSCTS,
     "5, 9, 32, 35, 48, 58, 105-107, 132, 142, 146, 147, 150, 152, 167, 185, 186, 193, 197, 202, "
     "204, 206, 208, 210, 217, 238, 240, 270, 272, 274, 278, 280, 284, 286, 288, 290, 292, 294, "
     "298, 300, 303, 306, 311"},
    {"AT&F&C1&D2&K4S7=60", FLOW_XONXOFF,
     "6, 14, 38, 49, 137, 138, 199, 205, 209, 211, 252, 271, 273, 275-277, 279, 281, 282, 285, "
     "287, 289, 291, 293, 295-297, 299, 301, 305, 307, 309"},
    {"AT&F&C1&D2\\Q3S7=60", FLOW_RTSCTS, "7, 21, 23, 37, 39, 130, 177, 253, 269"},
    {"AT&F&C1&D2\\Q1S7=60", FLOW_XONXOFF, "8, 22, 126, 134, 195"},
    {"AT&F&C1&D2+C61S7=60", FLOW_RTSCTS, "25"},
    {"AT&K3+FDCC=,3,0,2,0", FLOW_RTSCTS, "26"},
    {"AT&K5S7=60+FDCC=,3,0,2,0", FLOW_RTSCTS, "27"},
    {"AT&F&C1&D2&K3S95=44", FLOW_RTSCTS, "36, 151, 153, 266"},
    {"AT&FE1V1L3X4&C1&D2S0=0S7=60S95=44", FLOW_RTSCTS, "41"},
    {"AT&F&H1&R2&I2S7=60", FLOW_RTSCTS, "51"},
    {"AT&F&C1&D2\\J0\\Q3W0S7=60", FLOW_RTSCTS, "53"},
    {"AT&FS63=7&C1&D2", FLOW_RTSCTS, "56"},
    {"AT&F\\J0\\Q3W0", FLOW_RTSCTS, "70, 93"},
    {"AT&FS63=7", FLOW_RTSCTS, "71, 92"},
    {"AT&F*F2*S0&C1&D2S7=60", FLOW_RTSCTS, "73, 76"},
    {"AT&FS63=7S7=60", FLOW_RTSCTS, "77"},
    {"AT&F*LG1S7=60", FLOW_RTSCTS, "87"},
    {"AT&F2X4S7=60", FLOW_XONXOFF, "90, 258, 264"},
    {"AT&F&C1&D2&H2&I2X4S7=60S36=0", FLOW_XONXOFF, "91, 259"},
    {"AT&F&C1&D2+FDCC=,3S7=60", FLOW_RTSCTS, "96"},
    {"AT&F&C1&D2&K6", FLOW_RTSCTS, "103"},
    {"AT&F0&C1&D0S7=60", FLOW_RTSCTS, "108"},
    {"AT&F0%H1&C1&D2S7=60", FLOW_RTSCTS, "109"},
    {"AT&F&C1&D2W2", FLOW_RTSCTS, "111"},
    {"AT&F&C1&D2&K3S95=44S7=60", FLOW_RTSCTS, "119, 140, 143, 145, 239, 283, 304"},
    {"AT&F\\Q3+FDCC=,3S7=60", FLOW_RTSCTS, "123"},
    {"AT&F\\Q3S7=60", FLOW_RTSCTS, "125"},
    {"AT&F0S7=60", FLOW_RTSCTS, "127"},
    {"AT&FW1&C1&D2&R0%E1\\A3\\L2S7=60", FLOW_RTSCTS, "128"},
    {"AT&FX4&C1&D2\\J0\\N3\\Q3\\V1\\X1S7=60", FLOW_RTSCTS, "129"},
    {"AT&FE1V1Q0L2&C1&D2&K3S38=0S95=0", FLOW_RTSCTS, "131"},
    {"AT&F&C1&D2S7=60B0+C61&P1", FLOW_RTSCTS, "158, 235"},
    {"AT&F+C61B0&C1&D2%P1%D0%L2", FLOW_RTSCTS, "159"},
    {"AT&F\\J0\\Q3W0S7=60", FLOW_RTSCTS, "161, 164, 166"},
    {"AT&F&C1&D2\\J0\\Q3S7=60", FLOW_RTSCTS, "162, 168"},
    {"AT&F2\\N6\\Q3\\J\\V1%C1", FLOW_RTSCTS, "170, 173"},
    {"AT&F&C1&D2$E1$F4$S1", FLOW_RTSCTS, "171"},
    {"AT&F&C1&D2", FLOW_RTSCTS, "172"},
    {"AT&F&C1&D2&E4S7=60", FLOW_RTSCTS, "178-180"},
    {"AT&F&C1&D2S7=60\\J0\\Q3W0S7=60", FLOW_RTSCTS, "181"},
    {"AT+FDCC=,3,0,2,0", FLOW_RTSCTS, "184"},
    {"AT\\J0\\Q3W2S7=60", FLOW_RTSCTS, "203"},
    {"AT&F&C1&D2+FDCC,,,,,1", FLOW_RTSCTS, "221, 223, 227"},
    {"AT+FDCC=,,,,,1", FLOW_RTSCTS, "222"},
    {"AT&F+C61B0&C1&D2&P1S7=60", FLOW_RTSCTS, "236"},
    {"AT&C61&P1X4", FLOW_RTSCTS, "246"},
    {"AT&F&C1&D2S7=60\\J0\\Q3W0", FLOW_RTSCTS, "247"},
    {"AT&F&C1&D2\\Q3\\J0S7=60", FLOW_RTSCTS, "251"},
    {"AT&F&C1&D2&H1&R2X4S7=60S36=0", FLOW_RTSCTS, "260"},
    {"AT&F&C1&D2&H1X4S7=60", FLOW_RTSCTS, "261"},
    {"AT&F&C1&D2&H1&I2&R2X4S7=60S36=0", FLOW_RTSCTS, "262"},
    {"AT&F&K3S7=60", FLOW_RTSCTS, "263"},
    {"AT&F&C1W1S95=44", FLOW_RTSCTS, "267"},
    {"AT&C1&D2&K3S7=60", FLOW_RTSCTS, "308"},
    {"AT&F&C1&D2&H3S7=60", FLOW_RTSCTS, "315"},
};

constexpr size_t ROW_COUNT = sizeof(s_aRows) / sizeof(s_aRows[0]);
static_assert(ROW_COUNT < 256, "row numbers are stored in a byte");

struct RowIndex {
    uint8_t abyRow[MODEM_CATALOGUE_SIZE];
    bool bValid;   // every listed index in range, well formed and listed once
    int nUnlisted; // indices left on the common row
};

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr int ParseNumber(const char *psz, size_t &nPos)
{
    if (!IsDigit(psz[nPos]))
        return -1;
    int n = 0;
    while (IsDigit(psz[nPos]) && n <= MODEM_CATALOGUE_SIZE)
        n = n * 10 + (psz[nPos++] - '0');
    return n;
}

// Resolved at compile time, so a slip in the index lists stops the build.
constexpr RowIndex BuildRowIndex()
{
    RowIndex index{};
    index.bValid = true;
    for (size_t nRow = 1; nRow < ROW_COUNT; ++nRow) {
        const char *psz = s_aRows[nRow].pszIndices;
        size_t nPos = 0;
        bool bAny = false;
        while (psz[nPos] != '\0') {
            int nFirst = ParseNumber(psz, nPos);
            int nLast = nFirst;
            if (psz[nPos] == '-') {
                ++nPos;
                nLast = ParseNumber(psz, nPos);
            }
            if (nFirst < 0 || nLast < nFirst || nLast >= MODEM_CATALOGUE_SIZE) {
                index.bValid = false;
                return index;
            }
            for (int n = nFirst; n <= nLast; ++n) {
                if (index.abyRow[n] != 0)
                    index.bValid = false;
                index.abyRow[n] = uint8_t(nRow);
            }
            bAny = true;
            if (psz[nPos] == ',' && psz[nPos + 1] == ' ')
                nPos += 2;
            else if (psz[nPos] != '\0')
                index.bValid = false;
            if (!index.bValid)
                return index;
        }
        if (!bAny)
            index.bValid = false;
    }
    for (uint8_t byRow : index.abyRow)
        if (byRow == 0)
            ++index.nUnlisted;
    return index;
}

constexpr RowIndex s_rowIndex = BuildRowIndex();
static_assert(s_rowIndex.bValid, "modem index lists are malformed or overlap");
static_assert(s_rowIndex.nUnlisted == 155, "155 modems use the common string");

} // namespace

const char *ModemCatalogueName(int nIndex)
{
    if (nIndex < 0 || nIndex >= MODEM_CATALOGUE_SIZE)
        return nullptr;
    return s_apszNames[nIndex];
}

bool ModemCatalogueLookup(int nIndex, const char **ppszInitString, uint16_t *pwFlowControl)
{
    if (nIndex < 0 || nIndex >= MODEM_CATALOGUE_SIZE)
        return false;
    const InitRow &row = s_aRows[s_rowIndex.abyRow[nIndex]];
    if (ppszInitString)
        *ppszInitString = row.pszInit;
    if (pwFlowControl)
        *pwFlowControl = row.wFlowControl;
    return true;
}
