// Driving the installer's windows from a test process.
#include "windriver.h"

#include <vector>

#include "bench.h"

namespace
{

// Finds, reads and operates the dialogs of other processes by window messages. The searches
// enumerate the top-level windows through callbacks that filter by process, class and title; the
// waits repeat a search every 20 ms and throw DriverError when the time runs out. The handle found
// then goes to the functions that read, set or click controls by id. A search with process id 0
// relies on s_ftCaseStart, so MarkCaseStart must run before the case starts its programs.
// WindowWatch works beside all this, on a thread of its own.
FILETIME s_ftCaseStart = {};

// Whether the process was created since the case started.
bool StartedInThisCase(DWORD dwPid)
{
    HANDLE hProcess = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, dwPid);
    // A process that has ended or cannot be opened counts as not of this case.
    if (!hProcess)
        return false;
    FILETIME ftCreated, ftExit, ftKernel, ftUser;
    // The mark is zero until the first MarkCaseStart, and then each process that can be queried
    // passes.
    bool bOk = GetProcessTimes(hProcess, &ftCreated, &ftExit, &ftKernel, &ftUser) &&
               CompareFileTime(&ftCreated, &s_ftCaseStart) >= 0;
    CloseHandle(hProcess);
    return bOk;
}

struct FindArgs {
    DWORD dwPid;
    const std::string *pTitle;
    HWND hFound;
    int nItemId; // 0: any dialog; else it must hold this control
};

BOOL CALLBACK FindProc(HWND hWnd, LPARAM lParam)
{
    auto *pArgs = reinterpret_cast<FindArgs *>(lParam);
    char szClass[64] = "";
    GetClassNameA(hWnd, szClass, sizeof szClass);
    // An open modal box normally disables its owner, so the owner is passed over here;
    // FindDialogAnyState finds it.
    if (strcmp(szClass, "#32770") != 0 || !IsWindowVisible(hWnd) || !IsWindowEnabled(hWnd))
        return TRUE;
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    if (pArgs->dwPid ? dwPid != pArgs->dwPid : !StartedInThisCase(dwPid))
        return TRUE;
    // Reading the title sends a message to the window's thread, so it comes after the process
    // check: windows of unrelated programs are not asked and cannot hold up the search.
    if (WindowText(hWnd) != *pArgs->pTitle)
        return TRUE;
    if (pArgs->nItemId && !GetDlgItem(hWnd, pArgs->nItemId))
        return TRUE;
    pArgs->hFound = hWnd;
    // FALSE ends the enumeration, so the first match wins.
    return FALSE;
}

BOOL CALLBACK ListDialogProc(HWND hWnd, LPARAM lParam)
{
    char szClass[64] = "";
    GetClassNameA(hWnd, szClass, sizeof szClass);
    // Disabled dialogs and those of any process are listed too, since the text is there to explain
    // a time-out.
    if (IsWindowVisible(hWnd) && strcmp(szClass, "#32770") == 0)
        *reinterpret_cast<std::string *>(lParam) += " [" + WindowText(hWnd) + "]";
    return TRUE;
}

} // namespace

void MarkCaseStart()
{
    GetSystemTimeAsFileTime(&s_ftCaseStart);
}

namespace
{

std::string VisibleDialogs()
{
    std::string list;
    EnumWindows(ListDialogProc, reinterpret_cast<LPARAM>(&list));
    return list.empty() ? " none" : list;
}

} // namespace

HWND FindDialog(DWORD dwPid, const std::string &title)
{
    return FindDialogWithItem(dwPid, title, 0);
}

HWND FindDialogWithItem(DWORD dwPid, const std::string &title, int nItemId)
{
    FindArgs args{dwPid, &title, nullptr, nItemId};
    EnumWindows(FindProc, reinterpret_cast<LPARAM>(&args));
    return args.hFound;
}

HWND WaitForDialog(DWORD dwPid, const std::string &title, DWORD dwTimeoutMs)
{
    return WaitForDialogWithItem(dwPid, title, 0, dwTimeoutMs);
}

HWND WaitForMessageBox(DWORD dwPid, const std::string &caption, DWORD dwTimeoutMs)
{
    return WaitForDialogWithItem(dwPid, caption, MESSAGE_BOX_TEXT_ID, dwTimeoutMs);
}

