// The checks of start-up that come before the installer changes anything.
#pragma once

// The installation: an existing installation folder or fax folder that
// someone else owns (or that is a link) is not trusted. Says so (unless
// silent), writes nothing, not even the session log, sets exit code 1603 and
// returns false.
bool RefuseForeignFolders();

// The installation and the uninstall change the computer for all its users:
// without administrator rights they log why, say it in one message (unless
// silent), set exit code 1603 and return false. The modem tester needs none:
// it only writes its log into folders that users may write.
bool RefuseWithoutAdministrator(bool bAdministrator);
