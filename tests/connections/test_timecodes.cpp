/*
 * Checks the timecode edit helpers and TTimecodes, which keeps the DV, Ext and Shift times in
 * step. The free functions normalise typed edit text, format a RefTime for a video standard, parse
 * the four fields back and decide which character each position of the 12-character mask takes.
 * The fixture wires one TTimecodes to a FakePlayer, a FakeView and a TLinkedProjectFile. The fakes
 * record each call as a text line, and Take() hands over and clears those lines, so every check
 * sees only what happened since the previous Take.
 */
#include "connections/TimecodeEdit.h"
#include "support/temp_dir.h"
#include "sync_fakes.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace orvane::testing;
using Log = std::vector<std::string>;

// One second in RefTime units; a PAL frame is 400,000 of them, as the -400000 case below shows
// with frame 01, and every seek and bar line prints a RefTime in these units.
constexpr RefTime kSecond = 10000000;

// The first of the 12 characters is the sign: a '+' or a stray digit there becomes a blank, a '-'
// stays, blanks inside a field become 0 and an empty text stays empty.
TEST(TimecodeEdit, ChangeRuleKeepsTheSignPositionAndDigits)
{
    const struct {
        const char *typed, *shown;
    } cases[] = {
        {" 00:00:01.00", " 00:00:01.00"},
        {"-00:00:01.00", "-00:00:01.00"},
        {"+00:00:01.00", " 00:00:01.00"},
        {"100:00:01.00", " 00:00:01.00"},
        {"-0 :  :01. 5", "-00:00:01.05"},
        {"  1:  :  .  ", " 01:00:00.00"}, // the blank sign position becomes 0, then blank
        {"", ""},
    };
    // Each failure is streamed with its typed text so the failing case can be named.
    for (const auto &c : cases)
        EXPECT_EQ(TimecodeEditChange(c.typed), c.shown) << c.typed;
}

TEST(TimecodeEdit, TextFieldsAndMask)
{
    EXPECT_EQ(TimecodeEditText(stdPAL, 0), " 00:00:00.00");
    EXPECT_EQ(TimecodeEditText(stdPAL, -400000), "-00:00:00.01");
    // An NTSC frame is 333667 units, so 29 of them show as frame 29.
    EXPECT_EQ(TimecodeEditText(stdNTSC, 29 * 333667), " 00:00:00.29");
    // 25 * 3600 * kSecond is 25 hours, shown as 01: the hours wrap at 24.
    EXPECT_EQ(TimecodeEditText(stdPAL, 25 * 3600 * kSecond), " 01:00:00.00");
    EXPECT_EQ(TimecodeEditText(stdPAL, 0), kTimecodeEditInitialText);

    // All four start at -1 so that a successful parse visibly overwrites each of them.
    int32_t h = -1, m = -1, s = -1, f = -1;
    // The sign is dropped; the fields come back as magnitudes.
    EXPECT_TRUE(TimecodeEditFields("-01:02:03.04", h, m, s, f));
    EXPECT_EQ((std::vector<int32_t>{h, m, s, f}), (std::vector<int32_t>{1, 2, 3, 4}));
    // No field is range-checked: 99 is taken for frames as for the others.
    EXPECT_TRUE(TimecodeEditFields(" 99:99:99.99", h, m, s, f));
    EXPECT_EQ(f, 99);
    // Blank digit positions read as 0.
    EXPECT_TRUE(TimecodeEditFields("  1: 2:  .  ", h, m, s, f));
    EXPECT_EQ((std::vector<int32_t>{h, m, s, f}), (std::vector<int32_t>{1, 2, 0, 0}));
    // A short text, a letter or a '-' inside a field all fail; h is set to -7 first to show that a
    // failed parse leaves the outputs untouched.
    for (const char *bad : {"", " 00:00:00.0", " 0x:00:00.00", " 00:00:00.-1"}) {
        h = -7;
        EXPECT_FALSE(TimecodeEditFields(bad, h, m, s, f)) << bad;
        EXPECT_EQ(h, -7);
    }

    // Each character of a well-formed text is accepted at its own position.
    const std::string text = " 12:34:56.78";
    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_TRUE(TimecodeEditAccepts(i, text[i])) << i;
    EXPECT_TRUE(TimecodeEditAccepts(0, '-'));
    EXPECT_TRUE(TimecodeEditAccepts(0, '+'));
    // Only position 0 takes a sign; position 3 is a colon and takes no digit, position 9 is the
    // point and takes no colon, and 12 lies past the end of the mask.
    EXPECT_FALSE(TimecodeEditAccepts(1, '-'));
    EXPECT_FALSE(TimecodeEditAccepts(3, '0'));
    EXPECT_FALSE(TimecodeEditAccepts(9, ':'));
    EXPECT_FALSE(TimecodeEditAccepts(4, 'a'));
    EXPECT_FALSE(TimecodeEditAccepts(12, '0'));
}

