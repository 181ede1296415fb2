/*
 * Implements the create and delete shared by the ARP and route entry providers, each run under a
 * held Service_Lock. A Table_Entry_Kind supplies the function pointers that read the request,
 * build the catalogue entry and call the library; this code does the lookups, the port check and
 * the linking. Create checks the catalogue before calling the library and publishes the entry only
 * after the library accepts the record. Delete removes the record from the library first, then
 * withdraws the catalogue entry by its map index.
 */
#include "providers/IP_Table_Entry.h"

#include "access/NRV_Common.h"
#include "access/NRV_MethodWrapper.h"
#include "framework/Provider.h"
#include "logging/Log.h"
#include "schema/NRVTAVO_EthernetPort.h"

namespace cimple {

namespace {

// Whether the catalogue has an Ethernet port named `port`.
bool port_known(const Service_Lock& lock, const HBA_NAME& port) {
  // The port name is compared in plain-text form, case-insensitively, with each port's DeviceID; a
  // port whose DeviceID is null never matches.
  char text[kHbaNamePlainSize];
  HBAName2string(port, text);
  const Instance_Map& ports = lock.map<NRVTAVO_EthernetPort>();
  for (size_t i = 0; i < ports.size(); ++i) {
    const auto* p = static_cast<const NRVTAVO_EthernetPort*>(ports[i]);
    if (!p->DeviceID.is_null() && p->DeviceID.value.equal_nocase(text)) return true;
  }
  return false;
}

}  // namespace

template <class Entry, class Record>
int create_table_entry(const Service_Lock& lock, Instance* instance, const Table_Entry_Kind<Entry, Record>& kind) {
  // The static_cast below depends on this meta-class test, so a null instance or one of another
  // class is refused first.
  if (instance == nullptr || instance->meta_class != &Entry::static_meta_class) {
    NRV_LOG(NRV_ERR, "%s", kind.null_instance);
    return CREATE_INSTANCE_FAILED;
  }
  auto& request = *static_cast<Entry*>(instance);
  uint8_t mac[6];
  Record record{};
  if (!kind.read(request, mac, record)) return CREATE_INSTANCE_INVALID_PARAMETER;
  Entry* entry = kind.make(mac, record);
  // The InstanceID goes back into the request before the checks below, so the request carries it
  // even when a later step refuses.
  request.InstanceID = entry->InstanceID;
  // The duplicate test needs the entry freshly made, because make derives its keys; each refusal
  // from here up to publishing destroys that entry.
  if (lock.find<Entry>(entry) != nullptr) {
    destroy(entry);
    return CREATE_INSTANCE_DUPLICATE;
  }
  const HBA_NAME port = port_of_mac(mac);
  if (!port_known(lock, port)) {
    destroy(entry);
    NRV_LOG(NRV_ERR, "%s", kind.bad_port);
    return CREATE_INSTANCE_INVALID_PARAMETER;
  }
  Instance* table = ip_table_of<Entry>(lock.agent(), port);
  if (table == nullptr) {
    destroy(entry);
    NRV_LOG(NRV_ERR, "%s", kind.no_table);
    return CREATE_INSTANCE_FAILED;
  }
  // The library is reached only after the port and its table were found, so an unknown port never
  // touches the adapter.
  const RM_STATUS status = kind.add(port, record);
  if (status != RM_STATUS_SUCCESS) {
    destroy(entry);
    NRV_MethodWrapper::logStatus(status);
    return CREATE_INSTANCE_FAILED;
  }
  if (publish_table_entry(lock.agent(), entry, table) == nullptr) {
    NRV_LOG(NRV_ERR, "%s", kind.link_failed);
    return CREATE_INSTANCE_FAILED;
  }
  return CREATE_INSTANCE_OK;
}

template <class Entry, class Record>
int delete_table_entry(const Service_Lock& lock, const Instance* instance, const Table_Entry_Kind<Entry, Record>& kind) {
  // The same lock is held for the whole call, so the map index found here still names the entry
  // when it is withdrawn below.
  const long at = instance == nullptr ? -1 : lock.map<Entry>().find(instance);
  if (at < 0) {
    NRV_LOG(NRV_ERR, "%s", kind.not_found);
    return DELETE_INSTANCE_NOT_FOUND;
  }
  const auto& entry = *static_cast<const Entry*>(lock.map<Entry>()[static_cast<size_t>(at)]);
  uint8_t mac[6];
  Record record{};
  if (!kind.read(entry, mac, record)) return DELETE_INSTANCE_NOT_FOUND;
  // The library removal comes first; if it is refused, the catalogue entry stays where it is.
  if (kind.remove(port_of_mac(mac), record) != RM_STATUS_SUCCESS) return DELETE_INSTANCE_FAILED;
  return withdraw_table_entry<Entry>(lock.agent(), static_cast<size_t>(at)) ? DELETE_INSTANCE_OK
                                                                            : DELETE_INSTANCE_FAILED;
}

// These instantiations cover the ARP and route kinds.
template int create_table_entry(const Service_Lock&, Instance*, const Table_Entry_Kind<NRVTAVO_ARPEntry, RM_ARP_ENTRY>&);
template int delete_table_entry(const Service_Lock&, const Instance*,
                                const Table_Entry_Kind<NRVTAVO_ARPEntry, RM_ARP_ENTRY>&);
template int create_table_entry(const Service_Lock&, Instance*,
                                const Table_Entry_Kind<NRVTAVO_RouteEntry, RM_ROUTE_ENTRY>&);
template int delete_table_entry(const Service_Lock&, const Instance*,
                                const Table_Entry_Kind<NRVTAVO_RouteEntry, RM_ROUTE_ENTRY>&);

}  // namespace cimple
