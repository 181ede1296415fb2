/*
 * Serves the creation and deletion of ARP entries by describing the ARP kind once and handing it
 * to the shared table-entry code. The description is a constant holding the log texts, a request
 * reader, the entry maker and the library's add and delete calls. Each call holds a Service_Lock
 * for its whole run.
 */
#include "providers/NRVTAVO_ARPEntry_Provider.h"

#include "access/NRV_MethodWrapper.h"
#include "providers/IP_Table_Entry.h"

namespace cimple {

namespace {

// The port MAC, the destination MAC and the destination IP are read in that order, and reading
// stops at the first bad one after its log line; the last two fill the library record directly.
bool read_arp(const NRVTAVO_ARPEntry& e, uint8_t port_mac[6], RM_ARP_ENTRY& record) {
  if (e.MACAddress.is_null() || !parse_mac(e.MACAddress.value.str(), port_mac)) {
    NRV_LOG(NRV_ERR, "Invalid MAC addr specified");
    return false;
  }
  if (e.DesMACAddress.is_null() || !parse_mac(e.DesMACAddress.value.str(), record.macAddress)) {
    NRV_LOG(NRV_ERR, "Invalid destination MAC addr specified");
    return false;
  }
  if (e.DesIPAddress.is_null() || !parse_ip(e.DesIPAddress.value.str(), record.ipAddress)) {
    NRV_LOG(NRV_ERR, "NRVTAVO_ARPTable::Invalid IP Adrress passed");
    return false;
  }
  return true;
}

// The initialiser follows the member order of Table_Entry_Kind: five texts, then read, make, add
// and remove.
const Table_Entry_Kind<NRVTAVO_ARPEntry, RM_ARP_ENTRY> kArp{
    "Invalid(NULL)) NRVTAVO_ARPEntry_Provider instance passed",
    "Invalid MAC addr specified",
    "table could not be located\n",
    "collected ARP entry creation failed\n",
    "Instance Not found ",
    read_arp,
    make_arp_entry,
    &NRV_MethodWrapper::AddARPEntry,
    &NRV_MethodWrapper::DeleteARPEntry};

}  // namespace

int NRVTAVO_ARPEntry_Provider::create_instance(Instance* instance) {
  const Service_Lock lock;
  NRV_LOG(NRV_DBG, "Entering NRVTAVO_ARPEntry_Provider::create_instance()");
  return create_table_entry(lock, instance, kArp);
}

int NRVTAVO_ARPEntry_Provider::delete_instance(const Instance* instance) {
  const Service_Lock lock;
  NRV_LOG(NRV_DBG, "NRVTAVO_ARPEntry_Provider::delete_instance()");
  return delete_table_entry(lock, instance, kArp);
}

}  // namespace cimple
