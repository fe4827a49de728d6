// Type-1 and Type-2 DV AVI files written from DV frames that ffmpeg generates, checked with
// ffprobe / ffmpeg and with our own walker.
#include "platform/media/avi_test_reader.h"
#include "platform/media/dv_avi_writer.h"
#include "platform/media/dv_pack.h"
#include "platform/media/media_test_util.h"
// The reader's and the writer's headers, and both DV headers, go together in one unit.
#include "platform/dv/dv_frame.h"
#include "platform/media/avi_writer.h"
#include "platform/media/dv_stream_format.h"
#include "platform/media/riff_reader.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <tuple>

namespace orvane::media {
namespace {

using orvane::testing::AviFile;
using orvane::testing::Fcc;
using orvane::testing::FlatValue;
using orvane::testing::ProbeStreams;
using orvane::testing::ReadAviFile;
using orvane::testing::RunCommand;
using orvane::testing::TempDir;

using Bytes = std::vector<uint8_t>;

// An unopened path reads as no bytes rather than failing, so a missing file shows up later as a
// size or content mismatch.
Bytes ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// RunCommand's output as bytes; every ffmpeg call here writes raw data to standard output ("-"),
// so the result compares directly with frames or PCM.
Bytes RunBytes(const std::string &cmd)
{
    const std::string s = RunCommand(cmd);
    return Bytes(s.begin(), s.end());
}

// One generated clip: its raw frames back to back at a fixed size per system. Frames() divides, so
// a trailing partial frame is not counted, and Frame(i) expects i below Frames().
struct Source {
    std::string name;
    size_t frameSize;
    // For NTSC this is 10000000/333667, the same ratio the stream header's scale and rate must
    // carry (checked through U32(20) and U32(24) below).
    std::string rate; // as ffprobe writes it
    Bytes dv;         // raw frames
    Bytes pcm;        // ffmpeg's own decoding of the audio, s16le stereo
    size_t Frames() const { return dv.size() / frameSize; }
    const uint8_t *Frame(size_t i) const { return dv.data() + i * frameSize; }
};

class DvAviWriterTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. If either tool is missing it returns with sources_ empty, and
    // SetUp then skips every test. Each clip is two seconds of test pattern plus a sine tone, so
    // PAL gives 50 frames and NTSC about 60.
    static void SetUpTestSuite()
    {
        if (!orvane::testing::HaveTool("ffmpeg") || !orvane::testing::HaveTool("ffprobe"))
            return;
        folder_ = new TempDir;
        const std::pair<std::string, std::string> make[] = {
            {"pal", "testsrc=size=720x576:rate=25 -f lavfi -i sine -t 2 -target pal-dv"},
            {"ntsc", "testsrc=size=720x480:rate=30000/1001 -f lavfi -i sine -t 2 -target ntsc-dv"},
        };
        for (const auto &[name, args] : make) {
            const std::string dv = *folder_ / (name + ".dv");
            // The output path is wrapped in single quotes because the command goes through a
            // shell.
            RunCommand("ffmpeg -v error -y -f lavfi -i " + args + " '" + dv + "'");
            Source s;
            s.name = name;
            s.frameSize = name == "pal" ? orvane::dv::kPalFrameSize : orvane::dv::kNtscFrameSize;
            s.rate = name == "pal" ? "25/1" : "10000000/333667";
            s.dv = ReadAll(dv);
            // ffmpeg's own decoding of the audio in the raw DV. It is the reference that the
            // Type-2 audio chunks must equal byte for byte.
            s.pcm = RunBytes("ffmpeg -v error -i '" + dv + "' -map 0:a -f s16le -");
            sources_.push_back(std::move(s));
        }
    }
    // Resets the pointer and the sources, so a later run of the suite's setup starts from nothing.
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
        sources_.clear();
    }
    // The tests index sources_[0] and sources_[1] and cut at Frames() - 4. This guard stands
    // between them and an empty or short source.
    void SetUp() override
    {
        if (sources_.size() != 2 || sources_[0].Frames() < 40 || sources_[1].Frames() < 40)
            GTEST_SKIP() << "ffmpeg could not make DV frames";
    }

