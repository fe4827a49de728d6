// Shared helpers of the capture tests: a virtual deck with a tape made by the ffmpeg program,
// a message window that records what the capture posts, and the checks of a captured file
// with our own reader and with ffprobe/ffmpeg.
#pragma once

#include "capture/unOrvane_Capture.h"
#include "engine/WindowMessages.h"
#include "platform/dv/virtual_device.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

// Raw DV tape of Seconds (PAL, picture, a tone and timecode); empty frames when ffmpeg fails.
std::vector<std::vector<uint8_t>> MakeTape(const std::string &Path, int Seconds);

// A virtual deck playing Tape.
std::shared_ptr<dv::VirtualDevice> MakeDeck(const std::string &Tape, dv::CaptureSimulation Sim = {},
                                            const std::string &Id = "deck");

// A window on a loop of our own that keeps every message the capture posts.
class CaptureWindow {
public:
    CaptureWindow();
    ~CaptureWindow();
    HWND Wnd() const { return wnd_; }
    // Pumps the loop until an E has arrived; the first one.
    template <class E> std::optional<E> WaitFor(std::chrono::milliseconds Timeout)
    {
        if (!WaitForCount<E>(1, Timeout))
            return std::nullopt;
        return Messages<E>().front();
    }
    // Pumps until at least N events of type E have arrived.
    template <class E> bool WaitForCount(size_t N, std::chrono::milliseconds Timeout)
    {
        return loop_.RunUntil([&] { return Messages<E>().size() >= N; }, Timeout);
    }
    template <class E> std::vector<E> Messages() const
    {
        std::vector<E> out;
        for (const Message &m : messages_)
            if (const E *e = m.As<E>())
                out.push_back(*e);
        return out;
    }
    const std::vector<Message> &All() const { return messages_; }
    // The numbers of every message so far, in order.
    std::vector<uint32_t> Numbers() const;

private:
    QueuedMessageLoop loop_;
    std::vector<Message> messages_;
    HWND wnd_;
};

struct FileCheck {
    size_t frames = 0;         // frames our reader found
    bool readerOpened = false; // our reader opened the file
    bool videoMatches = false; // our reader's frames equal the expected ones
    bool audioMatches = false; // Type-2: its audio equals the frames' audio, sample for sample
    long ffprobeFrames = -1;   // video packets ffprobe counted (-1: it failed)
    bool ffmpegVideoMatches = false;
    bool ffmpegAudioMatches = false;
};

// Reads the file with our reader and with ffprobe/ffmpeg and compares it with Expected (the
// tape frames that should be in it, in order). Type2 also compares the audio.
FileCheck CheckFile(const std::string &Path, bool Type2,
                    const std::vector<const std::vector<uint8_t> *> &Expected);
// The frames of the video stream as our reader indexes them; -1 when it cannot open the file.
long ReaderFrames(const std::string &Path, bool Type2);
// The first N frames of a tape, as CheckFile takes them.
std::vector<const std::vector<uint8_t> *> Prefix(const std::vector<std::vector<uint8_t>> &Tape,
                                                 size_t N);

} // namespace orvane::test
