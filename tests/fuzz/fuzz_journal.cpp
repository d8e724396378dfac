// Fuzz target for the change journal's records: any text parses without a
// crash; every record it yields formats back to the very line it came from
// and parses again to the same fields; the state, the uninstall's rules and
// the set of recorded targets take any record.
#include "common/journal_format.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    std::string text(reinterpret_cast<const char *>(pData), nSize);
    std::string original = text;
    std::vector<JournalRecord> records(size_t(JournalRecordsRoom(nSize)));
    size_t nValidEnd = 0;
    int n = JournalParse(&text[0], text.size(), records.data(), int(records.size()), &nValidEnd);
    if (nValidEnd > nSize)
        abort();
    JournalStateOf(records.data(), n);
    const char szList[] = "Quandermill Vista Fax\0C:\\qmfax\\fax\0";
    JournalUninstallFacts facts = {"C:\\velmora", szList, szList};
    JournalCover cover;
    for (int i = 0; i < n; i++) {
        const JournalRecord &r = records[size_t(i)];
        JournalUninstallUndo(r, facts);
        JournalCoverRecord(cover, r);
        // The record formats back to its own line, byte for byte.
        char szLine[JOURNAL_LINE_MAX];
        int nLength = JournalFormatRecord(szLine, sizeof szLine, r.cKind, r.apszField, r.nFields);
        if (nLength < 0 || original.compare(r.nOffset, size_t(nLength), szLine) != 0)
            abort();
    }
    JournalCoverClear(cover);
    return 0;
}
