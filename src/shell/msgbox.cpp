// The one place where the installer shows message boxes.
//
// An unattended run asks nobody: a question gets the answer that lets the
// run go on (OK, Yes; Abort for the permissions question, whose Retry would
// ask for ever), and a silent run shows nothing at all. What would have been
// shown goes to the session log with the answer taken.
#include "msgbox.h"

#include <cstdarg>

#include "../common/logformat.h"
#include "../common/sessionlog.h"
#include "settings.h"
#include "../common/texts.h"

namespace
{

struct UnattendedAnswer {
    UINT uButtons;
    int nAnswer;
    const char *pszName;
};

const UnattendedAnswer s_aAnswers[] = {
    {MB_OK, IDOK, "OK"},
    {MB_OKCANCEL, IDOK, "OK"},
    {MB_ABORTRETRYIGNORE, IDABORT, "Abort"},
    {MB_YESNOCANCEL, IDYES, "Yes"},
    {MB_YESNO, IDYES, "Yes"},
    {MB_RETRYCANCEL, IDCANCEL, "Cancel"},
};

const UnattendedAnswer &AnswerFor(UINT uStyle)
{
    for (const UnattendedAnswer &a : s_aAnswers)
        if (a.uButtons == (uStyle & MB_TYPEMASK))
            return a;
    return s_aAnswers[0];
}

} // namespace

int ShowMessage(HWND hOwner, const char *pszText, const char *pszCaption, UINT uStyle)
{
    const InstallSettingsRecord &s = InstallSettings;
    bool bQuestion = (uStyle & MB_TYPEMASK) != MB_OK;
    if (!s.bSilent && !(s.bAnswerFile && bQuestion))
        return MessageBoxA(hOwner, pszText, pszCaption, uStyle);
    const UnattendedAnswer &answer = AnswerFor(uStyle);
    char szText[LOG_MESSAGE_SIZE - 128];
    CopyWithCrLf(szText, sizeof szText, pszText);
    LogText(TXT_MESSAGE_S_NOT_SHOWN, pszCaption ? pszCaption : "", answer.pszName, szText);
    return answer.nAnswer;
}

int ShowMessageF(HWND hOwner, const char *pszCaption, UINT uStyle, const char *pszFormat, ...)
{
    char szText[4096];
    va_list args;
    va_start(args, pszFormat);
    FormatV(szText, sizeof szText, pszFormat, args);
    va_end(args);
    return ShowMessage(hOwner, szText, pszCaption, uStyle);
}
