#pragma once
// The web addresses a user may set: the live sources' API hosts and embed
// starts, and the hosts of section HOSTS. Each entry says where it is kept,
// what its address must look like, its value when it is missing, and where
// it points for the demo server or for the real service. The list is made
// from the settings' table (SettingsTable.h) in the order of the sources'
// table, which names each source's rows. The settings page and the
// installed defaults both go by it.
#include <span>
#include <string>
#include <string_view>

namespace pelorin {

class IniFile;

enum class AddressKind {
    ApiHost,   // "scheme://host[:port]", as UsableApiHost allows
    Embed,     // an http or https address, the video's id follows it
    HostPort,  // "host" or "host:port" in section HOSTS
};

struct AddressEntry {
    std::string_view section, key;
    AddressKind kind;
    // The value when the entry is missing; for a live source its real
    // service, for a HOSTS entry the demo server's address.
    std::string_view fallback;
    // The address of the real service; empty: the entry stays on the demo
    // server (the maker's server and the result-page sites do not answer
    // any more).
    std::string_view real;
};

std::span<const AddressEntry> AddressEntries();

// The interface text's key that says why `value` is refused for an address
// of `kind`; empty when it may be stored.
std::string_view AddressProblem(AddressKind kind, std::string_view value);

// The entry's value on the demo server at `demo` ("host:port").
std::string DemoValue(const AddressEntry& entry, std::string_view demo);

// Every address at the demo server at `demo` ("host:port"); an empty live
// key becomes the demo server's own key, any other stays. One write of the
// file for each section; throws PelorinError when a write fails.
void PointAtDemoServer(const IniFile& settings, std::string_view demo);

// The live sources at their real services; the demo server's own key is
// taken out, since no real service takes it. The maker's server and the
// result-page sites stay where they are. Throws as PointAtDemoServer.
void PointAtRealServices(const IniFile& settings);

}  // namespace pelorin