    // Writes all frames of the source; with Abandon, the file is left as a crash leaves it.
    static std::string Write(const TempDir &dir, const Source &src, DvAviType type, uint64_t limit,
                             bool abandon = false)
    {
        // The name carries the source and the type, so the Type-1 and Type-2 files of one source
        // can share a directory.
        const std::string path =
            dir / (src.name + (type == DvAviType::Type1 ? "-1" : "-2") + ".avi");
        // limit is the RIFF size limit. The tests pass 1 << 20 to force extra 'AVIX' lists, and
        // the default limit elsewhere.
        DvAviWriter w(type, limit);
        EXPECT_TRUE(w.Open(path, true));
        for (size_t i = 0; i < src.Frames(); ++i)
            EXPECT_TRUE(w.WriteFrame(src.Frame(i), src.frameSize)) << i;
        EXPECT_EQ(w.Frames(), src.Frames());
        // Abandon leaves the file unfinalised, as a crash would, instead of Close completing it.
        if (abandon)
            w.Abandon();
        else
            EXPECT_TRUE(w.Close());
        return path;
    }

    // A pointer because the directory lives from suite setup to suite teardown, not for one test.
    static TempDir *folder_;
    static std::vector<Source> sources_;
};

TempDir *DvAviWriterTest::folder_ = nullptr;
std::vector<Source> DvAviWriterTest::sources_;

TEST_F(DvAviWriterTest, FfprobeAgreesOnStreamsFramesRateAndAudio)
{
    TempDir dir;
    for (const Source &src : sources_)
        for (DvAviType type : {DvAviType::Type1, DvAviType::Type2}) {
            SCOPED_TRACE(src.name + (type == DvAviType::Type1 ? " Type-1" : " Type-2"));
            // With the default limit these two-second clips fit into one RIFF.
            const std::string path = Write(dir, src, type, AviWriter::kDefaultRiffLimit);
            const std::string p = ProbeStreams(path);
            EXPECT_EQ(FlatValue(p, "format.nb_streams"), "2");
            EXPECT_EQ(FlatValue(p, "streams.stream.0.codec_name"), "dvvideo");
            // Type-1 video is rated by ffmpeg's DV demuxer from the frames themselves; our
            // header's rate is checked below.
            if (type == DvAviType::Type2) {
                EXPECT_EQ(FlatValue(p, "streams.stream.0.r_frame_rate"), src.rate);
            }
            // ffprobe counts one video packet per DV frame, so this must equal the number of
            // frames written.
            EXPECT_EQ(FlatValue(p, "streams.stream.0.nb_read_packets"),
                      std::to_string(src.Frames()));
            EXPECT_EQ(FlatValue(p, "streams.stream.1.codec_type"), "audio");
            EXPECT_EQ(FlatValue(p, "streams.stream.1.sample_rate"), "48000");
            EXPECT_EQ(FlatValue(p, "streams.stream.1.channels"), "2");

            // ReadAviFile is our own walker. It reads the header fields directly so the values are
            // not filtered through ffmpeg.
            AviFile f;
            ASSERT_TRUE(ReadAviFile(path, &f));
            ASSERT_FALSE(f.streams.empty());
            // U32(20) is dwScale over dwRate at U32(24): 400000/10000000 gives 1/25 s for PAL, and
            // 333667/10000000 gives about 1/29.97 s for NTSC.
            EXPECT_EQ(f.streams[0].U32(20),
                      src.frameSize == orvane::dv::kPalFrameSize ? 400000u : 333667u);
            EXPECT_EQ(f.streams[0].U32(24), 10000000u);
            EXPECT_EQ(f.streams[0].U32(32), src.Frames()); // dwLength
            EXPECT_EQ(f.Avih(4), src.Frames());            // dwTotalFrames
            if (type == DvAviType::Type1) {
                EXPECT_EQ(f.streams.size(), 1u);
                EXPECT_EQ(f.streams[0].U32(0), Fcc("iavs"));
                // A Type-1 stream's format is a DVINFO holding the AAUX and VAUX packs, not a
                // bitmap header.
                ASSERT_EQ(f.streams[0].strf.size(), sizeof(DVINFO));
                DVINFO info;
                std::memcpy(&info, f.streams[0].strf.data(), sizeof info);
                // The AAUX source pack says 48 kHz and the file's field system.
                EXPECT_EQ((info.dwDVAAuxSrc >> 27) & 7, 0u);
                EXPECT_EQ((info.dwDVAAuxSrc >> 21) & 1, src.frameSize == orvane::dv::kPalFrameSize);
                // All ones would mean no VAUX source pack was found.
                EXPECT_NE(info.dwDVVAuxSrc, 0xFFFFFFFFu);
                // Type-1 keeps the audio inside the DV frames, so the only chunks are the
                // interleaved '00__' frames.
                EXPECT_EQ(f.Chunks(Fcc("00__")).size(), src.Frames());
            } else {
                ASSERT_EQ(f.streams.size(), 2u);
                EXPECT_EQ(f.streams[0].U32(0), Fcc("vids"));
                EXPECT_EQ(FlatValue(p, "streams.stream.0.codec_tag_string"), "dvsd");
                EXPECT_EQ(FlatValue(p, "streams.stream.1.codec_name"), "pcm_s16le");
                // The audio taken out of the DIF blocks is ffmpeg's own decoding, sample for
                // sample.
                Bytes pcm;
                // Chunks come back in file order, so joining them rebuilds the whole audio track
                // for comparison with ffmpeg's decode.
                for (const auto &c : f.Chunks(Fcc("01wb"))) {
                    const Bytes d = f.Data(c);
                    pcm.insert(pcm.end(), d.begin(), d.end());
                }
                ASSERT_FALSE(src.pcm.empty());
                EXPECT_TRUE(pcm == src.pcm) << pcm.size() << " vs " << src.pcm.size();
                // The audio dwLength counts sample frames: 4 bytes each for 16-bit stereo.
                EXPECT_EQ(f.streams[1].U32(32), pcm.size() / 4);
            }
        }
}

