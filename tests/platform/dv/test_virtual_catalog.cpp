// The virtual devices as the device list sees them: the built-in deck, devices from files,
// plug and unplug by file, bad files, device types and the tape transport.
#include "dv_test_util.h"
#include "platform/dv/dv_device_filter.h"
#include "platform/dv/dv_devices.h"
#include "support/log_lines.h"
#include "support/other_account.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orvane::dv {
namespace {

using namespace std::chrono_literals;
using test::TempDir;
using test::WriteFile;

// One device as the device list shows it. hasInput is true when its filter has an input pin that
// is not yet connected.
struct Listed {
    std::string name, description, path;
    long type;
    bool hasInput;
};

// Walks the devices through DVDeviceEnum, the way the device list does. Failed property reads are
// recorded as test failures, but listing goes on; a device with no extended device interface keeps
// type 0.
std::vector<Listed> List(IDVDeviceProvider &catalog)
{
    DVDeviceEnum e({&catalog});
    std::vector<Listed> out;
    for (int i = 0; i < e.CountFilters(); ++i) {
        Listed l;
        l.name = e.FriendlyName(i);
        EXPECT_TRUE(e.ReadProperty(i, "Description", l.description));
        EXPECT_TRUE(e.ReadProperty(i, "DevicePath", l.path));
        l.type = 0;
        if (IAMExtDevice *x = e.GetExtDevice(i))
            EXPECT_EQ(x->GetCapability(ED_DEVCAP_DEVICE_TYPE, &l.type, nullptr), S_OK);
        FilterPtr f = e.GetBaseFilter(i);
        l.hasInput = false;
        for (BasePin *p : f->EnumPins())
            l.hasInput |= p->Direction() == PinDirection::Input && !p->IsConnected();
        out.push_back(l);
    }
    return out;
}

TEST(VirtualCatalog, TheDeckIsThereByDefault)
{
    TempDir dir;
    VirtualCatalog catalog(dir.Path(), {});
    const auto list = List(catalog);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Virtual DV VCR");
    EXPECT_EQ(list[0].path, "virtual:default");
    EXPECT_EQ(list[0].type, ED_DEVTYPE_VCR);
    EXPECT_TRUE(list[0].hasInput);
    EXPECT_STREQ(DeviceTypeText(list[0].type), "VCR");
    EXPECT_TRUE(catalog.Errors().empty());

    std::string value;
    DVDeviceEnum e({&catalog});
    // The friendly name is read only through FriendlyName, not as a property.
    EXPECT_FALSE(e.ReadProperty(0, "FriendlyName", value));
    // Index 5 is past the single device: the read fails and no filter is returned.
    EXPECT_FALSE(e.ReadProperty(5, "DevicePath", value));
    EXPECT_EQ(e.GetBaseFilter(5), nullptr);
}

TEST(VirtualCatalog, FilesDescribeDevicesAndBadFilesOnlyLoseTheirOwn)
{
    TempDir dir;
    // "#" starts a comment line. dv-input=no removes the device's input pin, and standard=NTSC
    // sets its capture standard.
    WriteFile(dir / "cam.device", "# a camcorder\nname=Hand Cam\ndescription=Room 2\n"
                                  "mode=Camera\nstandard=NTSC\ndv-input=no\ntransport=yes\n");
    // Spaces around the key and value, and the trailing "\r" of CRLF lines, are trimmed, so the
    // name is read as "D-VHS Deck".
    WriteFile(dir / "dvhs.device", "name = D-VHS Deck \r\nmode=DVHS\r\n");
    // An empty mode is allowed and gives a device with type 0.
    WriteFile(dir / "plain.device", "name=No Type\nmode=\n");
    WriteFile(dir / "typo.device", "name=Typo\nmdoe=VCR\n");
    WriteFile(dir / "badmode.device", "name=Bad\nmode=Betacam\n");
    WriteFile(dir / "noname.device", "mode=VCR\n");
    WriteFile(dir / "nokey.device", "name=X\njust text\n");
    // Files not ending in ".device", and hidden dot files, are passed over without an error.
    WriteFile(dir / "notes.txt", "name=Ignored\n");
    WriteFile(dir / ".hidden.device", "name=Ignored\n");

    ::orvane::testing::LogLines log;
    VirtualCatalog catalog(dir.Path(), {});
    const auto list = List(catalog);
    // The built-in deck plus the three good files. The four faulty files give no device, and the
    // two ignored files give neither a device nor an error.
    ASSERT_EQ(list.size(), 4u);
    struct Expect {
        const char *name, *description, *path;
        long type;
        bool hasInput;
    } expected[] = {
        {"Virtual DV VCR", "Software DV deck", "virtual:default", ED_DEVTYPE_VCR, true},
        {"Hand Cam", "Room 2", "virtual:cam", ED_DEVTYPE_CAMERA, false},
        {"D-VHS Deck", "", "virtual:dvhs", ED_DEVTYPE_DVHS, true},
        {"No Type", "", "virtual:plain", 0, true},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].name, expected[i].name);
        EXPECT_EQ(list[i].description, expected[i].description);
        EXPECT_EQ(list[i].path, expected[i].path);
        EXPECT_EQ(list[i].type, expected[i].type) << list[i].name;
        EXPECT_EQ(list[i].hasInput, expected[i].hasInput) << list[i].name;
    }
    EXPECT_EQ(catalog.Find("cam")->CaptureStandard(), DVStandard::NTSC);

    const auto errors = catalog.Errors();
    // Errors are keyed by file name, and the ignored files have no entry.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors.at("typo.device"), "line 2: unknown key \"mdoe\"");
    EXPECT_EQ(errors.at("badmode.device"), "line 2: mode must be VCR, Camera, DVHS or empty");
    EXPECT_EQ(errors.at("noname.device"), "no name");
    EXPECT_EQ(errors.at("nokey.device"), "line 2: expected key=value");

    // The user learns why from the log, once: a rescan that finds the same faults is quiet.
    catalog.Rescan();
    const std::vector<std::string> lines = log.Lines();
    // Four lines, one for each bad file from the first scan. The rescan added none.
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "warning dv: virtual device file " + dir.Path() +
                            "/typo.device gives no device: line 2: unknown key \"mdoe\""),
              lines.end());
}

