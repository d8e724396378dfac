// The payload: which RCDATA resource of vlminst.exe becomes which file, in
// which folder, written by which install step. No Win32 here.
//
// The build reads the id and file-name pairs of payload_catalogue.cpp to
// generate the payload resource script, so this is the only list.
#pragma once

constexpr int PAYLOAD_FIRST_ID = 132;
constexpr int PAYLOAD_LAST_ID = 174;
constexpr int PAYLOAD_COUNT = PAYLOAD_LAST_ID - PAYLOAD_FIRST_ID + 1;

// Where a payload file goes; the printer-driver files go to several places
// (printfax tree, system folder, spooler driver directory), named by their
// first destination here.
enum PayloadFolder {
    FolderWork,          // szWorkDir
    FolderThisComputer,  // szThisComputersDir
    FolderMessages,      // szMessagesDir
    FolderFaxNums,       // szFaxNumsDir
    FolderData,          // szDataDir
    FolderPrintfax,      // printfax
    FolderPrintfaxI386,  // printfax\i386
    FolderPrintfaxAmd64, // printfax\amd64
    FolderPrintfaxIa64,  // printfax\ia64
    FolderSystem,        // the Windows system folder
};

struct PayloadEntry {
    int nId;
    const char *pszFileName;
    PayloadFolder folder;
    int nStep; // install step that writes it; 1 for the printer-driver files
};

// The whole catalogue in id order (PAYLOAD_COUNT entries).
const PayloadEntry *PayloadCatalogue();
// The entry of an id; nullptr outside 132..174.
const PayloadEntry *FindPayload(int nId);
// The entry written by one of steps 2 to 33; nullptr for steps without one.
const PayloadEntry *PayloadOfStep(int nStep);
