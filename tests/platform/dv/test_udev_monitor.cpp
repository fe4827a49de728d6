// Plug events through udev, with umockdev standing in for the kernel: a FireWire device
// added or removed in the mock sysfs reaches the FireWire backend, which scans the bus and
// posts the device change to the main thread.
//
// umockdev works by preloading its library; when this test is not started that way it runs
// itself again with the preload (after any sanitizer runtime, which must come first), and is
// skipped when the preload cannot take effect here.
#include "fake_firewire_bus.h"
#include "platform/dv/firewire_backend.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <umockdev.h>

#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::dv::fw {
namespace {

using namespace std::chrono_literals;
constexpr int kCannotMock = 77;

// The sanitizer runtime this binary runs with, if any (it must stay first in LD_PRELOAD).
std::string SanitizerRuntime()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        for (const char *rt : {"/libasan.so", "/libtsan.so", "/libubsan.so"})
            if (path.find(rt) != std::string::npos)
                return path;
    }
    return {};
}

// Runs this test again under the umockdev preload; its exit status. Everything the child
// needs is prepared before the fork, which then only executes.
int RunPreloaded(const char *test)
{
    std::string preload = "libumockdev-preload.so.0";
    if (const std::string rt = SanitizerRuntime(); !rt.empty())
        preload = rt + ":" + preload;
    // The mock testbed runs GLib threads, which are not built for the race detector.
    const std::string suppressions = "/tmp/orvane-umockdev-tsan-" + std::to_string(::getpid());
    std::ofstream(suppressions) << "race:libglib-2.0.so\ncalled_from_lib:libglib-2.0.so\n";

    std::map<std::string, std::string> vars;
    for (char **e = environ; *e; ++e) {
        const std::string kv = *e;
        const size_t eq = kv.find('=');
        if (eq != std::string::npos)
            vars[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    vars["LD_PRELOAD"] = preload;
    vars["ORVANE_UMOCKDEV_CHILD"] = "1";
    // Added to what the caller set (CI sets its own options for every test).
    auto add = [&vars](const std::string &name, const std::string &option) {
        std::string &v = vars[name];
        v = v.empty() ? option : v + ":" + option;
    };
    add("ASAN_OPTIONS", "verify_asan_link_order=0");
    add("TSAN_OPTIONS", "suppressions=" + suppressions + ":ignore_noninstrumented_modules=1");
    std::vector<std::string> env;
    for (const auto &[k, v] : vars)
        env.push_back(k + "=" + v);
    std::vector<char *> envp;
    for (std::string &kv : env)
        envp.push_back(kv.data());
    envp.push_back(nullptr);
    std::string filter = std::string("--gtest_filter=") + test;
    std::string name = "test_udev_monitor";
    char *argv[] = {name.data(), filter.data(), nullptr};

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execve("/proc/self/exe", argv, envp.data());
        ::_exit(kCannotMock);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::unlink(suppressions.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(UdevMonitor, FireWireAddAndRemoveReachTheWatcher)
{
    // The mock environment counts as such once a testbed exists under the preload.
    UMockdevTestbed *testbed = umockdev_testbed_new();
    if (!umockdev_in_mock_environment()) {
        g_object_unref(testbed);
        if (std::getenv("ORVANE_UMOCKDEV_CHILD"))
            std::exit(kCannotMock);
        const int rc = RunPreloaded("UdevMonitor.FireWireAddAndRemoveReachTheWatcher");
        if (rc == kCannotMock)
            GTEST_SKIP() << "umockdev's preload does not work here";
        EXPECT_EQ(rc, 0) << "the test failed under umockdev";
        return;
    }

    std::unique_ptr<UMockdevTestbed, decltype(&g_object_unref)> keep(testbed, g_object_unref);
    auto bus = std::make_shared<test::FakeBus>();
    auto backend = FireWireBackend::Create(bus);
    ASSERT_TRUE(backend);
    ASSERT_TRUE(backend->Watching());
    backend->Catalog().Flush();

    QueuedMessageLoop loop;
    std::vector<uint32_t> events;
    HWND wnd = loop.CreateWindow([&](const Message &M) {
        if (const auto *change = M.As<DeviceChangeEvent>())
            events.push_back(change->event);
    });
    DVDeviceWatcher watcher({backend.get()}, wnd);

    std::mutex seenMutex;
    std::vector<std::string> seen; // what a monitor of its own reports: "action path"
    UdevMonitor monitor("firewire", [&](const std::string &action, const std::string &path) {
        std::lock_guard<std::mutex> l(seenMutex);
        seen.push_back(action + " " + path);
    });
    ASSERT_TRUE(monitor.Start());

    // A device of another subsystem changes nothing. (Adding a device sends its "add".)
    gchar *usb = umockdev_testbed_add_device(testbed, "usb", "usb1", nullptr, "idVendor", "046d",
                                             nullptr, nullptr);

    // The deck appears on the bus and in sysfs.
    {
        std::lock_guard<std::mutex> l(bus->m);
        bus->nodes.push_back({FwNode{0, 1, 0x0800460104A0C1D2ull, "Deck"}, false, true});
    }
    gchar *fw = umockdev_testbed_add_device(testbed, "firewire", "fw1", nullptr, "guid",
                                            "0x0800460104a0c1d2", nullptr, nullptr);
    ASSERT_TRUE(loop.RunUntil([&] { return !events.empty(); }, orvane::testing::EventDeadline));
    EXPECT_EQ(events, (std::vector<uint32_t>{DBT_DEVICEARRIVAL}));
    ASSERT_EQ(backend->Devices().size(), 1u);
    EXPECT_EQ(backend->Devices()[0]->DevicePath(), "firewire:0800460104a0c1d2");

    {
        std::lock_guard<std::mutex> l(bus->m);
        bus->nodes.clear();
    }
    umockdev_testbed_uevent(testbed, fw, "remove");
    ASSERT_TRUE(loop.RunUntil([&] { return events.size() == 2; }, orvane::testing::EventDeadline));
    EXPECT_EQ(events[1], DBT_DEVICEREMOVECOMPLETE);
    EXPECT_TRUE(backend->Devices().empty());

    // The two monitors read their events independently: give this one time for the last.
    orvane::testing::WaitUntil([&] {
        std::lock_guard<std::mutex> l(seenMutex);
        return seen.size() >= 2;
    });
    monitor.Stop();
    std::lock_guard<std::mutex> l(seenMutex);
    EXPECT_EQ(seen,
              (std::vector<std::string>{std::string("add ") + fw, std::string("remove ") + fw}));

    loop.DestroyWindow(wnd);
    g_free(usb);
    g_free(fw);
}

} // namespace
} // namespace orvane::dv::fw
