/*
 * Checks once, in Create, that the file opens as a regular file, and reads its first 12 bytes to
 * tell whether it is an AVI file ("RIFF", four size bytes, "AVI "), closing it again at once. The
 * filter keeps only the name; its one output pin offers a single byte-stream media type whose
 * subtype says AVI or nothing, so the pin's downstream peer must open and read the file by name.
 */
#include "platform/media/file_source.h"

#include "platform/media/riff_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::media {

// The pin carries no samples, so it needs no allocator: Active and Inactive do nothing.
class FileSourceFilter::OutputPin : public BaseOutputPin {
public:
    OutputPin(FileSourceFilter *Filter, bool IsAvi)
        : BaseOutputPin("Output", Filter, Filter->FilterLock()), isAvi_(IsAvi)
    {
    }
    HRESULT GetMediaType(int Position, MediaType *Type) override
    {
        if (!Type)
            return E_POINTER;
        if (Position < 0)
            return E_INVALIDARG;
        // Position 0 is the only type offered.
        if (Position > 0)
            return VFW_S_NO_MORE_ITEMS;
        *Type = MediaType{};
        Type->majortype = MEDIATYPE_Stream;
        Type->subtype = isAvi_ ? MEDIASUBTYPE_Avi : GUID_NULL;
        Type->formattype = FORMAT_None;
        return S_OK;
    }
    HRESULT CheckMediaType(const MediaType *Type) override
    {
        // Any byte stream is accepted whatever its subtype; a mismatch answers S_FALSE rather than
        // an error.
        return Type && Type->majortype == MEDIATYPE_Stream ? S_OK : S_FALSE;
    }
    HRESULT Active() override { return S_OK; }
    HRESULT Inactive() override { return S_OK; }

protected:
    HRESULT DecideAllocator(BaseInputPin *, std::shared_ptr<IMemAllocator> &Allocator) override
    {
        Allocator.reset();
        return S_OK;
    }

private:
    bool isAvi_;
};

HRESULT FileSourceFilter::Create(const std::string &FileName, FilterPtr &Filter)
{
    const int fd = OpenRegularFile(FileName);
    // A missing file or folder maps to Win32 code 2; every other open failure maps to 5.
    if (fd < 0)
        return HResultFromWin32(errno == ENOENT || errno == ENOTDIR ? 2 : 5);
    uint8_t head[12] = {};
    // A read of fewer than 12 bytes counts as not AVI; the filter is still made.
    const bool avi = ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && head[0] == 'R' &&
                     head[1] == 'I' && head[2] == 'F' && head[3] == 'F' && head[8] == 'A' &&
                     head[9] == 'V' && head[10] == 'I' && head[11] == ' ';
    ::close(fd);
    Filter = FilterPtr(new FileSourceFilter(FileName, avi));
    return S_OK;
}

FileSourceFilter::FileSourceFilter(std::string FileName, bool IsAvi)
    : BaseFilter(FileName, &filterLock_), fileName_(std::move(FileName)),
      pin_(std::make_unique<OutputPin>(this, IsAvi))
{
}

FileSourceFilter::~FileSourceFilter() = default;

BasePin *FileSourceFilter::GetPin(int Index)
{
    return Index == 0 ? pin_.get() : nullptr;
}

} // namespace orvane::media
