/*
 * Renders the member table as D-Bus introspection XML. The library and COM identities come first,
 * as annotations on the interface. Then each member becomes a method element carrying its member
 * id, slot and invoke kind as annotations, followed by its in and out args. The full document
 * wraps this interface element in a node named by the object path.
 */
#include "connections/Orvane_Config_TLB.h"

namespace orvane {

namespace {

// The name gets the "Orvane_Config." prefix, so "IID" becomes name="Orvane_Config.IID"; the value
// is written as given.
void Annotation(std::string &xml, const char *indent, const std::string &name,
                const std::string &value)
{
    xml += indent;
    xml += "<annotation name=\"Orvane_Config." + name + "\" value=\"" + value + "\"/>\n";
}

} // namespace

std::string OrvaneTransportInterfaceXml()
{
    // With major 1 and minor 0 this gives "1.0", used for both the library and the interface
    // version.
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
    // One method element per member, in slot order from 3 to 14.
    for (const TTypeLibMember &m : OrvaneTransportMembers()) {
        xml += "    <method name=\"" + std::string(m.name) + "\">\n";
        Annotation(xml, "      ", "MemberId", std::to_string(m.memberId));
        Annotation(xml, "      ", "Slot", std::to_string(m.slot));
        // Only the hello's row sets propertyGet, so its method alone shows propget.
        Annotation(xml, "      ", "InvokeKind", m.propertyGet ? "propget" : "func");
        for (const TTypeLibArg &a : m.inArgs)
            xml += "      <arg name=\"" + std::string(a.name) + "\" type=\"" + a.type +
                   "\" direction=\"in\"/>\n";
        // The out args always begin with hr of type "i", so the hello lists hr then ID, both "i".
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
