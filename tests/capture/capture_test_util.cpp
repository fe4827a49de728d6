/*
 * Implements the shared capture-test helpers: the tape and the virtual deck, the window that
 * records messages, and the checks of a captured file. CheckFile concatenates the expected frames
 * into one byte string and, for Type-2, extracts their audio as 16-bit samples. It then reads the
 * file with media::AviFile, and separately with ffprobe and ffmpeg run through the shell, filling
 * one FileCheck from both. A field keeps its false or -1 default when the step behind it fails.
 */
#include "capture_test_util.h"

#include "platform/media/dv_pack.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/riff_reader.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace orvane::test {

std::vector<std::vector<uint8_t>> MakeTape(const std::string &Path, int Seconds)
{
    // When the tape cannot be made, the result is empty rather than partial.
    if (!testing::MakeRawDv(Path, true, Seconds))
        return {};
    return testing::ReadRawFrames(Path, true);
}

std::shared_ptr<dv::VirtualDevice> MakeDeck(const std::string &Tape, dv::CaptureSimulation Sim,
                                            const std::string &Id)
{
    dv::VirtualDeviceConfig c = dv::DefaultVirtualDeck();
    c.tape = Tape;
    auto deck = dv::VirtualDevice::Create(Id, c, Tape, "");
    deck->SetCaptureSimulation(std::move(Sim));
    return deck;
}

CaptureWindow::CaptureWindow()
{
    // Messages are appended only while the loop is pumped, i.e. inside RunUntil, so messages_
    // holds what has arrived so far.
    wnd_ = loop_.CreateWindow([this](const Message &M) { messages_.push_back(M); });
}

CaptureWindow::~CaptureWindow()
{
    loop_.DestroyWindow(wnd_);
}

std::vector<uint32_t> CaptureWindow::Numbers() const
{
    std::vector<uint32_t> out;
    for (const Message &m : messages_)
        out.push_back(m.Msg());
    return out;
}

