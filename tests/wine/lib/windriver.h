// Driving the installer's windows from a test process in the same Wine
// prefix. Every wait has a time-out and fails with a message that says what
// was awaited.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

struct DriverError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr DWORD DEFAULT_WAIT_MS = 15000;

// A visible, enabled dialog (class #32770) with this exact title, of the
// process pid (0: any process the case started, that is one created since
// the last MarkCaseStart, so that a window left by an earlier case is never
// taken for one of this case).
HWND WaitForDialog(DWORD dwPid, const std::string &title, DWORD dwTimeoutMs = DEFAULT_WAIT_MS);
// Null when no such dialog is up now.
HWND FindDialog(DWORD dwPid, const std::string &title);
// The same, for a dialog that holds the control nItemId (0: any dialog);
// tells apart windows that share a title, such as the wizard pages.
HWND FindDialogWithItem(DWORD dwPid, const std::string &title, int nItemId);
HWND WaitForDialogWithItem(DWORD dwPid, const std::string &title, int nItemId,
                           DWORD dwTimeoutMs = DEFAULT_WAIT_MS);
// The text control of a message box.
constexpr int MESSAGE_BOX_TEXT_ID = 0xFFFF;
// A message box (a dialog with the message text control) with this caption.
HWND WaitForMessageBox(DWORD dwPid, const std::string &caption,
                       DWORD dwTimeoutMs = DEFAULT_WAIT_MS);
// Windows of processes created before this moment are not the case's own.
void MarkCaseStart();
// Waits until the window is gone.
void WaitGone(HWND hWnd, DWORD dwTimeoutMs = DEFAULT_WAIT_MS);

std::string WindowText(HWND hWnd);
std::string ItemText(HWND hDlg, int nId);
void SetItemText(HWND hDlg, int nId, const std::string &text);
// Waits until the control holds the text; returns what it holds then (the
// last text seen when the time ran out).
std::string WaitForItemText(HWND hDlg, int nId, const std::string &text,
                            DWORD dwTimeoutMs = DEFAULT_WAIT_MS);
bool IsItemChecked(HWND hDlg, int nId);
void CheckItem(HWND hDlg, int nId, bool bChecked);

int ListCount(HWND hDlg, int nId);
int ListSelection(HWND hDlg, int nId);
std::string ListEntry(HWND hDlg, int nId, int nIndex);
// Selects an entry and posts the selection-changed notification; returns once
// the dialog has handled it (or opened a modal window from it).
void PickListEntry(HWND hDlg, int nId, int nIndex);

// Clicks a check box or radio button as the user does: it changes its state
// and its dialog gets the click notification; returns once that is handled
// (use when no modal window follows).
void ClickItem(HWND hDlg, int nId);
// Returns once the window's thread has handled every message posted to it
// before (a barrier: it posts redrawing off and on, which takes the visible
// flag away and gives it back, and waits until each shows).
void WaitForPostedMessages(HWND hWnd, DWORD dwTimeoutMs = DEFAULT_WAIT_MS);

// Clicks and waits for the handler (use when no modal window follows).
void ClickButton(HWND hDlg, int nId);
// Posts the click (use when the handler opens a modal window).
void PostClick(HWND hDlg, int nId);

// Waits for a message box with this caption, returns its text after pressing
// the button (IDOK, IDYES, ...) and waiting until it has gone and its thread
// has run the code that followed it (up to its next wait for messages).
std::string AnswerMessageBox(DWORD dwPid, const std::string &caption, int nButton,
                             DWORD dwTimeoutMs = DEFAULT_WAIT_MS);
// Text of a message box without answering it.
std::string MessageBoxText(HWND hBox);

// Like FindDialog, also when the dialog is disabled (a modal window above it).
HWND FindDialogAnyState(DWORD dwPid, const std::string &title);
// Posts WM_CLOSE to every visible top-level window whose title contains the
// text (viewers the program under test opened); returns how many.
int CloseWindowsTitled(const std::string &part);

// Records every visible top-level window of the processes of a program
// ("vlminst.exe") from its making until Stop: the title, and the class when
// it is no dialog; " [install run]" marks a dialog with the install run's
// progress bar, " [message box]" a message box. It polls: a window that
// shows for less than a few milliseconds may be missed.
class WindowWatch
{
  public:
    explicit WindowWatch(const char *pszExe = "vlminst.exe");
    ~WindowWatch();
    WindowWatch(const WindowWatch &) = delete;
    WindowWatch &operator=(const WindowWatch &) = delete;
    // The windows seen, each in square brackets followed by a blank.
    std::string Stop();

  private:
    void Run();
    std::string m_exe;
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::set<std::string> m_seen;
    std::thread m_thread;
};
