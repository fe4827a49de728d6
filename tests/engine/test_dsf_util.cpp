/*
 * Checks the DV standard table, the shared frame-rate text, and conversion between reference time
 * and "hh:mm:ss.ff" timecode both ways, using ten million units per second. Formatting wraps hours
 * at 24, while reading never wraps, right-aligns short text and treats blanks as zeros. Reading
 * back gives a frame start, and RoundToFrameStart recovers an NTSC frame that whole-second reading
 * misses. The DV media type defaults are compared field by field.
 */
#include "engine/unOrvane_DSF_Util.h"

#include <bit>
#include <gtest/gtest.h>
#include <stdexcept>

namespace orvane {
namespace {

TEST(DVStandards, TableValuesAreExact)
{
    EXPECT_EQ(DVStandards[stdPAL].Width, 720);
    EXPECT_EQ(DVStandards[stdPAL].Height, 576);
    EXPECT_EQ(DVStandards[stdPAL].FPS, 25.0);
    EXPECT_EQ(DVStandards[stdPAL].AvgTimePerFrame, 400000);
    EXPECT_EQ(DVStandards[stdNTSC].Height, 480);
    // The bit pattern pins the double exactly, and the next two checks show it is the quotient
    // 10000000 / 333667, not 29.97.
    EXPECT_EQ(std::bit_cast<uint64_t>(DVStandards[stdNTSC].FPS), 0x403DF851EC05D715u);
    EXPECT_EQ(DVStandards[stdNTSC].FPS, 10000000.0 / 333667.0);
    EXPECT_NE(DVStandards[stdNTSC].FPS, 29.97);
    EXPECT_EQ(DVStandards[stdNTSC].AvgTimePerFrame, 333667);
}

// The one text of a frame rate, shared by every message that shows one: 15 significant digits,
// as printf's "%.15g" gives them, where the shortest round-trip form would show 17.
TEST(FrameRateText, FifteenSignificantDigitsWithoutTrailingZeros)
{
    // For example, 24000/1001 prints as 23.9760239760240 at 15 digits, and the trailing zero is
    // dropped. Small and huge rates switch to exponent form, as %g does.
    const struct {
        double rate;
        const char *text;
    } cases[] = {
        {24000.0 / 1001.0, "23.976023976024"},
        {10000000.0 / 333667.0, "29.97000002997"},
        {10000000.0 / 666667.0, "14.9999925000037"},
        {30, "30"},
        {0.5, "0.5"},
        {1e-5, "1e-05"},
        {1234567890123456789.0, "1.23456789012346e+18"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FrameRateText(c.rate), c.text) << c.text;
    // Only the file name is taken from the path.
    EXPECT_EQ(UnsupportedFPSText("/media/clips/film.avi", 24000.0 / 1001.0),
              "File film.avi has unsupported FPS - 23.976023976024");
    EXPECT_EQ(UnsupportedFPSText("b.avi", 15), "File b.avi has unsupported FPS - 15");
}

struct FormatCase {
    TDVStandard standard;
    RefTime time;
    double fps;
    const char *text;
};

TEST(RefTimeToTimecodeStr, Table)
{
    // For example, 37231600000 = 36000000000 (1 h) + 1200000000 (2 min) + 30000000 (3 s) + 4 ×
    // 400000 gives 01:02:03.04. Likewise, 30 × 333667 = 10010010 is 1 s plus 10010 units, which is
    // frame 0 of second 1. A negative time is formatted from its magnitude with '-' in front.
    const FormatCase cases[] = {
        {stdPAL, 0, 0, "00:00:00.00"},
        {stdNTSC, 0, 0, "00:00:00.00"},
        {stdPAL, -400000, 0, "-00:00:00.01"},
        {stdPAL, 25 * 36000000000LL, 0, "01:00:00.00"}, // hours wrap at 24
        {stdNTSC, 30 * 333667, 0, "00:00:01.00"},       // frame 30 starts after 1 s
        {stdNTSC, 29 * 333667, 0, "00:00:00.29"},
        {stdPAL, 37231600000LL, 0, "01:02:03.04"},
        {stdPAL, 24 * 400000 + 399999, 0, "00:00:00.24"}, // last unit of the last frame
        {stdNTSC, 37231600000LL, 25.0, "01:02:03.04"},    // a rate overrides the standard
        {stdPAL, 29 * 333667, 10000000.0 / 333667, "00:00:00.29"},
        {stdPAL, -(36000000000LL + 400000), 0, "-01:00:00.01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RefTimeToTimecodeStr(c.standard, c.time, c.fps), c.text) << c.time;
}

struct ReadCase {
    const char *text;
    TDVStandard standard;
    RefTime time;
};

TEST(TimecodeStrToRefTime, Table)
{
    // Short text is right-aligned into the field layout, so "5.00" is 5 s, or 50000000, and "10"
    // is frame 10, or 10 × 400000. Text over the allowed length, or empty text, gives 0.
    const ReadCase cases[] = {
        {" 00:00:00.00", stdPAL, 0},
        {"-00:00:00.01", stdPAL, -400000},
        {"25:00:00.00", stdPAL, 25 * 36000000000LL}, // nothing wraps on reading
        {"5.00", stdPAL, 50000000},                  // right-aligned, missing part zero
        {"10", stdPAL, 4000000},                     // ten frames
        {" 0 : 1: 0 . 2", stdPAL, 0},                // 13 characters: too long
        {"00: 0: 1.  ", stdPAL, 10000000},           // blanks are zeros
        {"01-02-03-04", stdPAL, 37231600000LL},      // separators are not looked at
        {"00:00:01.00", stdNTSC, 10000000},          // whole seconds + frames
        {"00:00:00.29", stdNTSC, 29 * 333667},
        {"+00:00:01.00", stdPAL, 10000000}, // another sign character is ignored
        {"", stdPAL, 0},
        {"0000:00:00.00", stdPAL, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TimecodeStrToRefTime(c.text, c.standard), c.time) << '"' << c.text << '"';
}

TEST(TimecodeStrToRefTime, MalformedFieldsRaiseConversionError)
{
    for (const char *text : {"xx:00:00.00", "00:xx:00.00", "00:00:xx.00", "00:00:00.xx",
                             "00:-1:00.00", "00:00:00.+1", "0x:00:00.00"}) {
        // A minus or plus sign inside a field is not accepted, and only a leading sign character
        // is.
        EXPECT_THROW(TimecodeStrToRefTime(text, stdPAL), EConvertError) << text;
    }
    try {
        TimecodeStrToRefTime(" 00:00:00.xx", stdPAL);
        FAIL();
    } catch (const EConvertError &e) {
        // The message quotes the field as written.
        EXPECT_STREQ(e.what(), "'xx' is not a valid integer value");
    }
}

TEST(UnsignedTimecodeStrToRefTime, OnlyElevenCharacters)
{
    // Only text of exactly 11 characters is read; a shorter text or one padded to 12 gives 0.
    EXPECT_EQ(UnsignedTimecodeStrToRefTime("5.00", stdPAL), 0);
    EXPECT_EQ(UnsignedTimecodeStrToRefTime("00:00:05.00", stdPAL), 50000000);
    EXPECT_EQ(UnsignedTimecodeStrToRefTime(" 0:00:05.00 ", stdPAL), 0);
}

TEST(Timecode, RoundTripTruncatesToFrameStart)
{
    // PAL: formatting and reading back gives the start of the frame, sign kept.
    for (RefTime t : {RefTime(0), RefTime(399999), RefTime(4000001), RefTime(-4000001),
                      RefTime(86399 * kUnitsPerSecond + 24 * 400000 + 5)}) {
        // The division truncates toward zero, so -4000001 gives -10 × 400000 = -4000000.
        const RefTime start = (t >= 0 ? t / 400000 : -(-t / 400000)) * 400000;
        std::string text = RefTimeToTimecodeStr(stdPAL, t, 0);
        EXPECT_EQ(TimecodeStrToRefTime(text, stdPAL), start) << text;
    }
    // NTSC: frame 30 reads back as whole seconds; rounding puts it on its frame again.
    const RefTime frame30 = 30 * 333667;
    const RefTime read = TimecodeStrToRefTime(RefTimeToTimecodeStr(stdNTSC, frame30, 0), stdNTSC);
    // Whole-seconds reading loses 10010 units of frame 30.
    EXPECT_EQ(read, 10000000);
    EXPECT_EQ(RoundToFrameStart(read, stdNTSC), frame30);
    EXPECT_EQ(RoundToFrameStart(-read, stdNTSC), -frame30);
    // Rounding goes to the nearest frame start: 199999 is under half a PAL frame and goes to 0,
    // while exactly half, 200000, goes up.
    EXPECT_EQ(RoundToFrameStart(199999, stdPAL), 0);
    EXPECT_EQ(RoundToFrameStart(200000, stdPAL), 400000);
}

TEST(TimecodePartsToRefTime, SumsFields)
{
    EXPECT_EQ(TimecodePartsToRefTime("01", "02", "03", "04", stdPAL), 37231600000LL);
    // No field is range-checked, so 99 minutes and 99 seconds are simply multiplied and summed.
    EXPECT_EQ(TimecodePartsToRefTime("99", "99", "99", "99", stdNTSC),
              99 * 333667 + 99 * 10000000LL + 99 * 600000000LL + 99 * 36000000000LL);
}

TEST(DVMediaType, DefaultTypeFields)
{
    MediaType t;
    // The sample size is set to a junk value first, to show that initialisation overwrites every
    // field.
    t.lSampleSize = 7;
    InitDVMediaType(&t, stdNTSC);
    EXPECT_EQ(t, DefaultDVMediaType());
    EXPECT_EQ(t.majortype, MEDIATYPE_Interleaved);
    EXPECT_EQ(t.subtype, MEDIASUBTYPE_dvsd);
    EXPECT_EQ(t.formattype, FORMAT_DvInfo);
    EXPECT_EQ(t.bFixedSizeSamples, -1);
    EXPECT_EQ(t.bTemporalCompression, 0);
    EXPECT_EQ(t.lSampleSize, 140000u);
    // A 32-byte format block holds exactly the eight 32-bit words of DVINFO checked below.
    ASSERT_EQ(t.cbFormat(), 32u);
    DVINFO info;
    ASSERT_TRUE(t.FormatAs(info));
    EXPECT_EQ(info.dwDVAAuxSrc, 0xD1A03040u);
    EXPECT_EQ(info.dwDVAAuxCtl, 0xFFA0CF3Fu);
    EXPECT_EQ(info.dwDVAAuxSrc1, 0xD1A03040u);
    EXPECT_EQ(info.dwDVAAuxCtl1, 0xFFA0CF3Fu);
    EXPECT_EQ(info.dwDVVAuxSrc, 0xFFA0FFFFu);
    EXPECT_EQ(info.dwDVVAuxCtl, 0xFFFCC83Fu);
    EXPECT_EQ(info.dwDVReserved[0], 0u);
    EXPECT_EQ(info.dwDVReserved[1], 0u);
}

TEST(DVMediaType, NullTypeFailsInEveryBuild)
{
    EXPECT_THROW(InitDVMediaType(nullptr, stdPAL), std::invalid_argument);
}

} // namespace
} // namespace orvane
