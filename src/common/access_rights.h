// Access rights where Windows has them (the NT family): whether the program
// runs as an administrator, whether an existing folder can be trusted, the
// rights of the folders and files the installer makes (folder_rights.h has
// the table), and folders of the installer's own that nobody else can write.
// On Windows 9x every check passes and folders are made plainly.
#pragma once

#include <windows.h>

#include <cstddef>

bool HasAccessRights();

// On NT: the token has the Administrators group enabled (on Vista and later
// only an elevated one has). Test builds made with VLM_NOT_ADMIN_SWITCH say
// no when the environment holds VLM_TEST_NOT_ADMIN=1, as Wine runs every
// program as an administrator.
bool RunsAsAdministrator();

enum FolderTrust {
    FolderMissing, // nothing there (or no folder: making it will fail as before)
    FolderTrusted, // owned by the administrators, the system or the user running this
    FolderForeign, // owned by someone else, who may have put anything into it
    FolderIsLink,  // a junction or symbolic link to another place
};
// pszOwner gets the owner's name for a foreign folder.
FolderTrust CheckFolderTrust(const char *pszPath, char *pszOwner, size_t nCapacity);

// From here on the installer's own folders and files (the installation
// folder and its named items, the fax folder: InstallSettings' paths) get
// the rights of the table when they are made or met.
void EnableFolderRights();

// Creates the folder (an existing one is no error; whether it exists is the
// caller's test, as before). One of the table's gets its rights, also when
// it existed: false when it stands there as a link, or is missing, or
// cannot get them.
bool MakeFolderWithRights(const char *pszPath);
// Gives the table's rights to every item of the installation that exists:
// after the installer's last write, since a file replaced by a new copy
// takes the rights of its folder.
void ApplyInstallationRights();

// Makes a new folder in pszParent named pszPrefix and 16 hexadecimal
// digits that nobody can guess; fails rather than use one that exists. On
// NT only the administrators and the system can write it. While an
// installation is recorded, a rollback removes it with what it holds.
bool MakePrivateFolder(const char *pszParent, const char *pszPrefix, char *pszFolder,
                       size_t nCapacity);
// The same in the user's temporary folder.
bool MakePrivateTempFolder(const char *pszPrefix, char *pszFolder, size_t nCapacity);
