/*
 * Turns a sequence of DV frames into an AVI file through AviWriter. Begin runs on the first frame:
 * it fixes the frame size and period and builds the headers and streams. Type-1 gets a single
 * interleaved stream carrying DVINFO; Type-2 gets a video stream plus a PCM audio stream when the
 * first frame's audio format can be read. Each later frame becomes a video chunk on stream 0. For
 * Type-2 with an audio stream, one audio chunk follows: taken from the frame, passed in by the
 * caller, or silence that keeps the sample count in step with the frame count.
 */
#include "platform/media/dv_avi_writer.h"

#include "platform/media/dv_pack.h"

#include <bit>
#include <cerrno>
#include <cstring>

namespace orvane::media {
namespace {

// AVI header fields are little-endian, so the low byte goes first.
void Put16(std::vector<uint8_t> &v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void Put32(std::vector<uint8_t> &v, uint32_t x)
{
    Put16(v, uint16_t(x));
    Put16(v, uint16_t(x >> 16));
}

// Builds the 40-byte header that its first field declares: three 32-bit words, two 16-bit words,
// two 32-bit words and four zero words.
std::vector<uint8_t> BitmapInfoHeader(uint32_t width, uint32_t height, uint32_t sizeImage)
{
    std::vector<uint8_t> v;
    Put32(v, 40);
    Put32(v, width);
    Put32(v, height);
    Put16(v, 1);  // biPlanes
    Put16(v, 24); // biBitCount
    Put32(v, FourCC("dvsd"));
    Put32(v, sizeImage);
    for (int i = 0; i < 4; ++i)
        Put32(v, 0);
    return v;
}

// Describes 16-bit stereo PCM at 4 bytes a pair, so 48000 Hz gives 192000 bytes a second.
std::vector<uint8_t> WaveFormatPcm(uint32_t rate)
{
    std::vector<uint8_t> v;
    Put16(v, 1); // WAVE_FORMAT_PCM
    Put16(v, 2);
    Put32(v, rate);
    Put32(v, rate * 4);
    Put16(v, 4);
    Put16(v, 16);
    Put16(v, 0); // cbSize
    return v;
}

} // namespace

DvAviWriter::DvAviWriter(DvAviType Type, uint64_t RiffLimit) : type_(Type), writer_(RiffLimit) {}

bool DvAviWriter::Open(const std::string &Path, bool Exclusive)
{
    return writer_.Open(Path, Exclusive);
}

bool DvAviWriter::Begin(const uint8_t *Frame, size_t Size)
{
    dv::DVFrameInfo frame;
    if (dv::CheckDVFrame(Frame, Size, &frame) != dv::DVFrameError::None)
        return false;
    const dv::DVProfile &profile = dv::Profile(frame.standard);
    frameSize_ = Size;
    frameTime_ = profile.period;
    const int16_t width = 720;
    const int16_t height = int16_t(profile.lines);

    AviMainHeader main;
    // The period is in 100 ns units, rounded to microseconds: 400000 gives 40000 and 333667 gives
    // 33367.
    main.dwMicroSecPerFrame = uint32_t((frameTime_ + 5) / 10);
    main.dwFlags = AVIF_HASINDEX | AVIF_ISINTERLEAVED | AVIF_TRUSTCKTYPE;
    main.dwWidth = uint32_t(width);
    main.dwHeight = uint32_t(height);

    AviStreamHeader video;
    video.fccHandler = FourCC("dvsd");
    // The stream runs at dwRate/dwScale frames a second, so 10000000/400000 gives 25.
    video.dwScale = uint32_t(frameTime_);
    video.dwRate = 10000000;
    video.dwSuggestedBufferSize = uint32_t(Size);
    video.dwQuality = 0xFFFFFFFF;
    video.rcFrame[2] = width;
    video.rcFrame[3] = height;

    if (type_ == DvAviType::Type1) {
        DVINFO info;
        DvReadDvInfo(Frame, Size, &info);
        std::vector<uint8_t> format(sizeof(DVINFO));
        std::memcpy(format.data(), &info, sizeof(DVINFO));
        video.fccType = FourCC("iavs");
        // For example, a 144000-byte frame every 400000 units gives 3600000 bytes a second.
        main.dwMaxBytesPerSec = uint32_t(Size * 10000000 / uint64_t(frameTime_));
        writer_.SetMainHeader(main);
        writer_.AddStream(video, format, FourCC("00__"));
    } else {
        video.fccType = FourCC("vids");
        writer_.AddStream(video, BitmapInfoHeader(720, uint32_t(height), uint32_t(Size)),
                          FourCC("00dc"));
        DvAudioFormat format;
        if (DvReadAudioFormat(Frame, Size, &format)) {
            rate_ = format.sampleRate;
            AviStreamHeader audio;
            audio.fccType = FourCC("auds");
            audio.dwScale = 4;
            audio.dwRate = rate_ * 4;
            audio.dwSampleSize = 4;
            audio.dwQuality = 0xFFFFFFFF;
            audio.dwSuggestedBufferSize = uint32_t(kDvMaxAudioSamples * 4);
            // audio_ stays -1 when the first frame's audio format cannot be read, and then no
            // audio chunk is written for the whole file.
            audio_ = writer_.AddStream(audio, WaveFormatPcm(rate_), FourCC("01wb"));
        }
        // The main header is set only here, once it is known whether audio bytes add to the rate.
        main.dwMaxBytesPerSec =
            uint32_t(Size * 10000000 / uint64_t(frameTime_)) + (audio_ >= 0 ? rate_ * 4 : 0);
        writer_.SetMainHeader(main);
    }
    // Sized for the most pairs one frame can give, so WriteAudio never has to grow it.
    pcm_.resize(2 * kDvMaxAudioSamples);
    begun_ = true;
    return true;
}

bool DvAviWriter::WriteAudio(const uint8_t *Frame, size_t Size)
{
    DvAudioFormat format;
    size_t pairs = 0;
    // Audio at a rate other than the first frame's cannot go into the stream, so it is replaced by
    // silence just like missing audio.
    if (DvReadAudioFormat(Frame, Size, &format) && format.sampleRate == rate_) {
        pairs = DvExtractAudio(Frame, Size, format, pcm_.data(), kDvMaxAudioSamples);
    } else {
        // Silence up to where the audio of this many frames should end.
        const uint64_t frames = writer_.ChunksWritten(0);
        // For example, after three frames of 400000 units at 48000 Hz, due is 5760; with 3840
        // pairs already written, 1920 pairs of silence follow.
        const uint64_t due = frames * rate_ * uint64_t(frameTime_) / 10000000;
        pairs = due > samplesWritten_ ? size_t(due - samplesWritten_) : 0;
        if (pairs > kDvMaxAudioSamples)
            pairs = kDvMaxAudioSamples;
        std::memset(pcm_.data(), 0, pairs * 4);
    }
    // Nothing is due when earlier frames already supplied enough samples, and no empty chunk is
    // written.
    if (pairs == 0)
        return true;
    samplesWritten_ += pairs;
    // WAVE data is little-endian, as are the samples in memory on the targets we build for.
    static_assert(std::endian::native == std::endian::little);
    return writer_.WriteChunk(audio_, pcm_.data(), uint32_t(pairs * 4), true, uint32_t(pairs));
}

bool DvAviWriter::WriteFrame(const uint8_t *Frame, size_t Size)
{
    if (!Frame)
        return false;
    if (!begun_ && !Begin(Frame, Size))
        return false;
    // The file keeps one frame size throughout; a frame of another size is refused before anything
    // is written.
    if (Size != frameSize_)
        return false;
    // Video goes first so that the frame count WriteAudio reads includes this frame.
    if (!writer_.WriteChunk(0, Frame, uint32_t(Size), true))
        return false;
    return audio_ < 0 || WriteAudio(Frame, Size);
}

bool DvAviWriter::WriteFrame(const uint8_t *Frame, size_t Size, const int16_t *Pcm, size_t Pairs)
{
    // Type-1 has no separate audio stream to receive the caller's PCM.
    if (!Frame || type_ != DvAviType::Type2)
        return false;
    if (!begun_ && !Begin(Frame, Size))
        return false;
    if (Size != frameSize_)
        return false;
    if (!writer_.WriteChunk(0, Frame, uint32_t(Size), true))
        return false;
    if (audio_ < 0 || Pairs == 0 || !Pcm)
        return true;
    // Kept current on this path too, so the count matches what the file's audio stream holds.
    samplesWritten_ += Pairs;
    return writer_.WriteChunk(audio_, Pcm, uint32_t(Pairs * 4), true, uint32_t(Pairs));
}

bool DvAviWriter::Close(bool Sync)
{
    if (!writer_.IsOpen())
        return false;
    return writer_.Close(Sync);
}

} // namespace orvane::media
