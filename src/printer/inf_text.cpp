// Line tests for the printer INF edits.
#include "inf_text.h"

#include <cstring>

#include "../common/strutil.h"

namespace
{
const char *SkipBlanks(const char *psz)
{
    while (*psz == ' ' || *psz == '\t')
        psz++;
    return psz;
}
} // namespace

bool InfPieceHasMaker9x(const char *pszPiece)
{
    // A maker's name followed by other text, or ended by a bare LF, does not count.
    return strstr(pszPiece, "\"Quandermill\"\r\n") != nullptr;
}

bool InfPieceIsManufacturer9x(const char *pszPiece)
{
    return StrStartsNoCase(pszPiece, "[Manufacturer]\r\n");
}

bool InfLineHasMakerNt(const char *pszLine)
{
    return strstr(pszLine, "\"Quandermill\"") != nullptr;
}

bool InfLineIsManufacturerNt(const char *pszLine)
{
    const char *psz = SkipBlanks(pszLine);
    if (!StrStartsNoCase(psz, "[Manufacturer]"))
        return false;
    // Only blanks may stand between the header and the line end: "[Manufacturer] \r\n" passes,
    // while "[Manufacturer]x" stops at the x and fails.
    psz = SkipBlanks(psz + strlen("[Manufacturer]"));
    return *psz == '\0' || *psz == '\r' || *psz == '\n';
}
