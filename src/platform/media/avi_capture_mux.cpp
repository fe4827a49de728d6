#include "platform/media/avi_capture_mux.h"

#include "platform/logging/log.h"
#include "platform/media/dv_pack.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace orvane::media {

namespace {

const logging::Category kLog("media");

} // namespace

HRESULT HResultFromErrno(int Errno)
{
    switch (Errno) {
    case 0:
        return S_OK;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return HResultFromWin32(112); // ERROR_DISK_FULL
    case EEXIST:
        return HResultFromWin32(80); // ERROR_FILE_EXISTS
    case EACCES:
    case EPERM:
        return HResultFromWin32(5); // ERROR_ACCESS_DENIED
    case EROFS:
        return HResultFromWin32(19); // ERROR_WRITE_PROTECT
    case ENOENT:
    case ENOTDIR:
        return HResultFromWin32(3); // ERROR_PATH_NOT_FOUND
    default:
        return HResultFromWin32(29); // ERROR_WRITE_FAULT
    }
}

namespace {

// A disk without room for the headers and a frame would only end the capture at its first
// frame: it refuses the file now, before the user presses "Capture"; so does a read-only one.
HRESULT RoomForNewFile(const std::string &FileName)
{
    const std::string folder = std::filesystem::path(FileName).parent_path().string();
    struct statvfs fs {};
    if (FileName.empty() || ::statvfs(folder.empty() ? "." : folder.c_str(), &fs) != 0)
        return S_OK; // the creation itself says what is wrong
    if (fs.f_flag & ST_RDONLY)
        return HResultFromErrno(EROFS);
    if (uint64_t(fs.f_bavail) * fs.f_frsize < AviCaptureMux::kMinFreeSpace)
        return HResultFromErrno(ENOSPC);
    return S_OK;
}

} // namespace

