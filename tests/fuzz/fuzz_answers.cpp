// Fuzz target for the unattended run's outside input: the command line and
// the answer file. Nothing may crash; an accepted file holds only values the
// wizard's pages could have given; what the first stage hands to its copy
// parses back to the same file and switch.
#include "common/profile_engine.h"
#include "common/strutil.h"
#include "shell/answer_rules.h"
#include "shell/runmode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

void CheckCommandLine(const std::string &line)
{
    CommandLine cmd;
    ParseCommandLine(line.c_str(), &cmd);
    if (strlen(cmd.szAnswerFile) >= sizeof cmd.szAnswerFile ||
        strlen(cmd.szError) >= sizeof cmd.szError)
        abort();
    if (cmd.szError[0] || !cmd.bAnswers || strchr(cmd.szAnswerFile, '"'))
        return;
    char szHandOver[ANSWER_PATH_SIZE + 64];
    if (FormatAnswersHandOver(szHandOver, sizeof szHandOver, cmd.szAnswerFile, cmd.bSilent) < 0)
        abort();
    CommandLine copy;
    ParseCommandLine(szHandOver, &copy);
    if (copy.mode != RunStartInstall || !copy.bAnswers || copy.bSilent != cmd.bSilent ||
        copy.szError[0] || strcmp(copy.szAnswerFile, cmd.szAnswerFile) != 0)
        abort();
}

void CheckQuietHandOver(unsigned long dwCaller)
{
    char sz[64];
    FormatQuietUninstallHandOver(sz, sizeof sz, dwCaller);
    CommandLine cmd;
    ParseCommandLine(sz, &cmd);
    if (cmd.mode != RunUnInstall2 || !cmd.bSilent || cmd.dwCaller != dwCaller)
        abort();
}

void CheckAnswerFile(const std::string &file, unsigned long dwDrives)
{
    char szKeys[ANSWER_KEY_LIST];
    MemoryTextSource listed(file.data(), file.size());
    int nKeys = ProfileListKeys(listed, ANSWER_SECTION, szKeys, sizeof szKeys);
    AnswerTexts texts;
    for (int nKey = 0; nKey < ANSWER_KEYS; nKey++) {
        MemoryTextSource src(file.data(), file.size());
        ProfileFindValue(src, ANSWER_SECTION, AnswerKeyName(nKey), texts.aszValue[nKey],
                         sizeof texts.aszValue[nKey]);
    }
    Answers answers;
    AnswerProblem problem;
    bool bOk = CheckAnswers(szKeys, nKeys, texts, dwDrives, &answers, &problem);
    char szMessage[64];
    FormatAnswerProblem(szMessage, sizeof szMessage, "C:\\a.ini", problem);
    if (!bOk) {
        if (!problem.szText[0])
            abort(); // a refusal always says why
        return;
    }
    const Answers &a = answers;
    bool bDigits = true;
    for (const char *p = a.szFaxId; *p; p++)
        bDigits = bDigits && *p >= '0' && *p <= '9';
    if (a.nWorkstation < 1 || a.nWorkstation > ANSWER_WORKSTATIONS || a.byDateFormat < 1 ||
        a.byDateFormat > 3 || a.byTimeFormat < 1 || a.byTimeFormat > 2 || !bDigits ||
        strlen(a.szSenderName) >= sizeof a.szSenderName ||
        (a.nModem == ModemOnPort && (a.nComPort < 1 || a.nComPort > 255)) ||
        (a.nModem != ModemNone && a.nWorkstation != 1) ||
        (a.cServerDrive && !(dwDrives & (1UL << (a.cServerDrive - 'A')))))
        abort();
}

} // namespace

// Input: the command line, a NUL, four bytes of existing drives, the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    std::string in(reinterpret_cast<const char *>(pData), nSize);
    size_t nNul = in.find('\0');
    CheckCommandLine(in.substr(0, nNul));
    if (nNul == std::string::npos || in.size() - nNul < 5)
        return 0;
    unsigned long dwDrives = 0;
    for (int i = 0; i < 4; i++)
        dwDrives = dwDrives << 8 | static_cast<uint8_t>(in[nNul + 1 + i]);
    CheckQuietHandOver(dwDrives);
    CheckAnswerFile(in.substr(nNul + 5), dwDrives & 0x03FFFFFFUL);
    return 0;
}
