// The change journal's records: formatting, parsing, the last installation's
// state, the uninstall's rules and the set of recorded targets.
#include "journal_format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "strutil.h"

namespace
{

// Field counts of each kind; -1 for letters that are no kind.
int FieldsOf(char cKind)
{
    // The counts include the tag in field 0, so JkValue has 6: tag, root, key, name, type and
    // data. The writer, the parser and the uninstall's rules share this table, so a changed count
    // turns records already on disk into invalid ones, and the parser stops at the first of them.
    switch (cKind) {
    case JkHeader:
    case JkUndoing:
        return 1;
    case JkHandOver:
    case JkAdopted:
    case JkCommit:
    case JkReleased:
        return 0;
    case JkBegin:
    case JkFileNew:
    case JkFolderNew:
    case JkFolderGone:
    case JkProfileSection:
        return 2;
    case JkFileReplaced:
    case JkFileGone:
    case JkKeyNew:
    case JkKeyOurs:
        return 3;
    case JkProfileEntry:
        return 5;
    case JkValue:
        return 6;
    case JkPrinterGone:
        return PRINTER_FIELDS;
    default:
        return -1;
    }
}

// A record whose target is a file or folder path (its second field).
bool PathRecord(char cKind)
{
    switch (cKind) {
    case JkFileNew:
    case JkFileReplaced:
    case JkFileGone:
    case JkFolderNew:
    case JkFolderGone:
        return true;
    default:
        return false;
    }
}

// FNV-1a: a record cut short or changed by a bad sector is told, which is
// all the checksum is for.
uint32_t Checksum(const char *p, size_t n)
{
    // The multiplication wraps modulo 2^32, which unsigned arithmetic defines, so writer and
    // parser get the same sum.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; i++) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 16777619u;
    }
    return h;
}

// The same hash over lower-cased characters, so keys that differ only in ASCII letter case get
// equal hashes. JournalCoverHas compares hashes first and would miss a key without this.
uint32_t ChecksumNoCase(const char *psz)
{
    uint32_t h = 2166136261u;
    for (; *psz; psz++) {
        h ^= static_cast<unsigned char>(AsciiLower(*psz));
        h *= 16777619u;
    }
    return h;
}

bool NeedsEscape(unsigned char c)
{
    // Tab, CR and LF lie below 0x20, so an escaped field can never look like a separator or a line
    // end. Bytes from 0x80 up pass unchanged.
    return c < 0x20 || c == 0x7F || c == '%';
}

// The index of a digit is its value. A strchr in this text also finds the terminating zero, so
// callers rule out a zero character first.
const char HEX[] = "0123456789abcdef";

// Upper-case digits are taken too, which matters to JournalHexDecode; the line parser has already
// limited its digits to those in HEX.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends a field's text, escaped; false when it does not fit.
bool PutEscaped(char *pszLine, size_t nCapacity, size_t *pnUsed, const char *pszText)
{
    // Read as unsigned bytes: a plain char may be negative from 0x80 up and would then count as a
    // control character.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(pszText); *p; p++) {
        size_t nNeed = NeedsEscape(*p) ? 3 : 1;
        // The comparison keeps one byte free after the text. With 13 used of 16, an escape needs 3
        // and is refused, since 13 + 3 reaches 16.
        if (*pnUsed + nNeed >= nCapacity)
            return false;
        if (nNeed == 3) {
            pszLine[(*pnUsed)++] = '%';
            pszLine[(*pnUsed)++] = HEX[*p >> 4];
            pszLine[(*pnUsed)++] = HEX[*p & 15];
        } else {
            pszLine[(*pnUsed)++] = char(*p);
        }
    }
    return true;
}

