/* cmpift.h: CMPI 2.0 function tables — the broker's tables (up-calls, encapsulated-object factory,
 * OS services, memory), the encapsulated objects and the MI tables, in the standard's slot order. */
#ifndef _CMPIFT_H_
#define _CMPIFT_H_

#include <stddef.h>

#include "cmpidt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================= */
/* Broker                                                                   */
/* ======================================================================= */

struct _CMPIBroker {
    /* Opaque to providers; the broker passes it through and only the broker reads it. The four
       pointers after it give every service a provider can call, each reached as mb->bft, mb->eft,
       mb->xft or mb->mft. */
    void* hdl;
    /* Up-calls that route client-style operations back through the broker, plus thread attach and
       indication delivery. */
    const CMPIBrokerFT* bft;
    /* Factory and helper table used to create every encapsulated object (instances, paths,
       strings, arrays, errors) a provider returns. */
    const CMPIBrokerEncFT* eft;
    /* Operating-system services (threads, keys, mutexes, conditions), kept apart from the broker
       handle so that none of them takes mb. */
    const CMPIBrokerExtFT* xft;
    /* Memory-management table; its calls take mb like the up-calls do. */
    const CMPIBrokerMemFT* mft;
};

/* Up-calls: threads, indications and client operations routed by the broker. */
struct _CMPIBrokerFT {
    /* Bit mask of the optional features this broker supports; test the bit before using a slot
       that depends on an optional feature. */
    unsigned int brokerCapabilities;
    CMPIVersion brokerVersion;
    const char* brokerName;

    /* Called on the thread that holds ctx; the returned context is handed to a new thread, which
       calls attachThread with it before using any broker service and detachThread when done. */
    CMPIContext* (*prepareAttachThread)(const CMPIBroker* mb, const CMPIContext* ctx);
    CMPIStatus (*attachThread)(const CMPIBroker* mb, const CMPIContext* ctx);
    CMPIStatus (*detachThread)(const CMPIBroker* mb, const CMPIContext* ctx);
    /* Sends ind, an indication instance, into namespace ns; it is meant to be called while the
       indication MI is enabled. */
    CMPIStatus (*deliverIndication)(const CMPIBroker* mb, const CMPIContext* ctx,
                                    const char* ns, const CMPIInstance* ind);

    /* Like every up-call that returns a pointer, failure details go into rc rather than the return
       value. */
    CMPIEnumeration* (*enumerateInstanceNames)(const CMPIBroker* mb, const CMPIContext* ctx,
                                               const CMPIObjectPath* classPath, CMPIStatus* rc);
    /* properties lists the property names the returned instance should carry. */
    CMPIInstance* (*getInstance)(const CMPIBroker* mb, const CMPIContext* ctx,
                                 const CMPIObjectPath* instPath, const char** properties,
                                 CMPIStatus* rc);
    /* classPath gives namespace and class; the returned path names the instance as the broker
       created it. */
    CMPIObjectPath* (*createInstance)(const CMPIBroker* mb, const CMPIContext* ctx,
                                      const CMPIObjectPath* classPath, const CMPIInstance* newInst,
                                      CMPIStatus* rc);
    /* properties limits which properties of modInst are applied. */
    CMPIStatus (*modifyInstance)(const CMPIBroker* mb, const CMPIContext* ctx,
                                 const CMPIObjectPath* instPath, const CMPIInstance* modInst,
                                 const char** properties);
    CMPIStatus (*deleteInstance)(const CMPIBroker* mb, const CMPIContext* ctx,
                                 const CMPIObjectPath* instPath);
    /* query is written in the language named by lang; matching instances come back as an
       enumeration. */
    CMPIEnumeration* (*execQuery)(const CMPIBroker* mb, const CMPIContext* ctx,
                                  const CMPIObjectPath* classPath, const char* query,
                                  const char* lang, CMPIStatus* rc);
    /* Returns full instances, whereas enumerateInstanceNames returns object paths only. */
    CMPIEnumeration* (*enumerateInstances)(const CMPIBroker* mb, const CMPIContext* ctx,
                                           const CMPIObjectPath* classPath,
                                           const char** properties, CMPIStatus* rc);
    /* The four string parameters filter the traversal: assocClass and resultClass by class, role
       and resultRole by the reference names on the source and target sides. */
    CMPIEnumeration* (*associators)(const CMPIBroker* mb, const CMPIContext* ctx,
                                    const CMPIObjectPath* instPath, const char* assocClass,
                                    const char* resultClass, const char* role,
                                    const char* resultRole, const char** properties,
                                    CMPIStatus* rc);
    /* Same filters as associators, but yields object paths and takes no property list. */
    CMPIEnumeration* (*associatorNames)(const CMPIBroker* mb, const CMPIContext* ctx,
                                        const CMPIObjectPath* instPath, const char* assocClass,
                                        const char* resultClass, const char* role,
                                        const char* resultRole, CMPIStatus* rc);
    /* Returns the association instances themselves, filtered by resultClass and role, rather than
       the objects at their far end. */
    CMPIEnumeration* (*references)(const CMPIBroker* mb, const CMPIContext* ctx,
                                   const CMPIObjectPath* instPath, const char* resultClass,
                                   const char* role, const char** properties, CMPIStatus* rc);
    /* Path-only form of references. */
    CMPIEnumeration* (*referenceNames)(const CMPIBroker* mb, const CMPIContext* ctx,
                                       const CMPIObjectPath* instPath, const char* resultClass,
                                       const char* role, CMPIStatus* rc);
    /* The method's return value is the CMPIData result; output parameters are added to out, inputs
       read from in. */
    CMPIData (*invokeMethod)(const CMPIBroker* mb, const CMPIContext* ctx,
                             const CMPIObjectPath* objPath, const char* method,
                             const CMPIArgs* in, CMPIArgs* out, CMPIStatus* rc);
    /* Writes one named property of the instance at instPath; value is interpreted according to
       type. */
    CMPIStatus (*setProperty)(const CMPIBroker* mb, const CMPIContext* ctx,
                              const CMPIObjectPath* instPath, const char* name,
                              const CMPIValue* value, CMPIType type);
    /* Reads one named property; failure status is reported through rc. */
    CMPIData (*getProperty)(const CMPIBroker* mb, const CMPIContext* ctx,
                            const CMPIObjectPath* instPath, const char* name, CMPIStatus* rc);
};

