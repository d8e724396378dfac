// The fuzz targets' sink for the configuration writer: all it writes, in a string.
#pragma once

#include "common/profile_engine.h"

#include <string>

class StringSink final : public ProfileSink
{
  public:
    bool Write(const char *pszText, int) override
    {
        out += pszText;
        return true;
    }
    std::string out;
};
