// The installation help text shown by the Help buttons of the wizard pages.
// No Win32 here.
#include "helptext.h"

#include "../common/packed_tables.h"
#include "../common/strutil.h"
#include "../common/vendor.h"

#include <cstring>

namespace
{

// In helptext.txt, {PORT} stands for the printer port path, {SUPPORT} for the
// support contacts.
const char SUPPORT_CONTACTS[] = VLM_SUPPORT_PHONE ", " VLM_PRODUCT_URL;

} // namespace

size_t BuildInstallHelpText(char *pszBuf, size_t nCapacity, const char *pszPort)
{
    if (!nCapacity)
        return 0;
    static const struct {
        const char *pszToken, *pszValue;
    } s_aTokens[] = {{"{PORT}", nullptr}, {"{SUPPORT}", SUPPORT_CONTACTS}};
    // Unpacked when first shown; without memory for it the text is empty.
    static char *s_pszTemplate = nullptr;
    size_t nTemplate = 0;
    if (!s_pszTemplate)
        s_pszTemplate = UnpackTable(TABLE_HELP_TEXT, &nTemplate);
    size_t nLen = 0;
    for (const char *p = s_pszTemplate ? s_pszTemplate : ""; *p;) {
        const char *pszValue = nullptr;
        size_t nSkip = 1;
        for (const auto &t : s_aTokens) {
            size_t n = strlen(t.pszToken);
            if (StrStartsNoCase(p, t.pszToken)) {
                pszValue = t.pszValue ? t.pszValue : pszPort;
                nSkip = n;
            }
        }
        const char *pszCopy = pszValue ? pszValue : p;
        size_t nCopy = pszValue ? strlen(pszValue) : 1;
        for (size_t i = 0; i < nCopy && nLen + 1 < nCapacity; i++)
            pszBuf[nLen++] = pszCopy[i];
        p += nSkip;
    }
    pszBuf[nLen] = '\0';
    return nLen;
}
