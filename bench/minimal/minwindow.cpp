// The floor of a launch: the smallest program that opens one window, built
// like the installer (static runtime, GUI subsystem). launch_bench.exe times
// it the same way as the installer's first page.
#include <windows.h>

static LRESULT CALLBACK MinimalProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MinimalProc;
    wc.hInstance = hInstance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "VlmMinimalWindow";
    RegisterClassA(&wc);
    HWND hWnd =
        CreateWindowA(wc.lpszClassName, "Minimal window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                      CW_USEDEFAULT, CW_USEDEFAULT, 320, 200, nullptr, nullptr, hInstance, nullptr);
    UpdateWindow(hWnd);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
