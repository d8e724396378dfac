// The program's large texts and tables, each packed by the build into a
// stream of one entry (tools/payload/pack_tables.py). The Windows programs
// carry them as resources, beside the payload; the native builds as arrays.
// No Win32 here.
#pragma once

#include <cstddef>

enum PackedTable { TABLE_TEXTS, TABLE_HELP_TEXT, TABLE_MODEMS };

// The table unpacked into a new block (free it); null when it is missing,
// damaged, or memory is short.
char *UnpackTable(PackedTable nTable, size_t *pnSize);
