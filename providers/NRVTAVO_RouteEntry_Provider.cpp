/*
 * Creates and deletes route entries by filling a Table_Entry_Kind with route-specific messages, a
 * parser and the library's add and delete calls, then handing it to the shared create_table_entry
 * and delete_table_entry. read_route turns an instance's text fields into the port MAC and an
 * RM_ROUTE_ENTRY. Each provider call holds a Service_Lock for its whole run.
 */
#include "providers/NRVTAVO_RouteEntry_Provider.h"

#include "access/NRV_MethodWrapper.h"
#include "providers/IP_Table_Entry.h"

namespace cimple {

namespace {

// Parses the MAC first, then the three addresses in a fixed order. The first failure logs and
// returns false, which can leave `record` partly filled.
bool read_route(const NRVTAVO_RouteEntry& e, uint8_t port_mac[6], RM_ROUTE_ENTRY& record) {
  if (e.MACAddress.is_null() || !parse_mac(e.MACAddress.value.str(), port_mac)) {
    NRV_LOG(NRV_ERR, "NRVTAVO_RouteEntry_Provider::convertMACToWWN failed");
    NRV_LOG(NRV_ERR, "NRVTAVO_ARPTable::Invalid MAC Adrress passed");
    return false;
  }
  // Pairs each text property with the record field it fills and its error message, so one loop
  // handles all three.
  const struct {
    const Property<String>& text;
    RM_IP_ADDRESS& field;
    const char* invalid;
  } addresses[] = {
      {e.Destination, record.destination, "NRVTAVO_ARPTable::Invalid destination IP Adrress passed"},
      {e.SubnetMask, record.subnetMask, "NRVTAVO_ARPTable::Invalid SubNet Mask passed"},
      {e.Gateway, record.gateway, "NRVTAVO_ARPTable::Invalid Gateway passed"},
  };
  for (const auto& a : addresses) {
    if (a.text.is_null() || !parse_ip(a.text.value.str(), a.field)) {
      NRV_LOG(NRV_ERR, "%s", a.invalid);
      return false;
    }
  }
  return true;
}

// Route settings for the shared table-entry code: error texts, the parser, make_route_entry, and
// the library's add and delete calls.
const Table_Entry_Kind<NRVTAVO_RouteEntry, RM_ROUTE_ENTRY> kRoute{
    "Invalid(NULL)) NRVTAVO_RouteEntry_Provider instance passed",
    "NRVTAVO_ARPTable::Invalid MAC Adrress passed",
    "table for the port can not be located\n",
    "Collected Route creation failed\n",
    "NRVTAVO_RouteEntry_Provider::Instance Not found",
    read_route,
    make_route_entry,
    &NRV_MethodWrapper::AddRouteEntry,
    &NRV_MethodWrapper::DeleteRouteEntry};

}  // namespace

// The lock is taken before logging and held through the whole create.
int NRVTAVO_RouteEntry_Provider::create_instance(Instance* instance) {
  const Service_Lock lock;
  NRV_LOG(NRV_DBG, "NRVTAVO_RouteEntry_Provider::create_instance()");
  return create_table_entry(lock, instance, kRoute);
}

// Same pattern as create: the whole delete runs under one lock.
int NRVTAVO_RouteEntry_Provider::delete_instance(const Instance* instance) {
  const Service_Lock lock;
  NRV_LOG(NRV_DBG, "NRVTAVO_RouteEntry::delete_instance()");
  return delete_table_entry(lock, instance, kRoute);
}

}  // namespace cimple