class TimecodesTest : public ::testing::Test {
protected:
    // The player and the view get a pointer back to tc, and the DV file path points into the
    // temporary directory.
    TimecodesTest()
    {
        player.timecodes = &tc;
        view.timecodes = &tc;
        host.dvFile = dir / "clip.avi";
    }
    // The player's position report as the window passes it on.
    void DVReport(RefTime Time)
    {
        // The fake's position is set first, then the DV time is recorded, then the displays for DV
        // are refreshed, in that order.
        player.position = Time;
        tc.SetTimecode(tcDV, Time);
        tc.UpdateTimecodeDisplays(tcDV);
    }
    // Only the Shift stored for the DV file is returned; the project name and the flag are
    // discarded.
    std::string StoredShift()
    {
        std::string project, shift;
        bool special = false;
        linked.LoadLinkedProjectConfig(host.dvFile, project, shift, special);
        return shift;
    }

    TempDir dir;
    FakePlayer player;
    FakeView view;
    FakeLinkedHost host;
    // Members are built in declaration order, so linked and tc, which take references to host,
    // player, view and linked, come after them.
    TLinkedProjectFile linked{host};
    TTimecodes tc{player, view, linked};
};

// While unlocked, Shift is DV minus Ext: 10 s - 4 s shows 6 s, 2 s - 4 s shows -2 s, and 2 s - 1 s
// shows 1 s. The "bar" line carries the DV position in RefTime units.
TEST_F(TimecodesTest, UnlockedShiftIsDvMinusExt)
{
    tc.SetTimecode(tcExt, 4 * kSecond);
    DVReport(10 * kSecond);
    // A DV report shows the DV time, the bar, then the Shift and the Ext, in that order.
    EXPECT_EQ(view.Take(), (Log{"show DV ' 00:00:10.00'", "bar 100000000",
                                "show Shift ' 00:00:06.00'", "show Ext ' 00:00:04.00'"}));
    DVReport(2 * kSecond);
    EXPECT_EQ(tc.TimecodeText(tcShift), "-00:00:02.00");
    tc.SetTimecode(tcExt, 1 * kSecond);
    // WMUpdateTimecode refreshes the displays for the kind it is given, here after only Ext
    // changed.
    tc.WMUpdateTimecode({tcExt});
    EXPECT_EQ(view.Take().back(), "show Shift ' 00:00:01.00'");
    EXPECT_TRUE(player.Take().empty()); // following the others never moves the player

    // Locked, new times leave the Shift, and its edit is not refreshed by them.
    tc.SetShift(true, 3 * kSecond);
    // Drops the lines SetShift produced so that only those from below are checked.
    view.Take();
    tc.SetTimecode(tcExt, 7 * kSecond);
    tc.WMUpdateTimecode({tcExt});
    DVReport(20 * kSecond);
    // DV minus Ext would now be 13 s, but the locked Shift keeps its 3 s.
    EXPECT_EQ(tc.ShiftTime, 3 * kSecond);
    for (const std::string &line : view.Take())
        EXPECT_EQ(line.find("Shift"), std::string::npos) << line;
    // Kinds that are not known refresh nothing.
    tc.WMUpdateTimecode({7}); // no such kind
    tc.WMUpdateTimecode({-1});
    EXPECT_TRUE(view.Take().empty());
}