// Unescapes in place. Only the writer's own form is taken (an escape for
// exactly the characters it escapes, in its lower-case digits), so that a
// record formats back to the line it came from.
bool Unescape(char *psz)
{
    // Writing in place works because pOut never passes p: three characters of an escape become
    // one.
    char *pOut = psz;
    for (char *p = psz; *p; p++) {
        if (*p != '%') {
            if (NeedsEscape(static_cast<unsigned char>(*p)))
                return false;
            *pOut++ = *p;
            continue;
        }
        // The order of the tests matters: a zero at p[1] ends them before p[2] is read past the
        // end of the text.
        if (!p[1] || !p[2] || !strchr(HEX, p[1]) || !strchr(HEX, p[2]))
            return false;
        unsigned char c = static_cast<unsigned char>(HexDigit(p[1]) * 16 + HexDigit(p[2]));
        // "%41" is refused because "A" is written as itself, and "%00" because a zero would end
        // the field early.
        if (c == 0 || !NeedsEscape(c))
            return false;
        *pOut++ = char(c);
        p += 2;
    }
    *pOut = '\0';
    return true;
}

// One line (without its CR LF) into a record; false when it is no valid one.
bool ParseLine(char *pLine, size_t nLength, JournalRecord &r)
{
    // The checksum: the last 8 characters, after a tab.
    if (nLength < 10 || pLine[nLength - 9] != '\t')
        return false;
    uint32_t dwSum = 0;
    // The digits come highest first, so each step shifts the sum by one hex digit.
    for (size_t i = nLength - 8; i < nLength; i++) {
        if (!pLine[i] || !strchr(HEX, pLine[i]))
            return false; // only the writer's own digits
        dwSum = dwSum * 16 + uint32_t(HexDigit(pLine[i]));
    }
    // The sum covers the line still escaped and uncut, so it has to be checked before tabs are
    // replaced and fields unescaped below. A zero inside the body is refused because the string
    // functions would stop at it.
    size_t nBody = nLength - 9;
    if (Checksum(pLine, nBody) != dwSum || memchr(pLine, '\0', nBody))
        return false;
    pLine[nBody] = '\0';
    // The kind, then its fields.
    if (nBody < 1 || (nBody > 1 && pLine[1] != '\t'))
        return false;
    r.cKind = pLine[0];
    int nExpected = FieldsOf(r.cKind);
    if (nExpected < 0)
        return false;
    r.nFields = 0;
    // "C" alone has no fields, while "C" with a tab after it has one empty field and fails the
    // count at the end.
    char *p = nBody > 1 ? pLine + 2 : nullptr;
    while (p) {
        if (r.nFields >= JOURNAL_MAX_FIELDS)
            return false;
        // The field is cut at its tab before it is unescaped; the other way round, a tab restored
        // from "%09" would split it.
        char *pTab = strchr(p, '\t');
        if (pTab)
            *pTab = '\0';
        if (!Unescape(p))
            return false;
        r.apszField[r.nFields++] = p;
        p = pTab ? pTab + 1 : nullptr;
    }
    return r.nFields == nExpected;
}

// A null list counts as empty. An empty text is never found, as an empty entry is what ends the
// list.
bool InList(const char *pszList, const char *pszText)
{
    for (const char *p = pszList; p && *p; p += strlen(p) + 1)
        if (StrEqualNoCase(p, pszText))
            return true;
    return false;
}

} // namespace

int JournalFormatRecord(char *pszLine, size_t nCapacity, char cKind, const char *const *apszFields,
                        int nFields)
{
    // An unknown kind has the count -1 and so matches no real number of fields.
    if (FieldsOf(cKind) != nFields || nCapacity < 16)
        return -1;
    size_t nUsed = 0;
    pszLine[nUsed++] = cKind;
    for (int i = 0; i < nFields; i++) {
        if (nUsed + 1 >= nCapacity)
            return -1;
        pszLine[nUsed++] = '\t';
        if (!PutEscaped(pszLine, nCapacity, &nUsed, apszFields[i] ? apszFields[i] : ""))
            return -1;
    }
    // Room for the tab, 8 digits, CR, LF and the terminating zero, 12 in all. The fields are
    // already in the buffer when this fails, so after -1 its content is no usable line.
    if (nUsed + 12 >= nCapacity)
        return -1;
    uint32_t dwSum = Checksum(pszLine, nUsed);
    pszLine[nUsed++] = '\t';
    // From the top four bits down, leading zeros included: ParseLine finds the checksum by its
    // fixed width of 8.
    for (int nShift = 28; nShift >= 0; nShift -= 4)
        pszLine[nUsed++] = HEX[(dwSum >> nShift) & 15];
    pszLine[nUsed++] = '\r';
    pszLine[nUsed++] = '\n';
    pszLine[nUsed] = '\0';
    return int(nUsed);
}