TEST_F(DvAviWriterTest, AboveTheRiffLimitEveryFrameReadsBackByteExact)
{
    TempDir dir;
    for (const Source &src : sources_)
        for (DvAviType type : {DvAviType::Type1, DvAviType::Type2}) {
            SCOPED_TRACE(src.name + (type == DvAviType::Type1 ? " Type-1" : " Type-2"));
            // With 1 MB per RIFF only about seven 144000-byte frames fit in each, so 50 or more
            // frames need at least five RIFFs.
            const std::string path = Write(dir, src, type, 1 << 20);
            AviFile f;
            ASSERT_TRUE(ReadAviFile(path, &f));
            ASSERT_GE(f.riffTypes.size(), 5u);
            EXPECT_EQ(f.riffTypes[1], "AVIX");
            const auto frames = f.Chunks(Fcc(type == DvAviType::Type1 ? "00__" : "00dc"));
            ASSERT_EQ(frames.size(), src.Frames());
            // offset points at the chunk header; the 8 bytes skipped are its FourCC and size.
            for (size_t i = 0; i < frames.size(); ++i)
                ASSERT_EQ(0, std::memcmp(f.bytes.data() + frames[i].offset + 8, src.Frame(i),
                                         src.frameSize))
                    << "frame " << i;
            // dmlhFrames is the OpenDML total across all RIFFs, unlike dwTotalFrames, which covers
            // the first RIFF.
            EXPECT_EQ(f.dmlhFrames, src.Frames());

            const std::string p = ProbeStreams(path);
            EXPECT_EQ(FlatValue(p, "streams.stream.0.nb_read_packets"),
                      std::to_string(src.Frames()));
            // A stream copy through ffmpeg must rebuild the exact source, which shows ffmpeg
            // follows every 'AVIX' as written.
            const Bytes video =
                RunBytes("ffmpeg -v error -i '" + path + "' -map 0:v:0 -c copy -f rawvideo -");
            EXPECT_TRUE(video == src.dv) << video.size() << " vs " << src.dv.size();
        }
}

TEST_F(DvAviWriterTest, FileCutOffByACrashReadsUpToItsLastWholeFrame)
{
    TempDir dir;
    for (DvAviType type : {DvAviType::Type1, DvAviType::Type2}) {
        const Source &src = sources_[0];
        // abandon = true, with small RIFFs, so the file has 'AVIX' lists but no finalised headers.
        const std::string path = Write(dir, src, type, 1 << 20, true);
        AviFile whole;
        ASSERT_TRUE(ReadAviFile(path, &whole));
        const auto frames = whole.Chunks(Fcc(type == DvAviType::Type1 ? "00__" : "00dc"));
        ASSERT_EQ(frames.size(), src.Frames());
        // Cut inside a frame of the first RIFF and inside one of a later 'AVIX'.
        for (size_t keep : {size_t(3), src.Frames() - 4}) {
            SCOPED_TRACE(std::to_string(keep) + (type == DvAviType::Type1 ? " Type-1" : " Type-2"));
            const std::string cut = dir / ("cut" + std::to_string(keep) + ".avi");
            {
                std::ofstream out(cut, std::ios::binary);
                // Keeping frames[keep].offset + 1000 bytes keeps that chunk's 8-byte header and
                // 992 bytes of its data. Frames 0 to keep - 1 stay whole.
                out.write(reinterpret_cast<const char *>(whole.bytes.data()),
                          std::streamsize(frames[keep].offset + 1000));
            }
            // ffmpeg hands out the cut frame's remains as a short last packet; every whole
            // frame before it comes back exact.
            const std::string p = ProbeStreams(cut);
            const int packets = std::atoi(FlatValue(p, "streams.stream.0.nb_read_packets").c_str());
            // keep packets if ffmpeg drops the remains, keep + 1 if it hands them out.
            EXPECT_GE(packets, int(keep));
            EXPECT_LE(packets, int(keep) + 1);
            const Bytes video =
                RunBytes("ffmpeg -v error -i '" + cut + "' -map 0:v:0 -c copy -f rawvideo -");
            ASSERT_GE(video.size(), keep * src.frameSize);
            // The remains are shorter than a frame, so the output stays below keep + 1 whole
            // frames.
            EXPECT_LT(video.size(), (keep + 1) * src.frameSize);
            EXPECT_TRUE(std::equal(video.begin(), video.begin() + long(keep * src.frameSize),
                                   src.dv.begin()));
            AviFile f;
            ASSERT_TRUE(ReadAviFile(cut, &f));
            // Our walker counts only complete chunks, so the cut frame is not among them.
            EXPECT_EQ(f.Chunks(frames[0].id).size(), keep);
        }
    }
}

