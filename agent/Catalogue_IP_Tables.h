// The ARP and route tables of each iSCSI function (the adapter keeps one of
// each per port): the tables with their use by the function's Ethernet port,
// and their entries, published by the catalogue build from what the adapter
// reports and by the entry providers after a create.  Both make an entry's
// InstanceID from the same canonical texts (a lower-case "xx-xx-xx-xx-xx-xx"
// port MAC, the address as the adapter reports it), so an entry created
// through CIM keeps its path across a rebuild.
//
// Contract: m_DataMutex held for every call taking the agent.  Nothing here
// resolves a host name: addresses are literal IPv4 or IPv6 text only.
#pragma once

#include <cstdint>
#include <string>

#include "access/RM_Types.h"
#include "agent/Catalogue_Build.h"
#include "agent/Catalogue_Function.h"
#include "schema/NRVTAVO_ARPEntry.h"
#include "schema/NRVTAVO_RouteEntry.h"

namespace cimple {

// Six hexadecimal pairs joined by "-" or ":" (one separator throughout).
bool parse_mac(const std::string& text, uint8_t mac[6]);
// The canonical text of a MAC: lower case, joined by "-".
std::string mac_text(const uint8_t mac[6]);
// An address record from literal IPv4 or IPv6 text, and its canonical text.
bool parse_ip(const std::string& text, RM_IP_ADDRESS& out);
std::string ip_text(const RM_IP_ADDRESS& address);

// The port the adapter names by a port MAC (the MAC and two zero bytes).
HBA_NAME port_of_mac(const uint8_t mac[6]);

// The entries as the catalogue shows them, keyed by port MAC and address.
NRVTAVO_ARPEntry* make_arp_entry(const uint8_t port_mac[6], const RM_ARP_ENTRY& entry);
NRVTAVO_RouteEntry* make_route_entry(const uint8_t port_mac[6], const RM_ROUTE_ENTRY& entry);

// The ARP and route tables of the iSCSI function `fn` (whose Ethernet port is
// `ethernet_port`) and the entries the adapter reports; a failed discovery
// is logged and leaves that table empty.
void create_ip_tables(Catalogue_Build& build, const Function_View& fn, Instance* ethernet_port)
    NRV_REQUIRES_DATA_LOCK;

// The ARP (or route) table of the port `port`, or null.
template <class Entry>
Instance* ip_table_of(ProviderAgent& agent, const HBA_NAME& port) NRV_REQUIRES_DATA_LOCK;
// Inserts `entry` (taken) into its map and links it to `table`: the entry
// now owned by the map, or null (logged) when its keys exist or the link
// could not be made (the entry is not kept then).
template <class Entry>
Entry* publish_table_entry(ProviderAgent& agent, Entry* entry, Instance* table) NRV_REQUIRES_DATA_LOCK;
// Removes the entry at `index` of its map and its link to its table; false
// when it had no link (it is removed all the same).
template <class Entry>
bool withdraw_table_entry(ProviderAgent& agent, size_t index) NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
