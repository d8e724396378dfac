// Line rules of the configuration file reader and writer.
#include "profile_engine.h"

#include "strutil.h"

#include <cstring>

namespace
{

void CutAt(char *psz, char c)
{
    if (char *p = strchr(psz, c))
        *p = '\0';
}

void CutAtLast(char *psz, char c)
{
    if (char *p = strrchr(psz, c))
        *p = '\0';
}

void CutLineEnd(char *psz)
{
    CutAt(psz, '\r');
    CutAt(psz, '\n');
}

// The key of a key line: the text before its first "=".
bool KeyEquals(const char *pszLine, const char *pszKey)
{
    const char *pszEq = strchr(pszLine, '=');
    size_t nKey = pszEq ? size_t(pszEq - pszLine) : strlen(pszLine);
    if (strlen(pszKey) != nKey)
        return false;
    for (size_t i = 0; i < nKey; i++)
        if (AsciiLower(pszLine[i]) != AsciiLower(pszKey[i]))
            return false;
    return true;
}

class Rewriter
{
  public:
    Rewriter(ProfileSink &sink, const char *pszSection, const char *pszKey, const char *pszValue)
        : m_sink(sink), m_pszSection(pszSection)
    {
        m_bDelete = !pszKey && !pszValue;
        char szKey[PROFILE_TEXT], szValue[PROFILE_TEXT];
        StrCopyN(szKey, pszKey, sizeof szKey);
        StrCopyN(szValue, pszValue, sizeof szValue);
        TrimEnd(szKey);
        TrimEnd(szValue);
        StrCopyN(m_szKey, szKey, sizeof m_szKey);
        FormatN(m_szKeyLine, sizeof m_szKeyLine, "%s=%s\r\n", szKey, szValue);
    }

    int Run(ProfileSource &src)
    {
        char szLine[PROFILE_PIECE];
        while (src.ReadPiece(szLine, sizeof szLine)) {
            if (m_bInSection)
                SectionLine(szLine);
            else
                TopLevelLine(szLine);
        }
        if (m_bInSection)
            m_bTopLevelLast = false;
        if (!m_bDelete && !m_bWritten) {
            if (!InS()) {
                char szHeader[PROFILE_TEXT + 8];
                FormatN(szHeader, sizeof szHeader, "%s[%s]\r\n", m_bTopLevelLast ? "" : "\r\n",
                        m_pszSection);
                Put(szHeader, 9);
            }
            Put(m_szKeyLine, 10);
        }
        return m_nFailed;
    }

  private:
    bool InS() const { return StrEqualNoCase(m_szCurrent, m_pszSection); }

    void Put(const char *psz, int nWrite)
    {
        if (!m_sink.Write(psz, nWrite))
            m_nFailed++;
    }

    void PutLine(const char *psz, int nWrite)
    {
        char szOut[PROFILE_PIECE + 2];
        FormatN(szOut, sizeof szOut, "%s\r\n", psz);
        Put(szOut, nWrite);
    }

    void TopLevelLine(char *pszLine)
    {
        CutLineEnd(pszLine);
        CutAtLast(pszLine, ']');
        if (!*pszLine)
            return;
        if (*pszLine == '[') {
            Header(pszLine + 1);
            return;
        }
        if (m_bDelete && InS())
            return;
        PutLine(pszLine, 8);
        m_bTopLevelLast = true;
    }

    void Header(const char *pszName)
    {
        StrCopyN(m_szCurrent, pszName, sizeof m_szCurrent);
        if (m_bDelete && InS()) {
            m_bInSection = false;
            return;
        }
        char szHeader[PROFILE_TEXT + 4];
        FormatN(szHeader, sizeof szHeader, "[%s]", m_szCurrent);
        PutLine(szHeader, InS() ? 1 : 2);
        m_bInSection = true;
    }

    void SectionLine(char *pszLine)
    {
        CutLineEnd(pszLine);
        bool bSetHere = !m_bDelete && InS();
        if (!*pszLine) {
            if (bSetHere && !m_bWritten) {
                Put(m_szKeyLine, 3);
                Put("\r\n", 4);
                m_bWritten = true;
            }
            return;
        }
        if (*pszLine == '[') {
            if (bSetHere && !m_bWritten) {
                Put(m_szKeyLine, 5);
                m_bWritten = true;
            }
            Put("\r\n", 6);
            CutAtLast(pszLine, ']');
            Header(pszLine + 1);
            return;
        }
        if (bSetHere && KeyEquals(pszLine, m_szKey)) {
            Put(m_szKeyLine, 7);
            m_bWritten = true;
            return;
        }
        PutLine(pszLine, 7);
    }

