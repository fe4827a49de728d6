// The catalog of registered filters: a folder of files named as the filters.
#include "platform/desktop/filter_catalog.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace orvane::desktop {
namespace {

TEST(FilterCatalog, NamesAndCaseInsensitiveLookup)
{
    testing::TempDir dir;
    const std::filesystem::path folder = dir / "filters";
    // A catalog nobody installed into is empty, not an error.
    EXPECT_TRUE(RegisteredFilterNames(folder).empty());
    EXPECT_FALSE(FilterRegistered(folder, "Orvane Video Decoder"));

    std::filesystem::create_directories(folder);
    std::ofstream(folder / "DV Splitter");
    // The file's name differs in case from the filter's name, and the next checks still find it.
    std::ofstream(folder / "orvane VIDEO decoder");
    std::vector<std::string> names = RegisteredFilterNames(folder);
    // Names come back as stored on disk, in no promised order, so they are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DV Splitter", "orvane VIDEO decoder"}));

    struct Case {
        const char *name;
        bool registered;
    };
    // The match ignores case only: a missing letter or a trailing space fails, and an empty name
    // is never registered.
    for (const Case c : {Case{"Orvane Video Decoder", true}, Case{"ORVANE VIDEO DECODER", true},
                         Case{"Orvane Video Decode", false}, Case{"Orvane Video Decoder ", false},
                         Case{"", false}})
        EXPECT_EQ(FilterRegistered(folder, c.name), c.registered) << '"' << c.name << '"';
}

TEST(FilterCatalog, AnUnreadableCatalogIsAnError)
{
    testing::TempDir dir;
    // A file where the folder should be cannot be listed.
    std::ofstream(dir / "filters") << "x";
    // Unlike a missing folder, a folder that cannot be listed throws FilterCatalogError instead of
    // answering empty.
    EXPECT_THROW(RegisteredFilterNames(dir / "filters"), FilterCatalogError);
    EXPECT_THROW(FilterRegistered(dir / "filters", "x"), FilterCatalogError);
}

TEST(FilterCatalog, DefaultFolderFollowsXdgDataHome)
{
    // The test saves XDG_DATA_HOME itself and restores or unsets it at the end.
    const char *saved = std::getenv("XDG_DATA_HOME");
    const std::string keep = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(DefaultFilterCatalogFolder(), "/data/home/orvane/filters");
    // A relative XDG_DATA_HOME is ignored and HOME/.local/share is used.
    setenv("XDG_DATA_HOME", "relative", 1);
    // HOME is set to its own value, or to /root if unset, so the expected path below is well
    // defined.
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(DefaultFilterCatalogFolder(),
              std::filesystem::path(std::getenv("HOME")) / ".local/share/orvane/filters");
    if (saved)
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace orvane::desktop
