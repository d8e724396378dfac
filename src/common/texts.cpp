// The packed texts of the program. No Win32 here.
#include "texts.h"

#include "packed_tables.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

const char *TextOf(TextId nId)
{
    // The texts one after the other, each ended with a zero; unpacked once
    // and kept until the program ends. Threads that ask first at the same
    // time both unpack, and one keeps its copy.
    static std::atomic<const char *> s_pszTexts;
    const char *p = s_pszTexts.load();
    if (!p) {
        size_t nSize;
        char *pNew = UnpackTable(TABLE_TEXTS, &nSize);
        if (!pNew)
            return "";
        if (s_pszTexts.compare_exchange_strong(p, pNew))
            p = pNew;
        else
            free(pNew);
    }
    for (int i = 0; i < nId; i++)
        p += strlen(p) + 1;
    return p;
}