class AviCaptureMux::Input : public BaseInputPin {
public:
    Input(std::string Name, AviCaptureMux *F, bool Audio)
        : BaseInputPin(std::move(Name), F, &F->lock_), owner_(F), audio_(Audio)
    {
    }
    HRESULT CheckMediaType(const MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        if (audio_)
            return Type->majortype == MEDIATYPE_Audio && Type->subtype == MEDIASUBTYPE_PCM
                       ? S_OK
                       : VFW_E_TYPE_NOT_ACCEPTED;
        const bool dv =
            Type->subtype == MEDIASUBTYPE_dvsd &&
            (Type->majortype == MEDIATYPE_Interleaved || Type->majortype == MEDIATYPE_Video);
        return dv ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Receive(const SamplePtr &Sample) override
    {
        HRESULT hr = BaseInputPin::Receive(Sample);
        if (hr != S_OK)
            return hr;
        if (Failed(owner_->fault_.load()))
            return owner_->fault_.load();
        if (audio_) {
            owner_->ReceiveAudio(Sample);
            return S_OK;
        }
        return owner_->ReceiveFrame(Sample);
    }

private:
    AviCaptureMux *owner_;
    const bool audio_;
};

namespace {

constexpr uint32_t kTagType2 = 1; // the video input carries DV video only (a Type-2 file)

} // namespace

HRESULT AviCaptureMux::Create(const std::string &FileName, std::shared_ptr<AviCaptureMux> &Mux,
                              uint64_t RiffLimit, size_t QueueLimit)
{
    if (HRESULT hr = RoomForNewFile(FileName); Failed(hr)) {
        Mux.reset();
        return hr;
    }
    Mux.reset();
    std::shared_ptr<AviCaptureMux> mux(new AviCaptureMux(FileName, RiffLimit, QueueLimit));
    // The type is known only once the inputs are connected; a Type-1 writer holds the file
    // until then, and the writer is remade (same file, still empty) for Type-2.
    mux->writer_ = std::make_unique<DvAviWriter>(DvAviType::Type1, RiffLimit);
    if (FileName.empty() || !mux->writer_->Open(FileName, true))
        return HResultFromErrno(FileName.empty() ? ENOENT : mux->writer_->Error());
    AviCaptureMux *m = mux.get();
    mux->thread_ = std::thread([m] { m->WriteLoop(); });
    Mux = std::move(mux);
    return S_OK;
}

AviCaptureMux::AviCaptureMux(std::string FileName, uint64_t RiffLimit, size_t QueueLimit)
    : BaseFilter("AVI Mux", &lock_, GUID_NULL), fileName_(std::move(FileName)),
      riffLimit_(RiffLimit), queue_(QueueLimit)
{
    video_ = std::make_unique<Input>("Input 01", this, false);
    audio_ = std::make_unique<Input>("Input 02", this, true);
    pending_.resize(2 * kDvMaxAudioSamples);
}

AviCaptureMux::~AviCaptureMux()
{
    Stop();
    Close();
}

BasePin *AviCaptureMux::GetPin(int Index)
{
    if (Index == 0)
        return video_.get();
    if (Index == 1)
        return audio_.get();
    return nullptr;
}

void AviCaptureMux::ReceiveAudio(const SamplePtr &Sample)
{
    const long bytes = Sample->GetActualDataLength();
    pendingPairs_ = std::min<size_t>(bytes > 0 ? size_t(bytes) / 4 : 0, kDvMaxAudioSamples);
    std::memcpy(pending_.data(), Sample->GetPointer(), pendingPairs_ * 4);
}

HRESULT AviCaptureMux::ReceiveFrame(const SamplePtr &Sample)
{
    const long length = Sample->GetActualDataLength();
    const bool type2 = video_->CurrentMediaType().majortype == MEDIATYPE_Video;
    const size_t pairs = std::exchange(pendingPairs_, 0);
    // The queue keeps the sample itself (its buffer is the frame), not a copy.
    const auto result =
        queue_.Push(std::shared_ptr<const uint8_t>(Sample, Sample->GetPointer()),
                    size_t(length > 0 ? length : 0), pending_.data(), pairs, type2 ? kTagType2 : 0);
    if (result == CaptureQueue::PushResult::Full) {
        ++dropped_;
        if (dropReport_)
            dropReport_();
    }
    return S_OK;
}

void AviCaptureMux::SetFault(HRESULT Fault)
{
    fault_ = Fault;
    NotifyEvent(EC_ERRORABORT, Fault, 0);
}

void AviCaptureMux::WriteLoop()
{
    CaptureQueue::Frame f;
    for (uint32_t n = 0; queue_.Front(f); ++n) {
        // What a write throws ends the file's writing as a full disk does: the frames written
        // stay, the rest are refused, and the owner finishes the file.
        const bool wrote = logging::GuardBoundary(kLog, "the capture file's writer", [&] {
            if (beforeWrite_)
                beforeWrite_(n);
            if (fault_.load() == S_OK)
                WriteFrame(f);
        });
        if (!wrote && fault_.load() == S_OK)
            SetFault(E_UNEXPECTED);
        queue_.Pop();
        if (fault_.load() != S_OK)
            queue_.Clear(); // the file takes no more: what is left goes at once
    }
}

void AviCaptureMux::WriteFrame(const CaptureQueue::Frame &F)
{
    if (frames_ == 0 && !type2_ && (F.tag & kTagType2)) {
        // The file is still empty: the same file, now written as Type-2. Its descriptor is
        // handed on rather than the name opened again, which someone may have replaced by a
        // link meanwhile.
        const int fd = writer_->Release();
        writer_ = std::make_unique<DvAviWriter>(DvAviType::Type2, riffLimit_);
        if (fd < 0 || !writer_->Adopt(fd)) {
            SetFault(HResultFromErrno(fd < 0 ? EBADF : writer_->Error()));
            return;
        }
        type2_ = true;
    }
    bool ok = type2_ ? writer_->WriteFrame(F.video, F.size, F.pcm, F.pairs)
                     : writer_->WriteFrame(F.video, F.size);
    if (ok)
        ok = writer_->FlushData();
    if (!ok) {
        if (writer_->Error() != 0)
            SetFault(HResultFromErrno(writer_->Error()));
        // Otherwise not a DV frame of the file's system: not written, the capture goes on.
        return;
    }
    ++frames_;
}

void AviCaptureMux::Drain()
{
    queue_.Close();
    if (thread_.joinable())
        thread_.join();
}

bool AviCaptureMux::Close()
{
    Drain();
    if (closed_ || !writer_)
        return false;
    closed_ = true;
    return writer_->Close(true);
}

void AviCaptureMux::Discard()
{
    queue_.Clear();
    Drain();
    if (!closed_ && writer_) {
        closed_ = true;
        writer_->Abandon();
    }
    ::unlink(fileName_.c_str());
}

} // namespace orvane::media