/* Factory and helpers for encapsulated objects. */
struct _CMPIBrokerEncFT {
    /* Each table carries its own version, so a provider checks this one rather than brokerVersion
       before using later slots; since the broker fills this layout, slot order must not change. */
    CMPIVersion ftVersion;

    /* Class name and namespace of the new instance come from instPath. */
    CMPIInstance* (*newInstance)(const CMPIBroker* mb, const CMPIObjectPath* instPath,
                                 CMPIStatus* rc);
    CMPIObjectPath* (*newObjectPath)(const CMPIBroker* mb, const char* ns, const char* cn,
                                     CMPIStatus* rc);
    CMPIArgs* (*newArgs)(const CMPIBroker* mb, CMPIStatus* rc);
    CMPIString* (*newString)(const CMPIBroker* mb, const char* data, CMPIStatus* rc);
    /* size sets the initial element count and type the element type every element must have. */
    CMPIArray* (*newArray)(const CMPIBroker* mb, CMPICount size, CMPIType type, CMPIStatus* rc);
    CMPIDateTime* (*newDateTime)(const CMPIBroker* mb, CMPIStatus* rc);
    /* binTime is taken as a duration when interval is true and as a point in time otherwise. */
    CMPIDateTime* (*newDateTimeFromBinary)(const CMPIBroker* mb, CMPIUint64 binTime,
                                           CMPIBoolean interval, CMPIStatus* rc);
    /* Parses the CIM datetime string form; malformed input is reported through rc. */
    CMPIDateTime* (*newDateTimeFromChars)(const CMPIBroker* mb, const char* datetime,
                                          CMPIStatus* rc);
    /* Compiles query in language lang; projection receives the selected property list as an out
       parameter. */
    CMPISelectExp* (*newSelectExp)(const CMPIBroker* mb, const char* query, const char* lang,
                                   CMPIArray** projection, CMPIStatus* rc);
    /* True when the class in classPath is className or derives from it. */
    CMPIBoolean (*classPathIsA)(const CMPIBroker* mb, const CMPIObjectPath* classPath,
                                const char* className, CMPIStatus* rc);
    CMPIString* (*toString)(const CMPIBroker* mb, const void* object, CMPIStatus* rc);
    /* Tests an encapsulated object against a type name; getType returns that name, toString a
       printable form. */
    CMPIBoolean (*isOfType)(const CMPIBroker* mb, const void* object, const char* type,
                            CMPIStatus* rc);
    CMPIString* (*getType)(const CMPIBroker* mb, const void* object, CMPIStatus* rc);
    /* count gives how many insert values follow in the variadic list to fill msgId's template;
       defMsg is used when no translation is found. */
    CMPIString* (*getMessage)(const CMPIBroker* mb, const char* msgId, const char* defMsg,
                              CMPIStatus* rc, CMPICount count, ...);
    /* Either text or string carries the message; id identifies the message source. */
    CMPIStatus (*logMessage)(const CMPIBroker* mb, int severity, const char* id,
                             const char* text, const CMPIString* string);
    /* Like logMessage but filtered by level and tagged with the component name. */
    CMPIStatus (*trace)(const CMPIBroker* mb, CMPILevel level, const char* component,
                        const char* text, const CMPIString* string);
    /* Owner, message id, message, severity, probable cause and CIM status code are fixed here; the
       error table has getters but no setters for them. */
    CMPIError* (*newCMPIError)(const CMPIBroker* mb, const char* owner, const char* msgID,
                               const char* msg, const CMPIErrorSeverity sev,
                               const CMPIErrorProbableCause pc, const CMPIrc cimStatusCode,
                               CMPIStatus* rc);
    /* Open the file first; the handle it returns goes to getMessage2 and then to closeMessageFile. */
    CMPIStatus (*openMessageFile)(const CMPIBroker* mb, const char* msgFile,
                                  CMPIMsgFileHandle* msgFileHandle);
    CMPIStatus (*closeMessageFile)(const CMPIBroker* mb, const CMPIMsgFileHandle msgFileHandle);
    /* Same as getMessage, but looks msgId up in the file opened by openMessageFile. */
    CMPIString* (*getMessage2)(const CMPIBroker* mb, const char* msgId,
                               const CMPIMsgFileHandle msgFileHandle, const char* defMsg,
                               CMPIStatus* rc, CMPICount count, ...);
};

