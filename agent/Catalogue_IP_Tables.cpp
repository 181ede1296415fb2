/*
 * Builds each iSCSI port's ARP and route tables and converts the MAC and address texts their
 * entries are keyed by. Table_Classes maps an entry class to its table, membership and use classes
 * and to the table's key formats. build_table makes the table, links it to the Ethernet port, then
 * publishes every discovered record through publish_table_entry, the same path entry providers
 * use. ip_table_of finds a table again by that key, and withdraw_table_entry removes an entry with
 * its links.
 */
#include "agent/Catalogue_IP_Tables.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "access/NRV_Common.h"
#include "access/NRV_MethodWrapper.h"
#include "agent/Association_Builder.h"
#include "agent/ProviderAgent.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// The table, membership and use classes of each kind of entry.
template <class Entry>
struct Table_Classes;
// make_table and ip_table_of both format kId with the port text, so the key that builds a table
// also finds it.
template <>
struct Table_Classes<NRVTAVO_ARPEntry> {
  using Table = NRVTAVO_ARPTable;
  using Member = NRVTAVO_CollectedARP;
  using Use = NRVTAVO_UseOfARPTable;
  static constexpr const char* kId = "NRV:TAVO iSCSI ARP Table:%s";
  static constexpr const char* kName = "ARP Table of iSCSI port %s";
};
template <>
struct Table_Classes<NRVTAVO_RouteEntry> {
  using Table = NRVTAVO_RouteTable;
  using Member = NRVTAVO_CollectedRoute;
  using Use = NRVTAVO_UseOfRouteTable;
  static constexpr const char* kId = "NRV:TAVO iSCSI Route Table:%s";
  static constexpr const char* kName = "Route Table of iSCSI port %s";
};

std::string port_text(const HBA_NAME& port) {
  char text[kHbaNamePlainSize];
  HBAName2string(port, text);
  return text;
}

template <class Entry>
Instance* make_table(ProviderAgent& agent, const HBA_NAME& port) NRV_REQUIRES_DATA_LOCK {
  using T = Table_Classes<Entry>;
  auto* table = T::Table::create(true);
  const std::string id = port_text(port);
  table->InstanceID.set(format_text(T::kId, id.c_str()));
  table->ElementName.set(format_text(T::kName, id.c_str()));
  return insert_instance(agent, table);
}

// The table of `fn` with the entries `discover` reports; `failure` logged
// when it cannot.
template <class Entry, class Record, class Make>
void build_table(Catalogue_Build& build, const HBA_NAME& port, Instance* ethernet_port, const char* failure,
                 RM_STATUS (*discover)(const HBA_NAME&, std::vector<Record>&), Make make) NRV_REQUIRES_DATA_LOCK {
  // The table is made and linked before discovery, so a failed discovery still leaves an empty
  // table in use; a refused table insert skips the entries too.
  Instance* table = make_table<Entry>(build.agent, port);
  if (table == nullptr) return;
  const std::string id = port_text(port);
  associate<typename Table_Classes<Entry>::Use>(build, id, table, ethernet_port);
  std::vector<Record> records;
  if (discover(port, records) != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, failure, id.c_str());
    return;
  }
  // Each entry is keyed by the first six bytes of the port name, where port_of_mac puts the MAC;
  // an entry that is refused is skipped and the rest still go in.
  for (const Record& r : records) publish_table_entry(build.agent, make(port.wwn, r), table);
}

}  // namespace

bool parse_mac(const std::string& text, uint8_t mac[6]) {
  // Six pairs and five separators. The character at index 2 picks the separator and every later
  // one must match: "00:1B:21:0A:0B:0C" gives 00 1b 21 0a 0b 0c, "00-1b:21-0a-0b-0c" fails.
  if (text.size() != 17) return false;
  const char separator = text[2];
  if (separator != '-' && separator != ':') return false;
  for (size_t i = 0; i < 6; ++i) {
    if (i < 5 && text[3 * i + 2] != separator) return false;
    const char pair[3] = {text[3 * i], text[3 * i + 1], '\0'};
    // Checking both digits first keeps strtoul from reading a sign or a space out of the pair.
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
      return false;
    mac[i] = static_cast<uint8_t>(std::strtoul(pair, nullptr, 16));
  }
  return true;
}

std::string mac_text(const uint8_t mac[6]) {
  std::string out;
  MAC2String(mac, out);
  return out;
}

bool parse_ip(const std::string& text, RM_IP_ADDRESS& out) { return NRV_MethodWrapper::makeAddress(text, 0, out); }

std::string ip_text(const RM_IP_ADDRESS& address) {
  std::string out;
  ipInfo2String(address, out);
  return out;
}

HBA_NAME port_of_mac(const uint8_t mac[6]) {
  // Zero-initialized, so every byte after the six MAC bytes is zero.
  HBA_NAME port{};
  std::copy(mac, mac + 6, port.wwn);
  return port;
}

