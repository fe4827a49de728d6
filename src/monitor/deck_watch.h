// Follows the frame a virtual deck publishes ("<deck>.dv" in the publish folder, replaced by a
// rename with every frame it shows) and turns each new one into a picture with its timecode.
//
// A thread of its own (started by Start, joined by the destructor) waits on inotify, never on a
// clock: it wakes when the file is replaced or removed, or when the folder itself appears or
// goes. When frames come faster than they are decoded, the watch reads the newest file once for
// all the events of a batch, so a slow machine shows fewer frames rather than late ones.
#pragma once

#include "platform/dv/dv_frame.h"
#include "platform/media/dv_picture.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace orvane::monitor {

// What the deck shows now.
struct DeckView {
    // No picture: the deck shows nothing (Problem then says why, when there is a reason beyond
    // "nothing was published").
    std::shared_ptr<const media::DvPicture> picture;
    bool hasTimecode = false;
    dv::DVTimecode timecode;
    dv::DVStandard standard = dv::DVStandard::PAL;
    std::string problem;
};

class DeckWatch {
public:
    // Called on the watch's thread with every change of what the deck shows.
    using ReportFn = std::function<void(DeckView View)>;

    // Folder: the publish folder; Id: the deck's id (the file is Id + ".dv").
    DeckWatch(std::string Folder, std::string Id, ReportFn Report);
    ~DeckWatch();
    DeckWatch(const DeckWatch &) = delete;
    DeckWatch &operator=(const DeckWatch &) = delete;

    // Reports what the deck shows now, then follows it. False, with the reason in Error, when
    // inotify cannot be used (then nothing is followed).
    bool Start(std::string &Error);

    std::string FramePath() const { return folder_ + "/" + file_; }

private:
    void Run();
    // Watches the folder, or its parent until the folder appears. Whether the folder is watched.
    bool WatchFolder();
    void ReadAndReport();

    const std::string folder_;
    const std::string file_;
    const ReportFn report_;
    int inotify_ = -1;
    int stop_ = -1;
    int folderWatch_ = -1;
    int parentWatch_ = -1;
    media::DvPictureDecoder decoder_;
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> reported_; // the frame shown now; empty while none is
    std::thread thread_;
};

} // namespace orvane::monitor
