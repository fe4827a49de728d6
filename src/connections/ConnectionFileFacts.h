// What a connection learns from the files its client plays: the DV file named in the special
// AVI's tag, that DV file's linked project file (project name and shift) and its standard.
//
// Only regular files are opened: a path that names a FIFO, a device or a folder reads as no
// file, so a hello never waits on what a client names. Failures give the defaults.
#pragma once

#include "connections/ConnectionParts.h"
#include "connections/LinkedProjectFile.h"

#include <functional>
#include <string>

namespace orvane {

// The standard of a DV file by its frame rate, matched exactly against the standards' table.
// False for a file without a readable video stream (Text empty) and for another rate (Text
// holds the status text "File NAME has unsupported FPS - RATE"); Standard is then stdPAL.
bool CheckFileVideoFormat(const std::string &FileName, TDVStandard &Standard, std::string &Text);

class TConnectionFileFacts : public IConnectionFileFacts {
public:
    // ShowError shows a red status text (an unsupported frame rate); optional.
    explicit TConnectionFileFacts(const TLinkedProjectFile &Linked,
                                  std::function<void(const std::string &)> ShowError = {});

    std::string SpecialAVIDVFile(const std::string &AVIFile) override;
    bool LoadLinkedProjectConfig(const std::string &DVFile, std::string &Project,
                                 std::string &Shift) override;
    TDVStandard GetFileVideoFormat(const std::string &DVFile) override;

private:
    const TLinkedProjectFile &FLinked;
    std::function<void(const std::string &)> ShowError;
};

} // namespace orvane
