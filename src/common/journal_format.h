// The change journal's record format, the state of its last installation and
// the rules of undoing a record. No Win32 here.
//
// The journal is a text file of records, one a line: a kind letter, its
// fields and a checksum, separated by tabs, ended by CR LF. A field escapes
// "%", tabs, line breaks and other control characters as %XX. A line whose
// checksum does not match (a record cut by a power loss) and everything after
// it do not count: each record is written and flushed before the change it
// describes, so a cut record describes a change that was never made.
//
// The first record is the header. Each installation adds a begin record,
// then a record for every change before it is made, and ends with a commit
// record; a rollback cuts the file back to its begin record. So the journal
// of an installed product holds every installation since the first one, and
// undoing all its records in reverse order leads back to the computer before
// the first.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int JOURNAL_VERSION = 1;
constexpr int JOURNAL_MAX_FIELDS = 16;
// A record's line at most: a printer's fields or a registry value in hex.
constexpr size_t JOURNAL_LINE_MAX = 16384;
// The largest registry value the journal keeps (the installer writes none
// larger than this).
constexpr size_t JOURNAL_VALUE_MAX = 2048;
// A cover key (a kind letter and up to three texts of a path's size).
constexpr size_t COVER_KEY_MAX = 1024;

enum JournalKind : char {
    JkHeader = 'J',         // format version
    JkBegin = 'B',          // an installation begins: its stamp, the journal's time before
    JkHandOver = 'H',       // the first stage hands over to its copy
    JkAdopted = 'A',        // the copy has taken over
    JkCommit = 'C',         // the installation is complete
    JkReleased = 'K',       // its backups are deleted
    JkUndoing = 'U',        // rolled back but for this file: its running program
    JkFileNew = 'F',        // tag, path: no file was there
    JkFileReplaced = 'R',   // tag, path, backup: the old file was moved there
    JkFileGone = 'G',       // tag, path, backup: a file deleted (moved there)
    JkFolderNew = 'D',      // tag, path: no folder was there
    JkFolderGone = 'E',     // tag, path: an empty folder that is removed
    JkKeyNew = 'N',         // tag, root, key: no registry key was there
    JkKeyOurs = 'O',        // tag, root, key: a key that was there and is ours
    JkValue = 'V',          // tag, root, key, name, type ("-": none), data in hex
    JkProfileEntry = 'W',   // tag, section, key, "1" or "0" (was there), value
    JkProfileSection = 'X', // tag, section: a WIN.INI section that was not there
    JkPrinterGone = 'P',    // tag and the printer's level-2 fields (below)
};

// The fields of a deleted printer's record, after the tag.
enum JournalPrinterField {
    PrnName = 1,
    PrnShare,
    PrnPort,
    PrnDriver,
    PrnComment,
    PrnLocation,
    PrnSepFile,
    PrnProcessor,
    PrnDatatype,
    PrnParameters,
    PrnAttributes,
    PrnPriority,
    PrnDefaultPriority,
    PrnStartTime,
    PrnUntilTime,
    PRINTER_FIELDS // 16 with the tag
};

// Tags (field 0 of every change): what the uninstall does with the change.
//   "-"        undoes it as a rollback does, where that leaves nothing of ours
//   "k"        keeps it: the user's data, the system's shared files
//   "o"        removes the thing, whatever was there before: it is ours
//   "d<name>"  as "o", unless a printer still uses the driver <name>
//   "p<port>"  as "o", unless a printer still prints to the port <port>
#define JOURNAL_TAG_PLAIN "-"
#define JOURNAL_TAG_KEEP "k"
#define JOURNAL_TAG_OURS "o"
#define JOURNAL_TAG_DRIVER "d"
#define JOURNAL_TAG_PORT "p"

struct JournalRecord {
    char cKind;
    int nFields; // after the kind
    const char *apszField[JOURNAL_MAX_FIELDS];
    size_t nOffset; // of the line in the file
};

