// Deleting the fax application's Windows service.
#include "uninstall.h"

#include "../shell/msgbox.h"
#include "../common/texts.h"

// Opens the service manager and then the service, tells every outcome in a message box, and
// returns 1 only when DeleteService succeeds.
int DeleteFaxService(HWND hOwner)
{
    SC_HANDLE hManager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!hManager) {
        ShowMessage(hOwner, TextOf(TXT_UNABLE_TO_OPEN_SERVICE), CAPTION_PRODUCT,
                    MB_OK | MB_ICONERROR);
        return 0;
    }
    // Only the DELETE right is asked for, which is all DeleteService needs.
    SC_HANDLE hService = OpenServiceA(hManager, PRODUCT_NAME "Srv", DELETE);
    if (!hService) {
        ShowMessage(hOwner, TextOf(TXT_OPENSERVICE_TO_DELETESERVICE_FAILED), CAPTION_PRODUCT,
                    MB_OK);
        CloseServiceHandle(hManager);
        return 0;
    }
    // This marks the service for deletion; Windows removes it once it has stopped and its open
    // handles are closed.
    int nResult = DeleteService(hService) ? 1 : 0;
    ShowMessage(hOwner,
                nResult ? PRODUCT_NAME ", " PRODUCT_NAME "Srv, Service is uninstalled!"
                        : TextOf(TXT_DELETESERVICE_FAILED),
                CAPTION_PRODUCT, MB_OK);
    CloseServiceHandle(hService);
    CloseServiceHandle(hManager);
    return nResult;
}
