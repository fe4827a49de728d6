// DV AVI files from DV frames, as capture writes them.
//
// Type-1: one interleaved stream ('iavs' 'dvsd', DVINFO format from the first frame's packs),
// each frame one '00__' chunk. Type-2: a 'vids' 'dvsd' stream with a BITMAPINFOHEADER and the
// whole frame in each '00dc' chunk, and an 'auds' 16-bit stereo PCM stream with the frame's
// first stereo pair taken out of its DIF blocks, one '01wb' chunk per frame.
//
// The first frame fixes the system (625/50 or 525/60) and, for Type-2, the audio format (a
// first frame without usable audio gives a file with the video stream only); a later frame of
// another size is refused. A frame without usable audio, or with another rate,
// adds silence of the frame's nominal length, so that audio stays in step with video.
// The stream rate is dwScale = frame time (400000 or 333667) over dwRate = 10000000.
#pragma once

#include "platform/media/avi_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::media {

enum class DvAviType { Type1, Type2 };

class DvAviWriter {
public:
    explicit DvAviWriter(DvAviType Type, uint64_t RiffLimit = AviWriter::kDefaultRiffLimit);

    bool Open(const std::string &Path, bool Exclusive);
    // The file of a writer that has written nothing yet, handed on (AviWriter::Release and
    // Adopt): -1 when there is none.
    int Release() { return writer_.Release(); }
    bool Adopt(int Fd) { return writer_.Adopt(Fd); }
    // False for a frame that is refused (not DV, or another system than the first frame's) and
    // for a write error (then Error() says which; the file takes no more frames).
    bool WriteFrame(const uint8_t *Frame, size_t Size);
    // Type-2 with the audio a splitter took out of the frame: Pairs interleaved stereo pairs at
    // the rate of the file's audio stream (ignored when the file has none).
    bool WriteFrame(const uint8_t *Frame, size_t Size, const int16_t *Pcm, size_t Pairs);
    bool FlushData() { return writer_.FlushData(); }
    bool Close(bool Sync = false);
    // Leaves the file as it stands, without final headers and indexes.
    void Abandon() { writer_.Abandon(); }

    uint32_t Frames() const { return writer_.ChunksWritten(0); }
    bool HasAudio() const { return audio_ >= 0; }
    int Error() const { return writer_.Error(); }
    int RiffCount() const { return writer_.RiffCount(); }

private:
    bool Begin(const uint8_t *Frame, size_t Size);
    bool WriteAudio(const uint8_t *Frame, size_t Size);

    DvAviType type_;
    AviWriter writer_;
    bool begun_ = false;
    size_t frameSize_ = 0;
    int64_t frameTime_ = 0;
    int audio_ = -1;
    uint32_t rate_ = 0;
    uint64_t samplesWritten_ = 0;
    std::vector<int16_t> pcm_;
};

} // namespace orvane::media
