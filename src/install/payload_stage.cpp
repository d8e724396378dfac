// The install run's payload: the solid stream decoded once, at the first
// write of the run, into new files of a folder made new in the user's
// temporary folder that only the system and administrators can enter; each
// write copies one of them and checks it again on the way.
#include <cstdlib>
#include <cstring>

#include "../common/access_rights.h"
#include "../common/strutil.h"
#include "../shell/waits.h"
#include "payload.h"
#include "payload_stream.h"

namespace
{

// The decoded files: the folder ("" when none) and the stream's table.
char s_szStageDir[MAX_PATH] = "";
PayloadStreamEntry *s_pStaged = nullptr;
int s_nStaged = 0;

void StagedPath(int nId, char *pszPath, size_t nCapacity)
{
    char szName[16];
    FormatN(szName, sizeof szName, "%i", nId);
    JoinPath(pszPath, nCapacity, s_szStageDir, szName);
}

// Each entry into a file of its id, created new: nothing that was there
// before is ever taken for ours.
class StageSink final : public PieceSink
{
  public:
    ~StageSink()
    {
        if (m_hFile != INVALID_HANDLE_VALUE)
            CloseHandle(m_hFile);
    }
    bool Take(const PayloadPiece &piece) override
    {
        if (m_hFile == INVALID_HANDLE_VALUE) {
            char szPath[MAX_PATH];
            StagedPath(s_pStaged[piece.nEntry].nId, szPath, sizeof szPath);
            m_hFile = CreateFileA(szPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            if (m_hFile == INVALID_HANDLE_VALUE) {
                dwError = GetLastError();
                return false;
            }
        }
        if (!WriteAll(m_hFile, piece.pData, piece.nSize, &dwError))
            return false;
        if (piece.bEntryEnd) {
            BOOL bClosed = CloseHandle(m_hFile);
            m_hFile = INVALID_HANDLE_VALUE;
            if (!bClosed) {
                dwError = GetLastError();
                return false;
            }
        }
        return true;
    }
    DWORD dwError = ERROR_SUCCESS;

  private:
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
};

void DropAtExit()
{
    DropPayloadStage();
}

bool StagePayload(DWORD *pdwError)
{
    if (s_szStageDir[0])
        return true;
    const void *pPacked = nullptr;
    DWORD dwPacked = 0;
    if (!LockPackedStream(PAYLOAD_RESOURCE, RT_RCDATA, &pPacked, &dwPacked)) {
        *pdwError = ERROR_RESOURCE_DATA_NOT_FOUND;
        return false;
    }
    PayloadDecoder dec;
    if (!PayloadDecodeBegin(dec, pPacked, dwPacked)) {
        *pdwError = ERROR_INVALID_DATA;
        return false;
    }
    s_pStaged = static_cast<PayloadStreamEntry *>(malloc(dec.nEntries * sizeof *s_pStaged));
    if (!s_pStaged) {
        PayloadDecodeEnd(dec);
        *pdwError = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    memcpy(s_pStaged, dec.pEntries, dec.nEntries * sizeof *s_pStaged);
    s_nStaged = dec.nEntries;
    if (!MakePrivateTempFolder("vlm", s_szStageDir, sizeof s_szStageDir)) {
        *pdwError = GetLastError();
        s_szStageDir[0] = '\0';
        PayloadDecodeEnd(dec);
        DropPayloadStage();
        return false;
    }
    static bool s_bAtExit = false;
    if (!s_bAtExit)
        s_bAtExit = atexit(DropAtExit) == 0;
    DecodeOutcome outcome;
    DWORD dwSinkError;
    {
        StageSink sink; // its file is closed before anything is removed
        outcome = DecodeStream(dec, sink);
        dwSinkError = sink.dwError;
    }
    PayloadDecodeEnd(dec);
    if (outcome == OutcomeDone)
        return true;
    *pdwError = outcome == OutcomeRefused ? dwSinkError : ERROR_INVALID_DATA;
    DropPayloadStage();
    return false;
}

// Copies a staged file to an open file; its size and CRC must still be the
// stream's.
bool CopyStaged(const PayloadStreamEntry &entry, HANDLE hOut, DWORD *pdwError)
{
    char szPath[MAX_PATH];
    StagedPath(entry.nId, szPath, sizeof szPath);
    HANDLE hIn =
        CreateFileA(szPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hIn == INVALID_HANDLE_VALUE) {
        *pdwError = GetLastError();
        return false;
    }
    unsigned char *pBuf = static_cast<unsigned char *>(malloc(PAYLOAD_PIECE));
    bool bOk = pBuf != nullptr;
    *pdwError = bOk ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
    uint32_t dwDone = 0, dwCrc = 0;
    while (bOk) {
        DWORD dwRead = 0;
        if (!ReadFile(hIn, pBuf, PAYLOAD_PIECE, &dwRead, nullptr)) {
            *pdwError = GetLastError();
            bOk = false;
        } else if (dwRead == 0) {
            break;
        } else {
            dwCrc = Crc32Update(dwCrc, pBuf, dwRead);
            dwDone += dwRead;
            bOk = WriteAll(hOut, pBuf, dwRead, pdwError);
            PumpMessages();
        }
    }
    free(pBuf);
    CloseHandle(hIn);
    if (bOk && (dwDone != entry.dwSize || dwCrc != entry.dwCrc)) {
        *pdwError = ERROR_INVALID_DATA;
        bOk = false;
    }
    return bOk;
}

} // namespace

void DropPayloadStage()
{
    if (s_szStageDir[0]) {
        for (int i = 0; i < s_nStaged; i++) {
            char szPath[MAX_PATH];
            StagedPath(s_pStaged[i].nId, szPath, sizeof szPath);
            DeleteFileA(szPath);
        }
        RemoveDirectoryA(s_szStageDir);
        s_szStageDir[0] = '\0';
    }
    free(s_pStaged);
    s_pStaged = nullptr;
    s_nStaged = 0;
}

int WriteResourceToFile(int nResId, const char *pszPath, DWORD *pdwError)
{
    *pdwError = ERROR_SUCCESS;
    if (!StagePayload(pdwError))
        return 0;
    const PayloadStreamEntry *pEntry = nullptr;
    for (int i = 0; i < s_nStaged; i++)
        if (s_pStaged[i].nId == nResId)
            pEntry = &s_pStaged[i];
    // An empty file is no payload file: the build never packs one.
    if (!pEntry || pEntry->dwSize == 0) {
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
    CopyStaged(*pEntry, hFile, pdwError);
    // On the disk before it is renamed into place.
    if (*pdwError == ERROR_SUCCESS && !FlushFileBuffers(hFile))
        *pdwError = GetLastError();
    if (!CloseHandle(hFile) && *pdwError == ERROR_SUCCESS)
        *pdwError = GetLastError();
    return *pdwError == ERROR_SUCCESS;
}
