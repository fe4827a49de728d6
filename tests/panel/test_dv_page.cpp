// The "DV" page in the main window: the transport buttons' names, rows and tab order, their
// clicks reaching the chosen deck through the window's transport, and what stopped the tape
// said on the status line.
#include "panel/fmProp.h"
#include "panel/pages/ControlDVPage.h"
#include "panel/unOrvane_RegUtils.h"
#include "platform/dv/virtual_device.h"
#include "qt_app.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QLabel>
#include <QPalette>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace orvane {
namespace {

// With no deck chosen, GetDVDevice gives a null filter and fails, and DeviceUID is empty.
struct FakeDeviceList : IDVDeviceSource {
    dv::DVDevicePtr chosen;
    bool GetDVDevice(FilterPtr &Filter) override
    {
        Filter = chosen ? chosen->CreateFilter() : nullptr;
        return Filter != nullptr;
    }
    std::string DeviceUID() const override { return chosen ? "deck" : ""; }
};

class DVPage : public ::testing::Test {
protected:
    // Polls every 5 ms, letting Qt process events, for up to 60 seconds in all, then checks once
    // more after the last wait.
    static bool WaitFor(const std::function<bool()> &Done)
    {
        for (int waited = 0; waited < 60000; waited += 5) {
            if (Done())
                return true;
            QTest::qWait(5);
        }
        return Done();
    }
    void Click(int Tag) { QTest::mouseClick(w->tsControlDV->DVButton(Tag), Qt::LeftButton); }
    // Only pure red counts, so any other warning colour fails the check.
    bool StatusRed() const
    {
        return w->laStat->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
    }

    // The device source is set and the DV page is made current before processEvents, so the page
    // is laid out when a test starts.
    void SetUp() override
    {
        testing::PrepareWindowFolder(dir.Path());
        TOrvaneApp::Options o = testing::WindowOptions(dir.Path());
        w = testing::TWindowApp(std::move(o));
        w.App().SetDVDeviceSource(&devices);
        w->pcControl->setCurrentWidget(w->tsControlDV);
        QCoreApplication::processEvents();
    }
    // The window exits and is destroyed before the settings registry is closed, so that it is gone
    // before the registry closes.
    void TearDown() override
    {
        w->Exit();
        w.reset();
        CloseSettingsRegistry();
    }

    testing::TempDir dir;
    FakeDeviceList devices;
    testing::TWindowApp w;
};

TEST_F(DVPage, ButtonsInTheirRowsAndTabOrder)
{
    auto *page = w->tsControlDV;
    ASSERT_EQ(page->objectName(), "tsControlDV");
    std::vector<QToolButton *> buttons;
    for (const TDVTransportRow &row : DVTransportTable) {
        auto *b = page->findChild<QToolButton *>(QString::fromLatin1(row.Button));
        ASSERT_NE(b, nullptr) << row.Button;
        // The button found by name and the one found by tag must be the same widget, with the tag
        // also stored as a property.
        EXPECT_EQ(b, page->DVButton(row.Tag));
        EXPECT_EQ(b->property("Tag").toInt(), row.Tag);
        EXPECT_EQ(b->size(), QSize(73, 23)) << row.Button;
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_TRUE(b->toolTip().isEmpty());
        EXPECT_FALSE(b->icon().isNull());
        buttons.push_back(b);
    }
    // Rows 1-4, 5-8, 9-11, 12-13 from top to bottom; each row centred on the page.
    const std::vector<std::vector<int>> rows = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11}, {12, 13}};
    int lastY = -1;
    for (const auto &row : rows) {
        const int y = buttons[size_t(row[0] - 1)]->y();
        EXPECT_GT(y, lastY);
        lastY = y;
        int lastX = -1;
        for (int tag : row) {
            QToolButton *b = buttons[size_t(tag - 1)];
            EXPECT_EQ(b->y(), y) << tag;
            EXPECT_GT(b->x(), lastX) << tag;
            lastX = b->x();
        }
        const int left = buttons[size_t(row.front() - 1)]->geometry().left();
        const int right = buttons[size_t(row.back() - 1)]->geometry().right();
        // A centred row's left and right edges add up to the page width minus one; for example, a
        // width of 400 gives left 100 and right 299, which sum to 399, with 2 pixels of slack.
        EXPECT_NEAR(left + right, page->width() - 1, 2) << "row from " << row[0];
    }
    // Tab order follows the table's order, one button to the next.
    for (size_t i = 0; i + 1 < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->nextInFocusChain(), buttons[i + 1]) << i;
}

