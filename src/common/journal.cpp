// The journal file and the installation being recorded: start-up recovery,
// begin, hand-over, commit, rollback, and the uninstall's reading of it.
#include "journal.h"

#include <cstdlib>
#include <cstring>

#include "../printer/spooler_api.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "access_rights.h"
#include "journal_store.h"
#include "sessionlog.h"
#include "texts.h"

namespace
{

// The handle stays open for the whole recording, which keeps a second installer from opening the
// journal for writing.
HANDLE s_hJournal = INVALID_HANDLE_VALUE;
// Active: a begin record is on the disk and neither commit, hand-over nor rollback has ended it.
// Broken: a record could not be written or covered. Both can be true at once; no more changes are
// recorded then and a commit is refused, but a rollback still works.
bool s_bActive = false, s_bBroken = false;
// What the running installation has recorded so far, kept in memory so that JournalCovered and
// JournalKeyIsNew need not read the file.
JournalCover s_cover;
char s_szTag[300];       // empty: JOURNAL_TAG_PLAIN, kept out of the file's data
JournalText s_installed; // the uninstall's copy

void JournalPath(char *pszPath, size_t nCapacity)
{
    FormatN(pszPath, nCapacity, "%s\\%s", InstallSettings.szSessionsDir, JOURNAL_FILE_NAME);
}

void LogJournalError(const char *pszWhat, DWORD dwError)
{
    char szPath[MAX_PATH], szErr[512];
    JournalPath(szPath, sizeof szPath);
    FormatErrorText("Error: ", szErr, sizeof szErr, dwError);
    LogText(TXT_JOURNAL_S_S_S, szPath, pszWhat, szErr);
}

// Opens the journal for reading and appending, keeping other writers out;
// never through a link, which could lead the writes anywhere.
HANDLE OpenJournal(bool bCreate, DWORD *pdwError)
{
    char szPath[MAX_PATH];
    JournalPath(szPath, sizeof szPath);
    DWORD dwAttr = GetFileAttributesA(szPath);
    if (dwAttr != INVALID_FILE_ATTRIBUTES &&
        (dwAttr & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        *pdwError = ERROR_CANT_ACCESS_FILE;
        return INVALID_HANDLE_VALUE;
    }
    // CREATE_NEW for a path that was missing a moment ago: if something has appeared there since,
    // the call fails instead of opening it.
    DWORD dwDisposition = dwAttr == INVALID_FILE_ATTRIBUTES && bCreate ? CREATE_NEW : OPEN_EXISTING;
    // The attribute test above and the open are two steps. With this flag a link put there in
    // between is opened itself rather than followed.
    DWORD dwFlags = FILE_ATTRIBUTE_NORMAL | (HasAccessRights() ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    // Sharing for reading only: a second installer's open for writing fails with a sharing
    // violation, which JournalStartUp reports as another installation running.
    HANDLE h = CreateFileA(szPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           dwDisposition, dwFlags, nullptr);
    *pdwError = h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    return h;
}

// Leaves s_bBroken as it is, so that JournalBroken can still tell of the failure afterwards. The
// file must be closed here before DeleteJournalFile, as it was opened without delete sharing.
void CloseJournal()
{
    if (s_hJournal != INVALID_HANDLE_VALUE)
        CloseHandle(s_hJournal);
    s_hJournal = INVALID_HANDLE_VALUE;
    s_bActive = false;
    JournalCoverClear(s_cover);
}

// Reads the whole file and parses it. nValidEnd is where the last whole record ends; callers
// compare it with nLength to find a cut tail. On failure t may be partly filled.
bool ReadJournal(HANDLE h, JournalText &t)
{
    DWORD dwHigh = 0, dwSize = GetFileSize(h, &dwHigh);
    // GetFileSize gives the high half separately; a file of 4 GB or more is refused by it,
    // anything above 64 MB by the last test. This also keeps record offsets within the signed 32
    // bits that CutAt passes on.
    if (dwSize == INVALID_FILE_SIZE || dwHigh || dwSize > 64u * 1024 * 1024)
        return false;
    t.pText = static_cast<char *>(malloc(dwSize + 1));
    int nRoom = JournalRecordsRoom(dwSize);
    t.aRecords = static_cast<JournalRecord *>(malloc(sizeof(JournalRecord) * size_t(nRoom)));
    if (!t.pText || !t.aRecords || SetFilePointer(h, 0, nullptr, FILE_BEGIN) != 0)
        return false;
    DWORD dwRead = 0;
    // An empty file is no error: it yields no records, and JournalBegin then writes the header.
    if (dwSize && (!ReadFile(h, t.pText, dwSize, &dwRead, nullptr) || dwRead != dwSize))
        return false;
    t.pText[dwSize] = '\0';
    t.nLength = dwSize;
    t.nRecords = JournalParse(t.pText, dwSize, t.aRecords, nRoom, &t.nValidEnd);
    return true;
}

// Also flushes, so that the shorter length is on the disk before anything is appended after it.
bool CutAt(HANDLE h, size_t nOffset)
{
    return SetFilePointer(h, LONG(nOffset), nullptr, FILE_BEGIN) == DWORD(nOffset) &&
           SetEndOfFile(h) && FlushFileBuffers(h);
}

// One line at the end of the file, on the disk before anything goes on.
bool AppendLine(HANDLE h, const char *pszLine, int nLength)
{
    // Moves to the end each time, since ReadJournal and CutAt use the same handle and leave its
    // position elsewhere.
    DWORD dwEnd = SetFilePointer(h, 0, nullptr, FILE_END);
    DWORD dwWritten = 0;
    if (dwEnd != INVALID_SET_FILE_POINTER &&
        WriteFile(h, pszLine, DWORD(nLength), &dwWritten, nullptr) && dwWritten == DWORD(nLength) &&
        FlushFileBuffers(h))
        return true;
    // Taken before CutAt, whose own calls may overwrite it. A write that came out short without
    // setting an error is reported as a full disk.
    DWORD dwError = GetLastError();
    // A cut line would be dropped by the next reading anyway; it goes now.
    if (dwEnd != INVALID_SET_FILE_POINTER)
        CutAt(h, dwEnd);
    LogJournalError(TextOf(TXT_A_RECORD_COULD_NOT), dwError ? dwError : ERROR_DISK_FULL);
    return false;
}

bool AppendRecord(HANDLE h, char cKind, const char *const *apszFields, int nFields)
{
    char szLine[JOURNAL_LINE_MAX];
    int nLength = JournalFormatRecord(szLine, sizeof szLine, cKind, apszFields, nFields);
    if (nLength < 0) {
        LogJournalError(TextOf(TXT_A_RECORD_IS_TOO), ERROR_BUFFER_OVERFLOW);
        return false;
    }
    return AppendLine(h, szLine, nLength);
}

// Writes a record that has no fields: hand-over, adoption or commit. A failure marks the journal
// broken, and every later control or change record is then refused.
bool AppendControl(char cKind)
{
    if (s_hJournal == INVALID_HANDLE_VALUE || s_bBroken)
        return false;
    if (!AppendRecord(s_hJournal, cKind, nullptr, 0)) {
        s_bBroken = true;
        return false;
    }
    return true;
}

// The kinds that stand for a change to the system. The others only mark stages of the
// installation, and a rollback passes over them.
bool IsChange(char cKind)
{
    return strchr("FRGDENOVWXP", cKind) != nullptr;
}

// The backups of a committed installation are deleted.
void ReleaseBackups(HANDLE h, const JournalText &t, int nBegin)
{
    // The released record comes last. If the process dies in between, the next start finds a
    // commit without it and goes through the backups again.
    for (int i = nBegin + 1; i < t.nRecords; i++)
        JournalReleaseBackup(t.aRecords[i]);
    AppendRecord(h, JkReleased, nullptr, 0);
}

// The program file this process runs from: it cannot be deleted while it
// runs. The first stage, which waits for its copy, or the next start undoes
// it.
bool IsOwnProgram(const JournalRecord &r)
{
    if (r.cKind != JkFileNew && r.cKind != JkFileReplaced && r.cKind != JkFileGone)
        return false;
    char szSelf[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, szSelf, sizeof szSelf);
    // Field 0 of a change record is the tag that JournalRecordChange puts in front, so the path is
    // field 1.
    return StrEqualNoCase(szSelf, r.apszField[1]);
}

// Undoes the records after the last begin in reverse order and, when all
// were undone, cuts the journal back to before that begin (or deletes it,
// when the installation made it). A rollback that waited only for a running
// program's file undoes the records of that file. Returns the changes that
// failed; -1 when the journal holds no unfinished installation.
int RollBackJournal(HANDLE h, const char *pszWhy, bool *pbDelete)
{
    *pbDelete = false;
    JournalText t;
    if (!ReadJournal(h, t))
        return -1;
    JournalState state = JournalStateOf(t.aRecords, t.nRecords);
    if (state.nBegin < 0 || state.bCommitted)
        return -1;
    const JournalRecord &begin = t.aRecords[state.nBegin];
    // An undoing record means that an earlier rollback finished all but one program file. Its
    // field 0 names that file, and only the records of that file are undone now; the others have
    // been undone already.
    const char *pszOnly = state.nUndoing >= 0 ? t.aRecords[state.nUndoing].apszField[0] : nullptr;
    const char *pszLeft = nullptr;
    int nFailed = 0, nUndone = 0;
    // Newest first, because a later change may rest on an earlier one: a file is removed before
    // the folder that was made for it.
    for (int i = t.nRecords - 1; i > state.nBegin; i--) {
        const JournalRecord &r = t.aRecords[i];
        if (!IsChange(r.cKind) || (pszOnly && !StrEqualNoCase(r.apszField[1], pszOnly)))
            continue;
        if (IsOwnProgram(r))
            pszLeft = r.apszField[1];
        else if (JournalUndoRecord(r, UndoRestore))
            nUndone++;
        else
            nFailed++;
    }
    // The journal is shortened only when nothing failed. After a failure it keeps all its records,
    // so the next start finds the installation unfinished and tries again.
    if (nFailed == 0 && pszLeft) {
        // The rest is for the next process: the first stage, or the next start.
        const char *apszLeft[] = {pszLeft};
        // With this record in place the next process limits itself to the file that is left.
        AppendRecord(h, JkUndoing, apszLeft, 1);
    } else if (nFailed == 0 && state.nBegin == 1) {
        *pbDelete = true;
    } else if (nFailed == 0 && CutAt(h, begin.nOffset)) {
        // The journal as it was, its time included.
        char szHigh[9];
        // The time was written as 16 hexadecimal digits, high half first: 01d9a2b3c4e5f607 splits
        // into 01d9a2b3 and c4e5f607. The plain "0" of a journal without an earlier time gives two
        // zeros, and no time is set.
        StrCopyN(szHigh, begin.apszField[1], sizeof szHigh);
        const char *pszLow = begin.apszField[1] + strlen(szHigh);
        FILETIME ft = {DWORD(strtoul(pszLow, nullptr, 16)), DWORD(strtoul(szHigh, nullptr, 16))};
        // Must follow the cut, which itself changes the time of the file.
        if (ft.dwLowDateTime || ft.dwHighDateTime)
            SetFileTime(h, nullptr, nullptr, &ft);
    }
    LogText(TXT_JOURNAL_S_THE_INSTALLATION, pszWhy, begin.apszField[0], nUndone, nFailed,
            pszLeft ? TextOf(TXT_THE_PROGRAM_FILE_THIS) : "");
    return nFailed;
}

void DeleteJournalFile()
{
    char szPath[MAX_PATH];
    JournalPath(szPath, sizeof szPath);
    DeleteFileA(szPath);
}

// Continues in this process an installation that another one began and handed over. From the first
// line on the journal owns h, so after a failure the caller calls CloseJournal and does not close
// the handle itself.
bool AdoptJournal(HANDLE h, const JournalText &t, int nBegin)
{
    s_hJournal = h;
    s_bActive = true;
    s_bBroken = false;
    // The cover lived in the memory of the process that began the installation. It is filled again
    // from the file, or files already backed up would count as not yet recorded.
    for (int i = nBegin + 1; i < t.nRecords; i++)
        if (!JournalCoverRecord(s_cover, t.aRecords[i]))
            return false;
    if (!AppendControl(JkAdopted))
        return false;
    LogText(TXT_JOURNAL_THE_INSTALLATION_BEGUN, t.aRecords[nBegin].apszField[0]);
    return true;
}

} // namespace

// May be called again or on an empty object: the pointers are set to null after they are freed,
// and free accepts null.
void JournalText::Clear()
{
    free(pText);
    free(aRecords);
    pText = nullptr;
    aRecords = nullptr;
    nLength = nValidEnd = 0;
    nRecords = 0;
}

// Settles what an earlier process left behind, by the last begin in the journal. Handed over and
// started as the installing copy: the recording goes on here. Otherwise unfinished: it is rolled
// back. Committed but not released: the backups are deleted. It has to run before JournalBegin,
// which would put a new begin after the unfinished one and hide it from the rollback.
int JournalStartUp(RunMode mode)
{
    char szPath[MAX_PATH];
    JournalPath(szPath, sizeof szPath);
    if (!InstallSettings.szSessionsDir[0] || GetFileAttributesA(szPath) == INVALID_FILE_ATTRIBUTES)
        return JOURNAL_NOTHING;
    DWORD dwError = ERROR_SUCCESS;
    HANDLE h = OpenJournal(false, &dwError);
    if (h == INVALID_HANDLE_VALUE) {
        LogJournalError(dwError == ERROR_SHARING_VIOLATION
                            ? TextOf(TXT_ANOTHER_INSTALLATION_IS_RUNNING)
                            : TextOf(TXT_THE_JOURNAL_CAN_NOT),
                        dwError);
        return JOURNAL_NOTHING;
    }
    JournalText t;
    if (!ReadJournal(h, t)) {
        LogJournalError(TextOf(TXT_THE_JOURNAL_CAN_NOT_2), GetLastError());
        CloseHandle(h);
        return JOURNAL_NOTHING;
    }
    // Without the cut, records appended later would stand behind the broken one, where reading
    // stops.
    if (t.nValidEnd < t.nLength)
        CutAt(h, t.nValidEnd); // a record cut by a power loss: its change was never made
    JournalState state = JournalStateOf(t.aRecords, t.nRecords);
    if (state.nBegin >= 0 && !state.bCommitted) {
        // Both conditions are needed: a program started in another way must not take over an
        // installation, and one that was not handed over has nobody to continue it.
        if (mode == RunStartInstall && state.bHandedOver) {
            if (!AdoptJournal(h, t, state.nBegin))
                CloseJournal();
            return JOURNAL_NOTHING;
        }
        bool bDelete = false;
        // Tells a rollback already reported, which lacked only its program file, from a first one;
        // only the first shows a message when all goes well.
        bool bUndoing = state.nUndoing >= 0;
        int nFailed = RollBackJournal(
            h, bUndoing ? TextOf(TXT_THE_ROLLBACK_OF_THE) : TextOf(TXT_THE_LAST_INSTALLATION_WAS),
            &bDelete);
        // Closed before the deletion, which an open handle would make fail.
        CloseHandle(h);
        if (bDelete)
            DeleteJournalFile();
        // A rollback that only waited for its program file has been told.
        if (bUndoing && nFailed == 0)
            return JOURNAL_COMPLETED;
        ShowMessageF(nullptr, CAPTION_INSTALL, MB_OK | MB_ICONWARNING,
                     nFailed ? TextOf(TXT_NOT_ALL_BACK_TEXT) : TextOf(TXT_ROLLED_BACK_TEXT),
                     PRODUCT_NAME, nFailed);
        return JOURNAL_RECOVERED;
    }
    if (state.bCommitted && !state.bReleased)
        ReleaseBackups(h, t, state.nBegin);
    CloseHandle(h);
    return JOURNAL_NOTHING;
}

// Opens the journal and writes the begin record; only once that is on the disk does JournalActive
// say yes. On false nothing is being recorded and JournalBroken says yes.
bool JournalBegin()
{
    CloseJournal();
    s_bBroken = false;
    DWORD dwError = ERROR_SUCCESS;
    HANDLE h = OpenJournal(true, &dwError);
    if (h == INVALID_HANDLE_VALUE) {
        LogJournalError(TextOf(TXT_THE_JOURNAL_CAN_NOT_3), dwError);
        s_bBroken = true;
        return false;
    }
    s_hJournal = h;
    JournalText t;
    bool bOk = ReadJournal(h, t);
    // An empty file, or one that holds no journal, starts with the header.
    if (bOk && t.nRecords == 0) {
        // The header is record 0, so the first installation's begin is record 1. RollBackJournal
        // relies on this when it decides to delete the file instead of cutting it.
        const char *apszVersion[] = {"1"};
        bOk = CutAt(h, 0) && AppendRecord(h, JkHeader, apszVersion, 1);
    } else if (bOk && t.nValidEnd < t.nLength) {
        bOk = CutAt(h, t.nValidEnd);
    }
    // The journal's time before this installation, which a rollback puts
    // back with its text (none for a journal this installation makes).
    char szStamp[16], szTime[24] = "0";
    FILETIME ft = {};
    // nRecords is still that of the text as it was read, so a journal that has only now got its
    // header keeps "0".
    if (bOk && t.nRecords > 0 && GetFileTime(h, nullptr, nullptr, &ft))
        FormatN(szTime, sizeof szTime, "%08lx%08lx", static_cast<unsigned long>(ft.dwHighDateTime),
                static_cast<unsigned long>(ft.dwLowDateTime));
    FormatN(szStamp, sizeof szStamp, "%lu",
            static_cast<unsigned long>(InstallSettings.dwInstallStamp));
    // The order matters: RollBackJournal logs field 0 and reads the time from field 1.
    const char *apszBegin[] = {szStamp, szTime};
    // s_bBroken is set before CloseJournal, which clears the active state but not this one.
    if (!bOk || !AppendRecord(h, JkBegin, apszBegin, 2)) {
        s_bBroken = true;
        CloseJournal();
        return false;
    }
    s_bActive = true;
    return true;
}

bool JournalActive()
{
    return s_bActive;
}

bool JournalBroken()
{
    return s_bBroken;
}

// Closing also ends the active state, so JournalEndOfProcess does not roll back when this process
// exits. If no copy adopts the journal, the next start finds it unfinished and rolls it back.
bool JournalHandOver()
{
    if (!s_bActive || !AppendControl(JkHandOver))
        return false;
    CloseJournal(); // the copy opens it
    return true;
}

// The commit record is the dividing line: until it is on the disk everything can be undone,
// afterwards only backups are left to delete. On false an active installation stays active and can
// still be rolled back.
bool JournalCommit()
{
    if (!s_bActive)
        return false;
    if (!AppendControl(JkCommit))
        return false;
    JournalText t;
    // A failure to read here does not undo the commit; the backups then wait for the next start.
    if (ReadJournal(s_hJournal, t)) {
        JournalState state = JournalStateOf(t.aRecords, t.nRecords);
        if (state.nBegin >= 0)
            ReleaseBackups(s_hJournal, t, state.nBegin);
    }
    LogText(TXT_JOURNAL_THE_INSTALLATION_IS);
    CloseJournal();
    return true;
}

// Returns the number of changes that could not be undone, or -1 when there was nothing to roll
// back. 0 can also mean that this process's own program file is left for the next one.
int JournalRollBack(const char *pszWhy)
{
    if (!s_bActive)
        return -1;
    HCURSOR hPrevious = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    bool bDelete = false;
    int nFailed = RollBackJournal(s_hJournal, pszWhy, &bDelete);
    CloseJournal();
    if (bDelete)
        DeleteJournalFile();
    SetCursor(hPrevious);
    return nFailed;
}

// Catches an exit in the middle of an installation. After a commit, a hand-over or a rollback the
// journal is no longer active, and this does nothing.
int JournalEndOfProcess()
{
    if (!s_bActive)
        return -1;
    return JournalRollBack(TextOf(TXT_THE_INSTALLER_ENDED_BEFORE));
}

// Sets the tag for the changes recorded while the object lives. The previous tag is kept in the
// object, so tags can be nested as long as they end in reverse order, as local objects do.
JournalTag::JournalTag(const char *pszTag, const char *pszName)
{
    StrCopyN(m_szPrevious, s_szTag, sizeof m_szPrevious);
    FormatN(s_szTag, sizeof s_szTag, "%s%s", pszTag, pszName);
}

JournalTag::~JournalTag()
{
    StrCopyN(s_szTag, m_szPrevious, sizeof s_szTag);
}

// Called before the change is made: a record without its change does no harm, but a change without
// its record could not be undone. On false the caller has no record to rely on.
bool JournalRecordChange(char cKind, const char *const *apszFields, int nFields)
{
    if (!s_bActive || s_bBroken)
        return false;
    const char *apszAll[JOURNAL_MAX_FIELDS];
    // One field is taken by the tag, so the caller can pass at most JOURNAL_MAX_FIELDS - 1.
    if (nFields + 1 > JOURNAL_MAX_FIELDS)
        return false;
    apszAll[0] = s_szTag[0] ? s_szTag : JOURNAL_TAG_PLAIN;
    for (int i = 0; i < nFields; i++)
        apszAll[i + 1] = apszFields[i];
    if (!AppendRecord(s_hJournal, cKind, apszAll, nFields + 1)) {
        s_bBroken = true;
        return false;
    }
    // What the record covers, as a parsed one would.
    JournalRecord r = {};
    r.cKind = cKind;
    r.nFields = nFields + 1;
    for (int i = 0; i < nFields + 1; i++)
        r.apszField[i] = apszAll[i];
    // The record is already on the disk, so this change can be undone and the result is still
    // true. The broken mark refuses the next record and the commit, since the cover no longer
    // matches the file.
    if (!JournalCoverRecord(s_cover, r)) {
        LogJournalError("out of memory", ERROR_NOT_ENOUGH_MEMORY);
        s_bBroken = true;
    }
    return true;
}

bool JournalCovered(const char *pszKey)
{
    return JournalCoverHas(s_cover, pszKey);
}

bool JournalKeyIsNew(const char *pszRoot, const char *pszKey)
{
    return JournalCoverHasNewKey(s_cover, pszRoot, pszKey);
}

namespace
{

// The driver names and ports of the spooler's printers, each ended by a
// zero and the list by one more.
void PrintersInUse(char *pszDrivers, char *pszPorts, size_t nCapacity)
{
    // Two zeros are an empty list, which is what the caller gets if the spooler cannot be asked.
    pszDrivers[0] = pszDrivers[1] = pszPorts[0] = pszPorts[1] = '\0';
    const SpoolerApi &api = Spooler();
    if (!api.pEnumPrintersA)
        return;
    DWORD dwNeeded = 0, dwCount = 0;
    // The first call has no buffer and only asks for the size needed.
    api.pEnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &dwNeeded, &dwCount);
    if (!dwNeeded)
        return;
    BYTE *pBuf = static_cast<BYTE *>(malloc(dwNeeded));
    if (!pBuf)
        return;
    size_t nDrivers = 0, nPorts = 0;
    if (api.pEnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, pBuf, dwNeeded, &dwNeeded, &dwCount)) {
        const PRINTER_INFO_2A *p = reinterpret_cast<const PRINTER_INFO_2A *>(pBuf);
        for (DWORD i = 0; i < dwCount; i++) {
            const char *apsz[2] = {p[i].pDriverName, p[i].pPortName};
            char *apszList[2] = {pszDrivers, pszPorts};
            size_t *apnUsed[2] = {&nDrivers, &nPorts};
            for (int n = 0; n < 2; n++) {
                // The length includes the closing zero, so 1 is an empty name and 0 a null one;
                // both are skipped.
                size_t nLength = apsz[n] ? strlen(apsz[n]) + 1 : 0;
                // The extra byte is for the zero that ends the list. With PS and Fax the list
                // holds PS, zero, Fax, zero, zero, and 7 bytes count as used; the next name would
                // overwrite the last zero.
                if (nLength > 1 && *apnUsed[n] + nLength + 1 < nCapacity) {
                    memcpy(apszList[n] + *apnUsed[n], apsz[n], nLength);
                    *apnUsed[n] += nLength;
                    apszList[n][*apnUsed[n]] = '\0';
                }
            }
        }
    }
    free(pBuf);
}

} // namespace