TEST(VirtualCatalog, DefaultFileReplacesOrRemovesTheBuiltInDeck)
{
    TempDir dir;
    // A file named default.device takes the built-in deck's place and keeps its path
    // virtual:default.
    WriteFile(dir / "default.device", "name=House Deck\nmode=DVHS\n");
    VirtualCatalog catalog(dir.Path(), {});
    auto list = List(catalog);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "House Deck");
    EXPECT_EQ(list[0].path, "virtual:default");
    EXPECT_EQ(list[0].type, ED_DEVTYPE_DVHS);

    // disabled=yes removes the default deck altogether instead of falling back to the built-in
    // one.
    WriteFile(dir / "default.device", "disabled=yes\n");
    catalog.Rescan();
    EXPECT_TRUE(List(catalog).empty());
}

TEST(VirtualCatalog, TransportKeepsItsStateAndRecordsTheCommands)
{
    TempDir dir;
    WriteFile(dir / "cam.device", "name=Cam\nmode=Camera\ntransport=no\n");
    VirtualCatalog catalog(dir.Path(), {});
    auto deck = catalog.Find("default");
    // The default deck has a transport. The cam file turns its own off with transport=no.
    IAMExtTransport *t = deck->Transport();
    ASSERT_NE(t, nullptr);
    long mode = 0;
    EXPECT_EQ(t->get_Mode(&mode), S_OK);
    // A fresh transport starts out stopped.
    EXPECT_EQ(mode, ED_MODE_STOP);
    for (long m : {ED_MODE_PLAY, ED_MODE_FREEZE, ED_MODE_RECORD_FREEZE, ED_MODE_PLAY_SLOWEST_REV})
        EXPECT_EQ(t->put_Mode(m), S_OK) << m;
    EXPECT_EQ(t->put_Mode(4299), E_INVALIDARG); // no such mode: refused, not recorded
    EXPECT_EQ(t->get_Mode(&mode), S_OK);
    EXPECT_EQ(mode, ED_MODE_PLAY_SLOWEST_REV);
    // The log holds each accepted command in the order it was given, including freeze and
    // record-pause.
    EXPECT_EQ(deck->TransportLog(),
              (std::vector<long>{ED_MODE_PLAY, ED_MODE_FREEZE, ED_MODE_RECORD_FREEZE,
                                 ED_MODE_PLAY_SLOWEST_REV}));

    EXPECT_EQ(catalog.Find("cam")->Transport(), nullptr);

    // Asked through a filter of the device, as the transport commands do.
    DVDeviceEnum e({&catalog});
    // Index 0 is the default deck and index 1 is cam, in listing order, so both paths reach the
    // same transport object.
    EXPECT_EQ(QueryExtTransport(e.GetBaseFilter(0)), t);
    EXPECT_EQ(QueryExtTransport(e.GetBaseFilter(1)), nullptr);
    long type = 0;
    // A camera without a transport still answers as an extended device and reports its type.
    ASSERT_NE(QueryExtDevice(e.GetBaseFilter(1)), nullptr);
    QueryExtDevice(e.GetBaseFilter(1))->GetCapability(ED_DEVCAP_DEVICE_TYPE, &type, nullptr);
    EXPECT_EQ(type, ED_DEVTYPE_CAMERA);
    EXPECT_EQ(QueryExtTransport(nullptr), nullptr);
}

