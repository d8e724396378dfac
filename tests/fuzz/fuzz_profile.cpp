// Fuzz target for the configuration file line rules: any input file, any
// section, key and value. Nothing may crash, and a key just set must read
// back with its value from the rewritten file and be listed in its section.
#include "common/profile_engine.h"
#include "common/strutil.h"
#include "string_sink.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Texts the format can hold: no line breaks, no NUL, no Ctrl-Z.
bool Plain(const std::string &s)
{
    return s.find_first_of(std::string("\r\n\x1a\0", 4)) == std::string::npos;
}

} // namespace

// Input: section \x01 key \x01 value \x01 file content.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    std::string in(reinterpret_cast<const char *>(pData), nSize);
    std::string parts[3];
    for (std::string &part : parts) {
        size_t pos = in.find('\x01');
        if (pos == std::string::npos)
            return 0;
        part = in.substr(0, pos);
        in.erase(0, pos + 1);
    }
    const std::string &section = parts[0], &key = parts[1], &value = parts[2];

    StringSink sink;
    MemoryTextSource src(in.data(), in.size());
    ProfileRewrite(src, sink, section.c_str(), key.c_str(), value.c_str());

    // Reading any section and key of the output must not crash either.
    char szValue[PROFILE_TEXT] = "";
    MemoryTextSource any(sink.out.data(), sink.out.size());
    ProfileFindValue(any, section.c_str(), key.c_str(), szValue, sizeof szValue);

    // Listing the keys of any section must not crash, in a small buffer too.
    char szKeys[4096];
    MemoryTextSource listed(in.data(), in.size());
    ProfileListKeys(listed, section.c_str(), szKeys, 48);

    // The read-back property holds for keys and values the format can hold.
    char szKey[PROFILE_TEXT], szWant[PROFILE_TEXT];
    StrCopyN(szKey, key.c_str(), sizeof szKey);
    StrCopyN(szWant, value.c_str(), sizeof szWant);
    TrimEnd(szKey);
    TrimEnd(szWant);
    bool bFits = !section.empty() && section.size() < 200 && key.size() < 120 &&
                 value.size() < 120 && *szKey && *szWant && Plain(section) && Plain(key) &&
                 Plain(value) && section.find(']') == std::string::npos &&
                 key.find('=') == std::string::npos && key[0] != '[';
    if (!bFits)
        return 0;
    char szRead[PROFILE_TEXT] = "";
    MemoryTextSource back(sink.out.data(), sink.out.size());
    if (!ProfileFindValue(back, section.c_str(), szKey, szRead, sizeof szRead) ||
        strcmp(szRead, szWant) != 0)
        abort();
    // And the key just set is among the keys its section lists.
    MemoryTextSource keys(sink.out.data(), sink.out.size());
    if (ProfileListKeys(keys, section.c_str(), szKeys, sizeof szKeys) < 0)
        return 0;
    for (const char *p = szKeys; *p; p += strlen(p) + 1)
        if (StrEqualNoCase(p, szKey))
            return 0;
    abort();
}