namespace {

std::string Quote(const std::string &s)
{
    // Single quotes make the shell take a path with spaces as one argument.
    return "'" + s + "'";
}

std::string RunText(const std::string &Command)
{
    std::string out;
    if (FILE *p = ::popen(Command.c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        // A nonzero exit status gives "fail", which CheckFile tells apart from a count; when popen
        // itself fails, the result is empty.
        if (::pclose(p) != 0)
            return "fail";
    }
    return out;
}

std::vector<int16_t> AudioOf(const std::vector<const std::vector<uint8_t> *> &Frames)
{
    std::vector<int16_t> pcm;
    // One frame's samples at most, two int16 values for each sample, since 2 * n values are copied
    // per frame.
    std::vector<int16_t> one(2 * media::kDvMaxAudioSamples);
    for (const auto *f : Frames) {
        media::DvAudioFormat format;
        // A frame whose audio format cannot be read adds no samples.
        if (!media::DvReadAudioFormat(f->data(), f->size(), &format))
            continue;
        const size_t n = media::DvExtractAudio(f->data(), f->size(), format, one.data(),
                                               media::kDvMaxAudioSamples);
        pcm.insert(pcm.end(), one.begin(), one.begin() + long(2 * n));
    }
    return pcm;
}

} // namespace

long ReaderFrames(const std::string &Path, bool Type2)
{
    media::AviFile file;
    if (file.Open(Path) != media::AviStatus::Ok)
        return -1;
    // A Type-2 file is checked through its "vids" stream, a Type-1 file through the interleaved
    // "iavs" stream.
    const int v = file.FindStream(Type2 ? media::FourCC("vids") : media::FourCC("iavs"));
    return v < 0 ? -1 : long(file.Streams()[size_t(v)].index.size());
}

std::vector<const std::vector<uint8_t> *> Prefix(const std::vector<std::vector<uint8_t>> &Tape,
                                                 size_t N)
{
    std::vector<const std::vector<uint8_t> *> out;
    // N is clamped to the tape length.
    for (size_t i = 0; i < N && i < Tape.size(); ++i)
        out.push_back(&Tape[i]);
    return out;
}

FileCheck CheckFile(const std::string &Path, bool Type2,
                    const std::vector<const std::vector<uint8_t> *> &Expected)
{
    FileCheck r;
    std::vector<uint8_t> video;
    for (const auto *f : Expected)
        video.insert(video.end(), f->begin(), f->end());
    // A Type-1 file leaves the expected audio empty and its audio is not compared.
    const std::vector<int16_t> audio = Type2 ? AudioOf(Expected) : std::vector<int16_t>{};

    media::AviFile file;
    if (file.Open(Path) == media::AviStatus::Ok) {
        r.readerOpened = true;
        const int v = file.FindStream(Type2 ? media::FourCC("vids") : media::FourCC("iavs"));
        if (v >= 0) {
            const auto &index = file.Streams()[size_t(v)].index;
            r.frames = index.size();
            std::vector<uint8_t> got, buf(144000);
            for (size_t i = 0; i < index.size(); ++i) {
                // A failed read stops the loop, and the shorter bytes then do not match the
                // expected video.
                const int64_t n = file.ReadSample(v, i, buf.data(), buf.size());
                if (n < 0)
                    break;
                got.insert(got.end(), buf.begin(), buf.begin() + n);
            }
            r.videoMatches = got == video;
        }
        const int a = file.FindStream(media::FourCC("auds"));
        if (Type2 && a >= 0) {
            std::vector<int16_t> got;
            std::vector<uint8_t> buf(4 * media::kDvMaxAudioSamples);
            for (size_t i = 0; i < file.Streams()[size_t(a)].index.size(); ++i) {
                const int64_t n = file.ReadSample(a, i, buf.data(), buf.size());
                if (n < 0)
                    break;
                const auto *p = reinterpret_cast<const int16_t *>(buf.data());
                // n bytes hold n / 2 samples, taken in the machine's byte order.
                got.insert(got.end(), p, p + n / 2);
            }
            r.audioMatches = got == audio;
        }
    }

    // ffprobe prints the packet count of the first video stream followed by a newline; strtol
    // stops at the newline.
    const std::string probe =
        RunText("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                "stream=nb_read_packets -of csv=p=0 " +
                Quote(Path) + " 2>/dev/null");
    if (probe != "fail" && !probe.empty())
        r.ffprobeFrames = std::strtol(probe.c_str(), nullptr, 10);

    testing::TempDir scratch; // not beside the file: its disk may be full
    const std::string raw = scratch / "video";
    // The stream is copied unchanged, so its raw bytes compare directly with the concatenated
    // frames; the result counts only when ffmpeg exits with 0.
    if (std::system(("ffmpeg -nostdin -v error -y -i " + Quote(Path) +
                     " -map 0:v:0 -c copy -f rawvideo " + Quote(raw) + " 2>/dev/null")
                        .c_str()) == 0)
        r.ffmpegVideoMatches = testing::ReadFile(raw) == video;
    // The scratch file is removed whether ffmpeg succeeded or not.
    std::filesystem::remove(raw);
    if (Type2) {
        const std::string pcm = scratch / "audio.pcm";
        if (std::system(("ffmpeg -nostdin -v error -y -i " + Quote(Path) +
                         " -map 0:a:0 -c:a pcm_s16le -f s16le " + Quote(pcm) + " 2>/dev/null")
                            .c_str()) == 0) {
            const std::vector<uint8_t> bytes = testing::ReadFile(pcm);
            // An odd final byte is dropped.
            std::vector<int16_t> got(bytes.size() / 2);
            std::memcpy(got.data(), bytes.data(), got.size() * 2);
            r.ffmpegAudioMatches = got == audio;
        }
        std::filesystem::remove(pcm);
    }
    return r;
}

} // namespace orvane::test