int JournalRecordsRoom(size_t nLength)
{
    // The shortest record line: a kind, a tab, 8 digits, CR LF.
    return int(nLength / 12 + 1);
}

// Works by length, so the text needs no terminating zero. Records are accepted one by one, and
// *pnValidEnd moves only past an accepted one, so it is the place where a damaged tail begins.
int JournalParse(char *pText, size_t nLength, JournalRecord *aRecords, int nCapacity,
                 size_t *pnValidEnd)
{
    int nRecords = 0;
    size_t nPos = 0;
    *pnValidEnd = 0;
    while (nPos < nLength && nRecords < nCapacity) {
        char *pLine = pText + nPos;
        char *pEnd = static_cast<char *>(memchr(pLine, '\n', nLength - nPos));
        // The test for an empty line comes before pEnd[-1] is read, which would otherwise lie
        // before the line, and at the first line before the text.
        if (!pEnd || pEnd == pLine || pEnd[-1] != '\r')
            break;
        size_t nLine = size_t(pEnd - pLine) - 1;
        if (nLine + 2 > JOURNAL_LINE_MAX)
            break;
        JournalRecord &r = aRecords[nRecords];
        // This and ParseLine change the text even when the line is then refused, so the memory no
        // longer equals the file, neither before nor just after the valid end.
        pEnd[-1] = '\0';
        if (!ParseLine(pLine, nLine, r))
            break;
        // The header comes first and only there.
        bool bHeader = r.cKind == JkHeader;
        // The version is compared as literal text, separately from JOURNAL_VERSION. A header has
        // exactly one field once ParseLine accepts it, so field 0 exists here.
        if (bHeader != (nRecords == 0) || (bHeader && strcmp(r.apszField[0], "1") != 0))
            break;
        r.nOffset = nPos;
        nPos += nLine + 2;
        nRecords++;
        *pnValidEnd = nPos;
    }
    return nRecords;
}

JournalState JournalStateOf(const JournalRecord *aRecords, int nRecords)
{
    JournalState state;
    for (int i = 0; i < nRecords; i++) {
        switch (aRecords[i].cKind) {
        case JkBegin:
            // Everything known of earlier installations is dropped, so the result describes the
            // last one alone. Without any begin record nBegin stays -1.
            state = JournalState();
            state.nBegin = i;
            break;
        case JkHandOver:
            state.bHandedOver = true;
            break;
        case JkAdopted:
            state.bHandedOver = false;
            state.bAdopted = true;
            break;
        case JkCommit:
            state.bCommitted = true;
            break;
        case JkReleased:
            // A release counts only after a commit of the same installation.
            state.bReleased = state.bCommitted;
            break;
        case JkUndoing:
            state.nUndoing = i;
            break;
        default:
            break;
        }
    }
    return state;
}

int JournalHexEncode(const void *pData, size_t nSize, char *pszHex, size_t nCapacity)
{
    // Two digits a byte and the terminating zero: 3 bytes need 7 characters. No data gives an
    // empty text and 0.
    if (nCapacity < nSize * 2 + 1)
        return -1;
    const unsigned char *p = static_cast<const unsigned char *>(pData);
    for (size_t i = 0; i < nSize; i++) {
        pszHex[2 * i] = HEX[p[i] >> 4];
        pszHex[2 * i + 1] = HEX[p[i] & 15];
    }
    pszHex[nSize * 2] = '\0';
    return int(nSize * 2);
}

// "0aFF" gives the two bytes 10 and 255. An odd length or too small a buffer is refused before
// anything is written, but a bad digit is found on the way, with the bytes before it already
// stored.
int JournalHexDecode(const char *pszHex, void *pData, size_t nCapacity)
{
    size_t nLength = strlen(pszHex);
    if (nLength % 2 || nLength / 2 > nCapacity)
        return -1;
    unsigned char *p = static_cast<unsigned char *>(pData);
    for (size_t i = 0; i < nLength / 2; i++) {
        int nHigh = HexDigit(pszHex[2 * i]), nLow = HexDigit(pszHex[2 * i + 1]);
        if (nHigh < 0 || nLow < 0)
            return -1;
        p[i] = static_cast<unsigned char>(nHigh * 16 + nLow);
    }
    return int(nLength / 2);
}