/* Operating-system encapsulation services. */
struct _CMPIBrokerExtFT {
    /* None of these take the broker handle, so a thread not attached to the broker can still use
       them. */
    CMPIVersion ftVersion;

    char* (*resolveFileName)(const char* filename);
    /* When detached is nonzero, the thread cannot be passed to joinThread; otherwise joinThread
       waits for it and stores its return code in retval. */
    CMPI_THREAD_TYPE (*newThread)(CMPIThreadFunc function, void* parm, int detached);
    int (*joinThread)(CMPI_THREAD_TYPE thread, CMPI_THREAD_RETURN* retval);
    int (*exitThread)(CMPI_THREAD_RETURN return_code);
    int (*cancelThread)(CMPI_THREAD_TYPE thread);
    /* Sleeps the calling thread for msec milliseconds. */
    int (*threadSleep)(CMPIUint32 msec);
    /* Runs function once for a given once flag, however many threads call it. */
    int (*threadOnce)(int* once, CMPIThreadOnceFunc function);
    /* A key created here is then used with setThreadSpecific and getThreadSpecific per thread;
       cleanup runs on a thread's stored value, and destroyThreadKey removes the key. */
    int (*createThreadKey)(CMPI_THREAD_KEY_TYPE* key, CMPIThreadKeyCleanupFunc cleanup);
    int (*destroyThreadKey)(CMPI_THREAD_KEY_TYPE key);
    void* (*getThreadSpecific)(CMPI_THREAD_KEY_TYPE key);
    int (*setThreadSpecific)(CMPI_THREAD_KEY_TYPE key, void* value);
    /* A mutex from newMutex is used with lockMutex and unlockMutex and ended with destroyMutex. */
    CMPI_MUTEX_TYPE (*newMutex)(int opt);
    void (*destroyMutex)(CMPI_MUTEX_TYPE mutex);
    void (*lockMutex)(CMPI_MUTEX_TYPE mutex);
    void (*unlockMutex)(CMPI_MUTEX_TYPE mutex);
    CMPI_COND_TYPE (*newCondition)(int opt);
    void (*destroyCondition)(CMPI_COND_TYPE cond);
    /* The caller holds mutex; the wait releases it and reacquires it before returning. */
    int (*condWait)(CMPI_COND_TYPE cond, CMPI_MUTEX_TYPE mutex);
    /* Same as condWait but returns once the time in wait is reached without a signal. */
    int (*timedCondWait)(CMPI_COND_TYPE cond, CMPI_MUTEX_TYPE mutex, struct timespec* wait);
    int (*signalCondition)(CMPI_COND_TYPE cond);
};

/* Memory enhancement services (object life-cycle marks and explicit frees). */
struct _CMPIBrokerMemFT {
    /* The only table here whose version field is const. */
    const CMPIVersion ftVersion;

    /* Returns a mark; passing it to release frees the objects the broker created for this thread
       since that mark. */
    CMPIGcStat* (*mark)(const CMPIBroker* mb, CMPIStatus* rc);
    CMPIStatus (*release)(const CMPIBroker* mb, const CMPIGcStat* gc);
    /* Memory the broker owns: freed with cmpiFree, or by the broker when the request ends. */
    void* (*cmpiMalloc)(const CMPIBroker* mb, size_t size);
    /* Allocates count elements of size bytes each, in broker-owned memory. */
    void* (*cmpiCalloc)(const CMPIBroker* mb, size_t count, size_t size);
    /* Resizes a block from cmpiMalloc, cmpiCalloc or cmpiStrDup. */
    void* (*cmpiRealloc)(const CMPIBroker* mb, void* ptr, size_t size);
    char* (*cmpiStrDup)(const CMPIBroker* mb, const char* str);
    void (*cmpiFree)(const CMPIBroker* mb, void* ptr);
    /* Each free call below releases one encapsulated object now instead of waiting for the request
       to end. */
    void (*freeInstance)(const CMPIBroker* mb, CMPIInstance* inst);
    void (*freeObjectPath)(const CMPIBroker* mb, CMPIObjectPath* obj);
    void (*freeArgs)(const CMPIBroker* mb, CMPIArgs* args);
    void (*freeString)(const CMPIBroker* mb, CMPIString* str);
    void (*freeArray)(const CMPIBroker* mb, CMPIArray* array);
    void (*freeDateTime)(const CMPIBroker* mb, CMPIDateTime* date);
    void (*freeSelectExp)(const CMPIBroker* mb, CMPISelectExp* se);
};

