// Payload extraction: every file of the fax application is an entry of the
// packed payload stream, checked before anything is written and written
// through the files the install run decodes once (payload_stage.cpp).
#include "payload.h"

#include <cstdlib>
#include <cstring>

#include "../../resources/install.h"
#include "../common/journal.h"
#include "../common/sessionlog.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "payload_stream.h"
#include "../common/texts.h"

namespace
{
HWND s_hPayloadWnd = nullptr;
}

void SetPayloadWindow(HWND hDlg)
{
    s_hPayloadWnd = hDlg;
    // The run is over: its decoded files go.
    if (!hDlg)
        DropPayloadStage();
}

HWND PayloadWindow()
{
    return s_hPayloadWnd;
}

const char *PayloadFolderPath(PayloadFolder folder)
{
    InstallSettingsRecord &s = InstallSettings;
    switch (folder) {
    case FolderWork:
        return s.szWorkDir;
    case FolderThisComputer:
        return s.szThisComputersDir;
    case FolderMessages:
        return s.szMessagesDir;
    case FolderFaxNums:
        return s.szFaxNumsDir;
    case FolderData:
        return s.szDataDir;
    default:
        return "";
    }
}

namespace
{

class MemorySink final : public PieceSink
{
  public:
    MemorySink(unsigned char *pOut, size_t nCapacity) : m_pOut(pOut), m_nCapacity(nCapacity) {}
    bool Take(const PayloadPiece &piece) override
    {
        if (piece.nSize > m_nCapacity - m_nDone)
            return false;
        memcpy(m_pOut + m_nDone, piece.pData, piece.nSize);
        m_nDone += piece.nSize;
        return true;
    }

  private:
    unsigned char *m_pOut;
    size_t m_nCapacity, m_nDone = 0;
};

class NullSink final : public PieceSink
{
  public:
    bool Take(const PayloadPiece &) override { return true; }
};

} // namespace