    ProfileSink &m_sink;
    const char *m_pszSection;
    bool m_bDelete;
    char m_szKey[PROFILE_TEXT];
    char m_szKeyLine[PROFILE_TEXT];
    char m_szCurrent[PROFILE_TEXT] = "";
    bool m_bInSection = false;
    bool m_bWritten = false;
    bool m_bTopLevelLast = false;
    int m_nFailed = 0;
};

} // namespace

bool ProfileFindValue(ProfileSource &src, const char *pszSection, const char *pszKey,
                      char *pszValue, size_t nCapacity)
{
    if (!pszSection || !pszKey)
        return false;
    char szLine[PROFILE_PIECE];
    for (;;) {
        if (!src.ReadPiece(szLine, sizeof szLine))
            return false;
        CutLineEnd(szLine);
        CutAtLast(szLine, ']');
        if (szLine[0] == '[' && StrEqualNoCase(szLine + 1, pszSection))
            break;
    }
    while (src.ReadPiece(szLine, sizeof szLine)) {
        CutLineEnd(szLine);
        if (szLine[0] == '[')
            return false;
        if (!KeyEquals(szLine, pszKey))
            continue;
        const char *pszEq = strchr(szLine, '=');
        if (!pszEq || !pszEq[1])
            return false;
        StrCopyN(pszValue, pszEq + 1, nCapacity);
        return true;
    }
    return false;
}

int ProfileListKeys(ProfileSource &src, const char *pszSection, char *pszKeys, size_t nCapacity)
{
    if (nCapacity < 2)
        return -1;
    pszKeys[0] = pszKeys[1] = '\0';
    if (!pszSection)
        return 0;
    char szLine[PROFILE_PIECE];
    for (;;) {
        if (!src.ReadPiece(szLine, sizeof szLine))
            return 0;
        CutLineEnd(szLine);
        CutAtLast(szLine, ']');
        if (szLine[0] == '[' && StrEqualNoCase(szLine + 1, pszSection))
            break;
    }
    int nKeys = 0;
    size_t nUsed = 0; // up to the last key's zero; the closing zero follows it
    while (src.ReadPiece(szLine, sizeof szLine)) {
        CutLineEnd(szLine);
        if (szLine[0] == '[')
            break;
        if (!szLine[0])
            continue;
        // No key holds an "=": a line that begins with one is listed as "=".
        if (szLine[0] != '=')
            CutAt(szLine, '=');
        else
            szLine[1] = '\0';
        size_t nLength = strlen(szLine);
        if (nUsed + nLength + 2 > nCapacity)
            return -1;
        memcpy(pszKeys + nUsed, szLine, nLength + 1);
        nUsed += nLength + 1;
        pszKeys[nUsed] = '\0';
        nKeys++;
    }
    return nKeys;
}

int ProfileRewrite(ProfileSource &src, ProfileSink &sink, const char *pszSection,
                   const char *pszKey, const char *pszValue)
{
    return Rewriter(sink, pszSection ? pszSection : "", pszKey, pszValue).Run(src);
}

int ProfileRewriteSettings(ProfileSource &src, ProfileSink &sink, const ProfileSetting *aSettings,
                           int nCount, char *pWorkA, char *pWorkB, size_t nCapacity)
{
    ProfileSource *pSource = &src;
    MemoryTextSource textSource(nullptr, 0);
    char *apWork[2] = {pWorkA, pWorkB};
    for (int i = 0; i < nCount; i++) {
        const ProfileSetting &set = aSettings[i];
        if (i == nCount - 1)
            return ProfileRewrite(*pSource, sink, set.pszSection, set.pszKey, set.pszValue);
        char *pOut = apWork[i % 2];
        MemorySink pass(pOut, nCapacity);
        if (ProfileRewrite(*pSource, pass, set.pszSection, set.pszKey, set.pszValue) != 0)
            return 1;
        textSource = MemoryTextSource(pOut, pass.Size());
        pSource = &textSource;
    }
    return 0;
}

bool MemorySink::Write(const char *pszText, int)
{
    size_t nLen = strlen(pszText);
    if (nLen > m_nCapacity - m_nUsed)
        return false;
    memcpy(m_pBuf + m_nUsed, pszText, nLen);
    m_nUsed += nLen;
    return true;
}

int MemoryTextSource::NextChar()
{
    for (;;) {
        if (m_nPos >= m_nSize || m_pData[m_nPos] == '\x1a')
            return -1;
        char c = m_pData[m_nPos++];
        if (c == '\r' && m_nPos < m_nSize && m_pData[m_nPos] == '\n')
            continue;
        return static_cast<unsigned char>(c);
    }
}

bool MemoryTextSource::ReadPiece(char *pszBuf, int nCapacity)
{
    int n = 0;
    while (n + 1 < nCapacity) {
        int c = NextChar();
        if (c < 0)
            break;
        pszBuf[n++] = char(c);
        if (c == '\n')
            break;
    }
    pszBuf[n] = '\0';
    return n > 0;
}