/* ======================================================================= */
/* Encapsulated data types: { hdl, ft } with ftVersion, release, clone first */
/* ======================================================================= */

struct _CMPIContext {
    /* Context entries describe the request, such as its invocation flags or namespace. */
    void* hdl;
    const CMPIContextFT* ft;
};

struct _CMPIContextFT {
    CMPIVersion ftVersion;
    /* release frees the context; clone gives an independent copy that must itself be released. */
    CMPIStatus (*release)(CMPIContext* ctx);
    CMPIContext* (*clone)(const CMPIContext* ctx, CMPIStatus* rc);
    CMPIData (*getEntry)(const CMPIContext* ctx, const char* name, CMPIStatus* rc);
    /* Indexed access for walking all entries: index runs from zero to getEntryCount minus one, and
       name receives the entry's name. */
    CMPIData (*getEntryAt)(const CMPIContext* ctx, CMPICount index, CMPIString** name,
                           CMPIStatus* rc);
    CMPICount (*getEntryCount)(const CMPIContext* ctx, CMPIStatus* rc);
    /* Adds a named entry whose value is interpreted according to type. */
    CMPIStatus (*addEntry)(const CMPIContext* ctx, const char* name, const CMPIValue* value,
                           const CMPIType type);
};

struct _CMPIResult {
    void* hdl;
    const CMPIResultFT* ft;
};

struct _CMPIResultFT {
    /* A result is written once per provider call and then closed. */
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPIResult* rslt);
    CMPIResult* (*clone)(const CMPIResult* rslt, CMPIStatus* rc);
    /* Appends one value of the given type, as for a method's return value. */
    CMPIStatus (*returnData)(const CMPIResult* rslt, const CMPIValue* value, const CMPIType type);
    /* Appends one instance; call per item, then returnDone once all items are in. */
    CMPIStatus (*returnInstance)(const CMPIResult* rslt, const CMPIInstance* inst);
    CMPIStatus (*returnObjectPath)(const CMPIResult* rslt, const CMPIObjectPath* ref);
    /* Closes the result set; nothing may be returned after it. */
    CMPIStatus (*returnDone)(const CMPIResult* rslt);
    /* Appends an extended error to the result. */
    CMPIStatus (*returnError)(const CMPIResult* rslt, const CMPIError* er);
};

struct _CMPIError {
    void* hdl;
    const CMPIErrorFT* ft;
};

struct _CMPIErrorFT {
    /* Every getter reports failure through rc; setters return the status instead. */
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPIError* er);
    CMPIError* (*clone)(const CMPIError* er, CMPIStatus* rc);
    CMPIErrorType (*getErrorType)(const CMPIError* er, CMPIStatus* rc);
    /* Meaningful when getErrorType reports the other kind, and set with setOtherErrorType. */
    CMPIString* (*getOtherErrorType)(const CMPIError* er, CMPIStatus* rc);
    CMPIString* (*getOwningEntity)(const CMPIError* er, CMPIStatus* rc);
    CMPIString* (*getMessageID)(const CMPIError* er, CMPIStatus* rc);
    CMPIString* (*getMessage)(const CMPIError* er, CMPIStatus* rc);
    CMPIErrorSeverity (*getPerceivedSeverity)(const CMPIError* er, CMPIStatus* rc);
    CMPIErrorProbableCause (*getProbableCause)(const CMPIError* er, CMPIStatus* rc);
    CMPIString* (*getProbableCauseDescription)(const CMPIError* er, CMPIStatus* rc);
    /* Array of recommended-action strings, set as a whole through setRecommendedActions. */
    CMPIArray* (*getRecommendedActions)(const CMPIError* er, CMPIStatus* rc);
    CMPIString* (*getErrorSource)(const CMPIError* er, CMPIStatus* rc);
    CMPIErrorSrcFormat (*getErrorSourceFormat)(const CMPIError* er, CMPIStatus* rc);
    CMPIString* (*getOtherErrorSourceFormat)(const CMPIError* er, CMPIStatus* rc);
    CMPIrc (*getCIMStatusCode)(const CMPIError* er, CMPIStatus* rc);
    CMPIString* (*getCIMStatusCodeDescription)(const CMPIError* er, CMPIStatus* rc);
    CMPIArray* (*getMessageArguments)(const CMPIError* er, CMPIStatus* rc);
    /* Each setter below changes one field after newCMPIError; those without a setter stay as
       created. */
    CMPIStatus (*setErrorType)(const CMPIError* er, const CMPIErrorType et);
    CMPIStatus (*setOtherErrorType)(const CMPIError* er, const char* ot);
    CMPIStatus (*setProbableCauseDescription)(const CMPIError* er, const char* pcd);
    CMPIStatus (*setRecommendedActions)(const CMPIError* er, const CMPIArray* ra);
    CMPIStatus (*setErrorSource)(const CMPIError* er, const char* es);
    CMPIStatus (*setErrorSourceFormat)(const CMPIError* er, const CMPIErrorSrcFormat esf);
    CMPIStatus (*setOtherErrorSourceFormat)(const CMPIError* er, const char* oesf);
    CMPIStatus (*setCIMStatusCodeDescription)(const CMPIError* er, const char* scd);
    CMPIStatus (*setMessageArguments)(const CMPIError* er, const CMPIArray* values);
};

