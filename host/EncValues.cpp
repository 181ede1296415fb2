// EncValues: CMPIString, CMPIDateTime, CMPIArray and CMPIEnumeration of the host broker.
#include "host/EncObjects.h"

namespace nrv::host {

namespace {

// The shared registry is the only lookup every function-table entry uses. A handle it does not
// hold as the expected Enc type (never adopted, already released, or of another kind) is answered
// with CMPI_RC_ERR_INVALID_HANDLE instead of being dereferenced.
ObjectRegistry& registry() { return ObjectRegistry::instance(); }

// Checks the handle as type T before releasing it. A handle of another Enc type, or one already
// released, returns CMPI_RC_ERR_INVALID_HANDLE and release is never reached, so a double release
// does no harm.
template <typename T, typename H>
CMPIStatus releaseObject(H* handle) {
  if (registry().find<T>(handle) == nullptr) return makeStatus(CMPI_RC_ERR_INVALID_HANDLE);
  registry().release(handle);
  return makeStatus(CMPI_RC_OK);
}

// ---- CMPIString ---------------------------------------------------------------------------
CMPIStatus stringRelease(CMPIString* s) { return releaseObject<EncString>(s); }

// The clone passes detached = true, unlike makeString calls that build results such as
// dateTimeString. It keeps the original's owner and copies its text, so later changes to either
// string do not reach the other.
CMPIString* stringClone(const CMPIString* s, CMPIStatus* rc) {
  auto* o = registry().find<EncString>(s);
  if (o == nullptr) {
    setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
    return nullptr;
  }
  setStatus(rc, CMPI_RC_OK);
  return makeString(o->owner(), o->text(), true);
}

const char* stringChars(const CMPIString* s, CMPIStatus* rc) {
  auto* o = registry().find<EncString>(s);
  if (o == nullptr) {
    setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
    return nullptr;
  }
  setStatus(rc, CMPI_RC_OK);
  // Points into the object's own std::string, so it stays valid only while the object is still in
  // the registry.
  return o->text().c_str();
}

const CMPIStringFT kStringFT = {CMPIVersion200, stringRelease, stringClone, stringChars};

// ---- CMPIDateTime -------------------------------------------------------------------------
CMPIStatus dateTimeRelease(CMPIDateTime* d) { return releaseObject<EncDateTime>(d); }

CMPIDateTime* dateTimeClone(const CMPIDateTime* d, CMPIStatus* rc) {
  auto* o = registry().find<EncDateTime>(d);
  if (o == nullptr) {
    setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
    return nullptr;
  }
  setStatus(rc, CMPI_RC_OK);
  return makeDateTime(o->owner(), o->value, true);
}

// On a bad handle this returns 0, which looks the same as a real zero value; only rc tells the two
// apart.
CMPIUint64 dateTimeBinary(const CMPIDateTime* d, CMPIStatus* rc) {
  auto* o = registry().find<EncDateTime>(d);
  setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
  return o == nullptr ? 0 : o->value.micros;
}

CMPIString* dateTimeString(const CMPIDateTime* d, CMPIStatus* rc) {
  auto* o = registry().find<EncDateTime>(d);
  if (o == nullptr) {
    setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
    return nullptr;
  }
  setStatus(rc, CMPI_RC_OK);
  return makeString(o->owner(), o->value.text());
}

// Returns 0 both for an invalid handle and for a point in time; rc separates the two cases.
CMPIBoolean dateTimeIsInterval(const CMPIDateTime* d, CMPIStatus* rc) {
  auto* o = registry().find<EncDateTime>(d);
  setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
  return (o != nullptr && o->value.interval) ? 1 : 0;
}

const CMPIDateTimeFT kDateTimeFT = {CMPIVersion200, dateTimeRelease, dateTimeClone,
                                    dateTimeBinary, dateTimeString, dateTimeIsInterval};

// ---- CMPIArray ----------------------------------------------------------------------------
CMPIStatus arrayRelease(CMPIArray* a) { return releaseObject<EncArray>(a); }

CMPIArray* arrayClone(const CMPIArray* a, CMPIStatus* rc) {
  auto* o = registry().find<EncArray>(a);
  if (o == nullptr) {
    setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
    return nullptr;
  }
  setStatus(rc, CMPI_RC_OK);
  return makeArray(o->owner(), o->data(), true);
}

CMPICount arraySize(const CMPIArray* a, CMPIStatus* rc) {
  auto* o = registry().find<EncArray>(a);
  setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
  return o == nullptr ? 0 : static_cast<CMPICount>(o->data().elements.size());
}

CMPIType arrayType(const CMPIArray* a, CMPIStatus* rc) {
  auto* o = registry().find<EncArray>(a);
  setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
  return o == nullptr ? CMPIType(CMPI_null) : o->data().elementType;
}

CMPIData arrayGet(const CMPIArray* a, CMPICount index, CMPIStatus* rc) {
  auto* o = registry().find<EncArray>(a);
  if (o == nullptr) {
    setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
    return badData();
  }
  // The order of checks matters: handle, then index, then liveness. An index equal to the size,
  // such as 3 on a 3-element array, gives CMPI_RC_ERR_NO_SUCH_PROPERTY. The liveness check stops
  // an element whose set object has since been released from being converted.
  if (index >= o->data().elements.size()) {
    setStatus(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
    return badData();
  }
  if (!o->elementsLive()) {
    setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
    return badData();
  }
  setStatus(rc, CMPI_RC_OK);
  return datumToCmpi(o->owner(), o->data().elements[index]);
}

CMPIStatus arraySet(const CMPIArray* a, CMPICount index, const CMPIValue* value, CMPIType type) {
  auto* o = registry().find<EncArray>(a);
  if (o == nullptr) return makeStatus(CMPI_RC_ERR_INVALID_HANDLE);
  if (index >= o->data().elements.size()) return makeStatus(CMPI_RC_ERR_NO_SUCH_PROPERTY);
  // An array flagged takesChars accepts only CMPI_chars values, whatever its elementType. Other
  // arrays need exactly elementType, so a mismatch is refused before anything changes.
  const CMPIType taken = o->data().takesChars ? CMPIType(CMPI_chars) : o->data().elementType;
  if (type != taken) return makeStatus(CMPI_RC_ERR_TYPE_MISMATCH);
  Datum d;
  // The conversion runs before the assignment, so a failed conversion returns its rc and leaves
  // the element unchanged.
  const CMPIrc rc = datumFromCmpi(value, type, d);
  if (rc != CMPI_RC_OK) return makeStatus(rc);
  o->edit().elements[index] = std::move(d);
  // Handles are only tracked once an object has been set: arrays of plain values need none.
  const bool object = (type & CMPI_ENC) != 0 && type != CMPI_chars && value != nullptr;
  // setHandles is allocated at full size on the first object set. After that, every set at an
  // index inside it records the new handle or clears it to nullptr. Example: on a 4-element array,
  // setting an object at 2 gives setHandles of size 4 with [2] holding the handle; a later plain
  // value at 2 clears [2], so elementsLive stops checking the old object.
  if (object || index < o->setHandles.size()) {
    o->setHandles.resize(o->data().elements.size());
    // CMPIValue is a union, so inst reads the pointer for any encapsulated type, not only
    // instances.
    o->setHandles[index] = object ? value->inst : nullptr;
  }
  return makeStatus(CMPI_RC_OK);
}

const CMPIArrayFT kArrayFT = {CMPIVersion200, arrayRelease, arrayClone, arraySize,
                              arrayType,      arrayGet,     arraySet};

// ---- CMPIEnumeration ----------------------------------------------------------------------
CMPIStatus enumRelease(CMPIEnumeration* e) { return releaseObject<EncEnumeration>(e); }

// The copy continues from the original's position because next is copied too. Both then advance on
// their own.
CMPIEnumeration* enumClone(const CMPIEnumeration* e, CMPIStatus* rc) {
  auto* o = registry().find<EncEnumeration>(e);
  if (o == nullptr) {
    setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
    return nullptr;
  }
  setStatus(rc, CMPI_RC_OK);
  auto* copy = makeEnumeration(o->owner(), o->items, true);
  // Looks the new handle up right away, which depends on makeEnumeration having adopted it into
  // the registry.
  registry().find<EncEnumeration>(copy)->next = o->next;
  return copy;
}

CMPIData enumNext(const CMPIEnumeration* e, CMPIStatus* rc) {
  auto* o = registry().find<EncEnumeration>(e);
  if (o == nullptr) {
    setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
    return badData();
  }
  // An exhausted enumeration answers CMPI_RC_NO_MORE_ELEMENTS and leaves next where it is, so
  // repeated calls keep failing the same way.
  if (o->next >= o->items.size()) {
    setStatus(rc, CMPI_RC_NO_MORE_ELEMENTS);
    return badData();
  }
  setStatus(rc, CMPI_RC_OK);
  return datumToCmpi(o->owner(), o->items[o->next++]);
}

CMPIBoolean enumHasNext(const CMPIEnumeration* e, CMPIStatus* rc) {
  auto* o = registry().find<EncEnumeration>(e);
  setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
  return (o != nullptr && o->next < o->items.size()) ? 1 : 0;
}

// The array ignores next: it holds every item, including those already returned by enumNext.
CMPIArray* enumToArray(const CMPIEnumeration* e, CMPIStatus* rc) {
  auto* o = registry().find<EncEnumeration>(e);
  if (o == nullptr) {
    setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
    return nullptr;
  }
  ArrayData data;
  // An empty enumeration gives an empty CMPI_instance array; otherwise the first item's type
  // stands for all elements.
  data.elementType = o->items.empty() ? CMPIType(CMPI_instance) : o->items.front().type;
  data.elements = o->items;
  setStatus(rc, CMPI_RC_OK);
  return makeArray(o->owner(), std::move(data));
}

const CMPIEnumerationFT kEnumerationFT = {CMPIVersion200, enumRelease, enumClone,
                                          enumNext,       enumHasNext, enumToArray};

}  // namespace

// hdl is set in the body, after text_ has been built. It points into text_'s buffer, so it stays
// valid only while this object lives.
EncString::EncString(const void* owner, std::string text)
    : EncBase(owner, &kStringFT), text_(std::move(text)) {
  // CMGetCharPtr reads the characters straight from hdl.
  cmpi_.hdl = const_cast<char*>(text_.c_str());
}

EncDateTime::EncDateTime(const void* owner, DateTimeValue v)
    : EncBase(owner, &kDateTimeFT), value(v) {}

EncArray::EncArray(const void* owner, ArrayData d) : EncBase(owner, &kArrayFT), data_(std::move(d)) {}

// Returns true when no handle was ever recorded. It returns false as soon as one recorded non-null
// handle is no longer in the registry.
bool EncArray::elementsLive() const {
  for (const void* handle : setHandles) {
    if (handle != nullptr && !registry().contains(handle)) return false;
  }
  return true;
}

EncEnumeration::EncEnumeration(const void* owner, std::vector<Datum> i)
    : EncBase(owner, &kEnumerationFT), items(std::move(i)) {}

// The registry takes ownership of the new object; the returned CMPI pointer stays usable until the
// registry releases it.
CMPIString* makeString(const void* owner, std::string text, bool detached) {
  return registry().adopt(std::make_unique<EncString>(owner, std::move(text)), detached)->cmpi();
}

CMPIDateTime* makeDateTime(const void* owner, DateTimeValue value, bool detached) {
  return registry().adopt(std::make_unique<EncDateTime>(owner, value), detached)->cmpi();
}

CMPIArray* makeArray(const void* owner, ArrayData data, bool detached) {
  return registry().adopt(std::make_unique<EncArray>(owner, std::move(data)), detached)->cmpi();
}

CMPIEnumeration* makeEnumeration(const void* owner, std::vector<Datum> items, bool detached) {
  return registry()
      .adopt(std::make_unique<EncEnumeration>(owner, std::move(items)), detached)
      ->cmpi();
}

}  // namespace nrv::host