TEST(VirtualCatalog, AMissingTapeFailsThatCaptureWithAClearReason)
{
    TempDir dir;
    WriteFile(dir / "a.device", "name=A\ntape=missing.dv\n");
    WriteFile(dir / "b.device", "name=B\ntape=notdv.dv\n");
    WriteFile(dir / "c.device", "name=C\n");
    // 200000 bytes of 'x', more than one 144000-byte PAL frame, so the file is long enough but its
    // content is not DV.
    WriteFile(dir / "notdv.dv", std::string(200000, 'x'));
    VirtualCatalog catalog(dir.Path(), {});
    // Bad or missing tapes do not keep a device out of the list. They only fail when a capture is
    // opened.
    ASSERT_EQ(catalog.Devices().size(), 4u);

    auto a = catalog.Find("a");
    EXPECT_EQ(a->OpenCapture(), nullptr);
    // A missing file's reason carries the path and the system's error text.
    EXPECT_EQ(a->LastError(), "tape file " + (dir / "missing.dv") + ": No such file or directory");
    auto b = catalog.Find("b");
    EXPECT_EQ(b->OpenCapture(), nullptr);
    EXPECT_EQ(b->LastError(), "tape file " + (dir / "notdv.dv") + " holds no raw DV frame");
    EXPECT_EQ(catalog.Find("c")->OpenCapture(), nullptr);
    // With no tape key at all, the reason names the device by its name, "C".
    EXPECT_EQ(catalog.Find("c")->LastError(), "no tape in C");

    // The failed captures leave the devices usable for output.
    auto f = a->CreateFilter();
    EXPECT_FALSE(f->GetPin(0)->IsConnected());
    EXPECT_TRUE(a->Present());
}

