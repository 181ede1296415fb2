/*
 * Implements an in-memory CMPI broker for adapter tests. Each encapsulated CMPI type is a struct
 * that derives from its CMPI struct plus Counted, and has a static function table; the factories
 * point hdl at the object and ft at that table. Named values live in Entries vectors that own deep
 * copies made by store() and copy_data() and freed by drop_data(). Getters hand back stored
 * CMPIData without cloning, and string getters return strings owned by the parent's Scratch.
 * Broker and Result record what a provider calls and returns, and g_live lets tests check for
 * leaked objects through live_objects().
 */
#include "tests/adapter/Fake_Broker.h"

#include <strings.h>

#include <atomic>
#include <cstring>
#include <set>

// The tables fill only the slots the adapter calls; the rest stay null.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fake {

namespace {

// Raised by every Counted constructor and lowered by every destructor. It is atomic so that
// objects made or dropped on different threads still leave an exact count.
std::atomic<int> g_live{0};

CMPIStatus ok() { return CMPIStatus{CMPI_RC_OK, nullptr}; }
CMPIStatus fail(CMPIrc rc) { return CMPIStatus{rc, nullptr}; }
// Status out-parameters may be null, so every getter reports through this instead of writing
// through rc directly.
void set_rc(CMPIStatus* rc, CMPIrc code) {
  if (rc) *rc = CMPIStatus{code, nullptr};
}

// Every fake object derives from this to be counted.
struct Counted {
  Counted() { ++g_live; }
  // Copying is disabled for every derived fake object, so duplicates come only from the clone
  // functions, which build fresh counted objects.
  Counted(const Counted&) = delete;
  virtual ~Counted() { --g_live; }
};

struct FString : CMPIString, Counted {
  // Owns the characters; hdl points into this buffer, which is never modified after construction.
  std::string text;
  explicit FString(const char* s);
};

// Strings the broker hands out from getters live as long as their parent.
struct Scratch {
  std::vector<std::unique_ptr<FString>> strings;
  // Each call adds a new FString, even for repeated reads of the same value, and each one stays
  // counted in g_live until the parent is destroyed. Callers must not release what this returns.
  CMPIString* keep(const std::string& s) {
    strings.push_back(std::make_unique<FString>(s.c_str()));
    return strings.back().get();
  }
};

// Declared ahead because store() and the FArray destructor need them, while their bodies need the
// clone and release functions of every type defined below.
CMPIData copy_data(const CMPIData& data);
void drop_data(CMPIData& data);

using Entries = std::vector<std::pair<std::string, CMPIData>>;

// Linear search that compares names case-insensitively and returns the first match, so "Name"
// finds an entry stored as "NAME". The pointer is valid only until the vector grows.
CMPIData* find_entry(Entries& entries, const char* name) {
  for (auto& [key, data] : entries)
    if (strcasecmp(key.c_str(), name) == 0) return &data;
  return nullptr;
}

// Stores a deep copy of value under name; the caller keeps ownership of what it passed. A matching
// name, in any case, is replaced in place, keeping the first spelling and position. A null value
// stores a null entry of the given type.
void store(Entries& entries, const char* name, const CMPIValue* value, CMPIType type) {
  CMPIData data{type, CMPI_goodValue, {}};
  if (value == nullptr) data.state = CMPI_nullValue;
  else if (type != CMPI_chars) data.value = *value;  // chars may be shorter than a CMPIValue
  if (type == CMPI_chars) {  // the value pointer is the text, as CIMOMs read it; kept as a string
    // Text is stored as CMPI_string, so readers never see CMPI_chars. For "abc" the entry becomes
    // {CMPI_string, good, FString("abc")}; a null value leaves a null string with null state.
    data.type = CMPI_string;
    data.value.string = value ? new_string(reinterpret_cast<const char*>(value)) : nullptr;
  } else {
    // Clones any encapsulated object so the entry owns its own copy; null entries pass through
    // copy_data unchanged.
    data = copy_data(data);
  }
  if (CMPIData* old = find_entry(entries, name)) {
    // The replaced value is released first, so overwriting a key does not leave its old object
    // counted.
    drop_data(*old);
    *old = data;
  } else {
    entries.emplace_back(name, data);
  }
}

// Releases every owned value before clearing, so dropping a container leaves none of its objects
// counted.
void drop_all(Entries& entries) {
  for (auto& [key, data] : entries) drop_data(data);
  entries.clear();
}

// Type CMPI_null with state CMPI_notFound, which text_of() and callers treat as absent.
CMPIData not_found() { return CMPIData{CMPI_null, CMPI_notFound, {}}; }

// Index lookup shared by paths, instances and args. The name comes from the parent's Scratch, and
// the returned data is a shallow copy whose objects stay owned by the container. An index at or
// past the end gives not_found and CMPI_RC_ERR_NO_SUCH_PROPERTY.
CMPIData entry_at(Entries& entries, Scratch& scratch, CMPICount i, CMPIString** name, CMPIStatus* rc) {
  if (i >= entries.size()) {
    set_rc(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
    return not_found();
  }
  if (name) *name = scratch.keep(entries[i].first);
  set_rc(rc, CMPI_RC_OK);
  return entries[i].second;
}

// --- strings ---------------------------------------------------------------------

CMPIStatus string_release(CMPIString* s) {
  delete static_cast<FString*>(s);
  return ok();
}
CMPIString* string_clone(const CMPIString* s, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  // Builds an independent string from the text, so releasing either string leaves the other
  // intact.
  return new FString(static_cast<const FString*>(s)->text.c_str());
}
const char* string_chars(const CMPIString* s, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  return static_cast<const FString*>(s)->text.c_str();
}
// Version 100 table in CMPIStringFT order: release, clone, then the character accessor.
const CMPIStringFT kStringFT = {100, string_release, string_clone, string_chars};

FString::FString(const char* s) : text(s ? s : "") {
  // hdl points at the owned buffer, so code that reads hdl as a char pointer sees the text.
  hdl = const_cast<char*>(text.c_str());
  ft = &kStringFT;
}

// --- datetimes -------------------------------------------------------------------

struct FDateTime : CMPIDateTime, Counted {
  // Held exactly as given; nothing is parsed or validated.
  std::string text;
  Scratch scratch;
};
CMPIStatus datetime_release(CMPIDateTime* d) {
  delete static_cast<FDateTime*>(d);
  return ok();
}
CMPIDateTime* datetime_clone(const CMPIDateTime* d, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  // Only the text is copied; the source's Scratch strings stay with the source.
  return new_datetime(static_cast<const FDateTime*>(d)->text.c_str());
}
CMPIString* datetime_string(const CMPIDateTime* d, CMPIStatus* rc) {
  auto* f = const_cast<FDateTime*>(static_cast<const FDateTime*>(d));
  set_rc(rc, CMPI_RC_OK);
  // Each call adds one string to this datetime's Scratch, and that string lives until the datetime
  // is released.
  return f->scratch.keep(f->text);
}
CMPIBoolean datetime_interval(const CMPIDateTime* d, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  const std::string& t = static_cast<const FDateTime*>(d)->text;
  // CIM datetime strings are 25 characters long, and intervals carry ':' at index 21 where
  // timestamps carry a UTC offset sign. "00000001020304.000000:000" is an interval; text of any
  // other length is not.
  return t.size() == 25 && t[21] == ':';
}
// The binary-format slot is left null; the string form is the only representation kept.
const CMPIDateTimeFT kDateTimeFT = {100, datetime_release, datetime_clone, nullptr, datetime_string,
                                    datetime_interval};

// --- arrays ----------------------------------------------------------------------

struct FArray : CMPIArray, Counted {
  // The type the array was made with, which may be CMPI_chars even though its elements are then
  // held as CMPI_string.
  CMPIType type;
  std::vector<CMPIData> elements;
  ~FArray() override {
    // Every element is released, including objects that array_set adopted without cloning.
    for (CMPIData& e : elements) drop_data(e);
  }
};
CMPIStatus array_release(CMPIArray* a) {
  delete static_cast<FArray*>(a);
  return ok();
}
CMPIArray* array_clone(const CMPIArray* a, CMPIStatus* rc) {
  auto* src = static_cast<const FArray*>(a);
  // new_array fills the copy with null elements, so overwriting them without dropping releases
  // nothing, and each source element is deep-cloned.
  auto* copy = static_cast<FArray*>(new_array(static_cast<CMPICount>(src->elements.size()), src->type));
  for (size_t i = 0; i < src->elements.size(); ++i) copy->elements[i] = copy_data(src->elements[i]);
  set_rc(rc, CMPI_RC_OK);
  return copy;
}
CMPICount array_size(const CMPIArray* a, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  return static_cast<CMPICount>(static_cast<const FArray*>(a)->elements.size());
}
CMPIType array_type(const CMPIArray* a, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  return static_cast<const FArray*>(a)->type;
}
// Returns a shallow copy; the element's object stays owned by the array.
CMPIData array_at(const CMPIArray* a, CMPICount i, CMPIStatus* rc) {
  auto* f = static_cast<const FArray*>(a);
  if (i >= f->elements.size()) {
    set_rc(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
    return not_found();
  }
  set_rc(rc, CMPI_RC_OK);
  return f->elements[i];
}
// Checks run in order: index first, then the exact type, before the old element is dropped. The
// type must equal the array's own, so a CMPI_chars array accepts only CMPI_chars, and a
// CMPI_string array accepts only CMPI_string.
CMPIStatus array_set(const CMPIArray* a, CMPICount i, const CMPIValue* value, CMPIType type) {
  auto* f = const_cast<FArray*>(static_cast<const FArray*>(a));
  if (i >= f->elements.size()) return fail(CMPI_RC_ERR_NO_SUCH_PROPERTY);
  // As OpenPegasus: only the array's own type (C strings only into an array made for them).
  if (type != f->type) return fail(CMPI_RC_ERR_TYPE_MISMATCH);
  drop_data(f->elements[i]);
  // A non-null encapsulated value is stored as the very object passed in, not a clone. From then
  // on the array releases it when the element is replaced or the array dies.
  if (value != nullptr && (type & CMPI_ENC) && type != CMPI_chars) {
    f->elements[i] = CMPIData{type, CMPI_goodValue, *value};  // the element itself, as CIMOMs keep it
    return ok();
  }
  // Scalars, text and null values go through store() on a throwaway list, so they get the same
  // conversion and copying as named entries. The stored element then takes over ownership. For
  // example, CMPI_chars "abc" becomes an owned CMPI_string element.
  Entries one;
  store(one, "e", value, type);
  f->elements[i] = one[0].second;
  return ok();
}
const CMPIArrayFT kArrayFT = {100, array_release, array_clone, array_size, array_type, array_at, array_set};

// --- object paths ----------------------------------------------------------------

struct FPath : CMPIObjectPath, Counted {
  // ns and cn are plain text; keys own deep copies of every key value.
  std::string ns, cn;
  Entries keys;
  Scratch scratch;
  ~FPath() override { drop_all(keys); }
};
// CMPI passes const handles even to mutators, so the fake casts constness away to update its own
// state.
FPath* as_path(const CMPIObjectPath* p) { return const_cast<FPath*>(static_cast<const FPath*>(p)); }
CMPIStatus path_release(CMPIObjectPath* p) {
  delete as_path(p);
  return ok();
}
CMPIObjectPath* path_clone(const CMPIObjectPath* p, CMPIStatus* rc) {
  FPath* src = as_path(p);
  // Copies the namespace, class name and deep copies of every key; the Scratch strings are not
  // carried over.
  auto* copy = as_path(new_path(src->ns.c_str(), src->cn.c_str()));
  for (auto& [name, data] : src->keys) copy->keys.emplace_back(name, copy_data(data));
  set_rc(rc, CMPI_RC_OK);
  return copy;
}
CMPIStatus path_set_ns(const CMPIObjectPath* p, const char* ns) {
  // A null namespace is stored as empty text.
  as_path(p)->ns = ns ? ns : "";
  return ok();
}
CMPIString* path_get_ns(const CMPIObjectPath* p, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  return as_path(p)->scratch.keep(as_path(p)->ns);
}
CMPIString* path_get_cn(const CMPIObjectPath* p, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  return as_path(p)->scratch.keep(as_path(p)->cn);
}
CMPIStatus path_add_key(const CMPIObjectPath* p, const char* name, const CMPIValue* value, CMPIType type) {
  store(as_path(p)->keys, name, value, type);
  return ok();
}
CMPIData path_get_key(const CMPIObjectPath* p, const char* name, CMPIStatus* rc) {
  CMPIData* d = find_entry(as_path(p)->keys, name);
  set_rc(rc, d ? CMPI_RC_OK : CMPI_RC_ERR_NO_SUCH_PROPERTY);
  return d ? *d : not_found();
}
CMPIData path_key_at(const CMPIObjectPath* p, CMPICount i, CMPIString** name, CMPIStatus* rc) {
  return entry_at(as_path(p)->keys, as_path(p)->scratch, i, name, rc);
}
CMPICount path_key_count(const CMPIObjectPath* p, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  return static_cast<CMPICount>(as_path(p)->keys.size());
}
// The slots for setting or getting the host name and for setting the class name are left null.
const CMPIObjectPathFT kPathFT = {100,          path_release, path_clone,   path_set_ns,    path_get_ns,
                                  nullptr,      nullptr,      nullptr,      path_get_cn,    path_add_key,
                                  path_get_key, path_key_at,  path_key_count};

// --- instances -------------------------------------------------------------------

struct FInstance : CMPIInstance, Counted {
  // The instance always holds a path of its own, cloned or freshly made by new_instance(), and
  // releases it in the destructor.
  FPath* path = nullptr;  // owned
  Entries properties;
  bool filtered = false;
  // wanted applies only while filtered is true; it holds lower-cased property and key names, so
  // lookups here ignore case.
  std::set<std::string> wanted;  // lower-case names, keys included
  Scratch scratch;
  ~FInstance() override {
    drop_all(properties);
    if (path) path_release(path);
  }
};
FInstance* as_instance(const CMPIInstance* i) { return const_cast<FInstance*>(static_cast<const FInstance*>(i)); }
// Lower-cases byte by byte; the unsigned char cast keeps tolower defined for bytes above 127.
// "ElementName" becomes "elementname".
std::string lower(const char* s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}
CMPIStatus instance_release(CMPIInstance* i) {
  delete as_instance(i);
  return ok();
}
CMPIInstance* instance_clone(const CMPIInstance* i, CMPIStatus* rc) {
  FInstance* src = as_instance(i);
  // new_instance() clones src->path, so the copy owns a separate path.
  auto* copy = as_instance(new_instance(src->path));
  for (auto& [name, data] : src->properties) copy->properties.emplace_back(name, copy_data(data));
  // The filter travels with the clone, so later sets on the copy are filtered the same way.
  copy->filtered = src->filtered;
  copy->wanted = src->wanted;
  set_rc(rc, CMPI_RC_OK);
  return copy;
}
CMPIData instance_get(const CMPIInstance* i, const char* name, CMPIStatus* rc) {
  CMPIData* d = find_entry(as_instance(i)->properties, name);
  set_rc(rc, d ? CMPI_RC_OK : CMPI_RC_ERR_NO_SUCH_PROPERTY);
  return d ? *d : not_found();
}
CMPIData instance_at(const CMPIInstance* i, CMPICount n, CMPIString** name, CMPIStatus* rc) {
  return entry_at(as_instance(i)->properties, as_instance(i)->scratch, n, name, rc);
}
CMPICount instance_count(const CMPIInstance* i, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  return static_cast<CMPICount>(as_instance(i)->properties.size());
}
CMPIStatus instance_set(const CMPIInstance* i, const char* name, const CMPIValue* value, CMPIType type) {
  FInstance* f = as_instance(i);
  // While filtered, a name outside wanted is silently skipped but still reports OK. With
  // properties {"Name"} and keys {"ID"}, setting "id" is stored and "Caption" is dropped.
  if (f->filtered && !f->wanted.count(lower(name))) return ok();  // filtered out, as a CIMOM does
  store(f->properties, name, value, type);
  return ok();
}
CMPIObjectPath* instance_path(const CMPIInstance* i, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  // Returns the owned path itself, not a clone, so callers must not release it.
  return as_instance(i)->path;
}
// A null property list leaves the instance unfiltered. An empty list filters out everything except
// the keys. Names accumulate across calls, because wanted is never cleared, and keys may be null.
CMPIStatus instance_filter(const CMPIInstance* i, const char** properties, const char** keys) {
  FInstance* f = as_instance(i);
  if (properties == nullptr) return ok();
  f->filtered = true;
  for (const char** p = properties; *p; ++p) f->wanted.insert(lower(*p));
  for (const char** k = keys; k && *k; ++k) f->wanted.insert(lower(*k));
  return ok();
}
const CMPIInstanceFT kInstanceFT = {100,          instance_release, instance_clone, instance_get,
                                    instance_at,  instance_count,   instance_set,   instance_path,
                                    instance_filter};

// --- arguments -------------------------------------------------------------------

struct FArgs : CMPIArgs, Counted {
  Entries args;
  Scratch scratch;
  ~FArgs() override { drop_all(args); }
};
FArgs* as_args(const CMPIArgs* a) { return const_cast<FArgs*>(static_cast<const FArgs*>(a)); }
CMPIStatus args_release(CMPIArgs* a) {
  delete as_args(a);
  return ok();
}
CMPIStatus args_add(const CMPIArgs* a, const char* name, const CMPIValue* value, CMPIType type) {
  store(as_args(a)->args, name, value, type);
  return ok();
}
CMPIData args_get(const CMPIArgs* a, const char* name, CMPIStatus* rc) {
  CMPIData* d = find_entry(as_args(a)->args, name);
  set_rc(rc, d ? CMPI_RC_OK : CMPI_RC_ERR_NO_SUCH_PROPERTY);
  return d ? *d : not_found();
}
CMPIData args_at(const CMPIArgs* a, CMPICount i, CMPIString** name, CMPIStatus* rc) {
  return entry_at(as_args(a)->args, as_args(a)->scratch, i, name, rc);
}
CMPICount args_count(const CMPIArgs* a, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  return static_cast<CMPICount>(as_args(a)->args.size());
}
// The clone slot is left null.
const CMPIArgsFT kArgsFT = {100, args_release, nullptr, args_add, args_get, args_at, args_count};

// --- contexts --------------------------------------------------------------------

struct FContext : CMPIContext, Counted {
  Entries entries;
  ~FContext() override { drop_all(entries); }
};
CMPIStatus context_release(CMPIContext* c) {
  delete static_cast<FContext*>(c);
  return ok();
}
CMPIData context_get(const CMPIContext* c, const char* name, CMPIStatus* rc) {
  auto* f = const_cast<FContext*>(static_cast<const FContext*>(c));
  CMPIData* d = find_entry(f->entries, name);
  set_rc(rc, d ? CMPI_RC_OK : CMPI_RC_ERR_NO_SUCH_PROPERTY);
  return d ? *d : not_found();
}
// Only release and entry lookup by name are provided; clone and the remaining slots are null.
const CMPIContextFT kContextFT = {100, context_release, nullptr, context_get};

// --- enumerations ----------------------------------------------------------------

struct FEnumeration : CMPIEnumeration, Counted {
  std::vector<CMPIData> items;
  // A cursor into items that only moves forward, one step per enum_next().
  size_t next = 0;
  ~FEnumeration() override {
    for (CMPIData& d : items) drop_data(d);
  }
};
FEnumeration* as_enum(const CMPIEnumeration* e) {
  return const_cast<FEnumeration*>(static_cast<const FEnumeration*>(e));
}
CMPIStatus enum_release(CMPIEnumeration* e) {
  delete as_enum(e);
  return ok();
}
// Hands out each item once, as a shallow copy that the enumeration still owns. Past the end it
// returns not_found with CMPI_RC_NO_MORE_ELEMENTS.
CMPIData enum_next(const CMPIEnumeration* e, CMPIStatus* rc) {
  FEnumeration* f = as_enum(e);
  if (f->next >= f->items.size()) {
    set_rc(rc, CMPI_RC_NO_MORE_ELEMENTS);
    return not_found();
  }
  set_rc(rc, CMPI_RC_OK);
  return f->items[f->next++];
}
CMPIBoolean enum_has_next(const CMPIEnumeration* e, CMPIStatus* rc) {
  set_rc(rc, CMPI_RC_OK);
  return as_enum(e)->next < as_enum(e)->items.size();
}
const CMPIEnumerationFT kEnumerationFT = {100, enum_release, nullptr, enum_next, enum_has_next};

// --- deep copies -----------------------------------------------------------------

CMPIData copy_data(const CMPIData& data) {
  CMPIData copy = data;
  if (data.state & CMPI_nullValue) return copy;
  if (data.type & CMPI_ARRAY) {
    if (data.value.array) copy.value.array = array_clone(data.value.array, nullptr);
  } else if (data.type == CMPI_string) {
    if (data.value.string) copy.value.string = string_clone(data.value.string, nullptr);
  } else if (data.type == CMPI_dateTime) {
    if (data.value.dateTime) copy.value.dateTime = datetime_clone(data.value.dateTime, nullptr);
  } else if (data.type == CMPI_ref) {
    if (data.value.ref) copy.value.ref = path_clone(data.value.ref, nullptr);
  } else if (data.type == CMPI_instance) {
    if (data.value.inst) copy.value.inst = instance_clone(data.value.inst, nullptr);
  }
  return copy;
}

// Releases the owned object, if there is one, and then marks the data null, so dropping it a
// second time releases nothing. The type is kept.
void drop_data(CMPIData& data) {
  if (!(data.state & CMPI_nullValue)) {
    if (data.type & CMPI_ARRAY) {
      if (data.value.array) array_release(data.value.array);
    } else if (data.type == CMPI_string) {
      if (data.value.string) string_release(data.value.string);
    } else if (data.type == CMPI_dateTime) {
      if (data.value.dateTime) datetime_release(data.value.dateTime);
    } else if (data.type == CMPI_ref) {
      if (data.value.ref) path_release(data.value.ref);
    } else if (data.type == CMPI_instance) {
      if (data.value.inst) instance_release(data.value.inst);
    }
  }
  data.state = CMPI_nullValue;
}

}  // namespace

// --- public factories -------------------------------------------------------------

int live_objects() { return g_live.load(); }

// The caller owns the result; null text gives an empty string.
CMPIString* new_string(const char* text) { return new FString(text); }

CMPIObjectPath* new_path(const char* name_space, const char* class_name) {
  auto* p = new FPath;
  // Every fake points hdl at itself, so table functions can cast either the handle or the struct.
  p->hdl = p;
  p->ft = &kPathFT;
  p->ns = name_space ? name_space : "";
  p->cn = class_name ? class_name : "";
  return p;
}

CMPIInstance* new_instance(const CMPIObjectPath* path) {
  auto* i = new FInstance;
  i->hdl = i;
  i->ft = &kInstanceFT;
  // The given path is cloned, so the caller keeps its own; a null path gives an empty namespace
  // and class.
  i->path = path ? as_path(path_clone(path, nullptr)) : as_path(new_path("", ""));
  return i;
}

CMPIArgs* new_args() {
  auto* a = new FArgs;
  a->hdl = a;
  a->ft = &kArgsFT;
  return a;
}

CMPIArray* new_array(CMPICount size, CMPIType type) {
  auto* a = new FArray;
  a->hdl = a;
  a->ft = &kArrayFT;
  a->type = type;
  // An array made for CMPI_chars holds CMPI_string elements while keeping CMPI_chars as its type.
  // new_array(3, CMPI_chars) gives three null string elements, and array_type reports CMPI_chars.
  const CMPIType held = type == CMPI_chars ? CMPIType(CMPI_string) : type;
  a->elements.assign(size, CMPIData{held, CMPI_nullValue, {}});
  return a;
}

CMPIDateTime* new_datetime(const char* text) {
  auto* d = new FDateTime;
  d->hdl = d;
  d->ft = &kDateTimeFT;
  d->text = text ? text : "";
  return d;
}

CMPIContext* new_context(const char* principal) {
  auto* c = new FContext;
  c->hdl = c;
  c->ft = &kContextFT;
  if (principal) {
    // The principal text passes as the value pointer with CMPI_chars, so the context stores it as
    // an owned CMPI_string; a null principal leaves the context empty.
    store(c->entries, CMPIPrincipal, reinterpret_cast<const CMPIValue*>(principal), CMPI_chars);
  }
  return c;
}

std::string text_of(const CMPIData& data) {
  // Null or missing data, and any type other than text, read as empty.
  if (data.state & (CMPI_nullValue | CMPI_notFound)) return "";
  if (data.type == CMPI_string && data.value.string) return static_cast<FString*>(data.value.string)->text;
  if (data.type == CMPI_chars && data.value.chars) return data.value.chars;
  return "";
}

void add_string_key(const CMPIObjectPath* path, const char* name, const char* value) {
  // The text itself is passed as the value pointer, which is how store() reads CMPI_chars.
  path_add_key(path, name, reinterpret_cast<const CMPIValue*>(value), CMPI_chars);
}

void set_string_property(const CMPIInstance* instance, const char* name, const char* value) {
  // Goes through instance_set, so a filter set on the instance can discard the property.
  instance_set(instance, name, reinterpret_cast<const CMPIValue*>(value), CMPI_chars);
}

std::string class_of(const CMPIObjectPath* path) { return as_path(path)->cn; }
std::string name_space_of(const CMPIObjectPath* path) { return as_path(path)->ns; }
// These helpers pass no status. The data they return stays owned by its container, and path_of
// returns the instance's own path.
CMPIData property_of(const CMPIInstance* instance, const char* name) { return instance_get(instance, name, nullptr); }
CMPIData key_of(const CMPIObjectPath* path, const char* name) { return path_get_key(path, name, nullptr); }
CMPIData arg_of(const CMPIArgs* args, const char* name) { return args_get(args, name, nullptr); }
const CMPIObjectPath* path_of(const CMPIInstance* instance) { return as_instance(instance)->path; }

// --- results ------------------------------------------------------------------------

struct Result_Access {
  // The CMPIResult's hdl is the owning Result, as set in its constructor.
  static Returned& of(const CMPIResult* r) { return static_cast<Result*>(r->hdl)->returned_; }
  static CMPIStatus return_data(const CMPIResult* r, const CMPIValue* value, CMPIType type) {
    Entries one;
    // Converted and copied exactly as store() does for named entries, so text arrives as an owned
    // CMPI_string.
    store(one, "d", value, type);
    of(r).data.push_back(one[0].second);
    return ok();
  }
  static CMPIStatus return_instance(const CMPIResult* r, const CMPIInstance* i) {
    if (i == nullptr) return fail(CMPI_RC_ERR_INVALID_PARAMETER);
    // The instance is cloned so the provider may release its own. The live count is taken after
    // the clone, so it includes it.
    of(r).instances.push_back(instance_clone(i, nullptr));
    of(r).live_at_return.push_back(live_objects());
    return ok();
  }
  static CMPIStatus return_path(const CMPIResult* r, const CMPIObjectPath* p) {
    if (p == nullptr) return fail(CMPI_RC_ERR_INVALID_PARAMETER);
    of(r).paths.push_back(path_clone(p, nullptr));
    of(r).live_at_return.push_back(live_objects());
    return ok();
  }
  static CMPIStatus return_done(const CMPIResult* r) {
    // Counts calls rather than setting a flag, so tests can spot a provider that reports done
    // twice.
    ++of(r).done;
    return ok();
  }
};

namespace {
// Release, clone and error reporting are left null.
const CMPIResultFT kResultFT = {100,
                                nullptr,
                                nullptr,
                                Result_Access::return_data,
                                Result_Access::return_instance,
                                Result_Access::return_path,
                                Result_Access::return_done,
                                nullptr};
}  // namespace

Result::Result() : result_{this, &kResultFT} {}

// Releases every clone and copy collected by the returns.
Result::~Result() {
  for (CMPIInstance* i : returned_.instances) instance_release(i);
  for (CMPIObjectPath* p : returned_.paths) path_release(p);
  for (CMPIData& d : returned_.data) drop_data(d);
}

// --- broker ---------------------------------------------------------------------------

struct Broker_Access {
  static Broker& of(const CMPIBroker* b) { return *static_cast<Broker*>(b->hdl); }

  // Each call makes a new context with principal "attached"; the Broker keeps it and releases it
  // in its destructor.
  static CMPIContext* prepare(const CMPIBroker* b, const CMPIContext*) {
    Broker& broker = of(b);
    ++broker.prepared;
    broker.attach_contexts_.push_back(new_context("attached"));
    return broker.attach_contexts_.back();
  }
  static CMPIStatus attach(const CMPIBroker* b, const CMPIContext*) {
    ++of(b).attached;
    return ok();
  }
  static CMPIStatus detach(const CMPIBroker* b, const CMPIContext*) {
    ++of(b).detached;
    return ok();
  }
  static CMPIInstance* get_instance(const CMPIBroker* b, const CMPIContext*, const CMPIObjectPath* path,
                                    const char** properties, CMPIStatus* rc) {
    Broker& broker = of(b);
    ++broker.get_instance_calls;
    // Only the pointer is recorded, so the strings it names must outlive any later inspection.
    broker.property_lists.push_back(properties);
    if (!broker.get_instance) {
      set_rc(rc, CMPI_RC_ERR_NOT_FOUND);
      return nullptr;
    }
    // rc is set to OK before the callback, so the callback can overwrite it with its own status.
    set_rc(rc, CMPI_RC_OK);
    return broker.get_instance(path, rc);
  }
  static CMPIEnumeration* enumerate(const CMPIBroker* b, const CMPIContext*, const CMPIObjectPath* path,
                                    const char**, CMPIStatus* rc) {
    Broker& broker = of(b);
    if (!broker.enumerate_instances) {
      set_rc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
      return nullptr;
    }
    // The enumeration takes ownership of every instance the callback returns and releases them
    // with itself; the property list is ignored.
    auto* e = new FEnumeration;
    e->hdl = e;
    e->ft = &kEnumerationFT;
    for (CMPIInstance* i : broker.enumerate_instances(path)) {
      CMPIData d{CMPI_instance, CMPI_goodValue, {}};
      d.value.inst = i;
      e->items.push_back(d);
    }
    set_rc(rc, CMPI_RC_OK);
    return e;
  }
  static CMPIObjectPath* create(const CMPIBroker* b, const CMPIContext*, const CMPIObjectPath* path,
                                const CMPIInstance*, CMPIStatus* rc) {
    of(b).created.push_back(class_of(path));
    set_rc(rc, CMPI_RC_OK);
    // Records the class and returns a clone of the given path; the instance is ignored.
    return path_clone(path, nullptr);
  }
  static CMPIStatus modify(const CMPIBroker* b, const CMPIContext*, const CMPIObjectPath* path, const CMPIInstance*,
                           const char**) {
    of(b).modified.push_back(class_of(path));
    return ok();
  }
  static CMPIStatus remove(const CMPIBroker* b, const CMPIContext*, const CMPIObjectPath* path) {
    of(b).deleted.push_back(class_of(path));
    return ok();
  }

  // The encapsulated-object factories always report OK and forward to the public factories above.
  static CMPIInstance* e_new_instance(const CMPIBroker*, const CMPIObjectPath* path, CMPIStatus* rc) {
    set_rc(rc, CMPI_RC_OK);
    return new_instance(path);
  }
  static CMPIObjectPath* e_new_path(const CMPIBroker*, const char* ns, const char* cn, CMPIStatus* rc) {
    set_rc(rc, CMPI_RC_OK);
    return new_path(ns, cn);
  }
  static CMPIArgs* e_new_args(const CMPIBroker*, CMPIStatus* rc) {
    set_rc(rc, CMPI_RC_OK);
    return new_args();
  }
  static CMPIString* e_new_string(const CMPIBroker*, const char* s, CMPIStatus* rc) {
    set_rc(rc, CMPI_RC_OK);
    return new_string(s);
  }
  static CMPIArray* e_new_array(const CMPIBroker*, CMPICount n, CMPIType t, CMPIStatus* rc) {
    set_rc(rc, CMPI_RC_OK);
    return new_array(n, t);
  }
  static CMPIDateTime* e_new_datetime(const CMPIBroker*, const char* s, CMPIStatus* rc) {
    set_rc(rc, CMPI_RC_OK);
    return new_datetime(s);
  }
};

namespace {

// Delivering indications, enumerating instance names and executing queries are left null.
const CMPIBrokerFT kBrokerFT = {0,
                                100,
                                "fake",
                                Broker_Access::prepare,
                                Broker_Access::attach,
                                Broker_Access::detach,
                                nullptr,
                                nullptr,
                                Broker_Access::get_instance,
                                Broker_Access::create,
                                Broker_Access::modify,
                                Broker_Access::remove,
                                nullptr,
                                Broker_Access::enumerate};

CMPIBrokerEncFT make_encft() {
  // Value-initialised, so every factory not assigned below stays null.
  CMPIBrokerEncFT ft{};
  ft.ftVersion = 100;
  ft.newInstance = Broker_Access::e_new_instance;
  ft.newObjectPath = Broker_Access::e_new_path;
  ft.newArgs = Broker_Access::e_new_args;
  ft.newString = Broker_Access::e_new_string;
  ft.newArray = Broker_Access::e_new_array;
  ft.newDateTimeFromChars = Broker_Access::e_new_datetime;
  return ft;
}
const CMPIBrokerEncFT kBrokerEncFT = make_encft();

}  // namespace

Broker::Broker() : broker_{this, &kBrokerFT, &kBrokerEncFT, nullptr, nullptr} {}

Broker::~Broker() {
  // Releases the contexts handed out by prepare().
  for (CMPIContext* c : attach_contexts_) context_release(c);
}

}  // namespace fake