bool JournalPathInside(const char *pszPath, const char *pszFolder)
{
    size_t nFolder = strlen(pszFolder);
    if (nFolder == 0 || strlen(pszPath) < nFolder)
        return false;
    for (size_t i = 0; i < nFolder; i++)
        if (AsciiLower(pszPath[i]) != AsciiLower(pszFolder[i]))
            return false;
    // The prefix must end at a path boundary: "C:\App" holds "C:\App\x" but not "C:\Apple". The
    // folder therefore has to come without a trailing backslash.
    return pszPath[nFolder] == '\0' || pszPath[nFolder] == '\\';
}

JournalUndo JournalUninstallUndo(const JournalRecord &r, const JournalUninstallFacts &facts)
{
    // A begin record has two fields and passes this test; it ends at UndoNothing in the second
    // switch, which has no case for it.
    if (FieldsOf(r.cKind) < 2)
        return UndoNothing; // the control records
    const char *pszTag = r.apszField[0];
    // The installation folder goes as a whole, the user's data with it.
    if (PathRecord(r.cKind) && facts.pszInstallFolder &&
        JournalPathInside(r.apszField[1], facts.pszInstallFolder))
        return UndoNothing;
    bool bOurs = false;
    // The first switch turns the tag into "keep" or "ours", the second combines that with the
    // kind. Any other tag, such as "-", leaves bOurs false.
    switch (pszTag[0]) {
    case 'k':
        return UndoNothing;
    case 'o':
        bOurs = true;
        break;
    case 'd':
        // The name follows the letter directly: for the tag "dFoo" the list is searched for "Foo".
        if (InList(facts.pszDriversInUse, pszTag + 1))
            return UndoNothing;
        bOurs = true;
        break;
    case 'p':
        if (InList(facts.pszPortsInUse, pszTag + 1))
            return UndoNothing;
        bOurs = true;
        break;
    default:
        break;
    }
    switch (r.cKind) {
    case JkFileNew:
        return UndoRemove;
    case JkFileReplaced:
    case JkFileGone:
    case JkValue:
    case JkProfileEntry:
        // A file's backup is released at the commit: without it the file
        // stays. A value or entry that was there gets its old one back.
        return bOurs ? UndoRemove : UndoRestore;
    case JkFolderNew:
    case JkKeyNew:
        return bOurs ? UndoRemove : UndoRemoveIfEmpty;
    case JkProfileSection:
        // Its entries are undone before it: what remains is somebody's.
        return UndoRemoveIfEmpty;
    // The key was there before the installation, so it goes only when claimed as ours.
    case JkKeyOurs:
        return bOurs ? UndoRemove : UndoNothing;
    case JkFolderGone:
        return bOurs ? UndoNothing : UndoRestore;
    default:
        return UndoNothing; // a printer deleted is never brought back
    }
}

void JournalCoverClear(JournalCover &cover)
{
    free(cover.pText);
    free(cover.pHashes);
    free(cover.pOffsets);
    // Back to the empty state, so the cover can be filled again and a second clear frees only null
    // pointers.
    cover = JournalCover();
}

bool JournalCoverKey(char *pszKey, size_t nCapacity, char cClass, const char *pszA,
                     const char *pszB, const char *pszC)
{
    // Missing parts become empty texts and the bars stay: the path C:\A in class "f" gives
    // "f|C:\A||". Keys of different classes differ in their first letter.
    int n = FormatN(pszKey, nCapacity, "%c|%s|%s|%s", cClass, pszA ? pszA : "", pszB ? pszB : "",
                    pszC ? pszC : "");
    return n >= 0;
}

bool JournalCoverHas(const JournalCover &cover, const char *pszKey)
{
    uint32_t h = ChecksumNoCase(pszKey);
    // The hash only saves text comparisons; equal hashes still need equal texts.
    for (int i = 0; i < cover.nKeys; i++)
        if (cover.pHashes[i] == h && StrEqualNoCase(cover.pText + cover.pOffsets[i], pszKey))
            return true;
    return false;
}

