// vlmr.exe of the sample payload: a stand-in for the Velmora fax application.
//
// It does nothing with faxes. It exists so that the setup program can be
// installed and tested end to end, and it keeps the same promises towards the
// setup program as the real application does:
//   - it records how it was started: one line per start in started.log, in
//     its own folder, holding the command line after the program name;
//   - while it runs, key TransHandle of section [Handles] in vlmr.ini (its own
//     folder) holds its main window handle as an unsigned decimal number;
//   - it closes on WM_COMMAND 65000 (ID_CLOSE_APP) sent without a control;
//   - whenever it ends, it writes 0 to TransHandle again.
#include <windows.h>

namespace {

constexpr UINT ID_CLOSE_APP = 65000;
constexpr char kClassName[] = "VelmoraSampleAppWnd";

char g_szDir[MAX_PATH];     // our own folder, with a trailing backslash
char g_szArgs[1024];        // command line after the program name
char g_szIni[MAX_PATH + 16];

// The setup program starts us as "<path>\vlmr.exe Argument" without quotes,
// so a path with blanks would split at the wrong place if we only looked for
// the first blank. Skip our own full path first when the line begins with it.
const char *ArgumentsOf(const char *pszCmd, const char *pszModule)
{
    int nLen = lstrlenA(pszModule);
    if (CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, pszCmd, nLen, pszModule, nLen) == CSTR_EQUAL)
        pszCmd += nLen;
    else if (*pszCmd == '"') {
        for (++pszCmd; *pszCmd && *pszCmd != '"'; ++pszCmd) {}
        if (*pszCmd) ++pszCmd;
    } else {
        while (*pszCmd && *pszCmd != ' ' && *pszCmd != '\t') ++pszCmd;
    }
    while (*pszCmd == ' ' || *pszCmd == '\t') ++pszCmd;
    return pszCmd;
}

// Appends one CR LF terminated line to started.log. Tests read this file to
// learn whether we were started after installing, from the Startup folder or
// by hand, so every start adds exactly one line, even an empty one.
void LogStart()
{
    char szLog[MAX_PATH + 16];
    lstrcpynA(szLog, g_szDir, MAX_PATH);
    lstrcatA(szLog, "started.log");
    HANDLE hFile = CreateFileA(szLog, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return;
    SetFilePointer(hFile, 0, nullptr, FILE_END);
    DWORD dwDone = 0;
    WriteFile(hFile, g_szArgs, lstrlenA(g_szArgs), &dwDone, nullptr);
    WriteFile(hFile, "\r\n", 2, &dwDone, nullptr);
    CloseHandle(hFile);
}

// The setup program reads this key to find a running copy of us and, after
// asking it to close, polls it until it reads 0.
void PublishHandle(HWND hWnd)
{
    char szValue[16];
    wsprintfA(szValue, "%lu", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hWnd)));
    WritePrivateProfileStringA("Handles", "TransHandle", szValue, g_szIni);
}

LRESULT CALLBACK WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_COMMAND:
        // Only the bare command counts: a control notification that happens
        // to carry the same number must not end the program.
        if (LOWORD(wParam) == ID_CLOSE_APP && lParam == 0) {
            DestroyWindow(hWnd);
            return 0;
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        char szText[1200];
        wsprintfA(szText, "Velmora sample application.\n\nThis program stands in for the fax application "
                          "of the sample payload.\n\nCommand line: \"%s\"", g_szArgs);
        RECT rc;
        GetClientRect(hWnd, &rc);
        InflateRect(&rc, -12, -12);
        SetBkMode(hdc, TRANSPARENT);
        SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
        DrawTextA(hdc, szText, -1, &rc, DT_WORDBREAK | DT_NOPREFIX);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ENDSESSION:
        // Windows shutting down does not destroy our window first.
        if (wParam) WritePrivateProfileStringA("Handles", "TransHandle", "0", g_szIni);
        return 0;
    case WM_DESTROY:
        // Reached both from ID_CLOSE_APP and from the close box (WM_CLOSE).
        WritePrivateProfileStringA("Handles", "TransHandle", "0", g_szIni);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nShowCmd)
{
    char szModule[MAX_PATH];
    DWORD dwLen = GetModuleFileNameA(nullptr, szModule, MAX_PATH);
    if (dwLen == 0 || dwLen >= MAX_PATH) return 1;
    lstrcpynA(g_szDir, szModule, MAX_PATH);
    for (char *p = g_szDir + lstrlenA(g_szDir); p > g_szDir; --p)
        if (p[-1] == '\\' || p[-1] == '/') { *p = '\0'; break; }
    lstrcpynA(g_szArgs, ArgumentsOf(GetCommandLineA(), szModule), sizeof g_szArgs);
    lstrcpynA(g_szIni, g_szDir, MAX_PATH);
    lstrcatA(g_szIni, "vlmr.ini");

    LogStart();

    WNDCLASSA wc{};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc)) return 1;

    HWND hWnd = CreateWindowA(kClassName, "Velmora", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              420, 200, nullptr, nullptr, hInstance, nullptr);
    if (!hWnd) return 1;
    PublishHandle(hWnd);
    ShowWindow(hWnd, nShowCmd);
    UpdateWindow(hWnd);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
