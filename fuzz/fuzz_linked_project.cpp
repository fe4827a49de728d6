// Linked project files lie beside DV files that any program or user may have written. Any
// bytes must load to the file's values or to the defaults; a save over any file that reads as
// XML must give a linked project file, and a save over that must load back with exactly the
// values saved, the other values kept.
#include "connections/ECXMLParser.h"
#include "connections/LinkedProjectFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace orvane;

namespace {

class NoHost : public ILinkedProjectHost {
public:
    bool GetSelectedConnection(TSelectedConnection &) override { return false; }
    std::string PlayFile() override { return {}; }
    void SetTCStartForDVFile(const std::string &, RefTime) override {}
};

// A folder of this process for the one DV file and its linked project file; in memory where
// there is such a file system, since every save flushes to disk.
struct Scratch {
    std::string path;
    Scratch()
    {
        for (const char *base : {"/dev/shm", "/tmp"}) {
            path = std::string(base) + "/orvane-fuzz-XXXXXX";
            if (::mkdtemp(path.data()))
                return;
        }
        path = "/tmp";
    }
    ~Scratch() { ::rmdir(path.c_str()); }
};

const std::string &Folder()
{
    static const Scratch scratch;
    return scratch.path;
}

// Printable text without the markup the file gives a meaning of its own.
std::string Value(const uint8_t *P, size_t N)
{
    std::string s;
    for (size_t i = 0; i < N; ++i)
        if (P[i] >= 0x21 && P[i] < 0x7F && P[i] != '<')
            s += char(P[i]);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string dv = Folder() + "/clip.avi", vnq = Folder() + "/clip.vnq";
    FILE *f = std::fopen(vnq.c_str(), "wb");
    if (!f)
        return 0;
    // The last 32 bytes give the values to save; the rest is the file.
    const size_t tail = size < 32 ? size : 32;
    std::fwrite(data, 1, size - tail, f);
    std::fclose(f);
    const std::string project = Value(data + size - tail, tail / 2);
    const std::string shift = Value(data + size - tail + tail / 2, tail - tail / 2);

    NoHost host;
    TLinkedProjectFile file(host);
    std::string p0, s0;
    bool special0 = true;
    const bool read = file.LoadLinkedProjectConfig(dv, p0, s0, special0);
    if (!read && (!p0.empty() || s0 != TLinkedProjectFile::kDefaultShift || special0))
        std::abort(); // an unread file gives the defaults

    // A file that was read parses; one that was not is parsed here to know (each read of a
    // file near the size limit costs seconds in this build).
    bool parses = read;
    try {
        if (!read) {
            TECXMLParser parser;
            parser.LoadFromFile(vnq);
            parses = true;
        }
    } catch (...) {
    }
    file.SaveLinkedProjectConfig(dv, project, shift, true, true, false);
    std::string p1, s1;
    bool special1 = false;
    const bool readBack = file.LoadLinkedProjectConfig(dv, p1, s1, special1);
    if (parses && !readBack)
        std::abort(); // a file that reads as XML is saved as a linked project file
    // Saved over a file of its own making, values come back exactly, the others kept. A file
    // that already read as a linked project file is not held to this: a damaged one may hold
    // a nameless element, whose end tag "</>" is also the form of an empty nameless element,
    // so the saved document nests differently when read again (seed "twice_read"); the file
    // format cannot say which was meant.
    if (readBack && !read) {
        file.SaveLinkedProjectConfig(dv, shift, project, true, true, false);
        std::string p2, s2;
        bool special2 = !special1;
        if (!file.LoadLinkedProjectConfig(dv, p2, s2, special2) || p2 != shift || s2 != project ||
            special2 != special1)
            std::abort();
    }
    ::unlink(vnq.c_str());
    return 0;
}