HBITMAP LoadPackedPicture(HDC hdc, int nResId)
{
    const void *pPacked = nullptr;
    DWORD dwPacked = 0;
    PayloadDecoder dec;
    if (!LockPackedStream(MAKEINTRESOURCEA(nResId), RT_PACKED_PICTURE, &pPacked, &dwPacked) ||
        !PayloadDecodeBegin(dec, pPacked, dwPacked))
        return nullptr;
    const DWORD dwFile = dec.pEntries[0].dwSize;
    unsigned char *pFile = nullptr;
    if (dec.nEntries == 1 && dec.pEntries[0].nId == nResId &&
        dwFile >= sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        pFile = static_cast<unsigned char *>(malloc(dwFile));
    HBITMAP hBitmap = nullptr;
    MemorySink sink(pFile, pFile ? dwFile : 0);
    if (pFile && DecodeStream(dec, sink) == OutcomeDone) {
        // A .bmp file: its header says where the pixels start.
        const BITMAPFILEHEADER *pHeader = reinterpret_cast<const BITMAPFILEHEADER *>(pFile);
        const BITMAPINFO *pInfo = reinterpret_cast<const BITMAPINFO *>(pFile + sizeof *pHeader);
        if (pHeader->bfOffBits < dwFile)
            hBitmap = CreateDIBitmap(hdc, &pInfo->bmiHeader, CBM_INIT, pFile + pHeader->bfOffBits,
                                     pInfo, DIB_RGB_COLORS);
    }
    PayloadDecodeEnd(dec);
    free(pFile);
    return hBitmap;
}

int CheckPayloadStream(const char **ppszProblem, int *pnId)
{
    *pnId = 0;
    const void *pPacked = nullptr;
    DWORD dwPacked = 0;
    if (!LockPackedStream(PAYLOAD_RESOURCE, RT_RCDATA, &pPacked, &dwPacked)) {
        *ppszProblem = "resource missing";
        return 0;
    }
    PayloadDecoder dec;
    if (!PayloadDecodeBegin(dec, pPacked, dwPacked)) {
        *ppszProblem = dec.pszProblem;
        return 0;
    }
    // Every file of the catalogue, before a byte is decoded.
    for (int nId = PAYLOAD_FIRST_ID; nId <= PAYLOAD_LAST_ID; nId++) {
        if (PayloadEntryIndex(dec, nId) < 0) {
            *ppszProblem = "no such entry in the stream";
            *pnId = nId;
            PayloadDecodeEnd(dec);
            return 0;
        }
    }
    NullSink sink;
    int bWhole = DecodeStream(dec, sink) == OutcomeDone;
    *ppszProblem = dec.pszProblem;
    if (!bWhole && dec.nDamagedEntry >= 0)
        *pnId = dec.pEntries[dec.nDamagedEntry].nId;
    PayloadDecodeEnd(dec);
    return bWhole;
}

namespace
{
// 0 not checked yet, 1 whole, 2 damaged.
int s_nPayloadState = 0;
} // namespace

int CheckPayload(HWND hOwner)
{
    if (s_nPayloadState == 0) {
        const char *pszProblem = "";
        int nId = 0;
        s_nPayloadState = CheckPayloadStream(&pszProblem, &nId) ? 1 : 2;
        if (s_nPayloadState == 2) {
            char szExe[MAX_PATH] = "";
            GetModuleFileNameA(nullptr, szExe, sizeof szExe);
            const PayloadEntry *pEntry = FindPayload(nId);
            if (pEntry)
                LogText(TXT_CHECKPAYLOAD_ENTRY_I_S, nId, pEntry->pszFileName, szExe, pszProblem);
            else
                LogText(TXT_CHECKPAYLOAD_THE_PAYLOAD_OF, szExe, pszProblem);
        }
    }
    if (s_nPayloadState == 1)
        return 1;
    ShowMessage(hOwner, TextOf(TXT_THE_SETUP_PROGRAM_IS), CAPTION_INSTALL, MB_OK | MB_ICONERROR);
    return 0;
}

namespace
{

// Whether an existing file cannot be replaced now: another program holds it
// (a driver the spooler has loaded, a running program).
bool FileInUse(const char *pszPath)
{
    if (!FileExists(pszPath))
        return false;
    HANDLE hFile =
        CreateFileA(pszPath, GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(hFile);
        return false;
    }
    return true;
}

} // namespace

int ExtractPayload(int nResId, const char *pszPath, int bKeepIfLocked)
{
    HWND hDlg = s_hPayloadWnd;
    if (hDlg)
        SetDlgItemTextA(hDlg, IDC_INSTALL_DEST, pszPath);

    // The protection comes back with a rollback, with the file (a copy).
    DWORD dwAttr = GetFileAttributesA(pszPath);
    if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_READONLY) &&
        JournalKeepFile(pszPath) == ERROR_SUCCESS)
        SetFileAttributesA(pszPath, dwAttr & ~DWORD(FILE_ATTRIBUTE_READONLY));
    // A driver file in use by the spooler stays; the one there is as good.
    if (bKeepIfLocked && FileInUse(pszPath))
        return 1;

    if (hDlg)
        SetDlgItemTextA(hDlg, IDC_INSTALL_SOURCE, "RCDATA");
    // Written beside the file and put in its place only when complete: a
    // full disk must not leave a cut program where the earlier one was.
    char szNew[MAX_PATH];
    TempPathFor(pszPath, TEMP_PAYLOAD, szNew, sizeof szNew);
    DWORD dwError = JournalClearForNewFile(szNew);
    if (dwError == ERROR_SUCCESS && WriteResourceToFile(nResId, szNew, &dwError)) {
        dwError = ReplaceFileWith(szNew, pszPath);
        if (dwError != ERROR_SUCCESS && bKeepIfLocked && FileExists(pszPath)) {
            DeleteFileA(szNew);
            return 1;
        }
    }
    if (dwError == ERROR_SUCCESS)
        return 1;
    DeleteFileA(szNew);

    char szErr[512];
    FormatErrorText("Error: ", szErr, sizeof szErr, dwError);
    LogText(TXT_EXTRACTPAYLOAD_I_COULD_NOT, nResId, pszPath, szErr);
    ShowMessageF(hDlg, CAPTION_INSTALL, MB_OK | MB_ICONERROR, TextOf(TXT_COPYING_TO_S_THE), pszPath,
                 pszPath);
    return 0;
}
