// The type library Orvane_Config: the published contract with the filters that call the
// automation interface. On the bus it is the introspection XML of IOrvaneTransport, with the
// COM identities, member ids and invoke kinds kept as annotations.
//
// Each member is one typed record below, its fields the member's arguments in order and by
// name. The member table, the bus dispatch and the introspection are all made from the records,
// so a member is described here and nowhere else.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>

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

// A member's place in the table: its slot, name, member id and invoke kind.
struct TTypeLibRow {
    int slot;
    const char *name;
    int memberId;
    bool propertyGet = false;
};

// One argument of a member: its name and the record's field that carries it.
template <typename Record, typename Field> struct TCallArg {
    const char *Name;
    Field Record::*Member;
};
// Spelled out for compilers that do not deduce an aggregate's arguments from its members.
template <typename Record, typename Field>
TCallArg(const char *, Field Record::*) -> TCallArg<Record, Field>;

// The transport notifications carry nothing the system uses: a record with Ignored succeeds
// and changes nothing, whoever serves it.

struct TPlayCall {
    static constexpr TTypeLibRow Row{3, "Play", 1};
    static constexpr bool Ignored = true;
    int32_t ID = 0;
    static constexpr std::tuple In{TCallArg{"ID", &TPlayCall::ID}};
    static constexpr std::tuple<> Out{};
};

struct TPauseCall {
    static constexpr TTypeLibRow Row{4, "Pause", 2};
    static constexpr bool Ignored = true;
    int32_t ID = 0;
    static constexpr std::tuple In{TCallArg{"ID", &TPauseCall::ID}};
    static constexpr std::tuple<> Out{};
};

struct TStopCall {
    static constexpr TTypeLibRow Row{5, "Stop", 3};
    static constexpr bool Ignored = true;
    int32_t ID = 0;
    static constexpr std::tuple In{TCallArg{"ID", &TStopCall::ID}};
    static constexpr std::tuple<> Out{};
};

struct TRunCall {
    static constexpr TTypeLibRow Row{6, "Run", 4};
    static constexpr bool Ignored = true;
    int32_t ID = 0;
    int64_t tStart = 0;
    static constexpr std::tuple In{TCallArg{"ID", &TRunCall::ID},
                                   TCallArg{"tStart", &TRunCall::tStart}};
    static constexpr std::tuple<> Out{};
};

struct TSetPositionsCall {
    static constexpr TTypeLibRow Row{7, "SetPositions", 5};
    static constexpr bool Ignored = true;
    int32_t ID = 0;
    int64_t pCurrent = 0;
    uint32_t dwCurrentFlags = 0;
    int64_t pStop = 0;
    uint32_t dwStopFlags = 0;
    static constexpr std::tuple In{TCallArg{"ID", &TSetPositionsCall::ID},
                                   TCallArg{"pCurrent", &TSetPositionsCall::pCurrent},
                                   TCallArg{"dwCurrentFlags", &TSetPositionsCall::dwCurrentFlags},
                                   TCallArg{"pStop", &TSetPositionsCall::pStop},
                                   TCallArg{"dwStopFlags", &TSetPositionsCall::dwStopFlags}};
    static constexpr std::tuple<> Out{};
};

struct TPutCurrentPositionCall {
    static constexpr TTypeLibRow Row{8, "put_CurrentPosition", 6};
    static constexpr bool Ignored = true;
    int32_t ID = 0;
    double llTime = 0;
    static constexpr std::tuple In{TCallArg{"ID", &TPutCurrentPositionCall::ID},
                                   TCallArg{"llTime", &TPutCurrentPositionCall::llTime}};
    static constexpr std::tuple<> Out{};
};

// The hello: despite its property-get kind it takes five inputs and hands out the ID.
// VideoWindow is the client's X11 window id, 0 for none. Strings are UTF-8.
struct THalloCall {
    static constexpr TTypeLibRow Row{9, "ID", 8, true};
    std::string Desc;
    std::string ConnType;
    std::string AVIFileName;
    uint32_t PID = 0;
    uint64_t VideoWindow = 0;
    int32_t ID = 0; // out
    static constexpr std::tuple In{
        TCallArg{"Desc", &THalloCall::Desc}, TCallArg{"ConnType", &THalloCall::ConnType},
        TCallArg{"AVIFileName", &THalloCall::AVIFileName}, TCallArg{"PID", &THalloCall::PID},
        TCallArg{"VideoWindow", &THalloCall::VideoWindow}};
    static constexpr std::tuple Out{TCallArg{"ID", &THalloCall::ID}};
};

struct THalloAgainCall {
    static constexpr TTypeLibRow Row{10, "HalloAgain", 12};
    std::string Desc;
    std::string ConnType;
    std::string AVIFileName;
    uint32_t PID = 0;
    uint64_t VideoWindow = 0;
    int32_t ID = 0;
    static constexpr std::tuple In{TCallArg{"Desc", &THalloAgainCall::Desc},
                                   TCallArg{"ConnType", &THalloAgainCall::ConnType},
                                   TCallArg{"AVIFileName", &THalloAgainCall::AVIFileName},
                                   TCallArg{"PID", &THalloAgainCall::PID},
                                   TCallArg{"VideoWindow", &THalloAgainCall::VideoWindow},
                                   TCallArg{"ID", &THalloAgainCall::ID}};
    static constexpr std::tuple<> Out{};
};

struct TByeByeCall {
    static constexpr TTypeLibRow Row{11, "ByeBye", 9};
    int32_t ID = 0;
    static constexpr std::tuple In{TCallArg{"ID", &TByeByeCall::ID}};
    static constexpr std::tuple<> Out{};
};

