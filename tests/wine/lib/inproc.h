// Helpers for tests that call the installer's routines inside the test
// process: a private session log, and a second thread that answers the
// message boxes those routines show.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

// Points the session log and the installation folder at folders of the test.
void UseTestFolders(const std::string &root);
std::string TestLogText();
void ClearTestLog();

// Runs fn on this thread while another thread waits for a message box with
// the caption and presses the button; returns the box's text ("" when none
// came within the wait).
std::string WithMessageBoxAnswer(const std::string &caption, int nButton,
                                 const std::function<void()> &fn, DWORD dwWaitMs = 5000);