// 12-bit nonlinear audio (32 kHz, channels 1+2 in the first half of the sequences): frames
// made from the generated ones with their audio blocks rewritten, so that ffmpeg's own DV
// demuxer decodes the same frames for comparison.
TEST_F(DvAviWriterTest, TwelveBitAudioMatchesFfmpeg)
{
    TempDir dir;
    for (const Source &src : sources_) {
        SCOPED_TRACE(src.name);
        const bool is625 = src.frameSize == orvane::dv::kPalFrameSize;
        const size_t sequences = is625 ? 12 : 10, half = sequences / 2, per = is625 ? 54 : 45;
        // Each count is the system's least count plus an offset that fits the pack's count field,
        // as the pc1 line writes it: 1280 - 1264 = 16.
        const uint32_t samples = is625 ? 1280 : 1068; // 1264 + 16, 1053 + 15
        Bytes dv(src.dv.begin(), src.dv.begin() + long(10 * src.frameSize));
        for (size_t fr = 0; fr < 10; ++fr) {
            uint8_t *frame = dv.data() + fr * src.frameSize;
            const uint8_t pc1 = uint8_t(0xC0 | (samples - (is625 ? 1264 : 1053)));
            // The third byte differs between systems only in the bit the Type-1 test reads as the
            // field system (0xE0 against 0xC0).
            const uint8_t pack[5] = {0x50, pc1, 0x00, uint8_t(is625 ? 0xE0 : 0xC0), 0xD1};
            for (size_t s = 0; s < sequences; ++s)
                for (size_t a = 0; a < 9; ++a) {
                    // 12000 is one DIF sequence, and (6 + 16a) * 80 is the offset of audio block a
                    // within it.
                    uint8_t *block = frame + s * 12000 + (6 + 16 * a) * 80;
                    std::memcpy(block + 3, pack, 5);
                    // Data bytes are zeroed first, so slots no sample reaches read as zero on both
                    // sides.
                    std::memset(block + 8, 0, 72);
                }
            // Codes that walk through every segment of the 12-bit curve, both signs.
            for (size_t n = 0; n < samples; ++n) {
                const uint16_t l = uint16_t((n * 37 + fr * 11) & 0xFFF);
                const uint16_t r = uint16_t((0xFFF - n * 53 - fr) & 0xFFF);
                // The sequence and block spread the samples over the first half of the sequences.
                // For PAL, n = 1 lands in sequence 2, block 3, byte 8, and n = 54 returns to
                // sequence 0, block 0, byte 11.
                const size_t seq = (n / 3 + 2 * (n % 3)) % half;
                const size_t block = 3 * (n % 3) + (n % per) / (per / 3);
                uint8_t *p = frame + seq * 12000 + (6 + 16 * block) * 80 + 8 + 3 * (n / per);
                // Each 3-byte group holds one pair: the top 8 bits of left, the top 8 bits of
                // right, then both low nibbles.
                p[0] = uint8_t(l >> 4);
                p[1] = uint8_t(r >> 4);
                p[2] = uint8_t((l & 0xF) << 4 | (r & 0xF));
            }
        }
        const std::string raw = dir / (src.name + "12.dv");
        {
            std::ofstream out(raw, std::ios::binary);
            out.write(reinterpret_cast<const char *>(dv.data()), std::streamsize(dv.size()));
        }
        // ffmpeg's raw DV demuxer decodes the same frames, giving the expected 16-bit stereo.
        const Bytes expected =
            RunBytes("ffmpeg -v error -f dv -i '" + raw + "' -map 0:a:0 -f s16le -");

        const std::string path = dir / (src.name + "12.avi");
        DvAviWriter w(DvAviType::Type2);
        ASSERT_TRUE(w.Open(path, true));
        for (size_t fr = 0; fr < 10; ++fr)
            ASSERT_TRUE(w.WriteFrame(dv.data() + fr * src.frameSize, src.frameSize));
        ASSERT_TRUE(w.Close());
        AviFile f;
        ASSERT_TRUE(ReadAviFile(path, &f));
        Bytes pcm;
        for (const auto &c : f.Chunks(Fcc("01wb"))) {
            const Bytes d = f.Data(c);
            pcm.insert(pcm.end(), d.begin(), d.end());
        }
        // 10 frames of samples, each widened to a 4-byte 16-bit stereo pair.
        EXPECT_EQ(pcm.size(), 10u * samples * 4);
        EXPECT_EQ(FlatValue(ProbeStreams(path), "streams.stream.1.sample_rate"), "32000");
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(pcm == expected) << pcm.size() << " vs " << expected.size();

        DvAudioFormat format;
        ASSERT_TRUE(DvReadAudioFormat(dv.data(), src.frameSize, &format));
        EXPECT_TRUE(format.twelveBit);
        EXPECT_EQ(format.sampleRate, 32000u);
        EXPECT_EQ(format.samples, samples);
    }
}

