/* The control of the planting tests: a program that imports the spooler, as
   the installer once did, and makes a window. Started beside the marker DLLs
   it loads the winspool.drv and uxtheme.dll markers, which shows that the
   test's setting takes effect. */
#include <windows.h>

#include <winspool.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrev, LPSTR pszCmdLine, int nShow)
{
    (void)hInstance;
    (void)hPrev;
    (void)pszCmdLine;
    (void)nShow;
    HANDLE hPrinter = NULL;
    if (OpenPrinterA("no such printer", &hPrinter, NULL))
        ClosePrinter(hPrinter);
    HWND hWnd = CreateWindowA("STATIC", "planted", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL,
                              NULL, NULL);
    if (hWnd)
        DestroyWindow(hWnd);
    return 0;
}
