// Copying a file in blocks and giving the copy the source's last-write time.
#pragma once

// 1 on a complete copy. With bKeepTime 1 a briefly locked source is waited
// for (up to 50 attempts, 100 ms apart, the user interface kept alive) and
// the copy gets the source's last-write time.
int CopyFileKeepTime(const char *pszSource, const char *pszDest, int bKeepTime);