TEST(VirtualCatalog, AddingAndRemovingAFileIsAPlugEventOnTheMainThread)
{
    TempDir dir;
    VirtualCatalog catalog(dir.Path(), {});
    // Watching starts before any file changes, so every change below can arrive as an event.
    ASSERT_TRUE(catalog.StartWatching());

    QueuedMessageLoop loop;
    std::vector<std::pair<uint32_t, uint32_t>> got;
    HWND wnd = loop.CreateWindow([&](const Message &M) {
        if (const auto *change = M.As<DeviceChangeEvent>())
            got.emplace_back(change->event, change->deviceType);
    });
    // The watcher posts device changes to the window, and loop.RunUntil delivers them on this
    // thread, so got needs no lock.
    DVDeviceWatcher watcher({&catalog}, wnd);

    // Written under another name and renamed in, as editors and installers do.
    WriteFile(dir / "deck2.part", "name=Second Deck\nmode=VCR\n");
    ASSERT_EQ(std::rename((dir / "deck2.part").c_str(), (dir / "deck2.device").c_str()), 0);
    ASSERT_TRUE(loop.RunUntil([&] { return !got.empty(); }, 60s));
    EXPECT_EQ(got[0],
              (std::pair<uint32_t, uint32_t>{DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE}));
    ASSERT_EQ(List(catalog).size(), 2u);
    EXPECT_EQ(List(catalog)[1].name, "Second Deck");
    // Kept so the check below can see how a device object held by a user behaves after its file is
    // gone.
    auto second = catalog.Find("deck2");

    got.clear();
    ASSERT_EQ(std::remove((dir / "deck2.device").c_str()), 0);
    ASSERT_TRUE(loop.RunUntil([&] { return !got.empty(); }, 60s));
    EXPECT_EQ(got[0].first, DBT_DEVICEREMOVECOMPLETE);
    EXPECT_EQ(List(catalog).size(), 1u);
    EXPECT_FALSE(second->Present()); // a filter still holding it sees it gone

    // A file that turns bad is an unplug of its device, and it comes back when mended.
    const auto lastIs = [&](uint32_t event) { return !got.empty() && got.back().first == event; };
    WriteFile(dir / "deck3.device", "name=Third\n");
    ASSERT_TRUE(loop.RunUntil([&] { return lastIs(DBT_DEVICEARRIVAL); }, 60s));
    // An unknown mode makes the file bad. Its device is removed and the file's error is recorded.
    WriteFile(dir / "deck3.device", "name=Third\nmode=Tape\n");
    ASSERT_TRUE(loop.RunUntil([&] { return lastIs(DBT_DEVICEREMOVECOMPLETE); }, 60s));
    EXPECT_EQ(catalog.Errors().count("deck3.device"), 1u);
    EXPECT_EQ(catalog.Devices().size(), 1u);
    WriteFile(dir / "deck3.device", "name=Third\nmode=VCR\n");
    ASSERT_TRUE(loop.RunUntil([&] { return lastIs(DBT_DEVICEARRIVAL); }, 60s));
    // Once the file is mended, its error entry goes away.
    EXPECT_TRUE(catalog.Errors().empty());

    // Stops watching before the window goes, so no event is posted to a destroyed window.
    catalog.StopWatching();
    loop.DestroyWindow(wnd);
}

} // namespace
} // namespace orvane::dv

namespace orvane::dv {
namespace {

TEST(DVDevices, TheVirtualDeckLeadsTheCategoryWithOrWithoutFireWire)
{
    for (bool fireWire : {false, true}) {
        TempDir dir;
        DVDevicesOptions options;
        options.virtualFolder = dir / "virtual-devices";
        options.publishDir = dir / "run";
        options.fireWire = fireWire;
        DVDevices devices(options);
        // Compared against FireWire() rather than the option, so a request for FireWire that
        // yields no backend still counts one provider.
        EXPECT_EQ(devices.Providers().size(), devices.FireWire() ? 2u : 1u);
        DVDeviceEnum e(devices.Providers());
        ASSERT_GE(e.CountFilters(), 1);
        // The virtual deck is listed first whether or not a FireWire provider follows it.
        EXPECT_EQ(e.FriendlyName(0), "Virtual DV VCR");
        // The watched folder is made when missing, so files can be dropped in later.
        struct stat st {};
        EXPECT_EQ(::stat(options.virtualFolder.c_str(), &st), 0);
    }
}

} // namespace
} // namespace orvane::dv

