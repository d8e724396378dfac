// The packed payload streams inside the running program, and the one loop
// that decodes them piece by piece while the windows keep answering.
#pragma once

#include <windows.h>

#include "payload_codec.h"

// The packed bytes of a resource of this module; false when it lacks them.
bool LockPackedStream(const char *pszName, const char *pszType, const void **ppData,
                      DWORD *pdwSize);

// Where the decoded pieces go; false stops the decoding.
class PieceSink
{
  public:
    virtual bool Take(const PayloadPiece &piece) = 0;

  protected:
    ~PieceSink() = default;
};

enum DecodeOutcome { OutcomeDamaged, OutcomeRefused, OutcomeDone };

// Hands every piece of a begun decoder to the sink, dispatching window
// messages in between; OutcomeDone only when the whole stream proved what
// it records. The caller ends the decoder.
DecodeOutcome DecodeStream(PayloadDecoder &dec, PieceSink &sink);

// Writes all n bytes; a disk that fills is told by the write that crosses
// its end, which may still report success with fewer bytes.
bool WriteAll(HANDLE hFile, const void *p, size_t n, DWORD *pdwError);

// Removes the files a run decoded (WriteResourceToFile).
void DropPayloadStage();
