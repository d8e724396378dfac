// The change journal: every change an installation makes to the computer is
// recorded, with what undoes it, and flushed to disk before it is made. A
// failed or cancelled installation is undone from it in reverse order; one
// that was cut off (killed, the power lost) is undone by the next start of
// the installer; the uninstall removes what the installations made from it.
// The record format and the rules are in journal_format.h.
//
// The journal is the file install.jnl in the sessions folder, which every
// run mode finds before it changes anything. While an installation runs, its
// process keeps the file open against writers: another start of the
// installer then leaves it alone.
#pragma once

#include <windows.h>

#include "../shell/runmode.h"
#include "journal_format.h"

#define JOURNAL_FILE_NAME "install.jnl"

// Start-up, before anything is changed; and the first stage once its copy
// has ended. An unfinished installation is rolled back (with a message,
// which a silent run logs, and a log line), except that the copy the first
// stage handed over to (StartInstall) takes it over and goes on with it. A
// rollback that only waited for the program file its process ran from is
// completed without a message. The release of a committed installation's
// backups is finished. Returns what was done.
enum { JOURNAL_NOTHING, JOURNAL_COMPLETED, JOURNAL_RECOVERED };
int JournalStartUp(RunMode mode);
// A new installation; false (logged) when its journal cannot be written.
bool JournalBegin();
// An installation is being recorded by this process.
bool JournalActive();
// An append failed: nothing more can be recorded, so nothing more may be
// changed; the installation must end and roll back.
bool JournalBroken();
// The first stage, just before it starts its copy: the installation goes on
// there. False when the hand-over could not be recorded.
bool JournalHandOver();
// The installation is complete: its backups are deleted. False when the
// commit could not be recorded (the installation is then rolled back).
bool JournalCommit();
// Undoes the installation in reverse order. Returns the number of changes
// that could not be undone, each logged; the journal then stays, so that the
// next start tries again. -1 when there was nothing to undo. The program
// file this process runs from waits until it has ended: for the first stage,
// which waits for its copy, or for the next start.
int JournalRollBack(const char *pszWhy);
// The end of the process: an installation neither committed nor handed over
// is rolled back (logged). Returns what JournalRollBack returned.
int JournalEndOfProcess();

// The tag of the changes recorded while the object lives (JOURNAL_TAG_...,
// with a driver's or port's name after "d" or "p").
class JournalTag
{
  public:
    explicit JournalTag(const char *pszTag, const char *pszName = "");
    ~JournalTag();
    JournalTag(const JournalTag &) = delete;
    JournalTag &operator=(const JournalTag &) = delete;

  private:
    char m_szPrevious[300];
};

// The changes. Each records itself (when an installation is being recorded
// and its target was not recorded before) and is then made. They return
// ERROR_SUCCESS or the error that stopped them; nothing is changed when the
// record could not be written.
// An existing folder is success; a new one is made with psa's rights.
DWORD JournalCreateFolder(const char *pszPath, SECURITY_ATTRIBUTES *psa = nullptr);
DWORD JournalRemoveFolder(const char *pszPath); // an empty one
// A folder about to be made new by the caller (a private folder, which must
// not exist before): recorded only, so that a rollback removes it with all
// it holds.
DWORD JournalRecordNewFolder(const char *pszPath);
DWORD JournalDeleteFile(const char *pszPath); // moved aside until the commit
// Before a file is written in place by code that records nothing (a link
// saved by the shell, the modem log): a copy of an existing file is kept.
DWORD JournalKeepFile(const char *pszPath);
// The first step of putting a complete new file at pszPath (ReplaceFileWith):
// an existing file is moved aside to a backup of its own. *pbMoved tells
// whether it was, so that a failed placing can move it back.
DWORD JournalMoveAside(const char *pszPath, char *pszBackup, size_t nCapacity, bool *pbMoved,
                       DWORD dwWaitMs);
// A file is about to be created at the path: a leftover there is moved
// aside (or, recorded already, deleted), never followed if it is a link.
DWORD JournalClearForNewFile(const char *pszPath);

// Registry keys and values, by root (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER)
// and view (0, or KEY_WOW64_64KEY for a 32-bit program on 64-bit Windows).
// Creates or opens the key with full access; each key made on the way is
// recorded as new, and with bOurs an existing key as ours.
LONG JournalCreateKey(HKEY hRoot, REGSAM samView, const char *pszKey, bool bOurs, HKEY *phKey);
// Sets a value of the key opened by the caller, its old value recorded.
LONG JournalSetValue(HKEY hKey, HKEY hRoot, REGSAM samView, const char *pszKey, const char *pszName,
                     DWORD dwType, const void *pData, DWORD cbData);
// The Windows profile (WIN.INI or its registry mapping): one entry. A
// section the installation makes is removed with its last entry, never
// while it holds another program's.
BOOL JournalWriteProfileString(const char *pszSection, const char *pszKey, const char *pszValue);
// A printer deleted from the spooler (as it was: its level-2 settings).
BOOL JournalDeletePrinter(HANDLE hPrinter);

// The uninstall: reads the journal of the installed product (before the
// installation folder goes with it); false when there is none.
bool JournalLoadInstalled();
// Then removes, in reverse order, what the installations made outside the
// installation folder, as the tags say (journal_format.h). Returns the
// number of changes that could not be removed (logged).
int JournalUninstall();
