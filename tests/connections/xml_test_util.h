// Files for the XML tests: a private temporary folder per test, whole-file reads and writes,
// and a file-size limit that makes writes past a few bytes fail as on a full disk.
#pragma once

#include "support/temp_dir.h"

#include <string>

namespace orvane::test {

// The shared temporary folder, and what is in it.
class TempDir : public testing::TempDir {
public:
    // Names in the folder, sorted; shows stray temporary files.
    std::string Listing() const;
};

std::string ReadFile(const std::string &Name);
void WriteFile(const std::string &Name, const std::string &Data);

// While it lives, no file of this process can grow past Bytes (writes fail with EFBIG).
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long Bytes);
    ~FileSizeLimit();

private:
    unsigned long FOld;
    void (*FOldHandler)(int);
};

// While it lives, file permissions bind this thread even when it runs as root (the
// capabilities that bypass them are lowered, and raised again afterwards).
class PermissionsEnforced {
public:
    PermissionsEnforced();
    ~PermissionsEnforced();

private:
    bool FLowered = false;
};

// True when a file can be created in Folder (it is removed again).
bool CanCreateIn(const std::string &Folder);

} // namespace orvane::test
