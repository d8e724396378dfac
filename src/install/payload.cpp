// Payload extraction: every file of the fax application is an RCDATA
// resource of the setup program, packed with LZMA, decoded while it is
// written and checked against the sizes and CRC the build recorded.
#include "payload.h"

#include <cstdlib>
#include <cstring>

#include "../../resources/install.h"
#include "../common/journal.h"
#include "../common/sessionlog.h"
#include "../shell/msgbox.h"
#include "../shell/settings.h"
#include "../shell/waits.h"
#include "payload_codec.h"

// The generated table of sizes and CRCs (payload_sums.cpp of the build).
extern const PayloadSum g_aPayloadSums[];
extern const int g_nPayloadSums;

namespace
{
HWND s_hPayloadWnd = nullptr;
}

void SetPayloadWindow(HWND hDlg)
{
    s_hPayloadWnd = hDlg;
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

const PayloadSum *FindPayloadSum(int nResId)
{
    for (int i = 0; i < g_nPayloadSums; i++)
        if (g_aPayloadSums[i].nId == nResId)
            return &g_aPayloadSums[i];
    return nullptr;
}

namespace
{

// Decoded bytes per piece: small enough that the window answers between
// pieces on a slow machine, large enough that the writes stay few.
constexpr size_t DECODE_PIECE = 65536;

// The packed bytes of a payload resource and what the build recorded of them.
struct PackedResource {
    const void *pData = nullptr;
    DWORD dwSize = 0;
    const PayloadSum *pSum = nullptr;
};

// False when the program lacks either.
bool LockPayload(int nResId, const char *pszType, PackedResource &res)
{
    HMODULE hModule = GetModuleHandleA(nullptr);
    HRSRC hRes = FindResourceA(hModule, MAKEINTRESOURCEA(nResId), pszType);
    res.dwSize = hRes ? SizeofResource(hModule, hRes) : 0;
    HGLOBAL hData = hRes ? LoadResource(hModule, hRes) : nullptr;
    res.pData = hData ? LockResource(hData) : nullptr;
    res.pSum = FindPayloadSum(nResId);
    return res.dwSize && res.pData && res.pSum && res.pSum->dwSize;
}

// Where the decoded pieces go; false stops the decoding.
class PieceSink
{
  public:
    virtual bool Take(const unsigned char *pPiece, size_t nPiece) = 0;

  protected:
    ~PieceSink() = default;
};

enum DecodeOutcome { OutcomeDamaged, OutcomeRefused, OutcomeDone };

// The one decoding loop: every piece goes to the sink in turn and the window
// answers in between; OutcomeDone only when the whole resource proved its
// recorded size and CRC.
DecodeOutcome DecodeResource(const PackedResource &res, PieceSink &sink, const char **ppszProblem)
{
    PayloadDecoder dec;
    if (!PayloadDecodeBegin(dec, res.pData, res.dwSize, *res.pSum)) {
        *ppszProblem = dec.pszProblem;
        return OutcomeDamaged;
    }
    DecodeOutcome outcome = OutcomeDamaged;
    for (;;) {
        const unsigned char *pPiece = nullptr;
        size_t nPiece = 0;
        PayloadDecodeState state = PayloadDecodeStep(dec, DECODE_PIECE, &pPiece, &nPiece);
        if (state == DecodeDamaged)
            break;
        if (!sink.Take(pPiece, nPiece)) {
            outcome = OutcomeRefused;
            break;
        }
        if (state == DecodeDone) {
            outcome = OutcomeDone;
            break;
        }
        PumpMessages();
    }
    *ppszProblem = dec.pszProblem;
    PayloadDecodeEnd(dec);
    return outcome;
}

// A disk that fills is told by the write that crosses its end, which may
// still report success with fewer bytes.
class FileSink final : public PieceSink
{
  public:
    explicit FileSink(HANDLE hFile) : m_hFile(hFile) {}
    bool Take(const unsigned char *pPiece, size_t nPiece) override
    {
        DWORD dwWritten = 0;
        if (nPiece && !WriteFile(m_hFile, pPiece, DWORD(nPiece), &dwWritten, nullptr)) {
            dwError = GetLastError();
            return false;
        }
        if (dwWritten != nPiece) {
            dwError = ERROR_DISK_FULL;
            return false;
        }
        return true;
    }
    DWORD dwError = ERROR_SUCCESS;

  private:
    HANDLE m_hFile;
};

class MemorySink final : public PieceSink
{
  public:
    MemorySink(unsigned char *pOut, size_t nCapacity) : m_pOut(pOut), m_nCapacity(nCapacity) {}
    bool Take(const unsigned char *pPiece, size_t nPiece) override
    {
        if (nPiece > m_nCapacity - m_nDone)
            return false;
        memcpy(m_pOut + m_nDone, pPiece, nPiece);
        m_nDone += nPiece;
        return true;
    }

  private:
    unsigned char *m_pOut;
    size_t m_nCapacity, m_nDone = 0;
};

class NullSink final : public PieceSink
{
  public:
    bool Take(const unsigned char *, size_t) override { return true; }
};

} // namespace

int WriteResourceToFile(int nResId, const char *pszPath, DWORD *pdwError)
{
    *pdwError = ERROR_SUCCESS;
    PackedResource res;
    if (!LockPayload(nResId, RT_RCDATA, res)) {
        *pdwError = ERROR_RESOURCE_DATA_NOT_FOUND;
        return 0;
    }
    // Created new: a file at the path (or a link there) is never written.
    HANDLE hFile =
        CreateFileA(pszPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        *pdwError = GetLastError();
        return 0;
    }
    FileSink sink(hFile);
    const char *pszProblem = "";
    DecodeOutcome outcome = DecodeResource(res, sink, &pszProblem);
    if (outcome == OutcomeRefused)
        *pdwError = sink.dwError;
    else if (outcome != OutcomeDone)
        *pdwError = ERROR_INVALID_DATA;
    // On the disk before it is renamed into place.
    if (*pdwError == ERROR_SUCCESS && !FlushFileBuffers(hFile))
        *pdwError = GetLastError();
    if (!CloseHandle(hFile) && *pdwError == ERROR_SUCCESS)
        *pdwError = GetLastError();
    return *pdwError == ERROR_SUCCESS;
}

HBITMAP LoadPackedPicture(HDC hdc, int nResId)
{
    PackedResource res;
    if (!LockPayload(nResId, RT_PACKED_PICTURE, res) ||
        res.pSum->dwSize < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return nullptr;
    const DWORD dwFile = res.pSum->dwSize;
    unsigned char *pFile = static_cast<unsigned char *>(malloc(dwFile));
    if (!pFile)
        return nullptr;
    MemorySink sink(pFile, dwFile);
    const char *pszProblem = "";
    HBITMAP hBitmap = nullptr;
    if (DecodeResource(res, sink, &pszProblem) == OutcomeDone) {
        // A .bmp file: its header says where the pixels start.
        const BITMAPFILEHEADER *pHeader = reinterpret_cast<const BITMAPFILEHEADER *>(pFile);
        const BITMAPINFO *pInfo = reinterpret_cast<const BITMAPINFO *>(pFile + sizeof *pHeader);
        if (pHeader->bfOffBits < dwFile)
            hBitmap = CreateDIBitmap(hdc, &pInfo->bmiHeader, CBM_INIT, pFile + pHeader->bfOffBits,
                                     pInfo, DIB_RGB_COLORS);
    }
    free(pFile);
    return hBitmap;
}

int CheckPayloadResource(int nResId, const char **ppszProblem)
{
    PackedResource res;
    if (!LockPayload(nResId, RT_RCDATA, res)) {
        *ppszProblem = "resource missing";
        return 0;
    }
    NullSink sink;
    return DecodeResource(res, sink, ppszProblem) == OutcomeDone;
}

namespace
{
// 0 not checked yet, 1 whole, 2 damaged.
int s_nPayloadState = 0;
} // namespace

int CheckPayload(HWND hOwner)
{
    if (s_nPayloadState == 0) {
        s_nPayloadState = 1;
        for (int nId = PAYLOAD_FIRST_ID; nId <= PAYLOAD_LAST_ID; nId++) {
            const char *pszProblem = "";
            if (!CheckPayloadResource(nId, &pszProblem)) {
                char szExe[MAX_PATH] = "";
                GetModuleFileNameA(nullptr, szExe, sizeof szExe);
                WriteSessionLog(1, 1,
                                "CheckPayload: resource %i (%s) of [%s] is damaged: %s.\r\n"
                                "Nothing was installed.",
                                nId, FindPayload(nId)->pszFileName, szExe, pszProblem);
                s_nPayloadState = 2;
                break;
            }
        }
    }
    if (s_nPayloadState == 1)
        return 1;
    ShowMessage(hOwner,
                "The setup program is damaged: its files cannot be installed, and nothing "
                "was installed.\n\nPlease download the setup program again and start the new "
                "copy.",
                CAPTION_INSTALL, MB_OK | MB_ICONERROR);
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
    WriteSessionLog(1, 1, "ExtractPayload(%i) could not write [%s]\r\n%s", nResId, pszPath, szErr);
    ShowMessageF(
        hDlg, CAPTION_INSTALL, MB_OK | MB_ICONERROR,
        "Copying to:\n%s\nThe file could not be copied.\n\no Is %s in use?\no Is your disk "
        "full?\n",
        pszPath, pszPath);
    return 0;
}