HWND WaitForDialogWithItem(DWORD dwPid, const std::string &title, int nItemId, DWORD dwTimeoutMs)
{
    DWORD dwStart = GetTickCount();
    for (;;) {
        // The search comes before the look at the clock, so a dialog that is already up is found
        // even with a time-out of 0.
        if (HWND hWnd = FindDialogWithItem(dwPid, title, nItemId))
            return hWnd;
        // The unsigned difference stays right when the tick count wraps around to 0.
        if (GetTickCount() - dwStart > dwTimeoutMs)
            throw DriverError("timed out after " + std::to_string(dwTimeoutMs) +
                              " ms waiting for the window \"" + title +
                              "\"; dialogs up:" + VisibleDialogs());
        Sleep(20);
    }
}

namespace
{

// Waits until the window is hidden or, with bDestroyed, destroyed.
void WaitWindowEnd(HWND hWnd, bool bDestroyed, DWORD dwTimeoutMs)
{
    DWORD dwStart = GetTickCount();
    while (IsWindow(hWnd) && (bDestroyed || IsWindowVisible(hWnd))) {
        if (GetTickCount() - dwStart > dwTimeoutMs)
            throw DriverError("timed out waiting for the window \"" + WindowText(hWnd) +
                              "\" to close");
        Sleep(20);
    }
}

} // namespace

void WaitGone(HWND hWnd, DWORD dwTimeoutMs)
{
    WaitWindowEnd(hWnd, false, dwTimeoutMs);
}

std::string WindowText(HWND hWnd)
{
    // WM_GETTEXT crosses processes; GetWindowText would not for controls.
    LRESULT nLen = SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0);
    // The buffer starts zeroed and has room to spare, so it ends in a zero even if the window
    // copies nothing.
    std::vector<char> buf(size_t(nLen) + 2);
    SendMessageA(hWnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
    return buf.data();
}

std::string ItemText(HWND hDlg, int nId)
{
    HWND hItem = GetDlgItem(hDlg, nId);
    if (!hItem)
        throw DriverError("no control " + std::to_string(nId) + " in \"" + WindowText(hDlg) + "\"");
    return WindowText(hItem);
}

void SetItemText(HWND hDlg, int nId, const std::string &text)
{
    // The system carries the text of WM_SETTEXT over to the other process, so a pointer of this
    // process will do.
    SendMessageA(GetDlgItem(hDlg, nId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string WaitForItemText(HWND hDlg, int nId, const std::string &text, DWORD dwTimeoutMs)
{
    DWORD dwStart = GetTickCount();
    std::string now;
    // The text is read before the clock. A control that does not exist ends the wait at once, as
    // ItemText throws.
    while ((now = ItemText(hDlg, nId)) != text && GetTickCount() - dwStart <= dwTimeoutMs)
        Sleep(20);
    return now;
}

bool IsItemChecked(HWND hDlg, int nId)
{
    return SendMessageA(GetDlgItem(hDlg, nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckItem(HWND hDlg, int nId, bool bChecked)
{
    // BM_SETCHECK sets the mark without a click notification, so the dialog's handler does not
    // run; use ClickItem where it must.
    SendMessageA(GetDlgItem(hDlg, nId), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int ListCount(HWND hDlg, int nId)
{
    // These list functions send combo box messages; a plain list box would not answer them.
    return int(SendMessageA(GetDlgItem(hDlg, nId), CB_GETCOUNT, 0, 0));
}

int ListSelection(HWND hDlg, int nId)
{
    // CB_ERR (-1) when nothing is selected.
    return int(SendMessageA(GetDlgItem(hDlg, nId), CB_GETCURSEL, 0, 0));
}

std::string ListEntry(HWND hDlg, int nId, int nIndex)
{
    // Across processes the ANSI call returns UTF-16 under Wine: ask for it.
    HWND hList = GetDlgItem(hDlg, nId);
    LRESULT nLen = SendMessageW(hList, CB_GETLBTEXTLEN, WPARAM(nIndex), 0);
    if (nLen == CB_ERR)
        throw DriverError("list " + std::to_string(nId) + " has no entry " +
                          std::to_string(nIndex));
    // The length leaves out the terminator, hence one more.
    std::vector<wchar_t> wbuf(size_t(nLen) + 1);
    SendMessageW(hList, CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(wbuf.data()));
    // With -1 as the input length the count includes the terminator, so the second call writes a
    // complete string.
    int nBytes = WideCharToMultiByte(CP_ACP, 0, wbuf.data(), -1, nullptr, 0, nullptr, nullptr);
    std::vector<char> buf(size_t(nBytes) + 1);
    WideCharToMultiByte(CP_ACP, 0, wbuf.data(), -1, buf.data(), nBytes, nullptr, nullptr);
    return buf.data();
}

void PickListEntry(HWND hDlg, int nId, int nIndex)
{
    HWND hList = GetDlgItem(hDlg, nId);
    SendMessageA(hList, CB_SETCURSEL, WPARAM(nIndex), 0);
    // CB_SETCURSEL does not notify the dialog, so the notification is made here. It is posted, not
    // sent: a handler that opens a modal window would otherwise block this call until that window
    // closed. The barrier below still returns then, since the modal loop goes on handling messages
    // for hDlg.
    PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hList));
    WaitForPostedMessages(hDlg);
}

void ClickItem(HWND hDlg, int nId)
{
    SendMessageA(GetDlgItem(hDlg, nId), BM_CLICK, 0, 0);
}

void WaitForPostedMessages(HWND hWnd, DWORD dwTimeoutMs)
{
    // Posted messages are handled in the order they came. Redrawing switched
    // off takes the visible flag away from a window, and switched on gives it
    // back: posted after them, each shows once they are handled. (Icons are
    // no mark: a window may have none, and a handle is only good in its own
    // process; Wine keeps no keyboard-cue state.)
    if (!IsWindowVisible(hWnd))
        throw DriverError("\"" + WindowText(hWnd) + "\" is not visible: no mark for its messages");
    // One time limit covers both steps.
    DWORD dwStart = GetTickCount();
    for (BOOL bRedraw : {FALSE, TRUE}) {
        PostMessageA(hWnd, WM_SETREDRAW, bRedraw, 0);
        // The negations turn both sides into plain truth values before they are compared. The
        // first round waits for the flag to go, the second for it to return.
        while (!IsWindowVisible(hWnd) != !bRedraw) {
            // A destroyed window also reads as not visible. In the second round its flag would
            // never return, so this ends the wait without using up the time-out.
            if (!IsWindow(hWnd))
                throw DriverError("the window closed before it handled its messages");
            if (GetTickCount() - dwStart > dwTimeoutMs)
                throw DriverError("timed out waiting for \"" + WindowText(hWnd) +
                                  "\" to handle its posted messages");
            Sleep(20);
        }
    }
}

void ClickButton(HWND hDlg, int nId)
{
    // The message has the form of a real button notification: id and code in one parameter, the
    // control's handle in the other.
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hDlg, nId)));
}

void PostClick(HWND hDlg, int nId)
{
    PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hDlg, nId)));
}

