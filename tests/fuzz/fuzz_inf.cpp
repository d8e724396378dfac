// Fuzz target for the line tests of the printer INF editing: any piece or
// line, of any length the reader hands over. Nothing may crash, and each
// test agrees with a plain reading of its rule.
#include "common/strutil.h"
#include "printer/inf_text.h"

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    std::string line(reinterpret_cast<const char *>(pData), nSize);
    line = line.substr(0, std::min(line.find('\0'), size_t(INF_PIECE_MAX - 1)));
    const char *psz = line.c_str();
    if (InfPieceHasMaker9x(psz) != (line.find("\"Quandermill\"\r\n") != std::string::npos) ||
        InfLineHasMakerNt(psz) != (line.find("\"Quandermill\"") != std::string::npos))
        abort();
    if (InfPieceIsManufacturer9x(psz) != StrStartsNoCase(psz, "[Manufacturer]\r\n"))
        abort();
    // The NT header: blanks before it, then only blanks up to the line's end.
    size_t nStart = line.find_first_not_of(" \t");
    bool bHeader = nStart != std::string::npos && StrStartsNoCase(psz + nStart, "[Manufacturer]");
    if (bHeader) {
        size_t nRest = line.find_first_not_of(" \t", nStart + 14);
        bHeader = nRest == std::string::npos || line[nRest] == '\r' || line[nRest] == '\n';
    }
    if (InfLineIsManufacturerNt(psz) != bHeader)
        abort();
    return 0;
}