// Ext stays at 4 s, so each ready case seeks to 4 s plus the new Shift: 60 s gives 64 s, -1 s
// gives 3 s, and 30 NTSC frames of 333667 units give 10010010 plus 40000000. Text that does not
// parse, the 13-character one included, sets the Shift to 0. The cases share one player and run in
// this order.
TEST_F(TimecodesTest, ShiftEditMovesTheReadyPlayerToExtPlusShift)
{
    tc.SetTimecode(tcExt, 4 * kSecond);
    const struct {
        const char *what;
        bool ready;
        TDVStandard standard;
        std::string text;
        RefTime shift;
        Log player;
    } cases[] = {
        {"one minute", true, stdPAL, " 00:01:00.00", 60 * kSecond, {"seek 1 640000000"}},
        {"negative", true, stdPAL, "-00:00:01.00", -kSecond, {"seek 1 30000000"}},
        {"rounded to a frame", true, stdNTSC, " 00:00:01.00", 30 * 333667, {"seek 1 50010010"}},
        {"not a number", true, stdPAL, " 00:0x:00.00", 0, {"seek 1 40000000"}},
        {"too long", true, stdPAL, "  00:00:05.00", 0, {}}, // already there
        {"no file", false, stdPAL, " 00:00:05.00", 5 * kSecond, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        player.ready = c.ready;
        player.standard = c.standard;
        tc.ApplyShiftFromEdit(c.text);
        EXPECT_EQ(tc.ShiftTime, c.shift);
        // Without a ready file the Shift still changes, but nothing is sought.
        EXPECT_EQ(player.Take(), c.player);
        // Every case shows the Shift again with its new value, whether or not the player moved.
        EXPECT_EQ(view.Take(), Log{"show Shift '" + tc.TimecodeText(tcShift) + "'"});
    }
}

// Enter and Esc are handled and return true; any other key returns false. Ext is 0 here, so the
// 9-minute Shift entered below moves the player to 540 s, which the later Esc on the DV edit
// shows.
TEST_F(TimecodesTest, EditKeys)
{
    tc.ShiftTime = 2 * kSecond;
    // Esc gives up the typing: the Shift is shown again, unchanged.
    EXPECT_TRUE(tc.edTimeCodeShiftKeyDown(TEditKey::Escape, " 00:09:00.00"));
    EXPECT_EQ(tc.ShiftTime, 2 * kSecond);
    EXPECT_EQ(view.Take(), (Log{"leave", "show Shift ' 00:00:02.00'"}));
    // Enter applies the typed text: 9 minutes is 540 s.
    EXPECT_TRUE(tc.edTimeCodeShiftKeyDown(TEditKey::Enter, " 00:09:00.00"));
    EXPECT_EQ(tc.ShiftTime, 540 * kSecond);
    EXPECT_EQ(view.Take().back(), "leave");
    EXPECT_FALSE(tc.edTimeCodeShiftKeyDown(TEditKey::Other, " 00:00:00.00"));

    EXPECT_TRUE(tc.edTimeCodeDVKeyDown(TEditKey::Escape, " 00:00:09.00"));
    EXPECT_EQ(view.Take(), (Log{"leave", "show DV ' 00:09:00.00'"})); // the player followed
    player.Take();
    EXPECT_TRUE(tc.edTimeCodeDVKeyDown(TEditKey::Enter, " 01:02:03.04"));
    // The DV edit seeks by fields, not by RefTime.
    EXPECT_EQ(player.Take(), Log{"seektc 1:2:3.4"});
    EXPECT_FALSE(tc.edTimeCodeDVKeyDown(TEditKey::Other, ""));
}

// The Shift is first locked at 2 s without seeking, because the player is not ready; the DV edit
// then still replaces it with DV minus Ext, 10 s - 4 s = 6 s, even while locked.
TEST_F(TimecodesTest, DVEditSeeksByTimecodeOnlyWhenReady)
{
    tc.SetTimecode(tcExt, 4 * kSecond);
    DVReport(10 * kSecond);
    player.ready = false;
    tc.SetShift(true, 2 * kSecond); // the DV edit sets the Shift from the times it has
    player.ready = true;
    view.Take();
    player.Take();
    // The sign is dropped from the sought fields, as in TimecodeEditFields.
    tc.ApplyDVTimecodeFromEdit("-00:00:30.12");
    EXPECT_EQ(player.Take(), Log{"seektc 0:0:30.12"});
    EXPECT_EQ(tc.ShiftTime, 6 * kSecond); // from the DV time before the player reports
    EXPECT_EQ(view.Take(), Log{"show Shift ' 00:00:06.00'"});

    // Without a ready player, or with text that does not parse, the DV edit neither seeks nor
    // shows anything.
    player.ready = false;
    tc.ApplyDVTimecodeFromEdit(" 00:00:30.12");
    tc.ApplyDVTimecodeFromEdit("garbage");
    player.ready = true;
    tc.ApplyDVTimecodeFromEdit("garbage");
    EXPECT_TRUE(player.Take().empty());
    EXPECT_TRUE(view.Take().empty());
}

// The second argument chooses lock or unlock. Locking parses the typed 5 s into the Shift, seeks
// to Ext plus Shift, 4 s + 5 s = 9 s, shows the lock and a shuttle of 0, and stores the Shift both
// in the linked project config and as the host's timecode start for the DV file.
TEST_F(TimecodesTest, LockShiftClickStoresTheTypedShift)
{
    tc.SetTimecode(tcExt, 4 * kSecond);
    player.Take();
    tc.buLockShiftClick(true, true, " 00:00:05.00");
    EXPECT_TRUE(tc.ShiftLocked());
    EXPECT_EQ(tc.ShiftTime, 5 * kSecond);
    EXPECT_EQ(player.Take(), Log{"seek 1 90000000"});
    const Log shown = view.Take();
    EXPECT_EQ(shown.front(), "locked");
    EXPECT_EQ(shown.at(1), "shuttle 0");
    // The stored text is read back as a PAL RefTime to compare.
    EXPECT_EQ(LinkedShiftToRefTime(StoredShift(), stdPAL), 5 * kSecond);
    EXPECT_EQ(host.tcStarts,
              (std::vector<std::pair<std::string, RefTime>>{{host.dvFile, 5 * kSecond}}));

    // Unlocking by hand stores nothing; without a ready file the shuttle is left alone.
    player.ready = false;
    tc.buLockShiftClick(true, false, " 00:00:09.00");
    EXPECT_FALSE(tc.ShiftLocked());
    EXPECT_EQ(view.Take(), Log{"unlocked"});
    // The typed 9 s is ignored on unlock.
    EXPECT_EQ(tc.ShiftTime, 5 * kSecond);
    EXPECT_EQ(host.tcStarts.size(), 1u);
}

// SetShift seeks to Ext plus Shift, 1 s + 3 s = 4 s, shows the Shift before "locked", and writes
// nothing to the host or the linked config, which keeps its default.
TEST_F(TimecodesTest, SetShiftLocksWithoutStoring)
{
    tc.SetTimecode(tcExt, kSecond);
    tc.SetShift(true, 3 * kSecond);
    EXPECT_TRUE(tc.ShiftLocked());
    EXPECT_EQ(player.Take(), Log{"seek 1 40000000"});
    EXPECT_EQ(view.Take(), (Log{"show Shift ' 00:00:03.00'", "locked"}));
    EXPECT_TRUE(host.tcStarts.empty());
    EXPECT_EQ(StoredShift(), TLinkedProjectFile::kDefaultShift);
    // The player already at Ext + Shift is not sought again.
    tc.SetShift(false, 3 * kSecond);
    EXPECT_TRUE(player.Take().empty());
    EXPECT_FALSE(tc.ShiftLocked());
}

// A click elsewhere commits the focused edit and leaves it; a click on that edit itself, or from
// the Shift edit onto Lock Shift, does nothing, as the case names tell. With Ext at 0 the
// committed Shift of 7 s seeks to 70000000.
TEST_F(TimecodesTest, ClickOutsideCommitsTheFocusedEdit)
{
    const struct {
        const char *what;
        TMouseActivate hit;
        Log player;
        bool left;
    } cases[] = {
        {"shift, elsewhere",
         {true, false, false, false, false, " 00:00:07.00", ""},
         {"seek 1 70000000"},
         true},
        {"shift, in itself", {true, true, false, false, false, " 00:00:07.00", ""}, {}, false},
        {"shift, on Lock Shift", {true, false, true, false, false, " 00:00:07.00", ""}, {}, false},
        {"DV, elsewhere",
         {false, false, false, true, false, "", " 00:00:01.02"},
         {"seektc 0:0:1.2"},
         true},
        {"DV, in itself", {false, false, false, true, true, "", " 00:00:01.02"}, {}, false},
        {"nothing focused", {}, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both are reset each time so that no commit is skipped for finding the player already at
        // its target.
        tc.ShiftTime = 0;
        player.position = 0;
        tc.WMMouseActivate(c.hit);
        EXPECT_EQ(player.Take(), c.player);
        const Log shown = view.Take();
        // "Left" means the last line shown is "leave".
        EXPECT_EQ(!shown.empty() && shown.back() == "leave", c.left);
    }
}

} // namespace
} // namespace orvane
