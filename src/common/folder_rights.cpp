// The rights table and the security descriptors that carry it.
#include "folder_rights.h"

#include <cstring>

#include "strutil.h"

namespace
{

// Both inherit bits (0x03): the entry applies to the folder itself and passes to files and
// subfolders.
constexpr uint8_t ALL = ACE_OBJECT_INHERIT | ACE_CONTAINER_INHERIT;
// Inherit-only (0x09 in all): the entry has no effect on the folder that carries it and reaches
// only the files below.
constexpr uint8_t FILES_ONLY = ACE_OBJECT_INHERIT | ACE_INHERIT_ONLY;

const RightsEntry PROGRAM_FOLDER[] = {{TrusteeAdministrators, ACCESS_FULL, ALL},
                                      {TrusteeSystem, ACCESS_FULL, ALL},
                                      {TrusteeUsers, ACCESS_READ_EXECUTE, ALL}};
const RightsEntry DATA_FOLDER[] = {{TrusteeAdministrators, ACCESS_FULL, ALL},
                                   {TrusteeSystem, ACCESS_FULL, ALL},
                                   {TrusteeUsers, ACCESS_MODIFY, ALL}};
const RightsEntry DATA_FILE[] = {{TrusteeAdministrators, ACCESS_FULL, 0},
                                 {TrusteeSystem, ACCESS_FULL, 0},
                                 {TrusteeUsers, ACCESS_MODIFY, 0}};
// Users need two entries here. The first lets them list and read the folder and its subfolders;
// the second gives modify to the files in them without giving the right to change the folders
// themselves.
const RightsEntry FAX_FOLDER[] = {{TrusteeAdministrators, ACCESS_FULL, ALL},
                                  {TrusteeSystem, ACCESS_FULL, ALL},
                                  {TrusteeUsers, ACCESS_READ_EXECUTE, ACE_CONTAINER_INHERIT},
                                  {TrusteeUsers, ACCESS_MODIFY, FILES_ONLY}};
// No entry for users: an access list grants nothing to those it does not name.
const RightsEntry PRIVATE_FOLDER[] = {{TrusteeAdministrators, ACCESS_FULL, ALL},
                                      {TrusteeSystem, ACCESS_FULL, ALL}};

// One row of the table: the name shown for a kind, its entries and their number.
struct KindRow {
    const char *pszName;
    const RightsEntry *pEntries;
    int nEntries;
};
// Counts the entries from the array's size, so it must be given the array itself; a pointer would
// give a wrong number.
#define VLM_ROW(name, entries)                                                                     \
    {                                                                                              \
        name, entries, int(sizeof entries / sizeof entries[0])                                     \
    }
// Indexed by RightsKind, so the rows must keep the order of the enumeration. Row 0 has no entries
// and also serves values outside the range.
const KindRow KINDS[RIGHTS_KINDS] = {{"", nullptr, 0},
                                     VLM_ROW("installation folder", PROGRAM_FOLDER),
                                     VLM_ROW("data folders", DATA_FOLDER),
                                     VLM_ROW("configuration file", DATA_FILE),
                                     VLM_ROW("fax folder", FAX_FOLDER),
                                     VLM_ROW("private folders", PRIVATE_FOLDER)};
#undef VLM_ROW

// The folders of the installation that the application writes into.
const char *const DATA_FOLDERS[] = {"data",  "sessions", "messages", "faxnums",
                                    "faxin", "faxout",   "queue"};

// S-1-5-32-544, S-1-5-18, S-1-5-32-545: NT authority (5), then the
// sub-authorities.
const uint32_t SID_PARTS[TRUSTEES][2] = {{32, 544}, {18, 0}, {32, 545}};
// How many of the two columns above count for each trustee; the system's second value is only
// filler.
const int SID_COUNTS[TRUSTEES] = {2, 1, 2};

// Windows' layout is little-endian. Writing byte by byte gives that order on any host and needs no
// alignment: 0x8004 is stored as 04 80.
void Put16(uint8_t *p, unsigned n)
{
    p[0] = uint8_t(n);
    p[1] = uint8_t(n >> 8);
}

void Put32(uint8_t *p, uint32_t n)
{
    for (int i = 0; i < 4; i++)
        p[i] = uint8_t(n >> (8 * i));
}

unsigned Get16(const uint8_t *p)
{
    return p[0] | unsigned(p[1]) << 8;
}

uint32_t Get32(const uint8_t *p)
{
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The descriptor's header holds revision, control bits and four offsets: owner at 4, group at 8,
// system list at 12, access list at 16. An entry's 8 bytes are type, flags, size and access mask;
// its SID follows them.
constexpr size_t SD_HEADER = 20, ACL_HEADER = 8, ACE_HEADER = 8;
constexpr unsigned SE_DACL_PRESENT = 0x0004, SE_DACL_PROTECTED = 0x1000, SE_SELF_RELATIVE = 0x8000;
constexpr uint8_t ACL_REVISION = 2, ACCESS_ALLOWED = 0;

} // namespace

int RightsEntries(RightsKind kind, const RightsEntry **ppEntries)
{
    int n = kind > RightsNone && kind < RIGHTS_KINDS ? kind : RightsNone;
    *ppEntries = KINDS[n].pEntries;
    return KINDS[n].nEntries;
}

const char *RightsKindName(RightsKind kind)
{
    return KINDS[kind > RightsNone && kind < RIGHTS_KINDS ? kind : RightsNone].pszName;
}

// Exact matches come before the data folders, so a fax folder set to the installation's own faxin
// gets the fax folder's rights, not those of a data folder. pszInstallDir must come without a
// trailing backslash, or the separator test below finds no data folder.
RightsKind RightsKindOf(const char *pszPath, const char *pszInstallDir, const char *pszIniPath,
                        const char *pszFaxDir)
{
    if (StrEqualNoCase(pszPath, pszInstallDir))
        return RightsProgramFolder;
    if (StrEqualNoCase(pszPath, pszIniPath))
        return RightsDataFile;
    if (StrEqualNoCase(pszPath, pszFaxDir))
        return RightsFaxFolder;
    size_t nDir = strlen(pszInstallDir);
    // The separator test keeps C:\APPOLD\data from passing as part of C:\APP. Only a direct child
    // can match: for C:\APP\data\x the rest is data\x, which equals none of the names, and the
    // path stays RightsNone.
    if (nDir && StrStartsNoCase(pszPath, pszInstallDir) && pszPath[nDir] == '\\')
        for (const char *pszName : DATA_FOLDERS)
            if (StrEqualNoCase(pszPath + nDir + 1, pszName))
                return RightsDataFolder;
    return RightsNone;
}

size_t TrusteeSid(Trustee trustee, uint8_t *pBuf, size_t nCapacity)
{
    if (trustee < 0 || trustee >= TRUSTEES)
        return 0;
    int nCount = SID_COUNTS[trustee];
    // Eight fixed bytes and four for each sub-authority: 16 for the administrators and the users,
    // 12 for the system.
    size_t nLength = 8 + 4 * size_t(nCount);
    if (nLength > nCapacity)
        return 0;
    // The authority is a six-byte number in bytes 2 to 7 with the highest byte first, unlike the
    // sub-authorities, so the 5 goes into the last of them. The administrators come out as 01 02
    // 00 00 00 00 00 05, 20 00 00 00, 20 02 00 00.
    memset(pBuf, 0, 8);
    pBuf[0] = 1; // revision
    pBuf[1] = uint8_t(nCount);
    pBuf[7] = 5; // NT authority
    for (int i = 0; i < nCount; i++)
        Put32(pBuf + 8 + 4 * i, SID_PARTS[trustee][i]);
    return nLength;
}

// Builds each known SID and compares the bytes. The length tells malformed input from a stranger:
// both give TrusteeOther, but a whole SID of someone else has its length set, while broken bytes
// leave it 0.
int TrusteeOfSid(const uint8_t *pSid, size_t nSize, size_t *pnLength)
{
    *pnLength = 0;
    // The size test comes first so that the revision and count bytes exist before they are read.
    // Fifteen is the most sub-authorities a SID can have.
    if (nSize < 8 || pSid[0] != 1 || pSid[1] > 15 || nSize < 8 + 4 * size_t(pSid[1]))
        return TrusteeOther;
    *pnLength = 8 + 4 * size_t(pSid[1]);
    for (int t = 0; t < TRUSTEES; t++) {
        uint8_t abSid[16];
        size_t nLength = TrusteeSid(Trustee(t), abSid, sizeof abSid);
        if (nLength == *pnLength && memcmp(abSid, pSid, nLength) == 0)
            return t;
    }
    return TrusteeOther;
}

// Lays out header, owner, access list header and entries in that order, each checked against the
// capacity before it is written. For the installation folder the owner starts at 20 and the list
// at 36; its entries take 24, 20 and 24 bytes from 44 on, 112 in all. When 0 is returned the
// buffer may be partly filled.
size_t BuildSecurityDescriptor(RightsKind kind, bool bProtected, uint8_t *pBuf, size_t nCapacity)
{
    const RightsEntry *pEntries;
    int nEntries = RightsEntries(kind, &pEntries);
    if (!nEntries || nCapacity < SD_HEADER)
        return 0;
    // Zeroing the header also leaves the group and system list offsets 0, which means that neither
    // is present.
    memset(pBuf, 0, SD_HEADER);
    pBuf[0] = 1; // revision
    Put16(pBuf + 2, SE_SELF_RELATIVE | SE_DACL_PRESENT | (bProtected ? SE_DACL_PROTECTED : 0));
    size_t nOwner = TrusteeSid(TrusteeAdministrators, pBuf + SD_HEADER, nCapacity - SD_HEADER);
    if (!nOwner)
        return 0;
    Put32(pBuf + 4, uint32_t(SD_HEADER));
    size_t nAcl = SD_HEADER + nOwner, nUsed = nAcl + ACL_HEADER;
    if (nUsed > nCapacity)
        return 0;
    for (int i = 0; i < nEntries; i++) {
        uint8_t *pAce = pBuf + nUsed;
        // This test must precede the subtraction below: the sizes are unsigned, and a negative
        // rest would wrap to a huge capacity.
        if (nUsed + ACE_HEADER > nCapacity)
            return 0;
        size_t nSid = TrusteeSid(Trustee(pEntries[i].nTrustee), pAce + ACE_HEADER,
                                 nCapacity - nUsed - ACE_HEADER);
        if (!nSid)
            return 0;
        pAce[0] = ACCESS_ALLOWED;
        pAce[1] = pEntries[i].byFlags;
        Put16(pAce + 2, unsigned(ACE_HEADER + nSid));
        Put32(pAce + 4, pEntries[i].dwAccess);
        nUsed += ACE_HEADER + nSid;
    }
    uint8_t *pAcl = pBuf + nAcl;
    pAcl[0] = ACL_REVISION;
    pAcl[1] = 0;
    // The list's size is known only after its entries are written, so its header is filled in
    // last.
    Put16(pAcl + 2, unsigned(nUsed - nAcl));
    Put16(pAcl + 4, unsigned(nEntries));
    Put16(pAcl + 6, 0);
    Put32(pBuf + 16, uint32_t(nAcl));
    return nUsed;
}

// Every offset and size comes from the bytes themselves and is checked against what is left before
// it is followed.
int ReadSecurityDescriptor(const uint8_t *pSd, size_t nSize, int *pnOwner, RightsEntry *pEntries,
                           int nCapacity)
{
    *pnOwner = -2;
    if (nSize < SD_HEADER || pSd[0] != 1 || !(Get16(pSd + 2) & SE_SELF_RELATIVE))
        return -1;
    size_t nOwner = Get32(pSd + 4), nAcl = Get32(pSd + 16), nLength;
    // An owner offset of 0 means that there is none, and *pnOwner stays -2.
    if (nOwner) {
        if (nOwner >= nSize)
            return -1;
        *pnOwner = TrusteeOfSid(pSd + nOwner, nSize - nOwner, &nLength);
        if (!nLength)
            return -1;
    }
    if (!(Get16(pSd + 2) & SE_DACL_PRESENT) || !nAcl)
        return 0;
    // Written as a subtraction after the first comparison, so that a huge offset cannot overflow a
    // sum and pass.
    if (nAcl > nSize || nSize - nAcl < ACL_HEADER)
        return -1;
    const uint8_t *pAcl = pSd + nAcl;
    size_t nAclSize = Get16(pAcl + 2), nAces = Get16(pAcl + 4), nPos = ACL_HEADER;
    if (nAclSize < ACL_HEADER || nAclSize > nSize - nAcl)
        return -1;
    int nFound = 0;
    for (size_t i = 0; i < nAces; i++) {
        // nPos never exceeds nAclSize, since each entry's size is checked against the rest before
        // it is added; the subtraction cannot wrap.
        if (nAclSize - nPos < ACE_HEADER)
            return -1;
        const uint8_t *pAce = pAcl + nPos;
        size_t nAce = Get16(pAce + 2);
        if (nAce < ACE_HEADER || nAce > nAclSize - nPos)
            return -1;
        // Only the inheritance bits are kept. The 0x10 that Windows sets on an entry inherited
        // from the parent is dropped, so such an entry compares equal to one of the table's.
        RightsEntry entry = {TrusteeOther, 0, uint8_t(pAce[1] & 0x0F)};
        if (pAce[0] == ACCESS_ALLOWED) {
            entry.nTrustee = TrusteeOfSid(pAce + ACE_HEADER, nAce - ACE_HEADER, &nLength);
            if (!nLength)
                return -1;
            entry.dwAccess = Get32(pAce + 4);
        }
        // Counting goes on when the array is full: five entries with room for four store four and
        // return 5. A caller must limit its own loop to nCapacity.
        if (nFound < nCapacity)
            pEntries[nFound] = entry;
        nFound++;
        nPos += nAce;
    }
    return nFound;
}

void DescribeRights(const RightsEntry *pEntries, int nEntries, int nTrustee, char *pszText,
                    size_t nCapacity)
{
    // Must be empty at the start: the separator and the final "none" both depend on whether any
    // text has been added.
    StrCopyN(pszText, "", nCapacity);
    for (int i = 0; i < nEntries; i++) {
        const RightsEntry &e = pEntries[i];
        if (e.nTrustee != nTrustee)
            continue;
        char szPart[64];
        const char *pszAccess = e.dwAccess == ACCESS_FULL           ? "full control"
                                : e.dwAccess == ACCESS_MODIFY       ? "modify"
                                : e.dwAccess == ACCESS_READ_EXECUTE ? "read and execute"
                                                                    : nullptr;
        if (pszAccess)
            StrCopyN(szPart, pszAccess, sizeof szPart);
        else
            FormatN(szPart, sizeof szPart, "access 0x%08lX",
                    static_cast<unsigned long>(e.dwAccess));
        // Inherit-only without container inheritance is FILES_ONLY: 0x09 leaves 0x08 after the
        // mask, while ALL (0x03) leaves 0x02. The fax folder thus reads "read and execute; modify
        // on its files" for users.
        if ((e.byFlags & (ACE_INHERIT_ONLY | ACE_CONTAINER_INHERIT)) == ACE_INHERIT_ONLY)
            StrCatN(szPart, " on its files", sizeof szPart);
        if (*pszText)
            StrCatN(pszText, "; ", nCapacity);
        StrCatN(pszText, szPart, nCapacity);
    }
    if (!*pszText)
        StrCopyN(pszText, "none", nCapacity);
}