struct _CMPIInstance {
    void* hdl;
    const CMPIInstanceFT* ft;
};

struct _CMPIInstanceFT {
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPIInstance* inst);
    CMPIInstance* (*clone)(const CMPIInstance* inst, CMPIStatus* rc);
    /* Looks a property up by name; getPropertyAt walks them by index from zero to getPropertyCount
       minus one. */
    CMPIData (*getProperty)(const CMPIInstance* inst, const char* name, CMPIStatus* rc);
    CMPIData (*getPropertyAt)(const CMPIInstance* inst, CMPICount index, CMPIString** name,
                              CMPIStatus* rc);
    CMPICount (*getPropertyCount)(const CMPIInstance* inst, CMPIStatus* rc);
    /* value is interpreted according to type. */
    CMPIStatus (*setProperty)(const CMPIInstance* inst, const char* name, const CMPIValue* value,
                              CMPIType type);
    CMPIObjectPath* (*getObjectPath)(const CMPIInstance* inst, CMPIStatus* rc);
    /* After this, setProperty only keeps names in propertyList; keyList names the key properties
       of the instance. */
    CMPIStatus (*setPropertyFilter)(const CMPIInstance* inst, const char** propertyList,
                                    const char** keyList);
    /* Replaces the instance's path, and with it the class and keys it reports. */
    CMPIStatus (*setObjectPath)(const CMPIInstance* inst, const CMPIObjectPath* op);
    /* Like setProperty, with origin naming the class that defines the property. */
    CMPIStatus (*setPropertyWithOrigin)(const CMPIInstance* inst, const char* name,
                                        const CMPIValue* value, const CMPIType type,
                                        const char* origin);
};

struct _CMPIObjectPath {
    void* hdl;
    const CMPIObjectPathFT* ft;
};

struct _CMPIObjectPathFT {
    /* Namespace, host, class and keys together form the path; each has its own setter and getter. */
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPIObjectPath* op);
    CMPIObjectPath* (*clone)(const CMPIObjectPath* op, CMPIStatus* rc);
    CMPIStatus (*setNameSpace)(const CMPIObjectPath* op, const char* ns);
    CMPIString* (*getNameSpace)(const CMPIObjectPath* op, CMPIStatus* rc);
    CMPIStatus (*setHostname)(const CMPIObjectPath* op, const char* hn);
    CMPIString* (*getHostname)(const CMPIObjectPath* op, CMPIStatus* rc);
    CMPIStatus (*setClassName)(const CMPIObjectPath* op, const char* cn);
    CMPIString* (*getClassName)(const CMPIObjectPath* op, CMPIStatus* rc);
    /* Key values are typed like properties and read back by name or by index. */
    CMPIStatus (*addKey)(const CMPIObjectPath* op, const char* name, const CMPIValue* value,
                         const CMPIType type);
    CMPIData (*getKey)(const CMPIObjectPath* op, const char* name, CMPIStatus* rc);
    CMPIData (*getKeyAt)(const CMPIObjectPath* op, CMPICount index, CMPIString** name,
                         CMPIStatus* rc);
    CMPICount (*getKeyCount)(const CMPIObjectPath* op, CMPIStatus* rc);
    /* Copies the namespace from src; the next slot copies both host and namespace. */
    CMPIStatus (*setNameSpaceFromObjectPath)(const CMPIObjectPath* op, const CMPIObjectPath* src);
    CMPIStatus (*setHostAndNameSpaceFromObjectPath)(const CMPIObjectPath* op,
                                                    const CMPIObjectPath* src);
    /* Qualifier look-ups for the class named by this path, for one property, one method or one
       method parameter. */
    CMPIData (*getClassQualifier)(const CMPIObjectPath* op, const char* qName, CMPIStatus* rc);
    CMPIData (*getPropertyQualifier)(const CMPIObjectPath* op, const char* pName,
                                     const char* qName, CMPIStatus* rc);
    CMPIData (*getMethodQualifier)(const CMPIObjectPath* op, const char* methodName,
                                   const char* qName, CMPIStatus* rc);
    CMPIData (*getParameterQualifier)(const CMPIObjectPath* op, const char* mName,
                                      const char* pName, const char* qName, CMPIStatus* rc);
    /* Printable form of the whole path. */
    CMPIString* (*toString)(const CMPIObjectPath* op, CMPIStatus* rc);
};

