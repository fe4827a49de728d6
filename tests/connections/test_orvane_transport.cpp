#include "connections/Orvane_Config_TLB.h"
#include "connections/unOrvaneTransport.h"
#include "platform/logging/log.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace orvane {
namespace {

struct FakeHandlers : IConnectionHandlers {
    std::string calls;
    bool fail = false;
    void Note(const std::string &s)
    {
        calls += s + ";";
        if (fail)
            throw std::runtime_error("boom");
    }
    HRESULT Hallo(const std::string &Desc, const std::string &ConnType, const std::string &AVI,
                  uint32_t PID, uint64_t VideoWindow, int32_t &ID) override
    {
        Note("Hallo " + Desc + "," + ConnType + "," + AVI + "," + std::to_string(PID) + "," +
             std::to_string(VideoWindow));
        ID = 77;
        return S_OK;
    }
    HRESULT HalloAgain(const std::string &Desc, const std::string &, const std::string &, uint32_t,
                       uint64_t, int32_t ID) override
    {
        Note("HalloAgain " + Desc + "," + std::to_string(ID));
        return S_OK;
    }
    HRESULT ByeBye(int32_t ID) override
    {
        Note("ByeBye " + std::to_string(ID));
        return S_OK;
    }
    HRESULT NewSegment(int32_t ID, int64_t Start, int64_t, double) override
    {
        Note("NewSegment " + std::to_string(ID) + "," + std::to_string(Start));
        return S_FALSE;
    }
    HRESULT Receive(int32_t ID, const std::string &LinkID, int64_t pTimeStart, int64_t) override
    {
        Note("Receive " + std::to_string(ID) + "," + LinkID + "," + std::to_string(pTimeStart));
        return S_FALSE;
    }
};

TEST(TOrvaneTransport, ForwardsTheUsefulMethodsAndIgnoresTheRest)
{
    FakeHandlers h;
    TOrvaneTransport t(h);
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
    EXPECT_EQ(t.ID("desc", "Filter", "/a.avi", 9, 0x42, &id), S_OK);
    EXPECT_EQ(id, 77);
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
    EXPECT_EQ(t.ID("", "", "", 0, 0, &id), E_UNEXPECTED);
    EXPECT_EQ(t.HalloAgain("", "", "", 0, 0, 1), E_UNEXPECTED);
    EXPECT_EQ(t.ByeBye(1), E_UNEXPECTED);
    EXPECT_EQ(t.NewSegment(1, 0, 0, 0), E_UNEXPECTED);
    EXPECT_EQ(t.Receive(1, 0, 0, ""), E_UNEXPECTED);
}

TEST(TOrvaneTransport, AFailedCallLeavesALogLine)
{
    std::vector<std::string> lines;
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
    EXPECT_EQ(lines[0], "error automation automation call: boom");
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
        EXPECT_EQ(m.slot, int(i) + 3);
        EXPECT_STREQ(m.name, expected[i].name);
        EXPECT_EQ(m.memberId, expected[i].memberId) << m.name;
        EXPECT_EQ(m.propertyGet, std::string(m.name) == "ID") << m.name;
        std::string in, out;
        for (const auto &a : m.inArgs)
            in += a.type;
        for (const auto &a : m.outArgs)
            out += a.type;
        EXPECT_EQ(in, expected[i].in) << m.name;
        EXPECT_EQ(in, m.inSignature) << m.name;
        EXPECT_EQ(out, expected[i].out) << m.name;
    }
    const std::string xml = Orvane_ConfigTypeLibraryXml();
    EXPECT_NE(xml.find("value=\"Interface for OrvaneTransport Object\""), std::string::npos);
    EXPECT_NE(xml.find("value=\"{C15E0998-7B57-4DA9-8952-7D0CE4824032}\""), std::string::npos);
    EXPECT_NE(xml.find("value=\"Orvane_Config Library\""), std::string::npos);
}

} // namespace
} // namespace orvane
