// A hello names a special AVI; its tag names a DV file, whose linked project file and frame rate
// are read. Every file of that chain comes from another program. Whatever they hold, the chain
// ends in a DV file name taken from the tag (or none), the project values or the defaults, and a
// standard, with an unsupported rate reported by a status text that names the file.
//
// Input: three parts, the first two each after a 3-byte little-endian length: the special AVI,
// the DV file, then the linked project file. The DV file is looked for in a scratch folder under
// the last part of the name the tag gives, so that no input reaches files elsewhere.
#include "connections/ConnectionFileFacts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

using namespace orvane;

namespace {

class NoHost : public ILinkedProjectHost {
public:
    bool GetSelectedConnection(TSelectedConnection &) override { return false; }
    std::string PlayFile() override { return {}; }
    void SetTCStartForDVFile(const std::string &, RefTime) override {}
};

// A folder of this process, in memory where there is such a file system.
const std::string &Folder()
{
    static const std::string folder = [] {
        for (const char *base : {"/dev/shm", "/tmp"}) {
            std::string path = std::string(base) + "/orvane-fuzz-XXXXXX";
            if (::mkdtemp(path.data()))
                return path;
        }
        return std::string("/tmp");
    }();
    return folder;
}

// The next part of the input: a 3-byte length and that many bytes (fewer at the end).
std::string Part(const uint8_t *&Data, size_t &Size)
{
    if (Size < 3) {
        Data += Size;
        Size = 0;
        return {};
    }
    const size_t n = std::min<size_t>(Data[0] | Data[1] << 8 | Data[2] << 16, Size - 3);
    std::string part(reinterpret_cast<const char *>(Data + 3), n);
    Data += 3 + n;
    Size -= 3 + n;
    return part;
}

bool Write(const std::string &Path, const std::string &Bytes)
{
    FILE *f = std::fopen(Path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(Bytes.data(), 1, Bytes.size(), f) == Bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The scratch file standing in for the DV file the tag names.
std::string ScratchDVFile(const std::string &Name)
{
    std::string last = Name.substr(Name.find_last_of('/') + 1);
    if (last.empty() || last == "." || last == "..")
        last = "clip.avi";
    return Folder() + "/" + last.substr(0, 200);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    av_log_set_level(AV_LOG_QUIET); // libavformat's complaints about the bytes it is given
    const std::string avi = Part(data, size), dvBytes = Part(data, size);
    const std::string vnqBytes(reinterpret_cast<const char *>(data), size);
    const std::string aviPath = Folder() + "/special.avi";
    if (!Write(aviPath, avi))
        return 0;

    NoHost host;
    TLinkedProjectFile linked(host);
    std::string shown;
    TConnectionFileFacts facts(linked, [&](const std::string &Text) { shown = Text; });
    const std::string name = facts.SpecialAVIDVFile(aviPath);
    ::unlink(aviPath.c_str());
    // The name is the tag's text after "<F>": the tag is read up to its first NUL, from at
    // most 1025 bytes.
    if (name.size() > 1025 - 3 || name.find('\0') != std::string::npos)
        std::abort();

    const std::string dv = name.empty() ? std::string() : ScratchDVFile(name);
    const std::string vnq = dv.empty() ? std::string() : LinkedProjectConfigFileName(dv);
    const bool present = !dv.empty() && Write(dv, dvBytes) && Write(vnq, vnqBytes);
    std::string project = "unset", shift = "unset";
    if (!facts.LoadLinkedProjectConfig(dv, project, shift) &&
        (!project.empty() || shift != TLinkedProjectFile::kDefaultShift))
        std::abort(); // an unread file gives the defaults
    if (!present && !project.empty())
        std::abort();
    const TDVStandard standard = facts.GetFileVideoFormat(dv);
    if ((standard != stdPAL && standard != stdNTSC) || (!shown.empty() && shown.rfind("File ", 0)))
        std::abort();
    if (!dv.empty()) {
        ::unlink(dv.c_str());
        ::unlink(vnq.c_str());
    }
    return 0;
}
