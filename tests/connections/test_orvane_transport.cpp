/*
 * Tests TOrvaneTransport, which passes automation calls to an IOrvaneTransportCalls handler as
 * variants of TOrvaneTransportCall. It also tests the bus object built over it and the member
 * table of the type library. FakeHandlers writes each call it serves into a text record and can
 * throw on request. The tests check five things: only ID, HalloAgain, ByeBye, NewSegment and
 * Receive reach the handler; the transport controls answer S_OK on their own; a thrown exception
 * becomes E_UNEXPECTED plus one log line; the bus answers every member even then; and the table's
 * order, slots, ids, signatures and argument names are fixed.
 */
#include "connections/OrvaneTransportBus.h"
#include "connections/Orvane_Config_TLB.h"
#include "connections/unOrvaneTransport.h"
#include "platform/logging/log.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <stdexcept>

namespace orvane {
namespace {

// What the host would be served, as text; any other call is noted by its member name.
struct FakeHandlers : IOrvaneTransportCalls {
    // Each served call, ending with ';'.
    std::string calls;
    // Note records the call before throwing, so a failed call still shows in calls.
    bool fail = false;
    void Note(const std::string &s)
    {
        calls += s + ";";
        if (fail)
            throw std::runtime_error("boom");
    }
    // Dispatches on the variant. The typed lambdas fill out values and pick a result; the generic
    // one notes any other alternative by its Row.name, so a non-empty calls after the controls
    // means one reached the handler.
    HRESULT Serve(TOrvaneTransportCall &Call, const TCallPeer &) override
    {
        return std::visit(
            TCallVisitor{[&](THalloCall &c) {
                             Note("Hallo " + c.Desc + "," + c.ConnType + "," + c.AVIFileName + "," +
                                  std::to_string(c.PID) + "," + std::to_string(c.VideoWindow));
                             // Given back through ID's out pointer, as the first test checks.
                             c.ID = 77;
                             return S_OK;
                         },
                         [&](THalloAgainCall &c) {
                             Note("HalloAgain " + c.Desc + "," + std::to_string(c.ID));
                             return S_OK;
                         },
                         [&](TByeByeCall &c) {
                             Note("ByeBye " + std::to_string(c.ID));
                             return S_OK;
                         },
                         [&](TNewSegmentCall &c) {
                             Note("NewSegment " + std::to_string(c.ID) + "," +
                                  std::to_string(c.Start));
                             // S_FALSE here and in Receive shows that the handler's own result is
                             // passed through, not replaced by S_OK.
                             return S_FALSE;
                         },
                         [&](TReceiveCall &c) {
                             Note("Receive " + std::to_string(c.ID) + "," + c.LinkID + "," +
                                  std::to_string(c.pTimeStart));
                             return S_FALSE;
                         },
                         [&]<typename R>(R &) {
                             Note(R::Row.name);
                             return S_OK;
                         }},
            Call);
    }
    void PeerLeft(const std::string &) override {}
};

TEST(TOrvaneTransport, ForwardsTheUsefulMethodsAndIgnoresTheRest)
{
    FakeHandlers h;
    TOrvaneTransport t(h);
    // Covers a zero, a plain and a negative ID, and an extreme position; none may reach the
    // handler.
    for (int32_t id : {0, 5, -1}) {
        EXPECT_EQ(t.Play(id), S_OK);
        EXPECT_EQ(t.Pause(id), S_OK);
        EXPECT_EQ(t.Stop(id), S_OK);
        EXPECT_EQ(t.Run(id, -3), S_OK);
        EXPECT_EQ(t.SetPositions(id, 1, 2, 3, 4), S_OK);
        EXPECT_EQ(t.put_CurrentPosition(id, 1e300), S_OK);
        EXPECT_EQ(t.EndOfStream(id), S_OK);
    }
    EXPECT_EQ(h.calls, "");

    int32_t id = 0;
    // VideoWindow 0x42 appears in calls as 66 because std::to_string prints decimal.
    EXPECT_EQ(t.ID("desc", "Filter", "/a.avi", 9, 0x42, &id), S_OK);
    EXPECT_EQ(id, 77);
    // A null out pointer gives E_POINTER before the handler; calls below shows only one Hallo.
    EXPECT_EQ(t.ID("d", "c", "a", 1, 0, nullptr), E_POINTER);
    EXPECT_EQ(t.HalloAgain("d", "c", "a", 1, 0, 12), S_OK);
    EXPECT_EQ(t.NewSegment(12, 400000, 0, 1.0), S_FALSE);
    EXPECT_EQ(t.Receive(12, 800000, 0, "L"), S_FALSE);
    EXPECT_EQ(t.ByeBye(12), S_OK);
    EXPECT_EQ(h.calls, "Hallo desc,Filter,/a.avi,9,66;HalloAgain d,12;NewSegment 12,400000;"
                       "Receive 12,L,800000;ByeBye 12;");
}

TEST(TOrvaneTransport, NoExceptionCrossesTheInterface)
{
    FakeHandlers h;
    h.fail = true;
    TOrvaneTransport t(h);
    int32_t id = 5;
    // Each forwarded member catches the handler's exception and answers E_UNEXPECTED.
    EXPECT_EQ(t.ID("", "", "", 0, 0, &id), E_UNEXPECTED);
    EXPECT_EQ(t.HalloAgain("", "", "", 0, 0, 1), E_UNEXPECTED);
    EXPECT_EQ(t.ByeBye(1), E_UNEXPECTED);
    EXPECT_EQ(t.NewSegment(1, 0, 0, 0), E_UNEXPECTED);
    EXPECT_EQ(t.Receive(1, 0, 0, ""), E_UNEXPECTED);
}

TEST(TOrvaneTransport, AFailedCallLeavesALogLine)
{
    std::vector<std::string> lines;
    // SetLogSink returns the previous sink; it is restored before the assertions, so an early
    // return cannot leave a sink that captures the destroyed lines.
    logging::Sink previous =
        logging::SetLogSink([&](logging::Level L, std::string_view C, std::string_view M) {
            lines.push_back(std::string(logging::LevelName(L)) + " " + std::string(C) + " " +
                            std::string(M));
        });
    FakeHandlers h;
    h.fail = true;
    TOrvaneTransport t(h);
    EXPECT_EQ(t.ByeBye(1), E_UNEXPECTED);
    logging::SetLogSink(std::move(previous));
    ASSERT_EQ(lines.size(), 1u);
    // Level name, the category "automation", then "automation call: " followed by the exception's
    // text.
    EXPECT_EQ(lines[0], "error automation automation call: boom");
}

// The bus edge: whatever the host throws, every member is answered with its HRESULT and its out
// arguments (never a bus error), the failure is logged with its cause, and the notifications
// without effect do not reach the host at all.
TEST(TOrvaneTransportBus, EveryMemberAnswersWithItsResultWhenTheHostThrows)
{
    std::vector<std::string> lines;
    logging::Sink previous =
        logging::SetLogSink([&](logging::Level, std::string_view, std::string_view M) {
            lines.push_back(std::string(M));
        });
    FakeHandlers h;
    h.fail = true;
    // The bus object over the same throwing handler, with TPeerRule::Owned.
    const auto object = MakeOrvaneTransportBusObject(h, TPeerRule::Owned);
    const std::set<std::string> served = {"ID", "HalloAgain", "ByeBye", "NewSegment", "Receive"};
    // Builds arguments from each member's in-argument type letters: s text, u uint, x qlonglong, t
    // qulonglong, d double, and any other letter an int.
    for (const TTypeLibMember &m : OrvaneTransportMembers()) {
        QList<QVariant> args;
        for (const TTypeLibArg &a : m.inArgs)
            switch (a.type[0]) {
            case 's':
                args << QVariant(QString("text"));
                break;
            case 'u':
                args << QVariant(uint(3));
                break;
            case 'x':
                args << QVariant(qlonglong(4));
                break;
            case 't':
                args << QVariant(qulonglong(5));
                break;
            case 'd':
                args << QVariant(1.5);
                break;
            default:
                args << QVariant(int(6));
            }
        lines.clear();
        h.calls.clear();
        automation::BusObject::Outcome out;
        // A bus unique name stands as the caller; Serve must accept the member, and a failure must
        // never show as a bus error.
        ASSERT_TRUE(object->Serve(m.name, m.inSignature, args, out, ":1.9")) << m.name;
        EXPECT_FALSE(out.failed) << m.name << ": " << out.message.toStdString();
        // One reply value per out argument; the first is the HRESULT.
        ASSERT_EQ(out.reply.size(), qsizetype(m.outArgs.size())) << m.name;
        // Served members give E_UNEXPECTED with one log line naming the cause; the rest give S_OK
        // without touching the handler.
        if (served.count(m.name)) {
            EXPECT_EQ(out.reply[0].toInt(), E_UNEXPECTED) << m.name;
            EXPECT_EQ(lines, std::vector<std::string>{"automation call: boom"}) << m.name;
        } else {
            EXPECT_EQ(out.reply[0].toInt(), S_OK) << m.name;
            EXPECT_EQ(h.calls, "") << m.name;
        }
    }
    logging::SetLogSink(std::move(previous));
}

// The argument names are part of the published contract, as the introspection shows them.
TEST(Orvane_ConfigTypeLibrary, ArgumentNamesInOrder)
{
    // Out arguments are listed only when there is more than one, with the "hr" result marked by
    // "->".
    const std::map<std::string, std::string> expected = {
        {"Play", "ID"},
        {"Pause", "ID"},
        {"Stop", "ID"},
        {"Run", "ID tStart"},
        {"SetPositions", "ID pCurrent dwCurrentFlags pStop dwStopFlags"},
        {"put_CurrentPosition", "ID llTime"},
        {"ID", "Desc ConnType AVIFileName PID VideoWindow -> hr ID"},
        {"HalloAgain", "Desc ConnType AVIFileName PID VideoWindow ID"},
        {"ByeBye", "ID"},
        {"EndOfStream", "ID"},
        {"NewSegment", "ID Start Stop Rate"},
        {"Receive", "ID pTimeStart pTimeEnd LinkID"},
    };
    ASSERT_EQ(OrvaneTransportMembers().size(), expected.size());
    for (const TTypeLibMember &m : OrvaneTransportMembers()) {
        std::string names;
        for (const TTypeLibArg &a : m.inArgs)
            names += (names.empty() ? "" : " ") + std::string(a.name);
        // Names only ID, the one member with two out arguments, in the expected table.
        if (m.outArgs.size() > 1)
            for (const TTypeLibArg &a : m.outArgs)
                names += (a.name == std::string("hr") ? " -> " : " ") + std::string(a.name);
        EXPECT_EQ(names, expected.at(m.name)) << m.name;
    }
}

TEST(Orvane_ConfigTypeLibrary, MembersInSlotOrderWithTheirIds)
{
    const struct {
        const char *name;
        int memberId;
        const char *in;
        const char *out;
    } expected[] = {
        {"Play", 1, "i", "i"},
        {"Pause", 2, "i", "i"},
        {"Stop", 3, "i", "i"},
        {"Run", 4, "ix", "i"},
        {"SetPositions", 5, "ixuxu", "i"},
        {"put_CurrentPosition", 6, "id", "i"},
        {"ID", 8, "sssut", "ii"},
        {"HalloAgain", 12, "sssuti", "i"},
        {"ByeBye", 9, "i", "i"},
        {"EndOfStream", 7, "i", "i"},
        {"NewSegment", 10, "ixxd", "i"},
        {"Receive", 11, "ixxs", "i"},
    };
    const auto members = OrvaneTransportMembers();
    ASSERT_EQ(members.size(), std::size(expected));
    for (size_t i = 0; i < members.size(); ++i) {
        const TTypeLibMember &m = members[i];
        // Slots run from 3 in table order, while member ids do not follow it: ID has 8,
        // EndOfStream 7, HalloAgain 12.
        EXPECT_EQ(m.slot, int(i) + 3);
        EXPECT_STREQ(m.name, expected[i].name);
        EXPECT_EQ(m.memberId, expected[i].memberId) << m.name;
        // ID is the only property getter.
        EXPECT_EQ(m.propertyGet, std::string(m.name) == "ID") << m.name;
        std::string in, out;
        for (const auto &a : m.inArgs)
            in += a.type;
        for (const auto &a : m.outArgs)
            out += a.type;
        EXPECT_EQ(in, expected[i].in) << m.name;
        // The stored signature must equal the joined type letters of the in arguments.
        EXPECT_EQ(in, m.inSignature) << m.name;
        EXPECT_EQ(out, expected[i].out) << m.name;
    }
    // The type library XML must carry the interface help text, the interface identifier and the
    // library name.
    const std::string xml = Orvane_ConfigTypeLibraryXml();
    EXPECT_NE(xml.find("value=\"Interface for OrvaneTransport Object\""), std::string::npos);
    EXPECT_NE(xml.find("value=\"{C15E0998-7B57-4DA9-8952-7D0CE4824032}\""), std::string::npos);
    EXPECT_NE(xml.find("value=\"Orvane_Config Library\""), std::string::npos);
}

} // namespace
} // namespace orvane