// One record as a line with its checksum and CR LF into pszLine. Returns its
// length, or -1 when it does not fit or the kind and field count disagree.
int JournalFormatRecord(char *pszLine, size_t nCapacity, char cKind, const char *const *apszFields,
                        int nFields);

// Parses the journal's text in place (lines are cut and unescaped; the
// records point into the text). Stops at the first line that is not a whole,
// valid record, and at nCapacity records. *pnValidEnd gets the length of the
// valid part. A text that does not begin with the header gives 0 records.
int JournalParse(char *pText, size_t nLength, JournalRecord *aRecords, int nCapacity,
                 size_t *pnValidEnd);
// Records a text of that length can hold at most.
int JournalRecordsRoom(size_t nLength);

// The last installation of a parsed journal.
struct JournalState {
    int nBegin = -1; // index of its begin record; -1: none
    bool bCommitted = false;
    bool bReleased = false;
    bool bHandedOver = false; // handed over and not yet taken over
    bool bAdopted = false;
    int nUndoing = -1; // its rollback, said already, waits for one file: the record
};
JournalState JournalStateOf(const JournalRecord *aRecords, int nRecords);

// Registry data as hex digits and back. Encode returns the length written or
// -1; decode returns the byte count or -1 for a text that is no hex.
int JournalHexEncode(const void *pData, size_t nSize, char *pszHex, size_t nCapacity);
int JournalHexDecode(const char *pszHex, void *pData, size_t nCapacity);

// What undoing a record does.
enum JournalUndo {
    UndoNothing,
    UndoRestore,       // back to what was there before the change
    UndoRemove,        // remove the thing, with what is in it
    UndoRemoveIfEmpty, // remove a folder, key or section only when empty
};

// What the uninstall knows of the computer when it works from the journal.
struct JournalUninstallFacts {
    const char *pszInstallFolder; // what is inside goes with the folder
    // Driver names and ports that remaining printers use: each text followed
    // by a zero, the list ended by one more zero.
    const char *pszDriversInUse;
    const char *pszPortsInUse;
};
// The rollback restores every change; the uninstall decides by the tag.
JournalUndo JournalUninstallUndo(const JournalRecord &r, const JournalUninstallFacts &facts);
// Whether a path lies in the folder (or is the folder), letter case aside.
bool JournalPathInside(const char *pszPath, const char *pszFolder);

// The targets one installation has recorded: a later change of the same
// target needs no record of its own, since undoing the first one restores
// what was there before the installation.
struct JournalCover {
    char *pText = nullptr; // the keys, each ended by a zero
    size_t nUsed = 0, nCapacity = 0;
    uint32_t *pHashes = nullptr;
    size_t *pOffsets = nullptr;
    int nKeys = 0, nRoom = 0;
};
void JournalCoverClear(JournalCover &cover);
// The cover key of a file or folder path, a registry key or value, or a
// WIN.INI entry or section: kind letter and parts (letter case does not
// count). False when it does not fit.
bool JournalCoverKey(char *pszKey, size_t nCapacity, char cClass, const char *pszA,
                     const char *pszB = nullptr, const char *pszC = nullptr);
bool JournalCoverHas(const JournalCover &cover, const char *pszKey);
// False when out of memory.
bool JournalCoverAdd(JournalCover &cover, const char *pszKey);
// Adds what a record covers (nothing for the control records).
bool JournalCoverRecord(JournalCover &cover, const JournalRecord &r);
// Whether a registry key, or one of its parents, is new in the installation.
bool JournalCoverHasNewKey(const JournalCover &cover, const char *pszRoot, const char *pszKey);

// The cover classes.
constexpr char COVER_PATH = 'f';    // a file or folder
constexpr char COVER_KEY = 'n';     // a new registry key
constexpr char COVER_OURS = 'o';    // a registry key claimed as ours
constexpr char COVER_VALUE = 'v';   // a registry value
constexpr char COVER_ENTRY = 'w';   // a WIN.INI entry
constexpr char COVER_SECTION = 'x'; // a WIN.INI section
constexpr char COVER_PRINTER = 'p'; // a printer
