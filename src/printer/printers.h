// Printers of the spooler by name.
#pragma once

// Opens the printer with full access and deletes it; a printer that does not
// exist is skipped. 1 when it was deleted.
int DeletePrinterByName(const char *pszName);