struct _CMPISelectExp {
    void* hdl;
    const CMPISelectExpFT* ft;
};

struct _CMPISelectExpFT {
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPISelectExp* se);
    CMPISelectExp* (*clone)(const CMPISelectExp* se, CMPIStatus* rc);
    /* True when inst satisfies the expression. */
    CMPIBoolean (*evaluate)(const CMPISelectExp* se, const CMPIInstance* inst, CMPIStatus* rc);
    CMPIString* (*getString)(const CMPISelectExp* se, CMPIStatus* rc);
    /* The same condition rewritten as a disjunction of conjunctions (getDOC) or a conjunction of
       disjunctions (getCOD). */
    CMPISelectCond* (*getDOC)(const CMPISelectExp* se, CMPIStatus* rc);
    CMPISelectCond* (*getCOD)(const CMPISelectExp* se, CMPIStatus* rc);
    /* Evaluates without an instance: accessor is called for each property value, with parm passed
       through unchanged. */
    CMPIBoolean (*evaluateUsingAccessor)(const CMPISelectExp* se, CMPIAccessor* accessor,
                                         void* parm, CMPIStatus* rc);
};

struct _CMPISelectCond {
    void* hdl;
    const CMPISelectCondFT* ft;
};

struct _CMPISelectCondFT {
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPISelectCond* sc);
    CMPISelectCond* (*clone)(const CMPISelectCond* sc, CMPIStatus* rc);
    /* Returns the number of sub-conditions; type receives which normal form this condition is in. */
    CMPICount (*getCountAndType)(const CMPISelectCond* sc, int* type, CMPIStatus* rc);
    /* index runs from zero to the count from getCountAndType minus one. */
    CMPISubCond* (*getSubCondAt)(const CMPISelectCond* sc, CMPICount index, CMPIStatus* rc);
};

struct _CMPISubCond {
    void* hdl;
    const CMPISubCondFT* ft;
};

struct _CMPISubCondFT {
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPISubCond* sc);
    CMPISubCond* (*clone)(const CMPISubCond* sc, CMPIStatus* rc);
    CMPICount (*getCount)(const CMPISubCond* sc, CMPIStatus* rc);
    /* Predicates are reached by index, from zero to getCount minus one, or by property name
       through the next slot. */
    CMPIPredicate* (*getPredicateAt)(const CMPISubCond* sc, CMPICount index, CMPIStatus* rc);
    CMPIPredicate* (*getPredicate)(const CMPISubCond* sc, const char* name, CMPIStatus* rc);
};

struct _CMPIPredicate {
    void* hdl;
    const CMPIPredicateFT* ft;
};

struct _CMPIPredicateFT {
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPIPredicate* pr);
    CMPIPredicate* (*clone)(const CMPIPredicate* pr, CMPIStatus* rc);
    /* Each pointer receives one part of the predicate: its type, its operator, and the two operand
       strings. */
    CMPIStatus (*getData)(const CMPIPredicate* pr, CMPIType* type, CMPIPredOp* prop,
                          CMPIString** lhs, CMPIString** rhs);
    /* Evaluates this one predicate, with values supplied by accessorFnc. */
    CMPIBoolean (*evaluateUsingAccessor)(const CMPIPredicate* pr, CMPIAccessor* accessorFnc,
                                         void* parm, CMPIStatus* rc);
};

struct _CMPIArgs {
    void* hdl;
    const CMPIArgsFT* ft;
};

struct _CMPIArgsFT {
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPIArgs* as);
    CMPIArgs* (*clone)(const CMPIArgs* as, CMPIStatus* rc);
    /* Arguments are named and typed; they are read back by name or by index from zero to
       getArgCount minus one. */
    CMPIStatus (*addArg)(const CMPIArgs* as, const char* name, const CMPIValue* value,
                         const CMPIType type);
    CMPIData (*getArg)(const CMPIArgs* as, const char* name, CMPIStatus* rc);
    CMPIData (*getArgAt)(const CMPIArgs* as, CMPICount index, CMPIString** name, CMPIStatus* rc);
    CMPICount (*getArgCount)(const CMPIArgs* as, CMPIStatus* rc);
};

struct _CMPIString {
    void* hdl;
    const CMPIStringFT* ft;
};

struct _CMPIStringFT {
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPIString* st);
    CMPIString* (*clone)(const CMPIString* st, CMPIStatus* rc);
    /* Gives the string's characters as a C string. */
    const char* (*getCharPtr)(const CMPIString* st, CMPIStatus* rc);
};

