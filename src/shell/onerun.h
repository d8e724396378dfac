// One installation or uninstall at a time on this computer. A run holds a
// named mutex for as long as one of its processes lives: the first stage
// hands it to the copy it starts, and the uninstall's first process to its
// second, so that each chain counts as one run.
#pragma once

#include <windows.h>

// Takes the run for this process: the one its starter handed over, or a new
// one. 0 when another run holds it; nothing may then be changed.
int EnterRun();

// Around the start of the next process of the chain (StartProgram): while
// the hand-over is open, the run's handle is inheritable and its value is
// named in the environment that the new process gets. Returns whether there
// is a run to hand over, that is, whether the new process must inherit.
bool OpenRunHandOver();
void CloseRunHandOver();
