// A snapshot of what an installation may change.
#include "snapshot.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace
{

// Records the state of drive C: and of a fixed list of registry keys as one sorted map of strings,
// and compares two such maps. TakeSnapshot fills the map through two recursive walks: WalkFolder
// over the drive, then WalkKey over each listed key, once in the 32-bit and once in the 64-bit
// view. An item's name is a kind word and a full path, its value a text of what it holds, so
// SnapshotDiff needs only string comparison. The checksum table and the read buffers are static
// and have no lock: take snapshots from one thread at a time.
constexpr DWORD CONTENT_LIMIT = 1u << 20;

uint32_t Crc32(uint32_t dwCrc, const unsigned char *p, size_t n)
{
    static uint32_t s_aTable[256];
    // Entry 0 is 0 even in a finished table, so entry 1, which is not, tells whether the table has
    // been built.
    if (!s_aTable[1])
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            s_aTable[i] = c;
        }
    // Inverting on the way in and again on the way out cancels between calls, so a file can be
    // summed in pieces: start with 0 and pass each result into the next call.
    dwCrc = ~dwCrc;
    while (n--)
        dwCrc = s_aTable[(dwCrc ^ *p++) & 0xFF] ^ (dwCrc >> 8);
    return ~dwCrc;
}

std::string ContentSum(const std::string &path)
{
    // Sharing read, write and delete lets the open succeed beside programs that already hold the
    // file open for these.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "unreadable";
    static unsigned char s_abBuf[65536];
    uint32_t dwCrc = 0;
    DWORD dwRead = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, which ends the loop. An empty file
    // never enters the body and gives "00000000".
    while (ReadFile(h, s_abBuf, sizeof s_abBuf, &dwRead, nullptr) && dwRead)
        dwCrc = Crc32(dwCrc, s_abBuf, dwRead);
    CloseHandle(h);
    char sz[16];
    snprintf(sz, sizeof sz, "%08x", static_cast<unsigned>(dwCrc));
    return sz;
}

void WalkFolder(const std::string &folder, Snapshot &snap, int nDepth)
{
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE || nDepth > 24)
        return;
    do {
        if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, ".."))
            continue;
        std::string path = folder + "\\" + fd.cFileName;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The value stays empty, so a file made or deleted in the folder shows as its own item
            // only and not as a change of the folder too.
            snap.items["dir " + path] = "";
            WalkFolder(path, snap, nDepth + 1);
            continue;
        }
        char sz[96];
        snprintf(sz, sizeof sz, "size %lu time %08lx%08lx attr %lx",
                 static_cast<unsigned long>(fd.nFileSizeLow),
                 static_cast<unsigned long>(fd.ftLastWriteTime.dwHighDateTime),
                 static_cast<unsigned long>(fd.ftLastWriteTime.dwLowDateTime),
                 static_cast<unsigned long>(fd.dwFileAttributes));
        std::string item = sz;
        // A file of exactly 1048576 bytes still gets a checksum. A larger one is compared by size,
        // time and attributes alone.
        if (!fd.nFileSizeHigh && fd.nFileSizeLow <= CONTENT_LIMIT)
            item += " crc " + ContentSum(path);
        snap.items["file " + path] = item;
    } while (FindNextFileA(hFind, &fd));
    FindClose(hFind);
}

std::string Hex(const BYTE *p, DWORD n)
{
    std::string s;
    char sz[4];
    for (DWORD i = 0; i < n; i++) {
        snprintf(sz, sizeof sz, "%02x", p[i]);
        s += sz;
    }
    return s;
}