bool JournalCoverAdd(JournalCover &cover, const char *pszKey)
{
    if (JournalCoverHas(cover, pszKey))
        return true;
    size_t nLength = strlen(pszKey) + 1;
    if (cover.nUsed + nLength > cover.nCapacity) {
        // Growing beyond the need keeps reallocations rare: from 0, a key of 10 bytes gives 20.
        // The text may move, which is why keys are kept as offsets and not as pointers.
        size_t nNew = (cover.nCapacity + nLength) * 2;
        char *p = static_cast<char *>(realloc(cover.pText, nNew));
        if (!p)
            return false;
        cover.pText = p;
        cover.nCapacity = nNew;
    }
    if (cover.nKeys == cover.nRoom) {
        int nNew = cover.nRoom ? cover.nRoom * 2 : 64;
        uint32_t *pH = static_cast<uint32_t *>(realloc(cover.pHashes, sizeof(uint32_t) * nNew));
        if (!pH)
            return false;
        // Stored at once, as realloc has already freed the old block. nRoom grows only after both
        // arrays have, so a failure in between leaves it true for the smaller one.
        cover.pHashes = pH;
        size_t *pO = static_cast<size_t *>(realloc(cover.pOffsets, sizeof(size_t) * nNew));
        if (!pO)
            return false;
        cover.pOffsets = pO;
        cover.nRoom = nNew;
    }
    memcpy(cover.pText + cover.nUsed, pszKey, nLength);
    cover.pOffsets[cover.nKeys] = cover.nUsed;
    cover.pHashes[cover.nKeys] = ChecksumNoCase(pszKey);
    cover.nKeys++;
    cover.nUsed += nLength;
    return true;
}

// The tag is no part of the key, and files and folders share one class. False also comes back when
// the key does not fit.
bool JournalCoverRecord(JournalCover &cover, const JournalRecord &r)
{
    char szKey[COVER_KEY_MAX];
    bool bKey = true;
    const char *const *f = r.apszField;
    if (PathRecord(r.cKind))
        return JournalCoverKey(szKey, sizeof szKey, COVER_PATH, f[1]) &&
               JournalCoverAdd(cover, szKey);
    switch (r.cKind) {
    case JkKeyNew:
        bKey = JournalCoverKey(szKey, sizeof szKey, COVER_KEY, f[1], f[2]);
        break;
    case JkKeyOurs:
        bKey = JournalCoverKey(szKey, sizeof szKey, COVER_OURS, f[1], f[2]);
        break;
    case JkValue:
        // Type and data are left out: a second write to the same value is the same target.
        bKey = JournalCoverKey(szKey, sizeof szKey, COVER_VALUE, f[1], f[2], f[3]);
        break;
    case JkProfileEntry:
        bKey = JournalCoverKey(szKey, sizeof szKey, COVER_ENTRY, f[1], f[2]);
        break;
    case JkProfileSection:
        bKey = JournalCoverKey(szKey, sizeof szKey, COVER_SECTION, f[1]);
        break;
    case JkPrinterGone:
        bKey = JournalCoverKey(szKey, sizeof szKey, COVER_PRINTER, f[PrnName]);
        break;
    default:
        return true;
    }
    return bKey && JournalCoverAdd(cover, szKey);
}

bool JournalCoverHasNewKey(const JournalCover &cover, const char *pszRoot, const char *pszKey)
{
    char szPath[COVER_KEY_MAX], szCover[COVER_KEY_MAX];
    StrCopyN(szPath, pszKey, sizeof szPath);
    // Tries the key, then each parent: "Software\A\B", "Software\A", "Software". A new parent
    // means that undoing it can take the whole branch along.
    for (;;) {
        if (JournalCoverKey(szCover, sizeof szCover, COVER_KEY, pszRoot, szPath) &&
            JournalCoverHas(cover, szCover))
            return true;
        char *pSlash = strrchr(szPath, '\\');
        if (!pSlash)
            return false;
        *pSlash = '\0';
    }
}
