// The packed tables compiled into the program as arrays (native builds).
// No Win32 here.
#include "packed_tables.h"

#include "../install/payload_codec.h"

extern const unsigned char PACKED_TEXTS[], PACKED_HELP_TEXT[], PACKED_MODEM_CATALOGUE[];
extern const unsigned PACKED_TEXTS_SIZE, PACKED_HELP_TEXT_SIZE, PACKED_MODEM_CATALOGUE_SIZE;

char *UnpackTable(PackedTable nTable, size_t *pnSize)
{
    static const struct {
        const unsigned char *pData;
        const unsigned *pnSize;
    } s_aTables[] = {{PACKED_TEXTS, &PACKED_TEXTS_SIZE},
                     {PACKED_HELP_TEXT, &PACKED_HELP_TEXT_SIZE},
                     {PACKED_MODEM_CATALOGUE, &PACKED_MODEM_CATALOGUE_SIZE}};
    return PayloadUnpackOne(s_aTables[nTable].pData, *s_aTables[nTable].pnSize, pnSize);
}