struct _CMPIArray {
    void* hdl;
    const CMPIArrayFT* ft;
};

struct _CMPIArrayFT {
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPIArray* ar);
    CMPIArray* (*clone)(const CMPIArray* ar, CMPIStatus* rc);
    /* getElementAt and setElementAt take an index from zero to getSize minus one. */
    CMPICount (*getSize)(const CMPIArray* ar, CMPIStatus* rc);
    /* The type every element of the array carries. */
    CMPIType (*getSimpleType)(const CMPIArray* ar, CMPIStatus* rc);
    CMPIData (*getElementAt)(const CMPIArray* ar, CMPICount index, CMPIStatus* rc);
    CMPIStatus (*setElementAt)(const CMPIArray* ar, CMPICount index, const CMPIValue* value,
                               CMPIType type);
};

struct _CMPIEnumeration {
    void* hdl;
    const CMPIEnumerationFT* ft;
};

struct _CMPIEnumerationFT {
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPIEnumeration* en);
    CMPIEnumeration* (*clone)(const CMPIEnumeration* en, CMPIStatus* rc);
    /* Check hasNext before each getNext; toArray gives the remaining items as an array. */
    CMPIData (*getNext)(const CMPIEnumeration* en, CMPIStatus* rc);
    CMPIBoolean (*hasNext)(const CMPIEnumeration* en, CMPIStatus* rc);
    CMPIArray* (*toArray)(const CMPIEnumeration* en, CMPIStatus* rc);
};

struct _CMPIDateTime {
    void* hdl;
    const CMPIDateTimeFT* ft;
};

struct _CMPIDateTimeFT {
    CMPIVersion ftVersion;
    CMPIStatus (*release)(CMPIDateTime* dt);
    CMPIDateTime* (*clone)(const CMPIDateTime* dt, CMPIStatus* rc);
    /* Binary and string forms of the same value; isInterval tells whether it is a duration or a
       point in time. */
    CMPIUint64 (*getBinaryFormat)(const CMPIDateTime* dt, CMPIStatus* rc);
    CMPIString* (*getStringFormat)(const CMPIDateTime* dt, CMPIStatus* rc);
    CMPIBoolean (*isInterval)(const CMPIDateTime* dt, CMPIStatus* rc);
};

/* ======================================================================= */
/* MI function tables: ftVersion, miVersion, miName, cleanup, operations    */
/* ======================================================================= */

struct _CMPIInstanceMI {
    /* Set by the provider when the MI is created; the broker passes the MI back in every call so
       the provider can reach its own state. */
    void* hdl;
    const CMPIInstanceMIFT* ft;
};

struct _CMPIInstanceMIFT {
    CMPIVersion ftVersion;
    CMPIVersion miVersion;
    /* The provider's name, as reported to the broker. */
    const char* miName;
    /* When terminating is true the broker is shutting down and the provider must release what it
       holds. */
    CMPIStatus (*cleanup)(CMPIInstanceMI* mi, const CMPIContext* ctx, CMPIBoolean terminating);
    /* Unlike the broker up-calls, every MI call returns only a status; data goes back through
       rslt. */
    CMPIStatus (*enumerateInstanceNames)(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                         const CMPIResult* rslt, const CMPIObjectPath* classPath);
    CMPIStatus (*enumerateInstances)(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                     const CMPIResult* rslt, const CMPIObjectPath* classPath,
                                     const char** properties);
    CMPIStatus (*getInstance)(CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
                              const CMPIObjectPath* instPath, const char** properties);
    /* inst carries the property values of the instance to create. */
    CMPIStatus (*createInstance)(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                 const CMPIResult* rslt, const CMPIObjectPath* classPath,
                                 const CMPIInstance* inst);
    /* properties limits which properties of modInst the provider applies. */
    CMPIStatus (*modifyInstance)(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                 const CMPIResult* rslt, const CMPIObjectPath* instPath,
                                 const CMPIInstance* modInst, const char** properties);
    CMPIStatus (*deleteInstance)(CMPIInstanceMI* mi, const CMPIContext* ctx,
                                 const CMPIResult* rslt, const CMPIObjectPath* instPath);
    /* query is in the language named by lang; matches go into rslt. */
    CMPIStatus (*execQuery)(CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
                            const CMPIObjectPath* classPath, const char* query,
                            const char* lang);
};

struct _CMPIAssociationMI {
    void* hdl;
    const CMPIAssociationMIFT* ft;
};

/* Mirrors the broker's association up-calls, but each answer is written to rslt instead of being
   returned as an enumeration. */
