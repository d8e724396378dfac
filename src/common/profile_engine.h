// Line rules of the configuration file reader and writer, working on text
// pieces. The file I/O around them lives in profile.cpp. No Win32 here.
#pragma once

#include <cstddef>

// Lines are taken in pieces as fgets takes them into a buffer of this size,
// so a line of more than 258 characters counts as several lines.
constexpr int PROFILE_PIECE = 259;
constexpr size_t PROFILE_TEXT = 260; // section names, keys, values

class ProfileSource
{
  public:
    // Like fgets: up to nCapacity - 1 characters, through the next line feed.
    // False at the end of the input.
    virtual bool ReadPiece(char *pszBuf, int nCapacity) = 0;

  protected:
    ~ProfileSource() = default;
};

class ProfileSink
{
  public:
    // nWrite numbers the kind of write (1 to 10) for the failure log.
    // Returns false when the text could not be written in full.
    virtual bool Write(const char *pszText, int nWrite) = 0;

  protected:
    ~ProfileSink() = default;
};

// One key to set (or, with key and value null, one section to drop).
struct ProfileSetting {
    const char *pszSection;
    const char *pszKey;
    const char *pszValue;
};

// Looks for the key in the first section of that name. On a key line with at
// least one character after its "=", copies that text (bounded by nCapacity)
// into pszValue and returns true; otherwise leaves pszValue alone.
bool ProfileFindValue(ProfileSource &src, const char *pszSection, const char *pszKey,
                      char *pszValue, size_t nCapacity);

// Lists the key of every key line of the first section of that name, in file
// order: each key followed by a zero, the list ended by one more zero (the
// form of a key list of the Windows profile functions); a line that begins
// with "=", whose key is empty, is listed as "=". Returns the number
// of keys, or -1 when they do not all fit (the list then holds those that do).
int ProfileListKeys(ProfileSource &src, const char *pszSection, char *pszKeys, size_t nCapacity);
// What a key list reader gives when the file could not be read to its end.
constexpr int PROFILE_KEYS_UNREAD = -2;

// Copies the input to the sink, setting pszKey=pszValue in pszSection, or
// dropping the whole section when key and value are both null. Returns the
// number of writes that failed.
int ProfileRewrite(ProfileSource &src, ProfileSink &sink, const char *pszSection,
                   const char *pszKey, const char *pszValue);

// Sets the keys in order: the result is exactly what that many ProfileRewrite
// calls leave, each reading the text of the one before as a file opened in
// text mode. The passes in between run in the two work buffers of nCapacity
// bytes each. Returns the number of writes that failed; a work buffer that
// runs full counts as one.
int ProfileRewriteSettings(ProfileSource &src, ProfileSink &sink, const ProfileSetting *aSettings,
                           int nCount, char *pWorkA, char *pWorkB, size_t nCapacity);
// Room a pass may add to the text: a blank line, a header and a key line.
constexpr size_t PROFILE_PASS_GROWTH = 2 * PROFILE_TEXT + 16;

// Output collected in a fixed buffer; a text that does not fit fails.
class MemorySink final : public ProfileSink
{
  public:
    MemorySink(char *pBuf, size_t nCapacity) : m_pBuf(pBuf), m_nCapacity(nCapacity) {}
    bool Write(const char *pszText, int nWrite) override;
    size_t Size() const { return m_nUsed; }

  private:
    char *m_pBuf;
    size_t m_nCapacity;
    size_t m_nUsed = 0;
};

// Input read from memory as the C runtime reads a file opened in text mode:
// CR LF becomes LF and a Ctrl-Z ends the file.
class MemoryTextSource final : public ProfileSource
{
  public:
    MemoryTextSource(const char *pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    bool ReadPiece(char *pszBuf, int nCapacity) override;
    size_t Tell() const { return m_nPos; }

  private:
    int NextChar();
    const char *m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};
