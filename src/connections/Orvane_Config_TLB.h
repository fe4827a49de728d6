// The type library Orvane_Config: the published contract with the filters that call the
// automation interface. On the bus it is the introspection XML of IOrvaneTransport, with the
// COM identities, member ids and invoke kinds kept as annotations.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvane {

inline constexpr const char *LIBID_Orvane_Config = "{F87CC9FC-23E6-45A4-B6C9-4AB7C0E98FCC}";
inline constexpr const char *IID_IOrvaneTransport = "{C15E0998-7B57-4DA9-8952-7D0CE4824032}";
inline constexpr const char *CLASS_OrvaneTransport = "{39C739C2-A160-4A52-8360-8E6187806973}";
inline constexpr int Orvane_ConfigMajorVersion = 1;
inline constexpr int Orvane_ConfigMinorVersion = 0;

inline constexpr const char *OrvaneTransportBusName = "Orvane_Config.OrvaneTransport";
inline constexpr const char *OrvaneTransportObjectPath = "/OrvaneTransport";
inline constexpr const char *OrvaneTransportInterface = "Orvane_Config.IOrvaneTransport";

// The ConnType of the system's own client; it gets ID 0 and no connection record.
inline constexpr const char *SelfServConnType = "SelfServ";

struct TTypeLibArg {
    const char *name;
    const char *type; // D-Bus type code
};

struct TTypeLibMember {
    int slot; // vtable slot; 0 to 2 belong to IUnknown
    const char *name;
    int memberId;
    bool propertyGet;
    const char *inSignature;
    std::span<const TTypeLibArg> inArgs;
    std::span<const TTypeLibArg> outArgs; // HRESULT first
};

// The twelve members of IOrvaneTransport in slot order, 3 to 14.
std::span<const TTypeLibMember> OrvaneTransportMembers();

// The <interface> element as the object's introspection shows it.
std::string OrvaneTransportInterfaceXml();
// The whole type library document installed beside the activation file.
std::string Orvane_ConfigTypeLibraryXml();

} // namespace orvane
