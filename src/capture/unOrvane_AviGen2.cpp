#include "capture/unOrvane_AviGen2.h"

#include "engine/WindowMessages.h"
#include "platform/desktop/thread_priority.h"
#include "platform/files/replace_file.h"
#include "platform/logging/log.h"
#include "platform/media/avi_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <random>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orvane {
namespace {

using media::FourCC;

constexpr size_t kNumberAt = 3; // "<N>"
constexpr size_t kNumberWidth = 10;

void PutNumber(std::string &tag, int64_t frame)
{
    char field[32];
    std::snprintf(field, sizeof field, "%10lld", static_cast<long long>(frame));
    tag.replace(kNumberAt, kNumberWidth, field);
}

// Idle priority is a wish: without the right to it the generation runs as it is.
void LowerThreadPriority()
{
    sched_param param{};
    (void)pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
    desktop::LowerThisThread(19);
}

std::string FolderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::vector<uint8_t> Bytes(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> OrvbBitmapInfo()
{
    std::vector<uint8_t> v(40, 0);
    auto put32 = [&](size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v[at + i] = uint8_t(x >> (8 * i));
    };
    put32(0, 40); // biSize
    put32(4, 1);  // biWidth
    put32(8, 1);  // biHeight
    v[12] = 1;    // biPlanes
    v[14] = 1;    // biBitCount
    put32(16, FourCC("ORVB"));
    put32(20, 1); // biSizeImage
    return v;
}

} // namespace

std::string SpecialAVITag(int32_t Frame, const std::string &DVFile)
{
    std::string tag = "<N>          </N><F>" + DVFile + "</F>";
    PutNumber(tag, Frame);
    return tag;
}

TAVIGen2::TAVIGen2(const std::string &FileName, const std::string &SourceFile, RefTime Duration,
                   TDVStandard Standard, HWND Wnd, int32_t ProgressMax, GeneratedHook OnGenerated)
    : FFileName(FileName), FSourceFile(SourceFile), FDuration(Duration), FStandard(Standard),
      FFrames(static_cast<int32_t>(FDuration / FrameTime(FStandard))), FWnd(Wnd),
      FProgressMax(ProgressMax), FOnGenerated(std::move(OnGenerated))
{
    FThread = std::thread([this] { Execute(); });
}

TAVIGen2::~TAVIGen2()
{
    Break();
    if (FThread.joinable())
        FThread.join();
}

void TAVIGen2::Break()
{
    FBreak.store(true);
}

std::string TAVIGen2::ErrorText() const
{
    std::lock_guard<std::mutex> l(FErrorMutex);
    return FError;
}

void TAVIGen2::Fail(const std::string &File, int Error)
{
    std::lock_guard<std::mutex> l(FErrorMutex);
    FError = File + ": " + std::strerror(Error);
}

void TAVIGen2::Execute()
{
    LowerThreadPriority();
    const bool ok =
        logging::GuardBoundary(logging::Category("avigen"), "generating " + FFileName, [this] {
            return Generate();
        }).value_or(false);
    FRunning.store(false);
    PostMessage(FWnd, TAVIGenDone{ok});
}

bool TAVIGen2::Generate()
{
    std::string tag = SpecialAVITag(0, FSourceFile);
    const uint32_t length = static_cast<uint32_t>(tag.size());
    // A tag that readers would cut short, or a negative length (a negative duration, or one
    // past the 32-bit frame count), makes no usable file.
    if (tag.size() > kMaxSpecialAVITag || FFrames < 0)
        return false;

    media::AviStreamHeader info;
    info.fccType = FourCC("vids");
    info.fccHandler = FourCC("ORVB");
    info.dwFlags = media::AVISF_DISABLED;
    info.dwScale = static_cast<uint32_t>(FrameTime(FStandard));
    info.dwRate = 10000000;
    info.dwSuggestedBufferSize = length;
    info.dwSampleSize = length;
    info.rcFrame[2] = 1;
    info.rcFrame[3] = 1;

    media::AviMainHeader main;
    main.dwMicroSecPerFrame = static_cast<uint32_t>((FrameTime(FStandard) + 5) / 10);
    main.dwFlags = media::AVIF_HASINDEX;
    main.dwWidth = 1;
    main.dwHeight = 1;

    // The file is written beside its final name and renamed over it only when complete, so
    // that a break or a failure leaves an earlier file as it was.
    // The temporary stays locked through its own descriptor while it is written, so that a
    // later generation removes it only when this one died.
    media::AviWriter writer;
    std::string temp;
    const std::string folder = FolderOf(FFileName);
    const int lock = files::CreateTempFor(FFileName, temp, 0666);
    if (lock < 0) {
        Fail(FFileName, errno);
        return false;
    }
    struct LockGuard {
        int fd;
        ~LockGuard() { ::close(fd); }
    } guard{lock};
    // Written through a descriptor of the file just made, never by its name again.
    if (!writer.Adopt(::fcntl(lock, F_DUPFD_CLOEXEC, 0))) {
        Fail(FFileName, writer.Error());
        ::unlink(temp.c_str());
        return false;
    }

    auto discard = [&] {
        if (!FBreak.load())
            Fail(FFileName, errno ? errno : EIO);
        writer.Abandon();
        ::unlink(temp.c_str());
        return false;
    };

    writer.SetMainHeader(main);
    writer.AddExtraChunk(FourCC("ORVA"), Bytes(tag));
    if (writer.AddStream(info, OrvbBitmapInfo(), FourCC("00dc")) != 0)
        return discard();

    int64_t lastProgress = 0;
    for (int64_t i = 0; i <= FFrames; ++i) {
        PutNumber(tag, i);
        if (!writer.WriteChunk(0, tag.data(), length, true))
            return discard();
        const int64_t progress = FFrames == 0 ? 0 : int64_t(FProgressMax) * i / FFrames;
        if (progress > lastProgress) {
            lastProgress = progress;
            PostMessage(FWnd, TAVIGenProgress{int32_t(progress)});
        }
        if (FBreak.load())
            return discard();
    }

    if (!writer.Close(true)) {
        Fail(FFileName, errno ? errno : EIO);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), FFileName.c_str()) != 0) {
        Fail(FFileName, errno);
        ::unlink(temp.c_str());
        return false;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    // The file stands complete whatever the hook makes of it.
    if (FOnGenerated)
        logging::GuardBoundary(logging::Category("avigen"), "after generating " + FFileName,
                               [this] { FOnGenerated(FFileName); });
    return true;
}

} // namespace orvane
