#include "platform/dv/builtin_tape.h"

#include "platform/media/dv_stream_format.h"
#include "platform/media/ffmpeg_loader.h"

#include <cmath>
#include <cstring>

namespace orvane::dv {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 576;

// Picture N: a diagonal ramp that slides, a light bar that crosses the screen, and colours
// that turn, so that every frame differs from the one before it.
void Paint(uint8_t *const Planes[3], const int Strides[3], int N)
{
    const int bar = (N * kWidth / BuiltInTape::kPictures);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t *row = Planes[0] + ptrdiff_t(y) * Strides[0];
        for (int x = 0; x < kWidth; ++x) {
            int v = 32 + ((x + y + N * 16) % 192);
            if (x >= bar && x < bar + kWidth / BuiltInTape::kPictures)
                v = 235;
            row[x] = uint8_t(v);
        }
    }
    for (int y = 0; y < kHeight / 2; ++y) {
        uint8_t *cb = Planes[1] + ptrdiff_t(y) * Strides[1];
        uint8_t *cr = Planes[2] + ptrdiff_t(y) * Strides[2];
        for (int x = 0; x < kWidth / 2; ++x) {
            cb[x] = uint8_t(128 + ((x / 45 + N) % 8 - 4) * 12);
            cr[x] = uint8_t(128 + ((y / 36 + N) % 8 - 4) * 12);
        }
    }
}

// The tape's sound: 48 kHz stereo, 1920 samples a frame. Picture N sounds a tone of 25 * (16 + N)
// Hz on the left and an octave above on the right: a whole number of periods a frame, so every
// frame starts at phase 0 and the tone changes with the picture without a click.
constexpr uint32_t kSampleRate = 48000;
constexpr int kSamplesPerFrame = int(kSampleRate / 25);

void Sound(int N, std::vector<uint8_t> &Pcm)
{
    Pcm.resize(size_t(kSamplesPerFrame) * 4);
    const double left = 25.0 * (16 + N), right = 2 * left;
    for (int k = 0; k < kSamplesPerFrame; ++k) {
        const double t = double(k) / kSampleRate;
        const auto l = int16_t(std::lround(6000 * std::sin(2 * M_PI * left * t)));
        const auto r = int16_t(std::lround(4000 * std::sin(2 * M_PI * right * t)));
        uint8_t *o = Pcm.data() + size_t(k) * 4;
        o[0] = uint8_t(l & 0xFF), o[1] = uint8_t(uint16_t(l) >> 8);
        o[2] = uint8_t(r & 0xFF), o[3] = uint8_t(uint16_t(r) >> 8);
    }
}

// The encoder leaves the audio blocks empty: the AAUX source and control packs of a 48 kHz
// 16-bit stereo recording go where a recorder puts them (blocks 3 to 6 of the even sequences,
// 0 to 3 of the odd ones, source first), and the samples after them.
bool AddSound(std::vector<uint8_t> &Frame, int N)
{
    const DVINFO info = media::MakeDvInfo(DVStandard::PAL, kSampleRate);
    for (size_t seq = 0; seq * kDifSequenceSize < Frame.size(); ++seq)
        for (size_t a = 0; a < 9; ++a) {
            uint8_t *block = Frame.data() + seq * kDifSequenceSize + (6 + 16 * a) * kDifBlockSize;
            const size_t first = seq % 2 == 0 ? 3 : 0;
            uint32_t pack = 0xFFFFFFFF;
            uint8_t type = 0xFF;
            if (a == first)
                type = 0x50, pack = info.dwDVAAuxSrc;
            else if (a == first + 1)
                type = 0x51, pack = info.dwDVAAuxCtl;
            block[3] = type;
            for (int b = 0; b < 4; ++b)
                block[4 + b] = uint8_t(pack >> (8 * b));
        }
    std::vector<uint8_t> pcm;
    Sound(N, pcm);
    return media::InjectDvAudio(Frame.data(), Frame.size(), pcm.data(), kSamplesPerFrame,
                                kSampleRate);
}

uint8_t Bcd(unsigned V)
{
    return uint8_t(((V / 10) << 4) | (V % 10));
}

} // namespace

std::shared_ptr<BuiltInTape> BuiltInTape::Get()
{
    static const std::shared_ptr<BuiltInTape> tape = std::make_shared<BuiltInTape>();
    return tape;
}

bool BuiltInTape::Encode(std::string &Error)
{
    std::string why;
    const OrvaneFfmpeg *ffmpeg = media::FfmpegModule(&why);
    if (!ffmpeg) {
        Error = "test tape: " + why;
        return false;
    }
    struct Made {
        std::vector<std::vector<uint8_t>> pictures;
        std::string error;
    } made;
    const auto paint = [](void *, int N, uint8_t *const Planes[3], const int Strides[3]) {
        Paint(Planes, Strides, N);
    };
    const auto take = [](void *Context, int N, const uint8_t *Data, int Size) {
        Made &m = *static_cast<Made *>(Context);
        std::vector<uint8_t> data(Data, Data + Size);
        DVFrameInfo info;
        if (CheckDVFrame(data.data(), data.size(), &info) != DVFrameError::None ||
            info.standard != DVStandard::PAL) {
            m.error = "test tape: the encoder made no PAL DV frame";
            return -1;
        }
        if (!AddSound(data, N)) {
            m.error = "test tape: the sound does not fit the frame";
            return -1;
        }
        m.pictures.push_back(std::move(data));
        return 0;
    };
    char error[256] = {};
    if (ffmpeg->EncodeDv(kWidth, kHeight, kPictures, paint, take, &made, error, sizeof error) !=
        0) {
        Error = made.error.empty() ? std::string("test tape: ") + error : made.error;
        return false;
    }
    pictures_ = std::move(made.pictures);
    return true;
}

bool BuiltInTape::Frame(uint64_t Index, std::vector<uint8_t> &Data, DVFrameInfo &Info,
                        std::string &Error)
{
    if (Index >= kFrames) {
        Error = "end of the test tape";
        return false;
    }
    {
        std::lock_guard<std::mutex> l(m_);
        if (!tried_) {
            tried_ = true;
            Encode(error_);
        }
        if (pictures_.empty()) {
            Error = error_;
            return false;
        }
        Data = pictures_[size_t(Index % kPictures)];
    }
    Info.standard = DVStandard::PAL;
    Info.frameSize = Data.size();
    StampTimecode(Data.data(), Data.size(), Index);
    return true;
}

void BuiltInTape::StampTimecode(uint8_t *Frame, size_t Size, uint64_t Index)
{
    const unsigned frames = unsigned(Index % 25), seconds = unsigned(Index / 25 % 60),
                   minutes = unsigned(Index / 25 / 60 % 60),
                   hours = unsigned(Index / 25 / 3600 % 24);
    // Each sequence has two subcode blocks (the 2nd and 3rd block) of six sync blocks: a
    // 3-byte block ID, then per sync block 3 ID bytes and a 5-byte pack.
    for (size_t seq = 0; seq + kDifSequenceSize <= Size; seq += kDifSequenceSize)
        for (size_t block = 1; block <= 2; ++block)
            for (size_t s = 0; s < 6; ++s) {
                uint8_t *pack = Frame + seq + block * kDifBlockSize + 3 + s * 8 + 3;
                pack[0] = 0x13;
                pack[1] = Bcd(frames);
                pack[2] = Bcd(seconds);
                pack[3] = Bcd(minutes);
                pack[4] = Bcd(hours);
            }
}

} // namespace orvane::dv
