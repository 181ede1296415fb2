// NRVTAVO_HelpService: the help service of each diagnostic test and GetHelp,
// which answers where a document the service lists in DocumentsAvailable
// (with the matching DocumentFormat) can be found.  The catalogue's help
// services list no document yet, so every request answers 4.
//
// Return values: 0 (DocumentInfo set); 4 a document the service does not
// list in that format; 5 a delivery or format other than 1; 33068 the path
// is not a help service of the catalogue.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_HelpService.h"

namespace cimple {

class NRVTAVO_HelpService_Provider : public Catalogue_Provider<NRVTAVO_HelpService> {
 public:
  static std::span<const Method_Entry<NRVTAVO_HelpService_Provider>> methods();
  int GetHelp(const Instance* self, Instance* call);
};

}  // namespace cimple
