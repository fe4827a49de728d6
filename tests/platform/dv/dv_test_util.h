// Shared helpers of the DV device tests: a temporary folder, real DV made by the ffmpeg
// program, and a source that pushes a list of frames into a graph.
#pragma once

#include "platform/dv/dv_device_filter.h"
#include "platform/graph/source.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvane::dv::test {

using orvane::testing::TempDir;

inline bool HaveProgram(const char *name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Raw DV of Frames frames of a test picture; false when ffmpeg is missing or fails.
inline bool MakeRawDV(const std::string &path, DVStandard standard, int frames)
{
    if (!HaveProgram("ffmpeg"))
        return false;
    const std::string size =
        standard == DVStandard::PAL ? "720x576:rate=25" : "720x480:rate=30000/1001";
    const std::string target = standard == DVStandard::PAL ? "pal-dv" : "ntsc-dv";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + size +
                            " -frames:v " + std::to_string(frames) + " -an -target " + target +
                            " -f dv '" + path + "'";
    return std::system(cmd.c_str()) == 0;
}

inline std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Pushes Frames in turn (Limit in all, -1 for no end), with the DV device type.
class FramePusher : public Source {
public:
    static std::shared_ptr<FramePusher> Create(std::vector<std::vector<uint8_t>> Frames, long Limit)
    {
        auto f = std::shared_ptr<FramePusher>(new FramePusher(std::move(Frames), Limit));
        f->AddPin(std::make_unique<Stream>(f.get()));
        return f;
    }
    ~FramePusher() override { Stop(); }
    BasePin *Out() { return GetPin(0); }

private:
    class Stream : public SourceStream {
    public:
        explicit Stream(FramePusher *f) : SourceStream("Frame Pusher", f, "Out"), owner_(f) {}
        using SourceStream::GetMediaType;
        HRESULT GetMediaType(MediaType *Type) override
        {
            *Type = DVDeviceMediaType(DVStandard::PAL);
            return S_OK;
        }
        HRESULT FillBuffer(const SamplePtr &Sample) override
        {
            if (owner_->limit_ >= 0 && next_ >= owner_->limit_)
                return S_FALSE;
            const auto &frame = owner_->frames_[size_t(next_) % owner_->frames_.size()];
            if (Sample->SetActualDataLength(long(frame.size())) != S_OK)
                return E_FAIL;
            std::copy(frame.begin(), frame.end(), Sample->GetPointer());
            ++next_;
            return S_OK;
        }

    private:
        FramePusher *owner_;
        long next_ = 0;
    };
    FramePusher(std::vector<std::vector<uint8_t>> Frames, long Limit)
        : Source("Frame Pusher", GUID_NULL), frames_(std::move(Frames)), limit_(Limit)
    {
    }
    std::vector<std::vector<uint8_t>> frames_;
    long limit_;
};

} // namespace orvane::dv::test