std::string MessageBoxText(HWND hBox)
{
    return ItemText(hBox, 0xFFFF);
}

std::string AnswerMessageBox(DWORD dwPid, const std::string &caption, int nButton,
                             DWORD dwTimeoutMs)
{
    HWND hBox = WaitForMessageBox(dwPid, caption, dwTimeoutMs);
    // Read now, as the text goes with the box.
    std::string text = MessageBoxText(hBox);
    // Without this check a wrong id would show only as a time-out while waiting for the box to
    // close.
    if (!GetDlgItem(hBox, nButton))
        throw DriverError("message box \"" + caption + "\" has no button " +
                          std::to_string(nButton) + "; text: " + text);
    // The box's thread goes on with the code that opened it once it has
    // gone. A message sent to a window of that thread is handled when the
    // thread waits for messages again: by then that code has run (or opened
    // its next modal window), and the caller meets the state the answer led
    // to. (A visible-flag mark would race with a dialog that is still in
    // its WM_INITDIALOG: its loop shows it when the queue first runs empty.)
    HWND hOwner = GetWindow(hBox, GW_OWNER);
    // The owner and the thread must be asked for while the box exists; its handle is of no use
    // afterwards.
    DWORD dwBoxThread = GetWindowThreadProcessId(hBox, nullptr);
    PostClick(hBox, nButton);
    // Destroyed, not only hidden: then its modal loop has ended.
    WaitWindowEnd(hBox, true, DEFAULT_WAIT_MS);
    DWORD_PTR dwResult;
    // An owner on another thread would say nothing about how far the box's thread has come.
    if (hOwner && GetWindowThreadProcessId(hOwner, nullptr) == dwBoxThread)
        SendMessageTimeoutA(hOwner, WM_NULL, 0, 0, SMTO_NORMAL, dwTimeoutMs, &dwResult);
    return text;
}

