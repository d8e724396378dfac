// The program's longer messages and log lines (texts.txt), packed into it by
// the build: packed, they take about a third of their room. No Win32 here.
#pragma once

#include "text_ids.h" // made by the build from texts.txt: enum TextId

// The text, unpacked with all the others at the first call (the program makes
// one before it starts a thread); empty when memory is short.
const char *TextOf(TextId nId);
