// The plain C face of the media layer's FFmpeg module (liborvane_ffmpeg.so). Only the module
// links FFmpeg; the program loads it at the first use of what it offers (ffmpeg_loader.h), so
// that starting the program maps none of FFmpeg's libraries. Only plain types cross: the two
// sides may be built apart, and the version says which table the caller expects.
#pragma once

#include <cstdint>

extern "C" {

// What the DV library knows of one kind of 25 Mbit/s frame: its size and where its audio
// words go.
struct OrvaneDvProfile {
    int frameSize;
    int difChannels;
    int dsf; // 1 for a 625-line (PAL) frame
    int difSegments;
    int audioStride;
    int audioMinSamples[3];           // at 48, 44.1 and 32 kHz
    const uint8_t (*audioShuffle)[9]; // lives as long as the module
};

enum OrvaneStreamKind { kOrvaneStreamOther = 0, kOrvaneStreamVideo = 1, kOrvaneStreamAudio = 2 };

struct OrvaneStreamFacts {
    int kind;             // an OrvaneStreamKind
    double seconds;       // 0 when the file does not tell
    int rateNum, rateDen; // frames a second as a fraction; 0/0 when unknown
};

struct OrvaneFfmpeg {
    // Opens the file at Path with the container readers and calls Take once per stream; 0 when
    // the file was read, negative when it could not be.
    int (*ProbeStreams)(const char *Path, void (*Take)(void *Context, const OrvaneStreamFacts *),
                        void *Context);
    // The profile of the DV frame Frame of Size bytes; 0 when there is one.
    int (*DvFrameProfile)(const uint8_t *Frame, unsigned Size, OrvaneDvProfile *Out);
    // The profile the DV encoder uses for Width x Height (4:2:0 for 576 lines, 4:1:1 for 480).
    int (*DvCodecProfile)(int Width, int Height, OrvaneDvProfile *Out);
    // Encodes Count 4:2:0 pictures of Width x Height as DV frames: Paint fills picture N's
    // planes, Take receives its frame and answers 0 to go on. 0 when all were made; otherwise
    // negative with the reason in Error (always terminated).
    int (*EncodeDv)(int Width, int Height, int Count,
                    void (*Paint)(void *Context, int N, uint8_t *const Planes[3],
                                  const int Strides[3]),
                    int (*Take)(void *Context, int N, const uint8_t *Data, int Size), void *Context,
                    char *Error, unsigned ErrorSize);
};

// The table of the module, when it serves Version; null otherwise.
#define ORVANE_FFMPEG_ENTRY "orvane_ffmpeg_module"
const OrvaneFfmpeg *orvane_ffmpeg_module(unsigned Version);
}

namespace orvane::media {
constexpr unsigned kFfmpegModuleVersion = 1;
constexpr const char *kFfmpegModuleName = "liborvane_ffmpeg.so";
} // namespace orvane::media