namespace orvane::dv {
namespace {

bool IsLink(const std::string &Path)
{
    struct stat st {};
    // lstat looks at the link itself rather than at what it points to.
    return ::lstat(Path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The frame's folder may be one that another account made first under /tmp, with links in it
// to the user's files. Only a folder of the user's alone takes the frame; any other gets
// nothing, and the device's error names the folder and why. The planted links lead nowhere:
// the file they point at stays byte for byte.
TEST(VirtualPublish, AFolderThatIsNotTheUsersAloneGetsNoFrame)
{
    TempDir dir;
    const std::string victim = dir / "mine.txt", words = "the user's own words";
    WriteFile(victim, words);
    const std::vector<uint8_t> frame = MakeSkeletonDVFrame(DVStandard::PAL);
    const DVFrameInfo info{DVStandard::PAL, kPalFrameSize};
    const std::string privateDir = dir / "private";
    // The target of the link case. The check at the end confirms it stays empty.
    ASSERT_EQ(::mkdir(privateDir.c_str(), 0700), 0);

    const struct {
        const char *what;
        std::string folder;
        std::function<bool(const std::string &)> make;
        const char *why;
        bool otherAccount;
    } cases[] = {
        {"open to everyone", dir / "open",
         [](const std::string &F) {
             // mkdir's mode is narrowed by the umask, so chmod afterwards makes the folder exactly
             // 777.
             return ::mkdir(F.c_str(), 0700) == 0 && ::chmod(F.c_str(), 0777) == 0;
         },
         "open to other users (mode 777)", false},
        {"a link to a folder of the user's", dir / "linked",
         [&](const std::string &F) { return ::symlink(privateDir.c_str(), F.c_str()) == 0; },
         "not a folder (a link or a file)", false},
        {"another account's, closed to others", dir / "theirs",
         [](const std::string &F) {
             return ::mkdir(F.c_str(), 0700) == 0 && orvane::testing::GiveToOtherAccount(F);
         },
         "owned by another user (uid 65534)", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Prints a note and moves on to the next case, so the cases that need no other account
        // still run.
        if (c.otherAccount && !orvane::testing::CanActAsOtherAccount()) {
            std::printf("[ skipped part ] %s: %s\n", c.what, orvane::testing::kNeedsRoot);
            continue;
        }
        ASSERT_TRUE(c.make(c.folder));
        // What the frame's temporary and the frame were once called, pointing at the user's file.
        if (!IsLink(c.folder)) {
            for (const char *name : {"deck.dv.part", "deck.dv"}) {
                ASSERT_EQ(::symlink(victim.c_str(), (c.folder + "/" + name).c_str()), 0);
            }
        }
        // The fourth argument is the folder the deck publishes its shown frame into.
        auto deck = VirtualDevice::Create("deck", DefaultVirtualDeck(), {}, c.folder);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(deck->ShowFrame(frame.data(), info), S_OK);
        EXPECT_EQ(deck->ReceivedCount(), 3u);
        EXPECT_EQ(deck->LastError(), "frame not published: " + c.folder + ": " + c.why);
        const std::vector<uint8_t> after = test::ReadFile(victim);
        EXPECT_EQ(std::string(after.begin(), after.end()), words);
    }
    // Nothing went into the folder behind the link either.
    EXPECT_TRUE(std::filesystem::is_empty(privateDir));
}

// In the user's own folder a link under the frame's name or an old temporary's name is never
// written through: the frame replaces the link at its own name, the others stay as they were.
TEST(VirtualPublish, TheFrameNeverGoesThroughALinkInItsOwnFolder)
{
    TempDir dir;
    const std::string victim = dir / "mine.txt", words = "the user's own words";
    WriteFile(victim, words);
    const std::string run = dir / "run";
    ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
    for (const char *name : {"deck.dv", "deck.dv.part"})
        ASSERT_EQ(::symlink(victim.c_str(), (run + "/" + name).c_str()), 0);
    // A dangling link under a hidden temporary name. If anything wrote through it, missing.txt
    // would appear, which the check below rules out.
    ASSERT_EQ(::symlink((dir / "missing.txt").c_str(), (run + "/.deck.dv.part").c_str()), 0);

    auto deck = VirtualDevice::Create("deck", DefaultVirtualDeck(), {}, run);
    const std::vector<uint8_t> frame = MakeSkeletonDVFrame(DVStandard::PAL, 7);
    ASSERT_EQ(deck->ShowFrame(frame.data(), {DVStandard::PAL, kPalFrameSize}), S_OK);
    EXPECT_EQ(deck->LastError(), "");
    // deck.dv is now a regular file holding the frame, no longer the link that was there.
    EXPECT_FALSE(IsLink(run + "/deck.dv"));
    EXPECT_EQ(test::ReadFile(run + "/deck.dv"), frame);
    EXPECT_TRUE(IsLink(run + "/deck.dv.part"));
    EXPECT_TRUE(IsLink(run + "/.deck.dv.part"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.txt"));
    const std::vector<uint8_t> after = test::ReadFile(victim);
    EXPECT_EQ(std::string(after.begin(), after.end()), words);
    // Only the frame and the planted links: no temporary is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(run))
        ++entries;
    // deck.dv plus the two links that were left alone. The dangling .deck.dv.part is the third
    // entry, so any temporary left behind would raise the count.
    EXPECT_EQ(entries, 3u);
}

} // namespace
} // namespace orvane::dv