bool JournalLoadInstalled()
{
    // Drops an earlier copy first. The records are then kept in memory, so JournalUninstall does
    // not need the file any more.
    s_installed.Clear();
    char szPath[MAX_PATH];
    JournalPath(szPath, sizeof szPath);
    DWORD dwAttr = GetFileAttributesA(szPath);
    if (dwAttr == INVALID_FILE_ATTRIBUTES || (dwAttr & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    HANDLE h = CreateFileA(szPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // A single record is just the header: no installation is recorded.
    bool bOk = ReadJournal(h, s_installed) && s_installed.nRecords > 1;
    CloseHandle(h);
    if (!bOk)
        s_installed.Clear();
    return bOk;
}

// Goes back over all committed installations, newest first, and undoes what JournalUninstallUndo
// decides for each record. Returns the number of failures, 0 also when no journal was loaded.
int JournalUninstall()
{
    const JournalText &t = s_installed;
    if (!t.nRecords)
        return 0;
    // Only installations that were committed count (an unfinished one was
    // rolled back when this process started).
    bool *abCommitted = static_cast<bool *>(calloc(size_t(t.nRecords) + 1, sizeof(bool)));
    if (!abCommitted)
        return 1;
    // Walking backwards, a commit turns the mark on and a begin turns it off after being marked
    // itself. For header, begin, change, commit, begin, change, records 1 to 3 are marked; the
    // header and the unfinished pair at the end are not.
    for (int i = t.nRecords - 1, bCommitted = 0; i >= 0; i--) {
        if (t.aRecords[i].cKind == JkCommit)
            bCommitted = 1;
        abCommitted[i] = bCommitted;
        if (t.aRecords[i].cKind == JkBegin)
            bCommitted = 0;
    }
    char szDrivers[4096], szPorts[4096];
    // Asked once before anything is undone, so every record is judged by the same list of
    // printers.
    PrintersInUse(szDrivers, szPorts, sizeof szDrivers);
    JournalUninstallFacts facts = {InstallSettings.szThisComputersDir, szDrivers, szPorts};
    int nFailed = 0, nUndone = 0;
    for (int i = t.nRecords - 1; i >= 0; i--) {
        if (!abCommitted[i])
            continue;
        JournalUndo undo = JournalUninstallUndo(t.aRecords[i], facts);
        if (undo == UndoNothing)
            continue;
        if (JournalUndoRecord(t.aRecords[i], undo))
            nUndone++;
        else
            nFailed++;
    }
    free(abCommitted);
    LogText(TXT_JOURNAL_THE_UNINSTALL_REMOVED, InstallSettings.szThisComputersDir, nUndone,
            nFailed);
    // A second call finds no records and returns 0 instead of undoing everything again.
    s_installed.Clear();
    return nFailed;
}