namespace
{

// Serves two searches: with bExact only dialogs whose title equals the text, else windows of any
// class whose title contains it.
struct AnyStateArgs {
    DWORD dwPid;
    const std::string *pTitle;
    bool bExact;
    std::vector<HWND> found;
};

BOOL CALLBACK AnyStateProc(HWND hWnd, LPARAM lParam)
{
    auto *pArgs = reinterpret_cast<AnyStateArgs *>(lParam);
    // Unlike FindProc, this does not ask whether the window is enabled.
    if (!IsWindowVisible(hWnd))
        return TRUE;
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    if (pArgs->dwPid ? dwPid != pArgs->dwPid : !StartedInThisCase(dwPid))
        return TRUE;
    std::string text = WindowText(hWnd);
    if (pArgs->bExact) {
        char szClass[64] = "";
        GetClassNameA(hWnd, szClass, sizeof szClass);
        if (strcmp(szClass, "#32770") == 0 && text == *pArgs->pTitle)
            pArgs->found.push_back(hWnd);
    } else if (text.find(*pArgs->pTitle) != std::string::npos) {
        pArgs->found.push_back(hWnd);
    }
    // The enumeration goes on after a match, so all matches are collected.
    return TRUE;
}

} // namespace

HWND FindDialogAnyState(DWORD dwPid, const std::string &title)
{
    AnyStateArgs args{dwPid, &title, true, {}};
    EnumWindows(AnyStateProc, reinterpret_cast<LPARAM>(&args));
    return args.found.empty() ? nullptr : args.found.front();
}

int CloseWindowsTitled(const std::string &part)
{
    // Process id 0 limits the search to processes the case started, so a viewer opened earlier
    // stays open.
    AnyStateArgs args{0, &part, false, {}};
    EnumWindows(AnyStateProc, reinterpret_cast<LPARAM>(&args));
    // Posted only after the enumeration, so closing windows cannot disturb it. The count returned
    // is of windows asked to close, which may still be up.
    for (HWND hWnd : args.found)
        PostMessageA(hWnd, WM_CLOSE, 0, 0);
    return int(args.found.size());
}

namespace
{

constexpr int INSTALL_BAR_ID = 1075; // dialog 210's progress bar

// Carries one polling round: the process ids go in, the descriptions come out. It belongs to the
// watch thread alone and needs no lock.
struct WatchScan {
    std::set<DWORD> pids;
    std::set<std::string> seen;
};

BOOL CALLBACK WatchProc(HWND hWnd, LPARAM lParam)
{
    auto *pScan = reinterpret_cast<WatchScan *>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    if (!IsWindowVisible(hWnd) || !pScan->pids.count(dwPid))
        return TRUE;
    char szTitle[256] = "", szClass[64] = "";
    // For another process's window this reads the stored caption without sending a message, so a
    // busy program does not stall the watch.
    GetWindowTextA(hWnd, szTitle, sizeof szTitle);
    GetClassNameA(hWnd, szClass, sizeof szClass);
    std::string what = szTitle;
    // A window titled "Report" of class "Viewer" is noted as "Report {Viewer}", a dialog of that
    // title as "Report" with one mark at most.
    if (strcmp(szClass, "#32770") != 0)
        what += std::string(" {") + szClass + "}";
    else if (GetDlgItem(hWnd, INSTALL_BAR_ID))
        what += " [install run]";
    else if (GetDlgItem(hWnd, MESSAGE_BOX_TEXT_ID))
        what += " [message box]";
    // A set, so a window met in many rounds is noted once; windows with the same description
    // merge.
    pScan->seen.insert(what);
    return TRUE;
}

} // namespace

// The thread starts here and uses the other members at once. It is declared last in the class so
// that they are all constructed before it; keep it there.
WindowWatch::WindowWatch(const char *pszExe) : m_exe(pszExe), m_thread([this] { Run(); }) {}

WindowWatch::~WindowWatch()
{
    // A std::thread destroyed while still joinable ends the program, so it is joined here if the
    // caller has not done so.
    Stop();
}

std::string WindowWatch::Stop()
{
    m_bStop = true;
    // Allows a second call, such as the destructor's after an explicit Stop, which returns the
    // same text.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    for (const std::string &item : m_seen)
        text += "[" + item + "] ";
    return text;
}

void WindowWatch::Run()
{
    while (!m_bStop) {
        WatchScan scan;
        // Looked up afresh in each round, so processes started after the watch are included.
        for (DWORD dwPid : ProcessesNamed(m_exe.c_str()))
            scan.pids.insert(dwPid);
        if (!scan.pids.empty())
            EnumWindows(WatchProc, reinterpret_cast<LPARAM>(&scan));
        {
            // Held only for the merge, not during the enumeration.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.insert(scan.seen.begin(), scan.seen.end());
        }
        Sleep(2);
    }
}