NRVTAVO_ARPEntry* make_arp_entry(const uint8_t port_mac[6], const RM_ARP_ENTRY& entry) {
  auto* e = NRVTAVO_ARPEntry::create(true);
  const std::string mac = mac_text(port_mac);
  const std::string ip = ip_text(entry.ipAddress);
  // The key joins the port MAC and the entry's IP, so the same address twice on one port makes
  // equal keys and the second insert is refused.
  e->InstanceID.set("NRV: TAVO iSCSI ARP Entry:" + mac + ":" + ip);
  e->MACAddress.set(mac);
  e->DesMACAddress.set(mac_text(entry.macAddress));
  e->DesIPAddress.set(ip);
  return e;
}

NRVTAVO_RouteEntry* make_route_entry(const uint8_t port_mac[6], const RM_ROUTE_ENTRY& entry) {
  auto* e = NRVTAVO_RouteEntry::create(true);
  const std::string mac = mac_text(port_mac);
  const std::string destination = ip_text(entry.destination);
  e->InstanceID.set("NRV: TAVO iSCSI Route Entry:" + mac + ":" + destination);
  e->MACAddress.set(mac);
  e->Destination.set(destination);
  e->SubnetMask.set(ip_text(entry.subnetMask));
  e->Gateway.set(ip_text(entry.gateway));
  return e;
}

void create_ip_tables(Catalogue_Build& build, const Function_View& fn, Instance* ethernet_port) {
  HBA_NAME port{};
  // A name that does not convert gives no tables at all; port_handle has already logged it.
  if (!port_handle(fn.name(), port, "iSCSI port Id2HBAName failed", "iSCSI port str2HBAName failed")) return;
  build_table<NRVTAVO_ARPEntry, RM_ARP_ENTRY>(build, port, ethernet_port, "ARP entry discovery failed for port: %s\n",
                                              &NRV_MethodWrapper::discoverARPTable, make_arp_entry);
  build_table<NRVTAVO_RouteEntry, RM_ROUTE_ENTRY>(build, port, ethernet_port,
                                                  "Route Table discovery failed for port %s\n",
                                                  &NRV_MethodWrapper::discoverRoute, make_route_entry);
}

template <class Entry>
Instance* ip_table_of(ProviderAgent& agent, const HBA_NAME& port) {
  using Table = typename Table_Classes<Entry>::Table;
  auto* keys = Table::create(true);
  // A keys-only instance carrying the table's InstanceID, used just for the lookup and destroyed
  // after.
  keys->InstanceID.set(format_text(Table_Classes<Entry>::kId, port_text(port).c_str()));
  Instance* table = agent_map<Table>(agent).lookup(keys);
  destroy(keys);
  return table;
}

template <class Entry>
Entry* publish_table_entry(ProviderAgent& agent, Entry* entry, Instance* table) {
  Entry* inserted = insert_instance(agent, entry);
  if (inserted == nullptr) return nullptr;
  Catalogue_Build build(agent);
  if (associate<typename Table_Classes<Entry>::Member>(build, inserted->InstanceID.value.str(), table, inserted) ==
      nullptr) {
    // Without its link the entry is removed again, so no entry is left in the map outside a table.
    Instance_Map& entries = agent_map<Entry>(agent);
    entries.remove(static_cast<size_t>(entries.find(inserted)));
    return nullptr;
  }
  return inserted;
}

template <class Entry>
bool withdraw_table_entry(ProviderAgent& agent, size_t index) {
  Instance_Map& entries = agent_map<Entry>(agent);
  Instance_Map& links = agent_map<typename Table_Classes<Entry>::Member>(agent);
  std::vector<size_t> found = links.referring_to(entries[index], "Member");
  // Links are removed from the highest index down so the remaining indices stay valid: found {2,
  // 5} removes 5, then 2.
  std::sort(found.rbegin(), found.rend());
  for (size_t at : found) links.remove(at);
  // The entry goes last, because its pointer was needed to find the links to it.
  entries.remove(index);
  return !found.empty();
}

// The templates are defined here, so only these two entry kinds can be used from other files.
template Instance* ip_table_of<NRVTAVO_ARPEntry>(ProviderAgent&, const HBA_NAME&);
template Instance* ip_table_of<NRVTAVO_RouteEntry>(ProviderAgent&, const HBA_NAME&);
template NRVTAVO_ARPEntry* publish_table_entry(ProviderAgent&, NRVTAVO_ARPEntry*, Instance*);
template NRVTAVO_RouteEntry* publish_table_entry(ProviderAgent&, NRVTAVO_RouteEntry*, Instance*);
template bool withdraw_table_entry<NRVTAVO_ARPEntry>(ProviderAgent&, size_t);
template bool withdraw_table_entry<NRVTAVO_RouteEntry>(ProviderAgent&, size_t);

}  // namespace cimple
