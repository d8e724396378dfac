// What an installation may change, taken as a whole to compare before and
// after: every file and folder of drive C: (size, last-write time,
// attributes, and the content's checksum of every file up to 1 MiB, which
// holds every file the installer writes), the registry keys the installer
// touches in both registry views, and WIN.INI (a file of drive C:, and under
// Wine partly the registry).
#pragma once

#include <map>
#include <string>
#include <vector>

struct Snapshot {
    // "file C:\x", "dir C:\x", "key HKLM64\x", "value HKLM64\x|name": what it holds.
    std::map<std::string, std::string> items;
};

Snapshot TakeSnapshot();
// One line per item that differs ("- item" before only, "+ item" after
// only, "~ item" changed); empty when equal. The session log and the folders
// that hold it are left out, and every item whose name begins with one of
// the texts of ignored (such as "dir C:\qmfax").
std::string SnapshotDiff(const Snapshot &before, const Snapshot &after,
                         const std::vector<std::string> &ignored = {});