TEST_F(DVPage, ClicksReachTheChosenDeckAndNoDeviceSaysSo)
{
    QToolButton *play = w->tsControlDV->DVButton(2);
    QTest::mouseClick(play, Qt::LeftButton);
    // With no deck chosen, the click only reports this on the status line and opens no filter.
    EXPECT_EQ(w->laStat->text(), "No DV Device");
    EXPECT_EQ(w.App().FDVFilter, nullptr);

    auto deck = dv::VirtualDevice::Create("deck", dv::DefaultVirtualDeck(), "", "");
    devices.chosen = deck;
    std::vector<long> expected;
    for (const TDVTransportRow &row : DVTransportTable) {
        QTest::mouseClick(w->tsControlDV->DVButton(row.Tag), Qt::LeftButton);
        expected.push_back(row.Mode);
    }
    // Each click sent exactly one transport mode, in table order, with nothing added or dropped.
    EXPECT_EQ(deck->TransportLog(), expected);
    EXPECT_EQ(w->laStat->text(), "");
    // The filter stays open in the application once a deck has been found.
    EXPECT_NE(w.App().FDVFilter, nullptr);

    // Keyboard: the focused button takes Space like a click.
    w->tsControlDV->DVButton(10)->setFocus();
    QTest::keyClick(w->tsControlDV->DVButton(10), Qt::Key_Space);
    EXPECT_EQ(deck->TransportLog().back(), 4297);
}

TEST_F(DVPage, WhatStoppedTheTapeIsSaidInRedAtTheNextCommand)
{
    // The tape's thread kept the cause in the log alone: the user saw a tape that stood still.
    auto deck = dv::VirtualDevice::Create("default", dv::DefaultVirtualDeck(), "", "");
    ASSERT_NE(deck->Tape(), nullptr);
    devices.chosen = deck;
    // The fault happens on the tape's thread, so the test waits for it to be recorded instead of
    // checking right after the click.
    deck->SimulateMonitorFault("the monitor failed");
    Click(2); // play
    ASSERT_TRUE(WaitFor([&] { return !deck->TransportFault().empty(); }));
    EXPECT_EQ(deck->TransportFault(), "the monitor failed");
    EXPECT_EQ(deck->Tape()->Mode(), dv::ED_MODE_STOP);
    // No command reached the deck before the fault stopped it.
    EXPECT_EQ(deck->ReceivedCount(), 0u);

    // The next command says it and is sent: the tape moves again.
    Click(2);
    // Reporting the fault takes it off the deck, so the message appears only once.
    EXPECT_EQ(w->laStat->text().toStdString(), "Tape stopped: the monitor failed");
    EXPECT_TRUE(StatusRed());
    EXPECT_EQ(deck->TransportFault(), "");
    ASSERT_TRUE(WaitFor([&] { return deck->ReceivedCount() >= 3; }));
    EXPECT_EQ(deck->Tape()->Mode(), dv::ED_MODE_PLAY);

    // Said once: the command after it clears the line.
    Click(10); // stop
    EXPECT_EQ(w->laStat->text(), "");
    // The first play stays in the log even though the fault stopped the tape after it.
    EXPECT_EQ(deck->TransportLog(),
              (std::vector<long>{dv::ED_MODE_PLAY, dv::ED_MODE_PLAY, dv::ED_MODE_STOP}));
}

} // namespace
} // namespace orvane
