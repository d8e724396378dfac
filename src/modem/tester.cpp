// The modem tester window: starts FindModemThread, shows its lines, waits for
// it while dispatching messages, and in the stand-alone form opens the log
// and offers to send it. The thread contract is at the top of search.h.
#include "tester.h"

#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "../../resources/modem.h"
#include "../../resources/resource.h"
#include "../common/makepath.h"
#include "../common/shellopen.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "../shell/waits.h"
#include "../support/sendlog.h"
#include "modem_text.h"
#include "search.h"
#include "../common/texts.h"

constexpr int STALL_WAITS = 750; // x 60 ms without a new port: about 45 s
// A stopped search ends at its next check: about 3 s at most.
constexpr int LAST_SEARCH_WAITS = 50; // x 60 ms
// Beyond the sender's longest run the window lets it go.
constexpr DWORD SENDER_MARGIN_MS = 15000;

namespace
{

// The last search of the process, with the window's reference and the
// handle of its thread (GUI thread only).
TesterSearch *s_pLastSearch = nullptr;

// True when the last search's thread has ended; waits up to about 3 s for
// it. The probes it let go may still run: the new search waits for each at
// its port (search.h).
bool LastSearchEnded()
{
    TesterSearch *pLast = s_pLastSearch;
    if (!pLast)
        return true;
    for (int nWaits = 0; WaitForSingleObject(pLast->hFindThread, 0) != WAIT_OBJECT_0; nWaits++) {
        if (nWaits >= LAST_SEARCH_WAITS)
            return false;
        PumpWait(60);
    }
    CloseHandle(pLast->hFindThread);
    pLast->hFindThread = nullptr;
    s_pLastSearch = nullptr;
    Release(pLast);
    return true;
}

} // namespace

void GetModemLogPath(char *pszPath, size_t nCapacity)
{
    const InstallSettingsRecord &s = InstallSettings;
    if (s.szDataDir[0])
        FormatN(pszPath, nCapacity, "%s\\Modem.txt", s.szDataDir);
    else
        FormatN(pszPath, nCapacity, "%s\\data\\Modem.txt", s.szThisComputersDir);
}

void CModemTesterDlg::SetOwnerPage(HWND hOwnerPage, int nListId)
{
    m_hOwnerPage = hOwnerPage;
    m_nListId = nListId;
}

void CModemTesterDlg::SetFoundModemBuffer(char *pszFound, size_t nCapacity)
{
    m_pszFound = pszFound;
    m_nFoundCapacity = nCapacity;
    StrCopyN(m_pszFound, "", m_nFoundCapacity);
}

BOOL CModemTesterDlg::OnInitDialog()
{
    SetProgramIcons();
    CenterOnDesktop();
    m_bSearchStarted = false;
    m_bAwaitingSender = false;
    m_bCloseWanted = false;
    HWND hEdit = Item(IDC_TESTER_LOG);
    // The log of a search with several modems passes the default 30000 characters.
    SendMessageA(hEdit, EM_LIMITTEXT, 0, 0);
    HFONT hFont = static_cast<HFONT>(GetStockObject(OEM_FIXED_FONT));
    if (!hFont)
        hFont = m_hOwnFont = CreateFontA(11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                         FIXED_PITCH | FF_MODERN, "Courier");
    SendMessageA(hEdit, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    if (IsStandAlone())
        InstallSettings.hMainWnd = m_hWnd;
    SetFocus(hEdit);
    PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(ID_TESTER_SEARCH, 0), 0);
    return FALSE; // the focus is set
}

bool CModemTesterDlg::OnMessage(UINT uMsg, WPARAM, LPARAM lParam, INT_PTR &lResult)
{
    switch (uMsg) {
    case WM_TESTER_LINE:
        AppendLine(reinterpret_cast<const char *>(lParam));
        lResult = TRUE;
        return true;
    case WM_TESTER_FOUND:
        if (m_hOwnerPage)
            SendDlgItemMessageA(m_hOwnerPage, m_nListId, CB_ADDSTRING, 0, lParam);
        else if (m_pszFound && !m_pszFound[0])
            StrCopyN(m_pszFound, reinterpret_cast<const char *>(lParam), m_nFoundCapacity);
        lResult = TRUE;
        return true;
    case WM_CLOSE:
        if (!m_bAwaitingSender)
            return false;
        m_bCloseWanted = true;
        lResult = TRUE;
        return true;
    case WM_DESTROY:
        if (m_hOwnFont)
            DeleteObject(m_hOwnFont);
        m_hOwnFont = nullptr;
        return false;
    }
    return false;
}

void CModemTesterDlg::AppendLine(const char *pszLine)
{
    HWND hEdit = Item(IDC_TESTER_LOG);
    int nLen = GetWindowTextLengthA(hEdit);
    SendMessageA(hEdit, EM_SETSEL, nLen, nLen);
    SendMessageA(hEdit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(pszLine));
}

bool CModemTesterDlg::OnCommand(WORD wId, WORD wCode, HWND)
{
    if (wId == IDC_STOP_LOOKING && wCode == BN_CLICKED) {
        if (m_pSearch)
            m_pSearch->bAbort.store(1);
        ShowMessage(m_hWnd, TextOf(TXT_THE_SEARCH_HAS_BEEN), CAPTION_PRODUCT, MB_OK);
        return true;
    }
    if (wId == ID_TESTER_SEARCH) {
        // Runs once per window; the waits below dispatch messages re-entrantly.
        if (!m_bSearchStarted) {
            m_bSearchStarted = true;
            RunSearch();
        }
        return true;
    }
    return false;
}