// The first accepted frame fixes the system. A 1000-byte frame has no system at all, and an NTSC
// frame after a PAL one is refused.
TEST_F(DvAviWriterTest, FramesOfAnotherSizeAreRefused)
{
    TempDir dir;
    const Source &pal = sources_[0];
    DvAviWriter w(DvAviType::Type2);
    ASSERT_TRUE(w.Open(dir / "mixed.avi", true));
    Bytes odd(1000, 0);
    EXPECT_FALSE(w.WriteFrame(odd.data(), odd.size())); // no system for a first frame of 1000
    EXPECT_TRUE(w.WriteFrame(pal.Frame(0), pal.frameSize));
    EXPECT_FALSE(w.WriteFrame(sources_[1].Frame(0), sources_[1].frameSize));
    EXPECT_TRUE(w.WriteFrame(pal.Frame(1), pal.frameSize));
    EXPECT_TRUE(w.Close());
    // Only the two PAL frames were written; refused frames leave no trace in the count.
    EXPECT_EQ(w.Frames(), 2u);
}

// The writer and the pack reader take what the DV frame reader takes and nothing else: 144000
// bytes whose header blocks say 525 lines are no frame, for the writer as for the devices.
TEST(DvPack, TheFrameReaderDecidesWhatIsAFrame)
{
    TempDir dir;
    Bytes frame = dv::MakeSkeletonDVFrame(dv::DVStandard::PAL);
    for (size_t s = 0; s < 12; ++s)
        for (size_t a = 0; a < 9; ++a) {
            const uint8_t pack[5] = {0x50, 0xD8, 0x00, 0xE0, 0xC0}; // 1920 samples, 48 kHz
            std::memcpy(frame.data() + s * dv::kDifSequenceSize + (6 + 16 * a) * 80 + 3, pack, 5);
        }
    Bytes ntscFlag = frame;
    // Clearing the top bit of byte 3 in each sequence's first block marks the frame as 525-line
    // while its size stays 144000.
    for (size_t at = 0; at < ntscFlag.size(); at += dv::kDifSequenceSize)
        ntscFlag[at + 3] &= 0x7F;

    // The tuple holds references to the two buffers, so no 144000-byte copies are made.
    for (const auto &[what, bytes, valid] :
         {std::tuple<const char *, const Bytes &, bool>{"PAL frame", frame, true},
          {"PAL size, 525 flag", ntscFlag, false}}) {
        SCOPED_TRACE(what);
        DVINFO info;
        DvAudioFormat format;
        EXPECT_EQ(DvReadDvInfo(bytes.data(), bytes.size(), &info), valid);
        EXPECT_EQ(DvReadAudioFormat(bytes.data(), bytes.size(), &format), valid);
        if (valid) {
            EXPECT_EQ(format.samples, 1920u);
        }
        DvAviWriter w(DvAviType::Type2);
        ASSERT_TRUE(w.Open(dir / "one.avi", false));
        // The writer accepts exactly what DvReadDvInfo and DvReadAudioFormat accept.
        EXPECT_EQ(w.WriteFrame(bytes.data(), bytes.size()), valid);
        EXPECT_TRUE(w.Close());
    }
}

} // namespace
} // namespace orvane::media
