// The virtual deck's monitor, driven offscreen: it shows the picture and the timecode of the
// frame the deck publishes, follows the deck frame by frame, and says so when the deck shows
// nothing; and the command line's deck name finds the deck.
#include "monitor/deck_name.h"
#include "monitor/dv_pictures.h"
#include "monitor/monitor_window.h"
#include "panel/qt_app.h"
#include "platform/dv/builtin_tape.h"
#include "platform/dv/virtual_device.h"
#include "support/temp_dir.h"

#include <QPixmap>
#include <QSignalSpy>
#include <fstream>
#include <gtest/gtest.h>

namespace orvane::monitor {
namespace {

using orvane::testing::App;

// Waits, on the window's own events, until Done holds.
template <class Pred> bool WaitFor(MonitorWindow &W, Pred Done)
{
    QSignalSpy spy(&W, &MonitorWindow::Updated);
    for (int i = 0; i < 600 && !Done(); ++i)
        spy.wait(100);
    return Done();
}

// The luma a viewer sees in the window's picture, per pixel (BT.601, studio range).
int LumaOf(QRgb P)
{
    return (66 * qRed(P) + 129 * qGreen(P) + 25 * qBlue(P) + 128) / 256 + 16;
}

// Mean difference between the window's picture and libavcodec's own decode of Frame.
double MeanLumaDifference(const QImage &Shown, const std::vector<uint8_t> &Frame)
{
    const orvane::testing::Luma ref = orvane::testing::DecodeLuma(Frame);
    if (ref.width != Shown.width() || ref.height != Shown.height())
        return 1e9;
    double sum = 0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x)
            sum += std::abs(LumaOf(Shown.pixel(x, y)) - ref.y[size_t(y * ref.width + x)]);
    return sum / (ref.width * ref.height);
}

std::shared_ptr<dv::VirtualDevice> Deck(const std::string &PublishDir)
{
    dv::VirtualDeviceConfig config = dv::DefaultVirtualDeck();
    config.name = "Edit Suite Deck";
    return dv::VirtualDevice::Create("suite", config, "", PublishDir);
}

TEST(Monitor, ShowsThePublishedPictureAndItsTimecode)
{
    App();
    orvane::testing::TempDir dir;
    // The folder is not there yet: the deck makes it with its first frame.
    const std::string publish = dir / "run";
    auto deck = Deck(publish);
    MonitorWindow window("Edit Suite Deck", publish, "suite");
    window.show();
    ASSERT_TRUE(window.Start());
    ASSERT_TRUE(WaitFor(window, [&] { return window.NothingText().contains("shows nothing"); }));
    EXPECT_TRUE(window.Picture().isNull());
    EXPECT_TRUE(window.NothingText().startsWith("Edit Suite Deck shows nothing"));

    // Tape frames and two frames of each standard with their box somewhere else: each is shown
    // as libavcodec decodes it, with the timecode of its subcode.
    struct Case {
        const char *what;
        std::vector<uint8_t> frame;
        const char *timecode;
        double aspect; // of the painted picture
    };
    auto tape = dv::BuiltInTape::Get();
    std::vector<uint8_t> tapeFrame;
    dv::DVFrameInfo info;
    std::string error;
    ASSERT_TRUE(tape->Frame(1517, tapeFrame, info, error)) << error;
    std::vector<Case> cases = {
        {"tape frame 1517", tapeFrame, "00:01:00:17", 4.0 / 3},
        {"PAL, box top left", orvane::testing::EncodeDvFrame(dv::DVStandard::PAL, 32, 32),
         "no timecode", 4.0 / 3},
        {"NTSC, box bottom right", orvane::testing::EncodeDvFrame(dv::DVStandard::NTSC, 600, 380),
         "00:00:01:15", 4.0 / 3},
    };
    dv::BuiltInTape::StampTimecode(cases[2].frame.data(), cases[2].frame.size(), 40);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.frame.empty());
        ASSERT_EQ(dv::CheckDVFrame(c.frame.data(), c.frame.size(), &info), dv::DVFrameError::None);
        const quint64 before = window.PicturesShown();
        ASSERT_EQ(deck->ShowFrame(c.frame.data(), info), S_OK);
        ASSERT_TRUE(WaitFor(window, [&] { return window.PicturesShown() > before; }));
        EXPECT_EQ(window.TimecodeText(), c.timecode);
        EXPECT_TRUE(window.NothingText().isEmpty());
        // Saturated colours clip in RGB, so the luma read back is a little off; another
        // picture is far off.
        EXPECT_LT(MeanLumaDifference(window.Picture(), c.frame), 2.5);
        EXPECT_GT(
            MeanLumaDifference(window.Picture(), c.frame == tapeFrame ? cases[1].frame : tapeFrame),
            10);
        const QRect r = window.PictureRect();
        EXPECT_NEAR(double(r.width()) / r.height(), c.aspect, 0.03);