// Waits for the search; false when it stopped advancing for about 45 s. A
// search given up on is stopped: it must neither go on probing nor write.
bool CModemTesterDlg::WaitForSearch(TesterSearch *pSearch)
{
    unsigned nLastPort = pSearch->nComPort.load();
    int nWaits = 0;
    for (;;) {
        PumpWait(60);
        if (pSearch->dwFindThreadId.load(std::memory_order_acquire) == 0)
            return true;
        unsigned nPort = pSearch->nComPort.load();
        if (nPort != nLastPort) {
            nLastPort = nPort;
            nWaits = 0;
        }
        if (++nWaits >= STALL_WAITS) {
            pSearch->bAbort.store(1);
            return false;
        }
    }
}

void CModemTesterDlg::RunSearch()
{
    bool bDeclined = false;
    while (hSendThread.load() || dwSendThreadId.load())
        if (ShowMessage(m_hWnd,
                        "The Send-to-" MAKER_NAME " is busy. Please wait and retry later.\n\n"
                        "Do you want to try again now?",
                        CAPTION_PRODUCT, MB_YESNO | MB_ICONQUESTION) == IDNO)
            bDeclined = true;
    if (bDeclined) {
        EndDialog(m_hWnd, IDCANCEL);
        return;
    }
    // Two searches must never probe side by side.
    while (!LastSearchEnded())
        if (ShowMessage(m_hWnd, TextOf(TXT_THE_LAST_SEARCH_FOR), CAPTION_PRODUCT,
                        MB_YESNO | MB_ICONQUESTION) == IDNO) {
            EndDialog(m_hWnd, IDCANCEL);
            return;
        }
    char szSubject[128];
    FormatN(szSubject, sizeof szSubject, TextOf(TXT_FIND_ALL_FAX_MODEMS), PRODUCT_NAME);

    TesterSearch *pSearch = NewTesterSearch();
    GetModemLogPath(pSearch->szLogPath, sizeof pSearch->szLogPath);
    char szFolder[MAX_PATH];
    StrCopyN(szFolder, pSearch->szLogPath, sizeof szFolder);
    if (char *pSlash = strrchr(szFolder, '\\'))
        *pSlash = '\0';
    if (_access(szFolder, 0) != 0)
        MakePath(nullptr, szFolder, false);
    // Found modems are reported to whoever takes them: the page or the answers.
    pSearch->bHasOwnerPage = !IsStandAlone();
    pSearch->hWnd.store(m_hWnd);
    pSearch->bAbort.store(0);
    m_pSearch = pSearch;

    AddRef(pSearch); // the search thread's reference
    DWORD dwId = 0;
    pSearch->hFindThread =
        CreateThread(nullptr, 0, FindModemThread, pSearch, CREATE_SUSPENDED, &dwId);
    if (!pSearch->hFindThread) {
        pSearch->dwFindThreadId.store(0);
        Release(pSearch);
        m_pSearch = nullptr;
        DetachWindow(pSearch);
        Release(pSearch);
        EndDialog(m_hWnd, IDCANCEL);
        return;
    }
    pSearch->dwFindThreadId.store(dwId, std::memory_order_release);
    ResumeThread(pSearch->hFindThread);
    WaitForSearch(pSearch);

    // From here on the workers leave the window, the page, its list and the
    // log file alone.
    m_pSearch = nullptr;
    DetachWindow(pSearch);
    char szLogPath[MAX_PATH];
    StrCopyN(szLogPath, pSearch->szLogPath, sizeof szLogPath);
    s_pLastSearch = pSearch; // the window's reference, until the next search

    if (IsStandAlone())
        OfferLogToSupport(szLogPath, szSubject);
    EndDialog(m_hWnd, IDOK);
}

void CModemTesterDlg::OfferLogToSupport(const char *pszLogPath, const char *pszSubject)
{
    ShellOpen(m_hWnd, pszLogPath, nullptr, InstallSettings.szThisComputersDir, SW_SHOWMAXIMIZED);
    if (ShowMessage(m_hWnd, "Click [Yes] to send this log to " MAKER_NAME " for help.",
                    CAPTION_PRODUCT, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    struct _stat st;
    if (_stat(pszLogPath, &st) != 0 || st.st_size <= 10)
        return;
    char *pszText = static_cast<char *>(calloc(size_t(st.st_size) + 1, 1));
    if (!pszText)
        return;
    int fd = _open(pszLogPath, _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        free(pszText);
        ShowMessageF(m_hWnd, CAPTION_PRODUCT, MB_OK | MB_ICONERROR, "Can not Open:\n%s",
                     pszLogPath);
        return;
    }
    if (_read(fd, pszText, unsigned(st.st_size)) < int(st.st_size)) {
        free(pszText);
        ShowMessageF(m_hWnd, CAPTION_PRODUCT, MB_OK | MB_ICONERROR, "Can not Read:\n%s",
                     pszLogPath);
        _close(fd);
        return;
    }
    ReplaceAngleBrackets(pszText);
    DWORD dwStart = GetTickCount();
    int bStarted = StartSendLogThread(m_hWnd, pszSubject, "Please advise...", pszText);
    ShowMessage(m_hWnd, "The log is being sent to " MAKER_NAME "...", CAPTION_PRODUCT, MB_OK);
    if (bStarted) {
        // No longer than the sender can take, and not at all once the user
        // closes the window: the process ends with it, and so does the sender.
        m_bAwaitingSender = true;
        while (dwSendThreadId.load(std::memory_order_acquire) != 0 && !m_bCloseWanted &&
               GetTickCount() - dwStart < SEND_LOG_LONGEST_MS + SENDER_MARGIN_MS)
            PumpWait(20);
        m_bAwaitingSender = false;
        if (dwSendThreadId.load(std::memory_order_acquire) == 0)
            if (HANDLE h = hSendThread.exchange(nullptr))
                CloseHandle(h);
    }
    _close(fd);
}
