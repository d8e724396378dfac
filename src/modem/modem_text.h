// The modem search's text rules: line breaks of answers, final results, the
// open-error messages, the probe's command list and the classification of a
// modem into a catalogue index. No Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t MODEM_ANSWER_SIZE = 2048;
constexpr size_t MODEM_IDENT_SIZE = 128;

// Leading line breaks (at most 10) go; every run of CR and LF becomes one
// CR LF. Works in place on a text of at most MODEM_ANSWER_SIZE bytes.
void NormalizeLineBreaks(char *pszText);

// Removes the NUL bytes among the first nLength bytes, in place, and
// terminates what is left (pBuf holds nLength + 1 bytes); returns its length.
// A NUL on the line (noise, a break, fill) would otherwise end the text of
// the answer it came in.
size_t DropNulBytes(char *pBuf, size_t nLength);

// True when the text holds "OK" or "ERROR" followed by a carriage return.
bool HasFinalResult(const char *pszText);
// True when the answer counts as accepted: "OK" anywhere, any case.
bool IsAccepted(const char *pszAnswer);

// Message for a port that cannot be opened: a format with the port label
// (%s) and the error code (%lu); code 21 takes the label twice.
const char *OpenErrorFormat(unsigned long dwError);
// The formatted message, at most nCapacity - 1 characters.
void FormatOpenError(char *pszBuf, size_t nCapacity, const char *pszLabel, unsigned long dwError);

// Commands whose acceptance decides the catalogue index.
enum AcceptedCommand : unsigned {
    ACC_K3 = 1u << 0,
    ACC_K4 = 1u << 1,
    ACC_E4 = 1u << 2,
    ACC_E5 = 1u << 3,
    ACC_Q3 = 1u << 4,
    ACC_H1 = 1u << 5,
    ACC_I0 = 1u << 6,
    ACC_R2 = 1u << 7,
};

constexpr const char *MODEM_NAME_SL = "Quandermill USB Fax Modem SL";
constexpr const char *MODEM_NAME_CX = "Quandermill USB Fax Modem CX";

// One exchange of the probe after the presence test.
struct ProbeStep {
    const char *pszCommand; // nullptr: a 500 ms pause instead of an exchange
    unsigned nTimeoutMs;
    unsigned uRecord; // AcceptedCommand bit recorded from the answer, or 0
    bool bSkipForCx;  // not sent to the maker's CX modem
    bool bIdentAfter; // the identification is taken from this answer
};
// The fixed sequence, ending with an entry whose command and timeout are 0.
const ProbeStep *ProbeSteps();

// Identification from the logged ATI3 answer: its first line, at most 127
// characters, with the maker's chip names replaced by the product names.
void ExtractModemIdent(const char *pszAti3Answer, char *pszIdent, size_t nCapacity);

// The support form takes angle brackets for markup: "<" becomes "[" and ">"
// becomes "]", in place.
void ReplaceAngleBrackets(char *pszText);

// Catalogue index proposed for a found modem.
uint16_t ClassifyModem(const char *pszIdent, unsigned uAccepted);