        // What is painted is that picture, scaled into its place.
        const QImage painted = window.grab().toImage();
        for (QPointF at : {QPointF(0.1, 0.1), QPointF(0.5, 0.5), QPointF(0.9, 0.85)}) {
            const QPoint in(int(at.x() * window.Picture().width()),
                            int(at.y() * window.Picture().height()));
            const QPoint out(r.left() + int(at.x() * r.width()),
                             r.top() + int(at.y() * r.height()));
            EXPECT_NEAR(LumaOf(painted.pixel(out)), LumaOf(window.Picture().pixel(in)), 24)
                << at.x() << "," << at.y();
        }
    }

    // A file that is no DV frame is said to be one.
    {
        std::ofstream(publish + "/suite.dv.part") << std::string(5000, 'x');
        ASSERT_EQ(
            std::rename((publish + "/suite.dv.part").c_str(), (publish + "/suite.dv").c_str()), 0);
    }
    ASSERT_TRUE(WaitFor(window, [&] { return !window.NothingText().isEmpty(); }));
    EXPECT_TRUE(window.NothingText().contains("suite.dv: no DV frame"))
        << window.NothingText().toStdString();
    EXPECT_TRUE(window.Picture().isNull());
    EXPECT_TRUE(window.TimecodeText().isEmpty());

    // A deck that is gone shows nothing.
    ASSERT_EQ(dv::CheckDVFrame(tapeFrame.data(), tapeFrame.size(), &info), dv::DVFrameError::None);
    ASSERT_EQ(deck->ShowFrame(tapeFrame.data(), info), S_OK);
    ASSERT_TRUE(WaitFor(window, [&] { return !window.Picture().isNull(); }));
    deck.reset();
    ASSERT_TRUE(WaitFor(window, [&] { return window.Picture().isNull(); }));
    EXPECT_TRUE(window.NothingText().startsWith("Edit Suite Deck shows nothing: no frame"))
        << window.NothingText().toStdString();
}

TEST(Monitor, KeepsUpWithADeckThatPlays)
{
    App();
    orvane::testing::TempDir dir;
    auto deck = dv::VirtualDevice::Create("default", dv::DefaultVirtualDeck(), "", dir.Path());
    deck->SetRecordLimit(1);
    MonitorWindow window("Virtual DV VCR", dir.Path(), "default");
    window.show();
    ASSERT_TRUE(window.Start());
    // The built-in tape plays at its own pace; the window follows its timecode to the frame
    // where the tape stopped.
    ASSERT_EQ(deck->put_Mode(dv::ED_MODE_PLAY), S_OK);
    ASSERT_TRUE(WaitFor(window, [&] { return window.PicturesShown() >= 10; }));
    ASSERT_EQ(deck->put_Mode(dv::ED_MODE_STOP), S_OK);
    const auto shown = deck->Received();
    ASSERT_FALSE(shown.empty());
    dv::DVTimecode last;
    ASSERT_TRUE(dv::ReadSubcodeTimecode(shown.back().data.data(), shown.back().data.size(), &last));
    EXPECT_GE(last.frames + 25 * last.seconds, 9u);
    ASSERT_TRUE(WaitFor(window, [&] {
        return window.TimecodeText() == QString::fromStdString(dv::TimecodeText(last));
    })) << window.TimecodeText().toStdString();
}

TEST(Monitor, TheDeckIsNamedByItsFileOrItsListedName)
{
    orvane::testing::TempDir dir;
    std::ofstream(dir / "suite.device") << "name=Edit Suite Deck\n";
    std::ofstream(dir / "old.device") << "name=Old Deck\ndisabled=yes\n";
    struct Case {
        const char *arg;
        bool found;
        const char *id;
        const char *name;
    } cases[] = {
        {"", true, "default", "Virtual DV VCR"},
        {"default", true, "default", "Virtual DV VCR"},
        {"virtual dv vcr", true, "default", "Virtual DV VCR"},
        {"suite", true, "suite", "Edit Suite Deck"},
        {"Edit Suite Deck", true, "suite", "Edit Suite Deck"},
        {"Old Deck", false, "", ""},
        {"old", false, "", ""},
    };
    for (const Case &c : cases) {
        DeckChoice deck;
        std::string error;
        ASSERT_EQ(FindDeck(dir.Path(), c.arg, deck, error), c.found) << c.arg;
        if (c.found) {
            EXPECT_EQ(deck.id, c.id) << c.arg;
            EXPECT_EQ(deck.name, c.name) << c.arg;
        } else {
            EXPECT_EQ(error, std::string("there is no virtual deck \"") + c.arg +
                                 "\"; the virtual decks are \"Virtual DV VCR\" (default), "
                                 "\"Edit Suite Deck\" (suite)");
        }
    }
    // Without a default deck and no name, the reason is the file that switched it off.
    std::ofstream(dir / "default.device") << "disabled=yes\n";
    DeckChoice deck;
    std::string error;
    EXPECT_FALSE(FindDeck(dir.Path(), "", deck, error));
    EXPECT_EQ(error, "the default virtual deck is switched off in " + dir.Path() +
                         "/default.device; the virtual decks are \"Edit Suite Deck\" (suite)");
}

} // namespace
} // namespace orvane::monitor
