// Runs the install progress dialog the way the wizard leaves it, for tests
// that start this program with a chosen Windows version. Arguments:
//   bits=32     run the 32-bit Windows variants after detection
//   load        take an existing vlmr.ini over first (as the platform page does)
//   com=N       the modem page's COM port for modem 1
//   nofaxnums   the fax-number folder is missing
//   layout      only checks the template: texts fit, controls do not overlap
//   extract=ID:PATH   only writes payload ID to PATH (no keep-if-locked)
// Prints "result=N" and exits with the dialog's result (1 OK, 2 Cancel).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include "../../../resources/install.h"
#include "../../../resources/resource.h"
#include "common/platform.h"
#include "install/configdefaults.h"
#include "install/installrun.h"
#include "install/payload.h"
#include "shell/settings.h"

namespace
{

void SetFolder(char *pszField, size_t nCapacity, const char *pszBase, const char *pszSub)
{
    snprintf(pszField, nCapacity, "%s\\%s", pszBase, pszSub);
    CreateDirectoryA(pszField, nullptr);
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

struct Control {
    HWND hWnd;
    int nId;
    std::string text;
    RECT rc;
    bool bGroup, bIcon;
};

BOOL CALLBACK CollectControl(HWND hWnd, LPARAM lParam)
{
    Control c{hWnd, GetDlgCtrlID(hWnd), "", {}, false, false};
    char sz[512] = "";
    GetWindowTextA(hWnd, sz, sizeof sz);
    c.text = sz;
    GetWindowRect(hWnd, &c.rc);
    LONG lStyle = GetWindowLongA(hWnd, GWL_STYLE);
    char szClass[32] = "";
    GetClassNameA(hWnd, szClass, sizeof szClass);
    c.bGroup = !strcmp(szClass, "Button") && (lStyle & 0x0F) == BS_GROUPBOX;
    c.bIcon = !strcmp(szClass, "Static") && (lStyle & SS_TYPEMASK) == SS_ICON;
    reinterpret_cast<std::vector<Control> *>(lParam)->push_back(c);
    return TRUE;
}

// Every static text fits its control in the dialog's font (the bar with
// all the characters it can hold), and no two controls overlap but inside
// the group box. Prints each problem; returns their number.
int CheckLayout()
{
    HWND hDlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_INSTALL),
                                   nullptr, PlainDialogProc, 0);
    if (!hDlg) {
        printf("no dialog %d\n", IDD_INSTALL);
        return 1;
    }
    std::vector<Control> controls;
    EnumChildWindows(hDlg, CollectControl, reinterpret_cast<LPARAM>(&controls));
    HDC hdc = GetDC(hDlg);
    HGDIOBJ hOld = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageA(hDlg, WM_GETFONT, 0, 0)));
    int nProblems = 0;
    RECT rcGroup = {};
    for (const Control &c : controls)
        if (c.bGroup)
            rcGroup = c.rc;
    for (const Control &c : controls) {
        std::string text = c.nId == IDC_INSTALL_BAR ? std::string(150, '|') : c.text;
        if (!c.bIcon && !text.empty()) {
            SIZE size;
            GetTextExtentPoint32A(hdc, text.c_str(), int(text.size()), &size);
            int nWidth = c.rc.right - c.rc.left, nHeight = c.rc.bottom - c.rc.top;
            if (c.bGroup)
                nWidth -= 16; // the frame around the caption
            if (size.cx > nWidth || size.cy > nHeight) {
                printf("text of %d does not fit: %ldx%ld in %dx%d [%s]\n", c.nId, size.cx, size.cy,
                       nWidth, nHeight, c.text.c_str());
                nProblems++;
            }
        }
        if (c.bGroup)
            continue;
        RECT rcIn;
        if (!IntersectRect(&rcIn, &c.rc, &rcGroup) || !EqualRect(&rcIn, &c.rc)) {
            printf("control %d [%s] is not inside the group box\n", c.nId, c.text.c_str());
            nProblems++;
        }
        for (const Control &d : controls)
            if (&d < &c && !d.bGroup && IntersectRect(&rcIn, &c.rc, &d.rc)) {
                printf("controls %d [%s] and %d [%s] overlap\n", c.nId, c.text.c_str(), d.nId,
                       d.text.c_str());
                nProblems++;
            }
    }
    SelectObject(hdc, hOld);
    ReleaseDC(hDlg, hdc);
    DestroyWindow(hDlg);
    printf("layout: %d problems\n", nProblems);
    return nProblems;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && strcmp(argv[1], "layout") == 0)
        return CheckLayout();

    InstallSettingsRecord &s = InstallSettings;
    const char *pszDir = s.szThisComputersDir; // C:\velmora
    CreateDirectoryA(pszDir, nullptr);
    strcpy(s.szWorkDir, pszDir);
    strcpy(s.szSourceDir, pszDir);
    SetFolder(s.szSessionsDir, sizeof s.szSessionsDir, pszDir, "sessions");
    snprintf(s.szMainLogPath, sizeof s.szMainLogPath, "%s\\main_log.txt", s.szSessionsDir);
    SetFolder(s.szMessagesDir, sizeof s.szMessagesDir, pszDir, "messages");
    SetFolder(s.szFaxNumsDir, sizeof s.szFaxNumsDir, pszDir, "faxnums");
    SetFolder(s.szDataDir, sizeof s.szDataDir, pszDir, "data");
    s.byWinTypeAutoDetect = s.byWinType = GetWindowsPlatform();

    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "bits=32") == 0)
            s.nWinBits = 32;
        else if (strcmp(argv[i], "load") == 0)
            printf("load=%d\n", LoadConfigSettings());
        else if (strcmp(argv[i], "nofaxnums") == 0)
            RemoveDirectoryA(s.szFaxNumsDir);
        else if (strncmp(argv[i], "com=", 4) == 0)
            s.byModem1ComPort = uint8_t(atoi(argv[i] + 4));
        else if (strncmp(argv[i], "extract=", 8) == 0) {
            const char *pszPath = strchr(argv[i] + 8, ':') + 1;
            int nResult = ExtractPayload(atoi(argv[i] + 8), pszPath, 0);
            printf("extract=%d\n", nResult);
            return nResult;
        }
    }
    printf("type=%u bits=%d cpu=%u\n", unsigned(s.byWinType), s.nWinBits, unsigned(s.wCpuArch));
    fflush(stdout);
    INT_PTR nResult = RunInstallDialog(nullptr);
    printf("result=%d\n", int(nResult));
    return int(nResult);
}
