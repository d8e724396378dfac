// The access rights the installer gives what it makes, where Windows has
// access rights: the table README shows, the security descriptors that
// carry it (Windows' self-relative layout, built byte by byte), and the
// reading of a descriptor that Windows hands back. No Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>

enum RightsKind {
    RightsNone,          // not one of the table's: it inherits from its folder
    RightsProgramFolder, // the installation folder: users read and execute
    RightsDataFolder,    // a folder the application writes into: users modify
    RightsDataFile,      // the configuration file: users modify
    RightsFaxFolder,     // the fax folder: users read; modify on its files
    RightsPrivateFolder, // a folder of the installer's own: nobody but administrators
    RIGHTS_KINDS
};

// Those who get rights; nobody else gets any.
enum Trustee { TrusteeAdministrators, TrusteeSystem, TrusteeUsers, TRUSTEES, TrusteeOther = -1 };

constexpr uint32_t ACCESS_FULL = 0x001F01FF;         // FILE_ALL_ACCESS
constexpr uint32_t ACCESS_MODIFY = 0x001301BF;       // read, write, execute, delete
constexpr uint32_t ACCESS_READ_EXECUTE = 0x001200A9; // read and execute (folders: list)
constexpr uint8_t ACE_OBJECT_INHERIT = 0x01, ACE_CONTAINER_INHERIT = 0x02, ACE_INHERIT_ONLY = 0x08;

struct RightsEntry {
    int nTrustee; // a Trustee
    uint32_t dwAccess;
    uint8_t byFlags; // ACE_... inheritance
};

// The kind's entries, in the order of its access list; their number.
int RightsEntries(RightsKind kind, const RightsEntry **ppEntries);
// What README's table calls the kind ("installation folder", ...).
const char *RightsKindName(RightsKind kind);

// The kind of a path among the installer's own, letter case aside: the
// installation folder, its configuration file, its data folders (data,
// sessions, messages, faxnums, faxin, faxout, queue) and the fax folder.
RightsKind RightsKindOf(const char *pszPath, const char *pszInstallDir, const char *pszIniPath,
                        const char *pszFaxDir);

// A well-known SID, in Windows' binary form; its length, 0 when it does not fit.
size_t TrusteeSid(Trustee trustee, uint8_t *pBuf, size_t nCapacity);
// Which trustee a binary SID is, TrusteeOther for any other; the SID's
// length in *pnLength (0 when the bytes hold no whole SID).
int TrusteeOfSid(const uint8_t *pSid, size_t nSize, size_t *pnLength);

// A self-relative security descriptor: owner Administrators, the kind's
// access list; bProtected (Windows 2000 and later) keeps the parent's rights
// from being inherited later. Its size, 0 when it does not fit.
size_t BuildSecurityDescriptor(RightsKind kind, bool bProtected, uint8_t *pBuf, size_t nCapacity);

// The entries of a self-relative descriptor's access list (allowed entries;
// a denying or other entry counts with nTrustee TrusteeOther and access 0).
// Their number, or -1 when the bytes are no valid descriptor; at most
// nCapacity are stored. *pnOwner gets the owner's Trustee (or TrusteeOther,
// or -2 when there is none).
int ReadSecurityDescriptor(const uint8_t *pSd, size_t nSize, int *pnOwner, RightsEntry *pEntries,
                           int nCapacity);

// README's words for what the entries grant one trustee: "full control",
// "modify", "read and execute", with " on its files" for rights that only
// files below inherit, joined by "; "; "none" for nothing.
void DescribeRights(const RightsEntry *pEntries, int nEntries, int nTrustee, char *pszText,
                    size_t nCapacity);