struct _CMPIAssociationMIFT {
    CMPIVersion ftVersion;
    CMPIVersion miVersion;
    const char* miName;
    CMPIStatus (*cleanup)(CMPIAssociationMI* mi, const CMPIContext* ctx,
                          CMPIBoolean terminating);
    CMPIStatus (*associators)(CMPIAssociationMI* mi, const CMPIContext* ctx,
                              const CMPIResult* rslt, const CMPIObjectPath* op,
                              const char* assocClass, const char* resultClass, const char* role,
                              const char* resultRole, const char** properties);
    CMPIStatus (*associatorNames)(CMPIAssociationMI* mi, const CMPIContext* ctx,
                                  const CMPIResult* rslt, const CMPIObjectPath* op,
                                  const char* assocClass, const char* resultClass,
                                  const char* role, const char* resultRole);
    CMPIStatus (*references)(CMPIAssociationMI* mi, const CMPIContext* ctx,
                             const CMPIResult* rslt, const CMPIObjectPath* op,
                             const char* resultClass, const char* role, const char** properties);
    CMPIStatus (*referenceNames)(CMPIAssociationMI* mi, const CMPIContext* ctx,
                                 const CMPIResult* rslt, const CMPIObjectPath* op,
                                 const char* resultClass, const char* role);
};

struct _CMPIMethodMI {
    void* hdl;
    const CMPIMethodMIFT* ft;
};

struct _CMPIMethodMIFT {
    CMPIVersion ftVersion;
    CMPIVersion miVersion;
    const char* miName;
    CMPIStatus (*cleanup)(CMPIMethodMI* mi, const CMPIContext* ctx, CMPIBoolean terminating);
    /* The method's return value is returned through rslt; output parameters go into out. */
    CMPIStatus (*invokeMethod)(CMPIMethodMI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
                               const CMPIObjectPath* objPath, const char* method,
                               const CMPIArgs* in, CMPIArgs* out);
};

struct _CMPIPropertyMI {
    void* hdl;
    const CMPIPropertyMIFT* ft;
};

struct _CMPIPropertyMIFT {
    CMPIVersion ftVersion;
    CMPIVersion miVersion;
    const char* miName;
    CMPIStatus (*cleanup)(CMPIPropertyMI* mi, const CMPIContext* ctx, CMPIBoolean terminating);
    /* Writes one named property from data; getProperty returns the value through rslt. */
    CMPIStatus (*setProperty)(CMPIPropertyMI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
                              const CMPIObjectPath* instPath, const char* name,
                              const CMPIData data);
    CMPIStatus (*getProperty)(CMPIPropertyMI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
                              const CMPIObjectPath* instPath, const char* name);
    /* Like setProperty, with origin naming the class that defines the property. */
    CMPIStatus (*setPropertyWithOrigin)(CMPIPropertyMI* mi, const CMPIContext* ctx,
                                        const CMPIResult* rslt, const CMPIObjectPath* instPath,
                                        const char* name, const CMPIData data,
                                        const char* origin);
};

struct _CMPIIndicationMI {
    void* hdl;
    const CMPIIndicationMIFT* ft;
};

struct _CMPIIndicationMIFT {
    CMPIVersion ftVersion;
    CMPIVersion miVersion;
    const char* miName;
    CMPIStatus (*cleanup)(CMPIIndicationMI* mi, const CMPIContext* ctx,
                          CMPIBoolean terminating);
    /* Asks whether owner may subscribe with filter on className; the MI answers through the
       status. */
    CMPIStatus (*authorizeFilter)(CMPIIndicationMI* mi, const CMPIContext* ctx,
                                  const CMPISelectExp* filter, const char* className,
                                  const CMPIObjectPath* classPath, const char* owner);
    /* Tells the broker whether it must poll for this filter instead of the provider delivering
       indications itself. */
    CMPIStatus (*mustPoll)(CMPIIndicationMI* mi, const CMPIContext* ctx,
                           const CMPISelectExp* filter, const char* className,
                           const CMPIObjectPath* classPath);
    /* firstActivation is true when this is the first filter activated for the class, so the
       provider can start watching. */
    CMPIStatus (*activateFilter)(CMPIIndicationMI* mi, const CMPIContext* ctx,
                                 const CMPISelectExp* filter, const char* className,
                                 const CMPIObjectPath* classPath, CMPIBoolean firstActivation);
    /* lastActivation is true when no active filters remain, so the provider can stop watching. */
    CMPIStatus (*deActivateFilter)(CMPIIndicationMI* mi, const CMPIContext* ctx,
                                   const CMPISelectExp* filter, const char* className,
                                   const CMPIObjectPath* classPath, CMPIBoolean lastActivation);
    /* Indications may go through deliverIndication only between enableIndications and the next
       disableIndications. */
    CMPIStatus (*enableIndications)(CMPIIndicationMI* mi, const CMPIContext* ctx);
    CMPIStatus (*disableIndications)(CMPIIndicationMI* mi, const CMPIContext* ctx);
};

#ifdef __cplusplus
}
#endif

#endif /* _CMPIFT_H_ */
