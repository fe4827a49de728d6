// A session without X11: the application's grabber is closed and registering fails.
#include <gtest/gtest.h>

#include "panel/HotKeyNativeFilter.h"
#include "panel/unOrvane_HotKey.h"

#include <QGuiApplication>

#include <cstdlib>

using namespace orvane;

TEST(HotKeyFilter, WithoutX11RegistrationFails)
{
    // The platform must be set before QGuiApplication is built, since the application reads it
    // when it starts.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "test_hotkey_offscreen";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    THotKeyManager man(MakeApplicationKeyGrabber());
    // With no X11 connection, MakeApplicationKeyGrabber gives a closed grabber, so SetOnOffHotKey
    // reports the refusal using the key's text.
    EXPECT_FALSE(man.Grabber().IsOpen());
    TOnOffHotKey onOff(man);
    onOff.SetOnOffHotKey(GetHotKey(MOD_CONTROL, 123));
    EXPECT_EQ(onOff.Status(), "Ctrl+F12 couldn't be assigned.");
}
