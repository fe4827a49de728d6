// The one QApplication of a widget test program, made at the first use.
#pragma once

#include <QApplication>

namespace orvane::testing {

inline QApplication &App()
{
    static int argc = 1;
    static char name[] = "orvane-test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        auto *a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

} // namespace orvane::testing
