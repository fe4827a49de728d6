// Part of the unit unOrvane_DSF_Util.
#include "engine/unOrvane_DSF_Util_Media.h"

#include "platform/logging/log.h"
#include "platform/media/media_detector.h"
#include "platform/media/riff_reader.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

namespace orvane {

namespace {

// A buffer filled to the end without a zero byte gives a tag of all 1025 bytes.
constexpr size_t kTagBuffer = 1025;

// Declared ahead so ReadAVIFileTag can call it; it is defined in the second anonymous namespace
// below.
bool ReadTag(const std::string &FileName, std::string &Tag);

std::string TextUpToNul(const std::vector<uint8_t> &Buffer)
{
    // The text stops at the first zero byte; with none, all bytes count, and an empty buffer gives
    // an empty string.
    const auto nul = std::find(Buffer.begin(), Buffer.end(), uint8_t(0));
    return std::string(Buffer.begin(), nul);
}

} // namespace

void GetFilterPin(BaseFilter *Filter, PinDirection Direction, bool Connected, BasePin *&Pin)
{
    // Null is set first, so a null filter or no match leaves the caller a null pin.
    Pin = nullptr;
    if (!Filter)
        return;
    for (BasePin *p : Filter->EnumPins()) {
        if (p->Direction() != Direction)
            continue;
        BasePin *peer = nullptr;
        const bool connected = p->ConnectedTo(&peer) != VFW_E_NOT_CONNECTED;
        if (connected == Connected) {
            Pin = p;
            return;
        }
    }
}

void GetFilterPinByMajorType(BaseFilter *Filter, PinDirection Direction, const Guid &MajorType,
                             BasePin *&Pin)
{
    Pin = nullptr;
    if (!Filter)
        return;
    for (BasePin *p : Filter->EnumPins()) {
        if (p->Direction() != Direction)
            continue;
        MediaType type;
        // Only type 0 is asked for: a pin whose first type fails or differs is skipped, even when
        // a later type would match.
        if (p->GetMediaType(0, &type) == S_OK && type.majortype == MajorType) {
            Pin = p;
            return;
        }
    }
}

bool GetVideoFileInfo(const std::string &FileName, RefTime &Duration, double &FrameRate)
{
    media::MediaDetector det;
    long count = 0;
    if (Failed(det.put_Filename(FileName)) || Failed(det.get_OutputStreams(&count)))
        return false;
    bool found = false;
    // No early exit: each later usable video stream overwrites the results, so the last one wins.
    for (long i = 0; i < count; ++i) {
        Guid type;
        double length = 0;
        if (Failed(det.put_CurrentStream(i)) || Failed(det.get_StreamType(&type)) ||
            type != MEDIATYPE_Video || Failed(det.get_StreamLength(&length)) || length == 0.0)
            continue;
        double rate = 0;
        if (Failed(det.get_FrameRate(&rate)))
            continue;
        // A header can state any length: one that no reference time can hold is no stream
        // this program can play.
        const double units = length * double(kUnitsPerSecond);
        // 9.2e18 lies just below the int64 maximum, so the cast to RefTime cannot overflow; 2.5 s
        // gives 25000000 units.
        if (!std::isfinite(units) || std::fabs(units) >= 9.2e18)
            continue;
        FrameRate = rate;
        // Halves to even, as the platform's rounding does.
        const int mode = std::fegetround();
        std::fesetround(FE_TONEAREST);
        Duration = RefTime(std::nearbyint(units));
        std::fesetround(mode);
        found = true;
    }
    return found;
}

bool ReadAVIFileTag(const std::string &FileName, std::string &Tag)
{
    Tag.clear();
    // Exceptions from reading are logged and not passed on; a tag set before the throw still
    // counts as found.
    try {
        return ReadTag(FileName, Tag);
    } catch (const std::exception &) {
        logging::CurrentException(logging::Category("engine"), "reading the tag of " + FileName);
        return !Tag.empty();
    }
}

namespace {

bool ReadTag(const std::string &FileName, std::string &Tag)
{
    // The tag is in the headers or in the first frame: the index, which may be as large as the
    // file, is not read (a hello waits for this).
    media::AviFile file;
    if (file.Open(FileName, media::AviFile::Reads::HeadersOnly) != media::AviStatus::Ok)
        return false;
    std::vector<uint8_t> buffer;
    // No 'ORVA' chunk means the file is not a tagged one, and the frame is not tried.
    if (!file.ReadData(media::FourCC("ORVA"), buffer, kTagBuffer))
        return false;
    Tag = TextUpToNul(buffer);
    if (!Tag.empty())
        return true;
    const int video = file.FindStream(media::FourCC("vids"));
    // Zero-filling first means that a sample shorter than the buffer still ends in a NUL right
    // after its bytes.
    buffer.assign(kTagBuffer, 0);
    const int64_t got = file.ReadFirstSample(video, buffer.data(), buffer.size());
    if (got < 0)
        return false;
    Tag = TextUpToNul(buffer);
    return !Tag.empty();
}

} // namespace

std::string ExtractTagFileName(const std::string &Tag)
{
    // "<F>tape.dv</F>" gives "tape.dv"; a tag with "<F>" but no "</F>" gives everything after
    // "<F>".
    const size_t open = Tag.find("<F>");
    if (open == std::string::npos)
        return std::string();
    std::string name = Tag.substr(open + 3);
    const size_t close = name.find("</F>");
    if (close != std::string::npos)
        name.erase(close, 4);
    return name;
}

} // namespace orvane
