// The platform's log lines reach Qt's logging under "orvane.<category>" with their level.
#include "panel/QtLogSink.h"
#include "platform/logging/log.h"

#include <QCoreApplication>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane {
namespace {

struct Seen {
    QtMsgType type;
    std::string category;
    std::string text;
};
std::vector<Seen> seen;

void Handler(QtMsgType Type, const QMessageLogContext &Context, const QString &Text)
{
    seen.push_back({Type, Context.category ? Context.category : "", Text.toStdString()});
}

TEST(QtLogSink, LinesGoToQtCategoriesWithTheirLevels)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QtMessageHandler before = qInstallMessageHandler(Handler);
    InstallQtLogSink();
    const logging::Category terminal("terminal"), bus("automation");
    terminal.Error("opening a.avi: no such file");
    bus.Warning("method Receive: failed");
    terminal.Error("again");
    logging::SetLogSink({}); // the default again
    qInstallMessageHandler(before);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].type, QtCriticalMsg);
    EXPECT_EQ(seen[0].category, "orvane.terminal");
    EXPECT_EQ(seen[0].text, "opening a.avi: no such file");
    EXPECT_EQ(seen[1].type, QtWarningMsg);
    EXPECT_EQ(seen[1].category, "orvane.automation");
    EXPECT_EQ(seen[2].category, "orvane.terminal");
}

} // namespace
} // namespace orvane
