// Writes the introspection XML of IOrvaneTransport to the file named by its one argument: the
// interface file installed under share/dbus-1/interfaces, made at build time from the same
// member table that serves the calls, so the two cannot differ.
#include "connections/Orvane_Config_TLB.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.xml\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << orvane::Orvane_ConfigTypeLibraryXml();
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], path.c_str(),
                     std::strerror(errno));
        std::remove(path.c_str());
        return 1;
    }
    return 0;
}
