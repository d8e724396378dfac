// The support form post: URL encoding, the information block, the form body
// and the request header. No Win32 here.
#pragma once

#include <cstddef>

#define SUPPORT_FORM_PATH "/form/email.pl"
constexpr int SUPPORT_PORT = 80;
constexpr size_t SUPPORT_TEXT = 4096; // information block and request header

// Appends the form encoding of pszSrc at pszDest (which starts empty),
// stopping before the output would reach nCapacity; always terminates.
void UrlEncodeForm(const char *pszSrc, char *pszDest, size_t nCapacity);

struct FormFields {
    const char *pszRecipient; // ToName
    const char *pszPlatformText;
    int nDesktopWidth, nDesktopHeight;
    const char *pszUserName, *pszUserEmail;
    const char *pszSubject, *pszMessage;
    const char *pszLogText;
};

void FormatInfoBlock(char *pszBuf, size_t nCapacity, const FormFields &f);
// Room for the body of a log of nLogLength characters.
size_t FormBodyCapacity(size_t nLogLength);
// ToName, szEmailBodyInfo, FromName, FromEmail, Subject, EmailBody, each
// appended as far as the buffer allows.
void BuildFormBody(char *pszBody, size_t nCapacity, const FormFields &f, const char *pszInfo);
void FormatRequestHeader(char *pszBuf, size_t nCapacity, const char *pszHost, size_t nBodyLength);
// The sending counts as done when the server's reply thanks the sender.
bool ReplyThanks(const char *pszReply);