struct TEndOfStreamCall {
    static constexpr TTypeLibRow Row{12, "EndOfStream", 7};
    static constexpr bool Ignored = true;
    int32_t ID = 0;
    static constexpr std::tuple In{TCallArg{"ID", &TEndOfStreamCall::ID}};
    static constexpr std::tuple<> Out{};
};

// Stop and Rate are accepted and not used.
struct TNewSegmentCall {
    static constexpr TTypeLibRow Row{13, "NewSegment", 10};
    int32_t ID = 0;
    int64_t Start = 0;
    int64_t Stop = 0;
    double Rate = 0;
    static constexpr std::tuple In{
        TCallArg{"ID", &TNewSegmentCall::ID}, TCallArg{"Start", &TNewSegmentCall::Start},
        TCallArg{"Stop", &TNewSegmentCall::Stop}, TCallArg{"Rate", &TNewSegmentCall::Rate}};
    static constexpr std::tuple<> Out{};
};

// pTimeEnd and LinkID are accepted and not used.
struct TReceiveCall {
    static constexpr TTypeLibRow Row{14, "Receive", 11};
    int32_t ID = 0;
    int64_t pTimeStart = 0;
    int64_t pTimeEnd = 0;
    std::string LinkID;
    static constexpr std::tuple In{
        TCallArg{"ID", &TReceiveCall::ID}, TCallArg{"pTimeStart", &TReceiveCall::pTimeStart},
        TCallArg{"pTimeEnd", &TReceiveCall::pTimeEnd}, TCallArg{"LinkID", &TReceiveCall::LinkID}};
    static constexpr std::tuple<> Out{};
};

// Every member of IOrvaneTransport in slot order, 3 to 14: the table, the bus dispatch and the
// introspection are made from this list.
using TOrvaneTransportCall =
    std::variant<TPlayCall, TPauseCall, TStopCall, TRunCall, TSetPositionsCall,
                 TPutCurrentPositionCall, THalloCall, THalloAgainCall, TByeByeCall,
                 TEndOfStreamCall, TNewSegmentCall, TReceiveCall>;

// The calls the sync engine serves, for the connection their ID names.
using TSyncCall = std::variant<TNewSegmentCall, TReceiveCall>;

// Visits a call with one lambda per record type.
template <typename... F> struct TCallVisitor : F... {
    using F::operator()...;
};
template <typename... F> TCallVisitor(F...) -> TCallVisitor<F...>;

namespace tlb_detail {

template <typename T> constexpr const char *DBusType()
{
    if constexpr (std::is_same_v<T, int32_t>)
        return "i";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "u";
    else if constexpr (std::is_same_v<T, int64_t>)
        return "x";
    else if constexpr (std::is_same_v<T, uint64_t>)
        return "t";
    else if constexpr (std::is_same_v<T, double>)
        return "d";
    else if constexpr (std::is_same_v<T, std::string>)
        return "s";
    else
        static_assert(sizeof(T) == 0, "an automation argument of a type the bus has no code for");
}

template <typename Record, typename Field>
constexpr TTypeLibArg Describe(const TCallArg<Record, Field> &Arg)
{
    return {Arg.Name, DBusType<Field>()};
}

template <typename Record> constexpr auto InArgs()
{
    return std::apply(
        [](const auto &...a) { return std::array<TTypeLibArg, sizeof...(a)>{Describe(a)...}; },
        Record::In);
}

// The HRESULT first, then the record's out fields.
template <typename Record> constexpr auto OutArgs()
{
    return std::apply(
        [](const auto &...a) {
            return std::array<TTypeLibArg, 1 + sizeof...(a)>{TTypeLibArg{"hr", "i"},
                                                             Describe(a)...};
        },
        Record::Out);
}

template <typename Record> constexpr auto Signature()
{
    constexpr auto args = InArgs<Record>();
    std::array<char, args.size() + 1> text{};
    for (size_t i = 0; i < args.size(); ++i)
        text[i] = args[i].type[0];
    return text;
}

template <typename Record> inline constexpr auto kInArgs = InArgs<Record>();
template <typename Record> inline constexpr auto kOutArgs = OutArgs<Record>();
template <typename Record> inline constexpr auto kSignature = Signature<Record>();

template <typename Record> constexpr TTypeLibMember Member()
{
    return {Record::Row.slot,        Record::Row.name,          Record::Row.memberId,
            Record::Row.propertyGet, kSignature<Record>.data(), kInArgs<Record>,
            kOutArgs<Record>};
}

template <typename Calls> struct TMembers;
template <typename... Records> struct TMembers<std::variant<Records...>> {
    static constexpr std::array<TTypeLibMember, sizeof...(Records)> Table{Member<Records>()...};
};

} // namespace tlb_detail

// A notification without effect (its record has Ignored).
template <typename Record> inline constexpr bool IsIgnoredCall = requires
{
    requires Record::Ignored;
};

// Whether a record is one of the calls of a variant.
template <typename Record, typename Calls> inline constexpr bool IsCallOf = false;
template <typename Record, typename... Records>
inline constexpr bool
    IsCallOf<Record, std::variant<Records...>> = (std::is_same_v<Record, Records> || ...);

// The twelve members of IOrvaneTransport in slot order, 3 to 14.
constexpr std::span<const TTypeLibMember> OrvaneTransportMembers()
{
    return tlb_detail::TMembers<TOrvaneTransportCall>::Table;
}

// The <interface> element as the object's introspection shows it.
std::string OrvaneTransportInterfaceXml();
// The whole type library document installed beside the activation file.
std::string Orvane_ConfigTypeLibraryXml();

} // namespace orvane
