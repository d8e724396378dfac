// The packed tables as RCDATA resources of the running program (tables.rc,
// made by the build), read in place.
#include "packed_tables.h"

#include "../install/payload_stream.h"

char *UnpackTable(PackedTable nTable, size_t *pnSize)
{
    static const char *const s_apszName[] = {"VLMTEXTS", "VLMHELP", "VLMMODEMS"};
    const void *pPacked;
    DWORD dwPacked;
    if (!LockPackedStream(s_apszName[nTable], RT_RCDATA, &pPacked, &dwPacked))
        return nullptr;
    return PayloadUnpackOne(pPacked, dwPacked, pnSize);
}
