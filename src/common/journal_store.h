// Inside the journal module: the file of records and the installation being
// recorded (journal.cpp), shared with the recording of changes
// (journal_change.cpp) and their undoing (journal_undo.cpp).
#pragma once

#include <windows.h>

#include "journal_format.h"

// A whole journal read into memory and parsed.
struct JournalText {
    JournalText() = default;
    JournalText(const JournalText &) = delete;
    JournalText &operator=(const JournalText &) = delete;
    ~JournalText() { Clear(); }
    void Clear();
    char *pText = nullptr;
    size_t nLength = 0, nValidEnd = 0;
    JournalRecord *aRecords = nullptr;
    int nRecords = 0;
};

// Appends a change of the current tag: the kind and the fields after the
// tag; the target counts as recorded from then on. False (and the journal
// broken) when it could not be written and flushed.
bool JournalRecordChange(char cKind, const char *const *apszFields, int nFields);
// Whether the installation has recorded the target already (a cover key).
bool JournalCovered(const char *pszKey);
bool JournalKeyIsNew(const char *pszRoot, const char *pszKey);

// What GetProfileString gives for an entry that is not there.
#define PROFILE_ABSENT "\x01vlminst: absent\x01"

// Undoes one record as the action says; false (logged) when it failed.
bool JournalUndoRecord(const JournalRecord &r, JournalUndo undo);
// Deletes the backup of a record that has one (a commit releases them); a
// replaced file's backup goes back in place when its file is missing.
void JournalReleaseBackup(const JournalRecord &r);

// The registry root of a journal record ("HKLM", "HKCU64", ...) and back.
const char *JournalRootName(HKEY hRoot, REGSAM samView);
bool JournalRootOf(const char *pszName, HKEY *phRoot, REGSAM *psamView);
