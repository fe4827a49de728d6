// Where the user's files go in an unusual environment. Without HOME (su, cron, ssh without a
// login session) the home comes from the password database: never the current folder, and
// never /tmp, where another account may have made the folders first.
#include "platform/desktop/filter_catalog.h"
#include "platform/dv/virtual_catalog.h"
#include "platform/files/user_folders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace orvane::files {
namespace {

// Sets (or with nullptr unsets) a variable for the life of the object.
class Env {
public:
    Env(const char *Name, const char *Value) : name_(Name)
    {
        if (const char *old = std::getenv(Name))
            old_ = old;
        if (Value)
            ::setenv(Name, Value, 1);
        else
            ::unsetenv(Name);
    }
    ~Env()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    Env(const Env &) = delete;
    Env &operator=(const Env &) = delete;

private:
    const char *name_;
    std::optional<std::string> old_;
};

TEST(UserFolders, WithoutAUsableHomeTheHomeComesFromThePasswordDatabase)
{
    const passwd *pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const std::string home = pw->pw_dir;
    Env config("XDG_CONFIG_HOME", nullptr), data("XDG_DATA_HOME", nullptr);
    for (const char *value : {static_cast<const char *>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(value ? value : "HOME unset");
        Env h("HOME", value);
        EXPECT_EQ(HomeFolder(), home);
        EXPECT_EQ(ConfigHome(), home + "/.config");
        EXPECT_EQ(DataHome(), home + "/.local/share");
        EXPECT_EQ(dv::VirtualCatalog::DefaultFolder(),
                  home + "/.config/Pellix/Orvane/virtual-devices");
        EXPECT_EQ(desktop::DefaultFilterCatalogFolder(), home + "/.local/share/orvane/filters");
    }
}

TEST(UserFolders, AbsoluteVariablesStillWin)
{
    Env h("HOME", "/h"), config("XDG_CONFIG_HOME", "/c"), data("XDG_DATA_HOME", "relative");
    EXPECT_EQ(HomeFolder(), "/h");
    EXPECT_EQ(dv::VirtualCatalog::DefaultFolder(), "/c/Pellix/Orvane/virtual-devices");
    EXPECT_EQ(desktop::DefaultFilterCatalogFolder(), "/h/.local/share/orvane/filters");
}

// Without XDG_RUNTIME_DIR the locks and the published frame share one folder under /tmp, named
// after the user's number; whether it may be used is decided when it is opened.
TEST(UserFolders, TheRuntimeFolderWithoutXdgRuntimeDir)
{
    Env runtime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(PrivateRuntimeFolder("orvane"), "/tmp/orvane-" + std::to_string(::getuid()));
    EXPECT_EQ(dv::VirtualCatalog::DefaultPublishDir(), PrivateRuntimeFolder("orvane"));
}

} // namespace
} // namespace orvane::files
