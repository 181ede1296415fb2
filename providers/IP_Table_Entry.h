// What the ARP and route entry providers share: a create and a delete of a
// table entry, written once over the two kinds (the texts each logs, and
// how each reads its request into the library's record, stay with its
// provider).
// - create: the port MAC and the addresses are read first (82 when one is
//   no MAC or no literal address, or the MAC names no port of the
//   catalogue); an entry the catalogue holds answers 80;
//   a port without such a table, a refused library call or a refused link
//   84; otherwise the entry joins the port's table with the catalogue's
//   InstanceID (the path the client gets back) and 0.
// - delete: an entry the catalogue lacks answers 90 before the library is
//   called; a refused library call 93; otherwise it leaves its table, 0.
//
// Contract: the service prologue (Service_Lock) is held for the whole call.
#pragma once

#include <string>

#include "access/RM_Types.h"
#include "agent/Catalogue_IP_Tables.h"
#include "agent/Service_Lock.h"

namespace cimple {

// The texts of one kind of entry, and its library calls.
template <class Entry, class Record>
struct Table_Entry_Kind {
  const char* null_instance;   // create: no instance
  const char* bad_port;        // create: MACAddress names no port
  const char* no_table;        // create: the port has no such table
  const char* link_failed;     // create: the entry could not join its table
  const char* not_found;       // delete: the catalogue holds no such entry
  // Reads a request into the port MAC and the library's record; false after
  // logging why (a bad MAC or address).
  bool (*read)(const Entry& request, uint8_t port_mac[6], Record& record);
  Entry* (*make)(const uint8_t port_mac[6], const Record& record);
  RM_STATUS (*add)(const HBA_NAME& port, const Record& record);
  RM_STATUS (*remove)(const HBA_NAME& port, const Record& record);
};

template <class Entry, class Record>
int create_table_entry(const Service_Lock& lock, Instance* instance, const Table_Entry_Kind<Entry, Record>& kind);
template <class Entry, class Record>
int delete_table_entry(const Service_Lock& lock, const Instance* instance, const Table_Entry_Kind<Entry, Record>& kind);

}  // namespace cimple
