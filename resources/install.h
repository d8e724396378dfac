// Controls of the install progress dialog (210).
#pragma once

#define IDC_INSTALL_SOURCE 1073 // "RCDATA" while a payload file is written
#define IDC_INSTALL_DEST 1074   // the path being written
#define IDC_INSTALL_BAR 1075    // the progress bar: a row of '|'
#define ID_INSTALL_START 1076   // posted to itself: runs the installation
