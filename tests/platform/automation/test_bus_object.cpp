// A bus method that throws answers the caller with Failed and the exception's text; the log
// names the method; the object goes on serving.
#include "platform/automation/bus_object.h"

#include "support/log_lines.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace orvane::automation {
namespace {

TEST(BusObject, AMethodThatThrowsFailsTheCallAndIsLogged)
{
    test::LogLines log;
    int calls = 0;
    // One method, "Hallo", taking one string; its handler counts calls and throws a standard
    // exception for "bad" and a non-standard value for "odd".
    BusObject object(QStringLiteral("test.Iface"), QString(),
                     {{QStringLiteral("Hallo"), QStringLiteral("s"),
                       [&](const QList<QVariant> &args, const QString &) -> QList<QVariant> {
                           ++calls;
                           if (args[0].toString() == QLatin1String("bad"))
                               throw std::runtime_error("not a special AVI");
                           if (args[0].toString() == QLatin1String("odd"))
                               throw 3;
                           return {QVariant(0)};
                       }}});
    const struct {
        const char *arg;
        bool failed;
        const char *message;
    } cases[] = {
        {"bad", true, "not a special AVI"},
        {"odd", true, "unknown exception"},
        {"good", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arg);
        BusObject::Outcome out;
        // Serve returns true even when the handler throws; the failure is only in out.
        ASSERT_TRUE(object.Serve(QStringLiteral("Hallo"), QStringLiteral("s"),
                                 {QVariant(QString::fromLatin1(c.arg))}, out));
        EXPECT_EQ(out.failed, c.failed);
        EXPECT_EQ(out.error, c.failed ? QDBusError::Failed : QDBusError::NoError);
        EXPECT_EQ(out.message.toStdString(), c.message);
    }
    // All three calls reached the handler, including the one made after two throws.
    EXPECT_EQ(calls, 3);
    // Only the failing calls are logged, one line each, in the order they failed.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"error automation: method Hallo: not a special AVI",
                                        "error automation: method Hallo: unknown exception"}));
}

} // namespace
} // namespace orvane::automation
