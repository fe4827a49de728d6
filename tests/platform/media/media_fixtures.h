// Test fixtures for DV AVI files, made at test time: raw DV through the ffmpeg command-line
// tool, Type-2 AVI by remuxing it, Type-1 AVI and odd files through a small RIFF builder.
#pragma once

#include "support/temp_dir.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvane::testing {

bool HaveFfmpeg();
// Runs ffmpeg quietly with the given arguments; true on success.
bool RunFfmpeg(const std::vector<std::string> &Args);

// Raw DV with timecode 10:00:00:00 at frame 0, a test picture and a 440 Hz tone; Seconds long.
bool MakeRawDv(const std::string &Path, bool Pal, int Seconds = 2);
// The raw DV remuxed without re-encoding into a Type-2 AVI.
bool MakeType2(const std::string &RawDv, const std::string &Path);
// Frames of a raw DV file.
std::vector<std::vector<uint8_t>> ReadRawFrames(const std::string &RawDv, bool Pal);

// Timecode (hours, minutes, seconds, frames) packed as HHMMSSFF from the subcode of a frame,
// or -1 when it has none.
long TimecodeOf(const std::vector<uint8_t> &Frame);
// True when the frames differ at most in their audio DIF blocks.
bool SameExceptAudio(const std::vector<uint8_t> &A, const std::vector<uint8_t> &B);

void WriteFile(const std::string &Path, const std::vector<uint8_t> &Bytes);
std::vector<uint8_t> ReadFile(const std::string &Path);

// A minimal AVI writer for fixtures: streams with their samples, interleaved sample by sample,
// optional extra chunks before 'movi', and an 'idx1' index.
struct AviSpec {
    struct Stream {
        uint32_t fccType = 0;
        uint32_t fccHandler = 0;
        uint32_t scale = 1;
        uint32_t rate = 25;
        uint32_t sampleSize = 0;
        std::string chunkSuffix = "dc"; // "dc", "wb", "__"
        std::vector<uint8_t> format;
        std::vector<uint8_t> indx; // an 'indx' chunk's data, when not empty
        std::vector<std::vector<uint8_t>> samples;
    };
    std::vector<Stream> streams;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> extraChunks;
    bool withIdx1 = true;
};
std::vector<uint8_t> BuildAvi(const AviSpec &Spec);

// Type-1: one 'iavs' stream of the given frames with a DVINFO format.
std::vector<uint8_t> BuildType1(const std::vector<std::vector<uint8_t>> &Frames, bool Pal,
                                uint32_t Scale, uint32_t Rate);
// A 'vids' BITMAPINFOHEADER format block.
std::vector<uint8_t> BitmapFormat(int Width, int Height, uint32_t Compression);

// A file shaped to make an index walk read without end: a special AVI (its tag in an 'ORVA'
// chunk and in its one frame) whose OpenDML super index has Entries entries, every one naming
// the same standard index of IndexEntries entries, every one naming the frame. A million
// entries over half a million make some 20 MB.
std::vector<uint8_t> BuildSuperIndexAvi(uint32_t Entries, uint32_t IndexEntries,
                                        const std::string &Tag);

// Rewrites dwScale and dwRate of the first 'vids' or 'iavs' stream header of a file.
bool PatchVideoRate(const std::string &Path, uint32_t Scale, uint32_t Rate);

} // namespace orvane::testing
