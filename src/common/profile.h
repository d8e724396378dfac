// Reading and writing configuration files (vlmr.ini, printer INF files) with
// the installer's own routines; problems go to the session log only.
#pragma once

#include <cstdint>

#include "profile_engine.h"

extern int bProfileBusy;

unsigned My_GetPrivateProfileString(const char *pszSection, const char *pszKey,
                                    const char *pszDefault, char *pszOut, unsigned nSize,
                                    const char *pszPath);
int My_WritePrivateProfileString(const char *pszSection, const char *pszKey, const char *pszValue,
                                 const char *pszPath);
// Sets every key in order with one rewrite of the file, which ends byte for
// byte as nCount calls of My_WritePrivateProfileString would leave it; the
// checks, their log lines and the copy tries happen once. 1 written, 0 failed
// (then the file is as it was).
int My_WritePrivateProfileSettings(const ProfileSetting *aSettings, int nCount,
                                   const char *pszPath);
// The keys of a section as ProfileListKeys lists them, from the file read
// in binary; -1 when they do not all fit, PROFILE_KEYS_UNREAD when the file
// could not be read to its end (the list is then empty), 0 when the file or
// the section is missing.
int My_GetPrivateProfileKeys(const char *pszSection, char *pszKeys, unsigned nSize,
                             const char *pszPath);
int32_t My_GetPrivateProfileInt(const char *pszSection, const char *pszKey, int32_t nDefault,
                                const char *pszPath);
uint32_t My_GetPrivateProfileULong(const char *pszSection, const char *pszKey, uint32_t dwDefault,
                                   const char *pszPath);
int My_WritePrivateProfileInt(const char *pszSection, const char *pszKey, int32_t nValue,
                              const char *pszPath);
int My_WritePrivateProfileULong(const char *pszSection, const char *pszKey, uint32_t dwValue,
                                const char *pszPath);
