#include "platform/media/avi_test_reader.h"
#include "platform/media/avi_writer.h"
#include "platform/media/media_test_util.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvane::media {
namespace {

using orvane::testing::AviFile;
using orvane::testing::Fcc;
using orvane::testing::ReadAviFile;
using orvane::testing::TempDir;

// Chunk k of stream s: recognisable bytes, odd and even sizes (padding), a few large ones.
std::vector<uint8_t> Payload(int s, int k)
{
    const size_t size = s == 0 ? 3000 + size_t(k % 7) * 1001 : 101 + size_t(k % 3);
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = uint8_t(i * 31 + size_t(k) * 7 + size_t(s) * 101);
    return v;
}

struct TwoStreamFile {
    static constexpr int kChunks = 400;
    AviFile file;
};

// Writes kChunks video chunks, each followed by an audio chunk, under the given RIFF limit.
void WriteTwoStreams(const std::string &path, uint64_t limit, bool close = true)
{
    AviWriter w(limit);
    ASSERT_TRUE(w.Open(path, true));
    AviMainHeader main;
    main.dwWidth = 16;
    main.dwHeight = 8;
    w.SetMainHeader(main);
    AviStreamHeader video;
    video.fccType = FourCC("vids");
    video.dwScale = 400000;
    video.dwRate = 10000000;
    AviStreamHeader audio;
    audio.fccType = FourCC("auds");
    audio.dwSampleSize = 1;
    ASSERT_EQ(w.AddStream(video, std::vector<uint8_t>(40, 1), FourCC("00dc")), 0);
    ASSERT_EQ(w.AddStream(audio, std::vector<uint8_t>(17, 2), FourCC("01wb")), 1);
    w.AddExtraChunk(FourCC("ORVA"), {'a', 'b', 'c'});
    for (int k = 0; k < TwoStreamFile::kChunks; ++k) {
        auto v = Payload(0, k), a = Payload(1, k);
        ASSERT_TRUE(w.WriteChunk(0, v.data(), uint32_t(v.size()), k % 5 == 0));
        ASSERT_TRUE(w.WriteChunk(1, a.data(), uint32_t(a.size()), true, uint32_t(a.size())));
    }
    if (close)
        ASSERT_TRUE(w.Close());
    else
        w.Abandon();
}

TEST(AviWriter, OpenDmlLayoutAndIndexesUnderALowRiffLimit)
{
    TempDir dir;
    const uint64_t limit = 256 * 1024;
    WriteTwoStreams(dir / "two.avi", limit);
    AviFile f;
    ASSERT_TRUE(ReadAviFile(dir / "two.avi", &f));

    // Several RIFFs, the first 'AVI ', the rest 'AVIX', none above the limit.
    ASSERT_GT(f.riffTypes.size(), 3u);
    EXPECT_EQ(f.riffTypes[0], "AVI ");
    for (size_t i = 1; i < f.riffTypes.size(); ++i)
        EXPECT_EQ(f.riffTypes[i], "AVIX");
    uint64_t total = 0;
    for (uint32_t s : f.riffSizes) {
        EXPECT_LE(s + 8u, limit);
        total += s + 8;
    }
    EXPECT_EQ(total, f.bytes.size());

    // Every chunk back, in order, byte for byte.
    const auto video = f.Chunks(Fcc("00dc")), audio = f.Chunks(Fcc("01wb"));
    ASSERT_EQ(video.size(), size_t(TwoStreamFile::kChunks));
    ASSERT_EQ(audio.size(), size_t(TwoStreamFile::kChunks));
    uint64_t audioBytes = 0;
    for (int k = 0; k < TwoStreamFile::kChunks; ++k) {
        EXPECT_EQ(f.Data(video[size_t(k)]), Payload(0, k)) << k;
        EXPECT_EQ(f.Data(audio[size_t(k)]), Payload(1, k)) << k;
        audioBytes += Payload(1, k).size();
    }

    // Headers: true lengths and frame counts.
    ASSERT_EQ(f.streams.size(), 2u);
    EXPECT_EQ(f.streams[0].U32(32), uint32_t(TwoStreamFile::kChunks)); // dwLength
    EXPECT_EQ(f.streams[1].U32(32), uint32_t(audioBytes));
    EXPECT_EQ(f.streams[0].U32(36), 9006u); // dwSuggestedBufferSize: largest chunk
    EXPECT_TRUE(f.hasDmlh);
    EXPECT_EQ(f.dmlhFrames, uint32_t(TwoStreamFile::kChunks));
    EXPECT_EQ(f.Avih(6), 2u); // dwStreams
    size_t firstRiffVideo = 0;
    for (const auto &c : video)
        firstRiffVideo += c.riff == 0;
    EXPECT_EQ(f.Avih(4), firstRiffVideo); // dwTotalFrames counts the first RIFF only

    // Super index -> standard indexes -> the chunks, with key-frame flags and durations.
    for (int s = 0; s < 2; ++s) {
        const auto &chunks = s == 0 ? video : audio;
        const auto entries = f.StandardIndex(s);
        ASSERT_EQ(entries.size(), chunks.size());
        for (size_t k = 0; k < chunks.size(); ++k) {
            EXPECT_EQ(entries[k].dataOffset, chunks[k].offset + 8);
            EXPECT_EQ(entries[k].size, chunks[k].size);
            EXPECT_EQ(entries[k].keyFrame, s == 1 || k % 5 == 0);
        }
        EXPECT_EQ(f.streams[size_t(s)].superIndex.size(), f.riffTypes.size());
        uint64_t duration = 0;
        for (const auto &sup : f.streams[size_t(s)].superIndex)
            duration += sup.duration;
        EXPECT_EQ(duration, s == 0 ? uint64_t(TwoStreamFile::kChunks) : audioBytes);
    }

    // idx1 lists exactly the first RIFF's chunks, offsets from the 'movi' FOURCC.
    ASSERT_TRUE(f.hasIdx1);
    std::vector<orvane::testing::AviChunk> first;
    for (const auto &c : f.data)
        if (c.riff == 0)
            first.push_back(c);
    ASSERT_EQ(f.idx1.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(f.idx1[i].id, first[i].id);
        EXPECT_EQ(f.idx1[i].offset + f.firstMoviFourCC, first[i].offset);
        EXPECT_EQ(f.idx1[i].size, first[i].size);
    }

    // The extra chunk stands at the top level of the first RIFF.
    ASSERT_EQ(f.extra.count(Fcc("ORVA")), 1u);
    EXPECT_EQ(f.extra[Fcc("ORVA")], (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(AviWriter, FileCutOffWhileWritingReadsUpToItsLastWholeChunk)
{
    TempDir dir;
    WriteTwoStreams(dir / "cut.avi", 256 * 1024, false);
    AviFile whole;
    ASSERT_TRUE(ReadAviFile(dir / "cut.avi", &whole));
    ASSERT_GT(whole.riffTypes.size(), 1u);
    // Nothing final was written: the open RIFF reaches to the end of the file.
    EXPECT_EQ(whole.riffSizes.back(), 0u);
    const size_t n = whole.data.size();
    ASSERT_GT(n, 100u);

    for (size_t cutAt : {n / 3, n - 1}) {
        const auto &c = whole.data[cutAt];
        const std::string path = dir / ("cut" + std::to_string(cutAt) + ".avi");
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char *>(whole.bytes.data()),
                      std::streamsize(c.offset + 8 + c.size / 2));
        }
        AviFile f;
        ASSERT_TRUE(ReadAviFile(path, &f));
        ASSERT_EQ(f.data.size(), cutAt) << "chunks before the cut";
        for (size_t k = 0; k < cutAt; ++k)
            EXPECT_EQ(f.Data(f.data[k]), whole.Data(whole.data[k]));
    }
}

TEST(AviWriter, Failures)
{
    TempDir dir;
    {
        AviWriter w;
        EXPECT_FALSE(w.Open(dir / "missing/x.avi", false));
        EXPECT_EQ(w.Error(), ENOENT);
    }
    {
        std::ofstream(dir / "exists.avi") << "old";
        AviWriter w;
        EXPECT_FALSE(w.Open(dir / "exists.avi", true));
        EXPECT_EQ(w.Error(), EEXIST);
        std::ifstream in(dir / "exists.avi");
        std::string s;
        in >> s;
        EXPECT_EQ(s, "old");
    }
    {
        // A link under the name is never followed, whether its target is there or not.
        std::ofstream(dir / "mine.txt") << "mine";
        ASSERT_EQ(::symlink((dir / "mine.txt").c_str(), (dir / "link.avi").c_str()), 0);
        ASSERT_EQ(::symlink((dir / "new.txt").c_str(), (dir / "dangling.avi").c_str()), 0);
        for (bool exclusive : {false, true}) {
            AviWriter w;
            EXPECT_FALSE(w.Open(dir / "link.avi", exclusive));
            EXPECT_FALSE(w.Open(dir / "dangling.avi", exclusive));
        }
        std::ifstream in(dir / "mine.txt");
        std::string s;
        in >> s;
        EXPECT_EQ(s, "mine");
        EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
    }
    {
        // A file handed over: written from its start; one that is no regular file refused.
        const int fd = ::open((dir / "adopted.avi").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "stale", 5), 5);
        AviWriter w;
        ASSERT_TRUE(w.Adopt(fd));
        EXPECT_EQ(std::filesystem::file_size(dir / "adopted.avi"), 0u);
        EXPECT_EQ(w.Release(), fd); // nothing written yet: it can be handed on
        AviWriter next;
        ASSERT_TRUE(next.Adopt(fd));
        AviStreamHeader h;
        ASSERT_EQ(next.AddStream(h, {}, FourCC("00dc")), 0);
        ASSERT_TRUE(next.WriteChunk(0, "x", 1, true));
        EXPECT_EQ(next.Release(), -1); // written to: it stays
        EXPECT_TRUE(next.Close());
        AviWriter pipe;
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        EXPECT_FALSE(pipe.Adopt(ends[1]));
        EXPECT_EQ(pipe.Error(), EINVAL);
        ::close(ends[0]);
    }
    {
        AviWriter w;
        ASSERT_TRUE(w.Open(dir / "bad.avi", false));
        AviStreamHeader h;
        ASSERT_EQ(w.AddStream(h, {}, FourCC("00dc")), 0);
        EXPECT_FALSE(w.WriteChunk(1, "x", 1, true));
        EXPECT_EQ(w.Error(), EINVAL);
    }
    {
        // A super index with room for two RIFFs refuses the third.
        AviWriter w(4096, 2);
        ASSERT_TRUE(w.Open(dir / "full.avi", false));
        AviStreamHeader h;
        w.AddStream(h, {}, FourCC("00dc"));
        std::vector<uint8_t> chunk(3000, 7);
        bool ok = true;
        int written = 0;
        for (int i = 0; i < 10 && ok; ++i)
            if ((ok = w.WriteChunk(0, chunk.data(), uint32_t(chunk.size()), true)))
                ++written;
        EXPECT_FALSE(ok);
        EXPECT_EQ(w.Error(), EFBIG);
        EXPECT_EQ(written, 2);
        EXPECT_FALSE(w.Close());
    }
}

} // namespace
} // namespace orvane::media