void WalkKey(HKEY hRoot, REGSAM samView, const std::string &rootName, const std::string &path,
             Snapshot &snap)
{
    HKEY hKey;
    if (RegOpenKeyExA(hRoot, path.c_str(), 0, KEY_READ | samView, &hKey) != ERROR_SUCCESS)
        return;
    snap.items["key " + rootName + "\\" + path] = "";
    for (DWORD i = 0;; i++) {
        char szName[1024];
        // Static because 64 KiB in each frame of a recursive function would strain the stack. The
        // nested calls may overwrite it: the values are all read before the first subkey is
        // entered.
        static BYTE s_abData[65536];
        // Both sizes go in as capacity and come back as length, so they must be set anew for each
        // value.
        DWORD dwName = sizeof szName, dwData = sizeof s_abData, dwType = 0;
        if (RegEnumValueA(hKey, i, szName, &dwName, nullptr, &dwType, s_abData, &dwData) !=
            ERROR_SUCCESS)
            break;
        // The type number leads, so equal bytes under another type count as a change: the REG_SZ
        // text "A" becomes "1 4100". An unnamed default value ends in a bare "|".
        snap.items["value " + rootName + "\\" + path + "|" + szName] =
            std::to_string(dwType) + " " + Hex(s_abData, dwData);
    }
    for (DWORD i = 0;; i++) {
        char szSub[1024];
        DWORD dwSub = sizeof szSub;
        if (RegEnumKeyExA(hKey, i, szSub, &dwSub, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        WalkKey(hRoot, samView, rootName, path + "\\" + szSub, snap);
    }
    RegCloseKey(hKey);
}

bool Ignored(const std::string &item, const std::vector<std::string> &ignored)
{
    static const char *const s_apszAlways[] = {"file C:\\velmora\\sessions\\main_log.txt",
                                               "file C:\\velmora\\sessions\\main_log.TMP",
                                               "dir C:\\velmora\\sessions", "dir C:\\velmora"};
    for (const char *psz : s_apszAlways)
        if (item == psz)
            return true;
    // These match by prefix, unlike the fixed names above: "dir C:\qmfax" also covers "dir
    // C:\qmfax\x", but not "file C:\qmfax\x", which needs its own entry.
    for (const std::string &prefix : ignored)
        if (item.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

} // namespace

Snapshot TakeSnapshot()
{
    Snapshot snap;
    // No trailing backslash: WalkFolder adds one itself, and so searches "C:\*", the root, not the
    // drive's current folder.
    WalkFolder("C:", snap, 0);
    const struct {
        HKEY hRoot;
        const char *pszRoot;
        const char *pszKey;
    } keys[] = {
        {HKEY_CURRENT_USER, "HKCU", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
        {HKEY_CURRENT_USER, "HKCU", "Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices"},
        {HKEY_CURRENT_USER, "HKCU",
         "Software\\Microsoft\\Windows NT\\CurrentVersion\\PrinterPorts"},
        {HKEY_CURRENT_USER, "HKCU", "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows"},
        {HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports"},
        {HKEY_LOCAL_MACHINE, "HKLM", "SYSTEM\\CurrentControlSet\\Control\\Print"},
        {HKEY_LOCAL_MACHINE, "HKLM", "SYSTEM\\ControlSet001\\Control\\Print"},
        {HKEY_LOCAL_MACHINE, "HKLM", "SYSTEM\\ControlSet002\\Control\\Print"},
        {HKEY_LOCAL_MACHINE, "HKLM", "SYSTEM\\ControlSet003\\Control\\Print"},
    };
    // The "32" or "64" after the root name keeps the two views apart; under one name the second
    // walk would overwrite the items of the first.
    for (const auto &k : keys)
        for (REGSAM samView : {REGSAM(KEY_WOW64_32KEY), REGSAM(KEY_WOW64_64KEY)})
            WalkKey(k.hRoot, samView,
                    std::string(k.pszRoot) + (samView == KEY_WOW64_64KEY ? "64" : "32"), k.pszKey,
                    snap);
    return snap;
}

std::string SnapshotDiff(const Snapshot &before, const Snapshot &after,
                         const std::vector<std::string> &ignored)
{
    std::string diff;
    for (const auto &b : before.items) {
        if (Ignored(b.first, ignored))
            continue;
        auto a = after.items.find(b.first);
        if (a == after.items.end())
            diff += "- " + b.first + "\n";
        else if (a->second != b.second)
            diff += "~ " + b.first + ": " + b.second + " -> " + a->second + "\n";
    }
    // The first pass has dealt with the names found in both maps, so only the names that are new
    // remain.
    for (const auto &a : after.items)
        if (!Ignored(a.first, ignored) && !before.items.count(a.first))
            diff += "+ " + a.first + " " + a.second + "\n";
    return diff;
}
