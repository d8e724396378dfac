// Fuzz target for the batched configuration writer: setting several keys in
// one pass must leave exactly what as many single writes leave, each
// reading the text of the one before as a file in text mode, also when the
// work buffers run full.
#include "common/profile_engine.h"
#include "string_sink.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// Input: one byte of work buffer size, then settings separated by \x01 as
// section \x02 key \x02 value (a setting with no \x02 drops that section),
// then \x03 and the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    if (nSize < 2)
        return 0;
    std::string in(reinterpret_cast<const char *>(pData) + 1, nSize - 1);
    size_t nFile = in.find('\x03');
    if (nFile == std::string::npos)
        return 0;
    std::string file = in.substr(nFile + 1), list = in.substr(0, nFile);
    std::vector<ProfileSetting> settings;
    std::deque<std::string> texts; // the settings point into it
    for (size_t nPos = 0; nPos <= list.size() && settings.size() < 16;) {
        size_t nEnd = list.find('\x01', nPos);
        if (nEnd == std::string::npos)
            nEnd = list.size();
        std::string one = list.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        size_t nKey = one.find('\x02');
        ProfileSetting setting = {nullptr, nullptr, nullptr};
        texts.push_back(one.substr(0, nKey));
        setting.pszSection = texts.back().c_str();
        if (nKey != std::string::npos) {
            size_t nValue = one.find('\x02', nKey + 1);
            if (nValue == std::string::npos)
                continue;
            texts.push_back(one.substr(nKey + 1, nValue - nKey - 1));
            setting.pszKey = texts.back().c_str();
            texts.push_back(one.substr(nValue + 1));
            setting.pszValue = texts.back().c_str();
        }
        settings.push_back(setting);
    }
    if (settings.empty())
        return 0;

    // Single writes, each read back as the C library reads a text file.
    std::string single = file;
    int nSingleFailures = 0;
    for (const ProfileSetting &s : settings) {
        StringSink sink;
        MemoryTextSource src(single.data(), single.size());
        nSingleFailures += ProfileRewrite(src, sink, s.pszSection, s.pszKey, s.pszValue);
        single = sink.out;
    }

    size_t nCapacity = size_t(pData[0]) * 64 + PROFILE_PASS_GROWTH;
    std::vector<char> workA(nCapacity), workB(nCapacity);
    StringSink batched;
    MemoryTextSource src(file.data(), file.size());
    int nFailures = ProfileRewriteSettings(src, batched, settings.data(), int(settings.size()),
                                           workA.data(), workB.data(), nCapacity);
    // A full work buffer is a failure the caller sees; otherwise the text is
    // the same.
    if (nFailures == 0 && (nSingleFailures != 0 || batched.out != single))
        abort();
    return 0;
}
