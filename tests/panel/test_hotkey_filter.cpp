// The hot key through a real application: Qt on a private X server, the grab on Qt's own
// connection, presses coming in through the native event filter and the event loop.
#include <gtest/gtest.h>

#include "panel/HotKeyNativeFilter.h"
#include "platform/desktop/key_presses.h"
#include "platform/desktop/xvfb_fixture.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdlib>

using namespace orvane;
using namespace orvane::testing;

TEST(HotKeyFilter, APressReachesTheManagerThroughTheEventLoop)
{
    Xvfb server;
    if (!server.Running() || !HaveXdotool())
        GTEST_SKIP() << "Xvfb or xdotool is not available";
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "test_hotkey_filter";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    THotKeyManager man(MakeApplicationKeyGrabber());
    ASSERT_TRUE(man.Grabber().IsOpen());
    THotKeyNativeFilter filter(man);
    app.installNativeEventFilter(&filter);
    int presses = 0;
    uint32_t value = 0;
    man.OnHotKeyPressed = [&](uint32_t HotKey, uint16_t) {
        ++presses;
        value = HotKey;
    };
    const uint32_t ctrlF12 = GetHotKey(MOD_CONTROL, 123);
    ASSERT_NE(man.AddHotKey(ctrlF12), 0);
    ASSERT_TRUE(PressKeys(server.Display(), "ctrl+F12"));
    QElapsedTimer t;
    t.start();
    while (presses == 0 && t.elapsed() < 60000)
        app.processEvents(QEventLoop::AllEvents, 50);
    t.restart();
    while (t.elapsed() < 200) // and no second report
        app.processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(value, ctrlF12);
    app.removeNativeEventFilter(&filter);
}
