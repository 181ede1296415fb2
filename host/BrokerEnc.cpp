// BrokerEnc: the broker's encapsulated-object services (CMPIBrokerEncFT) and memory services
// (CMPIBrokerMemFT).
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/Broker.h"
#include "host/EncObjects.h"
#include "host/PathText.h"

namespace nrv::host {

namespace {

// The one registry through which this file adopts and looks up its handles.
ObjectRegistry& registry() { return ObjectRegistry::instance(); }

// Every factory first checks the broker handle.
bool validBroker(const CMPIBroker* mb, CMPIStatus* rc) {
  // On success the status is left untouched; each factory sets OK itself just before it builds.
  if (Broker::isLive(mb)) return true;
  setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
  return false;
}

// Sets the code and returns a null of the factory's own result type in one step.
template <typename T>
T* refuse(CMPIStatus* rc, CMPIrc code) {
  setStatus(rc, code);
  return nullptr;
}

// Room for a typical instance's properties and keys, so that setting them moves none.
constexpr size_t kTypicalPropertyCount = 24;
constexpr size_t kTypicalKeyCount = 4;

CMPIInstance* newInstance(const CMPIBroker* mb, const CMPIObjectPath* op, CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return nullptr;
  // An unknown or invalid path handle is refused as INVALID_PARAMETER. The new instance starts
  // from a copy of the path's data and has no properties.
  auto path = pathOf(op);
  if (!path) return refuse<CMPIInstance>(rc, CMPI_RC_ERR_INVALID_PARAMETER);
  InstanceData data;
  data.path = std::move(*path);
  data.properties.reserve(kTypicalPropertyCount);
  setStatus(rc, CMPI_RC_OK);
  return makeInstance(mb, std::move(data));
}

CMPIObjectPath* newObjectPath(const CMPIBroker* mb, const char* ns, const char* cn,
                              CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return nullptr;
  if (cn == nullptr) return refuse<CMPIObjectPath>(rc, CMPI_RC_ERR_INVALID_PARAMETER);
  PathData data;
  // A null name space becomes an empty one; only a null class name is refused.
  data.nameSpace = ns == nullptr ? "" : ns;
  data.className = cn;
  data.keys.reserve(kTypicalKeyCount);
  setStatus(rc, CMPI_RC_OK);
  return makeObjectPath(mb, std::move(data));
}

CMPIArgs* newArgs(const CMPIBroker* mb, CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return nullptr;
  setStatus(rc, CMPI_RC_OK);
  return makeArgs(mb, {});
}

CMPIString* newString(const CMPIBroker* mb, const char* data, CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return nullptr;
  if (data == nullptr) return refuse<CMPIString>(rc, CMPI_RC_ERR_INVALID_PARAMETER);
  setStatus(rc, CMPI_RC_OK);
  return makeString(mb, data);
}

CMPIArray* newArray(const CMPIBroker* mb, CMPICount size, CMPIType type, CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return nullptr;
  // Strips the array bit, so CMPI_uint32A and CMPI_uint32 make the same array. CMPI_chars elements
  // are stored as CMPI_string, with takesChars recording the request; for example, CMPI_charsA
  // gives an element type of CMPI_string and sets takesChars. The probe converts a null value of
  // the element type and refuses any type it cannot hold, as well as null and ptr.
  const CMPIType made = static_cast<CMPIType>(type & ~CMPI_ARRAY);
  const CMPIType element = made == CMPI_chars ? CMPIType(CMPI_string) : made;
  Datum probe;
  if (element == CMPI_null || element == CMPI_ptr ||
      datumFromCmpi(nullptr, element, probe) != CMPI_RC_OK) {
    return refuse<CMPIArray>(rc, CMPI_RC_ERR_INVALID_DATA_TYPE);
  }
  ArrayData data;
  data.elementType = element;
  // Every element starts as a null of the element type; a size of 0 gives an empty array.
  data.elements.assign(size, Datum::null(element));
  data.takesChars = made == CMPI_chars;
  setStatus(rc, CMPI_RC_OK);
  return makeArray(mb, std::move(data));
}

CMPIDateTime* newDateTime(const CMPIBroker* mb, CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return nullptr;
  setStatus(rc, CMPI_RC_OK);
  return makeDateTime(mb, DateTimeValue::now());
}

CMPIDateTime* newDateTimeFromBinary(const CMPIBroker* mb, CMPIUint64 binTime,
                                    CMPIBoolean interval, CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return nullptr;
  DateTimeValue v;
  // binTime is taken as a raw microsecond count, and any nonzero interval flag marks an interval.
  v.micros = binTime;
  v.interval = interval != 0;
  setStatus(rc, CMPI_RC_OK);
  return makeDateTime(mb, v);
}

CMPIDateTime* newDateTimeFromChars(const CMPIBroker* mb, const char* text, CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return nullptr;
  if (text == nullptr) return refuse<CMPIDateTime>(rc, CMPI_RC_ERR_INVALID_PARAMETER);
  auto v = DateTimeValue::parse(text);
  // Text that DateTimeValue::parse rejects is reported as INVALID_PARAMETER, not as a data-type
  // error.
  if (!v) return refuse<CMPIDateTime>(rc, CMPI_RC_ERR_INVALID_PARAMETER);
  setStatus(rc, CMPI_RC_OK);
  return makeDateTime(mb, *v);
}

CMPISelectExp* newSelectExp(const CMPIBroker* mb, const char*, const char*, CMPIArray**,
                            CMPIStatus* rc) {
  // The broker is checked first, so a dead broker reports INVALID_HANDLE rather than
  // NOT_SUPPORTED.
  if (!validBroker(mb, rc)) return nullptr;
  return refuse<CMPISelectExp>(rc, CMPI_RC_ERR_NOT_SUPPORTED);
}

CMPIBoolean classPathIsA(const CMPIBroker* mb, const CMPIObjectPath* op, const char* type,
                         CMPIStatus* rc) {
  // Holds a reference to the broker for the classIsA call. A bad broker outranks a bad path or
  // type, and every error answers 0. Only the path's class name is tested; its name space and keys
  // are not.
  BrokerRef broker = Broker::acquire(mb);
  auto path = pathOf(op);
  if (!broker || !path || type == nullptr) {
    setStatus(rc, !broker ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_ERR_INVALID_PARAMETER);
    return 0;
  }
  setStatus(rc, CMPI_RC_OK);
  return broker->classIsA(path->className, type) ? 1 : 0;
}

// X-macro: object kind and its CMPI type name (getType, isOfType).
#define NRV_HOST_KIND_NAMES(X)                                                      \
  X(String, "CMPIString") X(Array, "CMPIArray") X(DateTime, "CMPIDateTime")           \
  X(ObjectPath, "CMPIObjectPath") X(Instance, "CMPIInstance") X(Args, "CMPIArgs")     \
  X(Context, "CMPIContext") X(Enumeration, "CMPIEnumeration") X(Result, "CMPIResult") \
  X(SelectExp, "CMPISelectExp") X(Error, "CMPIError")

// Memory blocks, and any value outside the list, answer "CMPIUnknown".
const char* kindName(EncKind kind) {
  switch (kind) {
#define NRV_HOST_KIND_CASE(k, text) \
  case EncKind::k:                  \
    return text;
    NRV_HOST_KIND_NAMES(NRV_HOST_KIND_CASE)
#undef NRV_HOST_KIND_CASE
    case EncKind::Memory:  // a block of the memory services is no CMPI object
      break;
  }
  return "CMPIUnknown";
}

// Strings, datetimes, paths, instances and arrays are rendered as their values. Every other kind
// falls back to its type name, so a CMPIArgs reads "CMPIArgs".
std::string describe(EncObject& o) {
  switch (o.kind()) {
    case EncKind::String: return static_cast<EncString&>(o).text();
    case EncKind::DateTime: return static_cast<EncDateTime&>(o).value.text();
    case EncKind::ObjectPath: return formatPath(static_cast<EncObjectPath&>(o).data);
    case EncKind::Instance:
      return formatValue(Datum::embedded(static_cast<EncInstance&>(o).share()));
    case EncKind::Array: {
      auto& a = static_cast<EncArray&>(o).data();
      return formatValue(Datum::arrayOf(a.elementType, a.elements));
    }
    default: return kindName(o.kind());
  }
}

CMPIString* toString(const CMPIBroker* mb, const void* object, CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return nullptr;
  // findAny accepts a handle of any kind; a pointer the registry does not know is refused.
  EncObject* o = registry().findAny(object);
  if (o == nullptr) return refuse<CMPIString>(rc, CMPI_RC_ERR_INVALID_PARAMETER);
  std::string text = describe(*o);
  setStatus(rc, CMPI_RC_OK);
  return makeString(mb, std::move(text));
}

CMPIBoolean isOfType(const CMPIBroker* mb, const void* object, const char* type,
                     CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return 0;
  EncObject* o = registry().findAny(object);
  if (o == nullptr || type == nullptr) {
    setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
    return 0;
  }
  setStatus(rc, CMPI_RC_OK);
  // An exact, case-sensitive match on the kind's CMPI type name.
  return std::string(kindName(o->kind())) == type ? 1 : 0;
}

CMPIString* getType(const CMPIBroker* mb, const void* object, CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return nullptr;
  EncObject* o = registry().findAny(object);
  if (o == nullptr) return refuse<CMPIString>(rc, CMPI_RC_ERR_INVALID_PARAMETER);
  setStatus(rc, CMPI_RC_OK);
  return makeString(mb, kindName(o->kind()));
}

// Message inserts: "$0".."$9" in the default text replaced by the CMFmt* arguments.
std::string formatMessage(const char* defMsg, CMPICount count, va_list args) {
  std::vector<std::string> inserts;
  // At most ten inserts are read, because only $0 through $9 can name one; further arguments are
  // never taken from the list.
  for (CMPICount i = 0; i < count && i < 10; ++i) {
    const int type = va_arg(args, int);
    char buf[64];
    switch (type) {
      case CMPI_sint32: std::snprintf(buf, sizeof buf, "%ld", va_arg(args, long)); break;
      case CMPI_uint32: std::snprintf(buf, sizeof buf, "%lu", va_arg(args, unsigned long)); break;
      case CMPI_sint64: std::snprintf(buf, sizeof buf, "%lld", va_arg(args, long long)); break;
      case CMPI_uint64:
        std::snprintf(buf, sizeof buf, "%llu", va_arg(args, unsigned long long));
        break;
      case CMPI_real64: std::snprintf(buf, sizeof buf, "%g", va_arg(args, double)); break;
      case CMPI_boolean: std::snprintf(buf, sizeof buf, "%s", va_arg(args, int) ? "true" : "false"); break;
      case CMPI_chars: {
        const char* s = va_arg(args, const char*);
        inserts.emplace_back(s == nullptr ? "" : s);
        // continue skips the buf append below, because the text is already stored.
        continue;
      }
      case CMPI_string: {
        auto s = stringOf(va_arg(args, CMPIString*));
        inserts.push_back(s.value_or(""));
        continue;
      }
      default:
        // An unknown insert type makes the rest of the list unreadable.
        i = count;
        continue;
    }
    inserts.emplace_back(buf);
  }
  std::string out;
  // A null text gives an empty result. A $-digit pair with no insert stays verbatim: "Disk $0 is
  // $1% full" with inserts "sda" and 90 gives "Disk sda is 90% full", while "$3" with two inserts
  // is copied as "$3".
  for (const char* p = defMsg; p != nullptr && *p != '\0'; ++p) {
    if (*p == '$' && p[1] >= '0' && p[1] <= '9' &&
        static_cast<size_t>(p[1] - '0') < inserts.size()) {
      out += inserts[static_cast<size_t>(p[1] - '0')];
      // Skips the digit that was just consumed.
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

CMPIString* getMessage(const CMPIBroker* mb, const char*, const char* defMsg, CMPIStatus* rc,
                       CMPICount count, ...) {
  // The message id is ignored, so the default text, with its inserts filled in, is always the
  // answer.
  if (!validBroker(mb, rc)) return nullptr;
  va_list args;
  va_start(args, count);
  std::string text = formatMessage(defMsg, count, args);
  va_end(args);
  setStatus(rc, CMPI_RC_OK);
  return makeString(mb, std::move(text));
}

CMPIString* getMessage2(const CMPIBroker* mb, const char*, const CMPIMsgFileHandle,
                        const char* defMsg, CMPIStatus* rc, CMPICount count, ...) {
  // The file handle is ignored too; openMessageFile only ever hands out null.
  if (!validBroker(mb, rc)) return nullptr;
  va_list args;
  va_start(args, count);
  std::string text = formatMessage(defMsg, count, args);
  va_end(args);
  setStatus(rc, CMPI_RC_OK);
  return makeString(mb, std::move(text));
}

// Provider log and trace lines go to stderr only when NRV_HOST_LOG is set.
CMPIStatus emit(const CMPIBroker* mb, const char* kind, const char* id, const char* text,
                const CMPIString* string) {
  // A dead broker fails even when logging is off; otherwise the answer is OK whether or not a line
  // is printed. Any value of the variable, even an empty one, turns printing on. The extra string
  // follows the text with no separator.
  if (!Broker::isLive(mb)) return makeStatus(CMPI_RC_ERR_INVALID_HANDLE);
  if (std::getenv("NRV_HOST_LOG") != nullptr) {
    const std::string extra = string == nullptr ? "" : stringOf(string).value_or("");
    std::fprintf(stderr, "[%s] %s: %s%s\n", kind, id == nullptr ? "" : id,
                 text == nullptr ? "" : text, extra.c_str());
  }
  return makeStatus(CMPI_RC_OK);
}

CMPIStatus logMessage(const CMPIBroker* mb, int, const char* id, const char* text,
                      const CMPIString* string) {
  // The severity is ignored; trace drops the level the same way.
  return emit(mb, "log", id, text, string);
}

CMPIStatus trace(const CMPIBroker* mb, CMPILevel, const char* component, const char* text,
                 const CMPIString* string) {
  return emit(mb, "trace", component, text, string);
}

CMPIError* newCMPIError(const CMPIBroker* mb, const char*, const char*, const char*,
                        const CMPIErrorSeverity, const CMPIErrorProbableCause, const CMPIrc,
                        CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return nullptr;
  // CMPIError objects are not offered; only the broker check can change the code.
  return refuse<CMPIError>(rc, CMPI_RC_ERR_NOT_SUPPORTED);
}

// No message files: the handle stays null and getMessage2 answers the default text.
CMPIStatus openMessageFile(const CMPIBroker* mb, const char*, CMPIMsgFileHandle* handle) {
  if (!Broker::isLive(mb)) return makeStatus(CMPI_RC_ERR_INVALID_HANDLE);
  if (handle == nullptr) return makeStatus(CMPI_RC_ERR_INVALID_PARAMETER);
  *handle = nullptr;
  return makeStatus(CMPI_RC_OK);
}

CMPIStatus closeMessageFile(const CMPIBroker* mb, const CMPIMsgFileHandle) {
  return makeStatus(!Broker::isLive(mb) ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
}

// ---- memory services ------------------------------------------------------------------------
CMPIGcStat* mark(const CMPIBroker* mb, CMPIStatus* rc) {
  if (!validBroker(mb, rc)) return nullptr;
  // The thread's current arena serves as the CMPIGcStat handle; release must come on the same
  // thread with that handle.
  attachThreadArena();
  setStatus(rc, CMPI_RC_OK);
  return ObjectRegistry::currentArena();
}

CMPIStatus release(const CMPIBroker* mb, const CMPIGcStat* gc) {
  if (!Broker::isLive(mb)) return makeStatus(CMPI_RC_ERR_INVALID_HANDLE);
  // A handle from another thread or another mark is refused, and the arena stays attached.
  if (gc == nullptr || gc != ObjectRegistry::currentArena()) {
    return makeStatus(CMPI_RC_ERR_INVALID_PARAMETER);
  }
  detachThreadArena();
  return makeStatus(CMPI_RC_OK);
}

// Zero-filled, like calloc, so no request sees another's leftovers.
void* allocate(const CMPIBroker* mb, size_t size) {
  if (!Broker::isLive(mb)) return nullptr;
  // The block is an EncMemory adopted by the registry, and callers get its data pointer, so free
  // and realloc find it through that pointer.
  return registry().adopt(std::make_unique<EncMemory>(mb, size))->data();
}

void* cmpiMalloc(const CMPIBroker* mb, size_t size) { return allocate(mb, size); }

void* cmpiCalloc(const CMPIBroker* mb, size_t count, size_t size) {
  // Refuses a count whose product with size would wrap: count SIZE_MAX/2+1 with size 2 returns
  // null. A size of 0 skips the division and allocates 0 bytes.
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return allocate(mb, count * size);
}

void cmpiFree(const CMPIBroker* mb, void* ptr) {
  // A pointer this file did not allocate, or one already freed, is ignored.
  if (Broker::isLive(mb) && registry().find<EncMemory>(ptr) != nullptr) registry().release(ptr);
}

void* cmpiRealloc(const CMPIBroker* mb, void* ptr, size_t size) {
  // A null pointer behaves like malloc. A pointer that is not known answers null and frees
  // nothing.
  if (ptr == nullptr) return allocate(mb, size);
  EncMemory* old = Broker::isLive(mb) ? registry().find<EncMemory>(ptr) : nullptr;
  if (old == nullptr) return nullptr;
  // The block always moves, even when it shrinks. If the new allocation fails, the old block stays
  // valid.
  void* grown = allocate(mb, size);
  if (grown == nullptr) return nullptr;
  // Copies the smaller of the two sizes, so shrinking 16 bytes to 8 keeps the first 8.
  std::memcpy(grown, old->data(), std::min(size, old->size()));
  registry().release(ptr);
  return grown;
}

char* cmpiStrDup(const CMPIBroker* mb, const char* str) {
  if (str == nullptr) return nullptr;
  // Counts the terminating NUL, so the copy ends where the source ends.
  const size_t n = std::strlen(str) + 1;
  auto* copy = static_cast<char*>(allocate(mb, n));
  if (copy != nullptr) std::memcpy(copy, str, n);
  return copy;
}

template <typename T, typename H>
void freeObject(const CMPIBroker* mb, H* handle) {
  // find<T> also checks the handle's kind, so passing a string to freeInstance does nothing.
  if (Broker::isLive(mb) && registry().find<T>(handle) != nullptr) {
    registry().release(handle);
  }
}

void freeInstance(const CMPIBroker* mb, CMPIInstance* o) { freeObject<EncInstance>(mb, o); }
void freeObjectPath(const CMPIBroker* mb, CMPIObjectPath* o) { freeObject<EncObjectPath>(mb, o); }
void freeArgs(const CMPIBroker* mb, CMPIArgs* o) { freeObject<EncArgs>(mb, o); }
void freeString(const CMPIBroker* mb, CMPIString* o) { freeObject<EncString>(mb, o); }
void freeArray(const CMPIBroker* mb, CMPIArray* o) { freeObject<EncArray>(mb, o); }
void freeDateTime(const CMPIBroker* mb, CMPIDateTime* o) { freeObject<EncDateTime>(mb, o); }
// newSelectExp never makes an expression, so there is nothing here to free.
void freeSelectExp(const CMPIBroker*, CMPISelectExp*) {}

}  // namespace

// The entries are matched to the CMPIBrokerEncFT fields by position, so their order must follow
// the function table's field order exactly.
const CMPIBrokerEncFT kBrokerEncFT = {
    CMPIVersion200,      newInstance,  newObjectPath, newArgs,        newString,
    newArray,            newDateTime,  newDateTimeFromBinary,         newDateTimeFromChars,
    newSelectExp,        classPathIsA, toString,      isOfType,       getType,
    getMessage,          logMessage,   trace,         newCMPIError,   openMessageFile,
    closeMessageFile,    getMessage2,
};

// Likewise positional, this one following the CMPIBrokerMemFT field order.
const CMPIBrokerMemFT kBrokerMemFT = {
    CMPIVersion200, mark,          release,        cmpiMalloc, cmpiCalloc,
    cmpiRealloc,    cmpiStrDup,    cmpiFree,       freeInstance, freeObjectPath,
    freeArgs,       freeString,    freeArray,      freeDateTime, freeSelectExp,
};

}  // namespace nrv::host
