// Form encoding, body, information block and request header of the support post.
#include "support/formpost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Not quite the usual rules: "_" and "*" are written as escapes, while "@", "-" and "." stay. The
// byte E9 must give two hex digits even where char is signed.
TEST(UrlEncodeForm, Cases)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a b&c", "a+b%26c"},     {"user@example.com", "user@example.com"},
        {"x-y_z", "x-y%5Fz"},     {"line\r\nnext", "line%0D%0Anext"},
        {"\xE9*=", "%E9%2A%3D"},  {"", ""},
        {"[COM3]", "%5BCOM3%5D"},
    };
    for (const Case &c : cases) {
        char sz[64];
        UrlEncodeForm(c.in.c_str(), sz, sizeof sz);
        EXPECT_EQ(sz, c.out) << c.in;
    }
}

// Room for five characters and the NUL. An escape is written whole or not at all, since half of
// one would be read as something else by the server.
TEST(UrlEncodeForm, StopsBeforeTheCapacity)
{
    char sz[6];
    UrlEncodeForm("abcdefgh", sz, sizeof sz);
    EXPECT_STREQ(sz, "abcde");
    UrlEncodeForm("ab&cd", sz, sizeof sz); // "%26" would reach the capacity
    EXPECT_STREQ(sz, "ab%26");
    // "abc" and "%26" would be six characters, one too many. The encoder stops there: the "d" is
    // not written although it alone would fit.
    UrlEncodeForm("abc&d", sz, sizeof sz);
    EXPECT_STREQ(sz, "abc");
    UrlEncodeForm(nullptr, sz, sizeof sz);
    EXPECT_STREQ(sz, "");
}

namespace
{
// The values are assigned by position, so their order must follow the members of FormFields. The
// log is held as a pointer, and the caller has to keep its text alive as long as the fields are
// used. The two empty strings are the sender's name and address, which give the "USE -  ()" line.
FormFields Fields(const char *pszLog)
{
    return FormFields{"Support Team",
                      "Windows XP, 32bit, CPU: x86",
                      1024,
                      768,
                      "",
                      "",
                      "Find all fax modems log [Velmora]",
                      "Please advise...",
                      pszLog};
}
} // namespace

TEST(FormBody, FieldsInOrderAndEncoded)
{
    char szInfo[SUPPORT_TEXT];
    FormFields f = Fields("OUT: ATI3\r\nIN : [OK]");
    FormatInfoBlock(szInfo, sizeof szInfo, f);
    EXPECT_EQ(std::string(szInfo),
              "------------ start info ------------\r\n"
              "WIN - Windows XP, 32bit, CPU: x86 - [1024 X 768]\r\n"
              "APP - Velmora - 14.10.01\r\nUSE -  ()\r\n"
              "SUB - Find all fax modems log [Velmora]\r\nMSG - Please advise...\r\n"
              "------------- end info -------------");
    // The capacity is worked out from the raw length of the log, before encoding, and must leave
    // room for the other fields too.
    size_t nCap = FormBodyCapacity(strlen(f.pszLogText));
    std::string body(nCap, '\0');
    BuildFormBody(&body[0], nCap, f, szInfo);
    body.resize(strlen(body.c_str()));
    EXPECT_EQ(body.substr(0, 37), "ToName=Support+Team&szEmailBodyInfo=-");
    size_t nPos = 0;
    for (const char *pszField : {"ToName=", "&szEmailBodyInfo=", "&FromName=&FromEmail=&Subject=",
                                 "&EmailBody=OUT%3A+ATI3%0D%0AIN+%3A+%5BOK%5D"}) {
        // Each search starts where the field before was found, so a field that came too early
        // would not be found at all: this proves the order, not just the presence.
        size_t nAt = body.find(pszField, nPos);
        ASSERT_NE(nAt, std::string::npos) << pszField;
        nPos = nAt;
    }
    // The log has to be the last field, with nothing behind it, because it is the one that gets
    // cut when the room runs out.
    EXPECT_EQ(body.substr(body.size() - 15), "IN+%3A+%5BOK%5D");
}

TEST(FormBody, LongLogIsCutAtTheEnd)
{
    std::string log(3000, '&'); // encodes to three times its length
    FormFields f = Fields(log.c_str());
    size_t nCap = FormBodyCapacity(log.size());
    std::string body(nCap, '\0');
    BuildFormBody(&body[0], nCap, f, "info");
    size_t nLen = strlen(body.c_str());
    EXPECT_LT(nLen, nCap);
    // The 3000 characters would need 9000 when encoded. The body must stop less than one escape
    // short of the capacity: a gap of four or more, the NUL included, would mean it was cut too
    // early.
    EXPECT_GT(nLen, nCap - 4);
    EXPECT_EQ(body.substr(nLen - 3, 3), "%26");
}

// The header must close with an empty line, and Content-Length must carry the given number as it
// is. ReplyThanks finds its word in any case, anywhere in the reply.
TEST(RequestHeader, LinesAndLength)
{
    char sz[SUPPORT_TEXT];
    FormatRequestHeader(sz, sizeof sz, "forms.example", 1234);
    EXPECT_STREQ(sz,
                 "POST /form/email.pl HTTP/1.1\r\nAccept: */*\r\nAccept-Language: en-us\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: Quandermill\r\n"
                 "Host: forms.example\r\nContent-Length: 1234\r\nConnection: Keep-Alive\r\n"
                 "Cache-Control: no-cache\r\n\r\n");
    EXPECT_TRUE(ReplyThanks("HTTP/1.1 200 OK\r\n\r\n<p>THANK you</p>"));
    EXPECT_FALSE(ReplyThanks("HTTP/1.1 200 OK\r\n\r\nreceived"));
}
