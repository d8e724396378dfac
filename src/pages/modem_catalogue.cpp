// Built-in catalogue of fax modems: list names, init strings and flow control.
// The table itself is modem_catalogue.txt, packed into the program by the
// build (tools/payload/pack_tables.py) and unpacked here when first asked, on
// the GUI thread, which alone asks. No Win32 here.
#include "modem_catalogue.h"

#include <cstring>

#include "../common/packed_tables.h"

namespace
{

struct Catalogue {
    char *pText = nullptr; // the unpacked layout; the pointers below lead into it
    const char *apszName[MODEM_CATALOGUE_SIZE];
    const char *apszInit[MODEM_CATALOGUE_SIZE];
    uint16_t awFlow[MODEM_CATALOGUE_SIZE];
};

Catalogue s_catalogue;

// Walks the layout pack_tables.py writes; false when it is not that.
bool Index(Catalogue &c, const char *p, const char *pEnd)
{
    if (pEnd - p < 4)
        return false;
    const unsigned char *pb = reinterpret_cast<const unsigned char *>(p);
    const int nModems = pb[0] | pb[1] << 8, nStrings = pb[2] | pb[3] << 8;
    if (nModems != MODEM_CATALOGUE_SIZE || nStrings < 1 || nStrings > 255)
        return false;
    p += 4;
    const char *apszString[255];
    uint16_t awStringFlow[255];
    for (int i = 0; i < nStrings + nModems; i++) {
        const char *pszEnd =
            p < pEnd ? static_cast<const char *>(memchr(p + 1, 0, size_t(pEnd - p - 1))) : nullptr;
        if (!pszEnd)
            return false;
        const unsigned char by = static_cast<unsigned char>(*p);
        if (i < nStrings) {
            apszString[i] = p + 1;
            awStringFlow[i] = by;
        } else {
            if (by >= nStrings)
                return false;
            c.apszName[i - nStrings] = p + 1;
            c.apszInit[i - nStrings] = apszString[by];
            c.awFlow[i - nStrings] = awStringFlow[by];
        }
        p = pszEnd + 1;
    }
    return p == pEnd;
}

const Catalogue *Get()
{
    Catalogue &c = s_catalogue;
    if (!c.pText) {
        size_t nSize = 0;
        c.pText = UnpackTable(TABLE_MODEMS, &nSize);
        // Out of memory: every modem the common string, with no name.
        if (!c.pText || !Index(c, c.pText, c.pText + nSize)) {
            for (int i = 0; i < MODEM_CATALOGUE_SIZE; i++) {
                c.apszName[i] = "";
                c.apszInit[i] = MODEM_COMMON_INIT;
                c.awFlow[i] = 1;
            }
        }
    }
    return &c;
}

} // namespace

const char *ModemCatalogueName(int nIndex)
{
    if (nIndex < 0 || nIndex >= MODEM_CATALOGUE_SIZE)
        return nullptr;
    return Get()->apszName[nIndex];
}

bool ModemCatalogueLookup(int nIndex, const char **ppszInitString, uint16_t *pwFlowControl)
{
    if (nIndex < 0 || nIndex >= MODEM_CATALOGUE_SIZE)
        return false;
    const Catalogue *c = Get();
    if (ppszInitString)
        *ppszInitString = c->apszInit[nIndex];
    if (pwFlowControl)
        *pwFlowControl = c->awFlow[nIndex];
    return true;
}
