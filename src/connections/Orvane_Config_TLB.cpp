#include "connections/Orvane_Config_TLB.h"

namespace orvane {

namespace {

constexpr TTypeLibArg kHr[] = {{"hr", "i"}};
constexpr TTypeLibArg kHrId[] = {{"hr", "i"}, {"ID", "i"}};
constexpr TTypeLibArg kId[] = {{"ID", "i"}};
constexpr TTypeLibArg kRun[] = {{"ID", "i"}, {"tStart", "x"}};
constexpr TTypeLibArg kSetPositions[] = {
    {"ID", "i"}, {"pCurrent", "x"}, {"dwCurrentFlags", "u"}, {"pStop", "x"}, {"dwStopFlags", "u"}};
constexpr TTypeLibArg kPutCurrentPosition[] = {{"ID", "i"}, {"llTime", "d"}};
constexpr TTypeLibArg kHallo[] = {
    {"Desc", "s"}, {"ConnType", "s"}, {"AVIFileName", "s"}, {"PID", "u"}, {"VideoWindow", "t"}};
constexpr TTypeLibArg kHalloAgain[] = {{"Desc", "s"}, {"ConnType", "s"},    {"AVIFileName", "s"},
                                       {"PID", "u"},  {"VideoWindow", "t"}, {"ID", "i"}};
constexpr TTypeLibArg kNewSegment[] = {{"ID", "i"}, {"Start", "x"}, {"Stop", "x"}, {"Rate", "d"}};
constexpr TTypeLibArg kReceive[] = {
    {"ID", "i"}, {"pTimeStart", "x"}, {"pTimeEnd", "x"}, {"LinkID", "s"}};

// Member ids do not follow the slot order; both are part of the contract.
constexpr TTypeLibMember kMembers[] = {
    {3, "Play", 1, false, "i", kId, kHr},
    {4, "Pause", 2, false, "i", kId, kHr},
    {5, "Stop", 3, false, "i", kId, kHr},
    {6, "Run", 4, false, "ix", kRun, kHr},
    {7, "SetPositions", 5, false, "ixuxu", kSetPositions, kHr},
    {8, "put_CurrentPosition", 6, false, "id", kPutCurrentPosition, kHr},
    {9, "ID", 8, true, "sssut", kHallo, kHrId},
    {10, "HalloAgain", 12, false, "sssuti", kHalloAgain, kHr},
    {11, "ByeBye", 9, false, "i", kId, kHr},
    {12, "EndOfStream", 7, false, "i", kId, kHr},
    {13, "NewSegment", 10, false, "ixxd", kNewSegment, kHr},
    {14, "Receive", 11, false, "ixxs", kReceive, kHr},
};

void Annotation(std::string &xml, const char *indent, const std::string &name,
                const std::string &value)
{
    xml += indent;
    xml += "<annotation name=\"Orvane_Config." + name + "\" value=\"" + value + "\"/>\n";
}

} // namespace

std::span<const TTypeLibMember> OrvaneTransportMembers()
{
    return kMembers;
}

std::string OrvaneTransportInterfaceXml()
{
    const std::string version =
        std::to_string(Orvane_ConfigMajorVersion) + "." + std::to_string(Orvane_ConfigMinorVersion);
    std::string xml = "  <interface name=\"" + std::string(OrvaneTransportInterface) + "\">\n";
    const char *in = "    ";
    Annotation(xml, in, "Library", "Orvane_Config");
    Annotation(xml, in, "Library.HelpString", "Orvane_Config Library");
    Annotation(xml, in, "Library.LIBID", LIBID_Orvane_Config);
    Annotation(xml, in, "Library.Version", version);
    Annotation(xml, in, "Library.LCID", "0x409");
    Annotation(xml, in, "IID", IID_IOrvaneTransport);
    Annotation(xml, in, "DocString", "Interface for OrvaneTransport Object");
    Annotation(xml, in, "Version", version);
    Annotation(xml, in, "Flags", "oleautomation");
    Annotation(xml, in, "CoClass", "OrvaneTransport");
    Annotation(xml, in, "CoClass.CLSID", CLASS_OrvaneTransport);
    Annotation(xml, in, "CoClass.DocString", "OrvaneTransport");
    for (const TTypeLibMember &m : kMembers) {
        xml += "    <method name=\"" + std::string(m.name) + "\">\n";
        Annotation(xml, "      ", "MemberId", std::to_string(m.memberId));
        Annotation(xml, "      ", "Slot", std::to_string(m.slot));
        Annotation(xml, "      ", "InvokeKind", m.propertyGet ? "propget" : "func");
        for (const TTypeLibArg &a : m.inArgs)
            xml += "      <arg name=\"" + std::string(a.name) + "\" type=\"" + a.type +
                   "\" direction=\"in\"/>\n";
        for (const TTypeLibArg &a : m.outArgs)
            xml += "      <arg name=\"" + std::string(a.name) + "\" type=\"" + a.type +
                   "\" direction=\"out\"/>\n";
        xml += "    </method>\n";
    }
    xml += "  </interface>\n";
    return xml;
}

std::string Orvane_ConfigTypeLibraryXml()
{
    return "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
           "<node name=\"" +
           std::string(OrvaneTransportObjectPath) + "\">\n" + OrvaneTransportInterfaceXml() +
           "</node>\n";
}

} // namespace orvane
