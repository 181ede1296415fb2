// The lock contracts Clang's thread-safety analysis checks
// (`tools/thread_safety.py`, run by `./run test`): which mutex guards a
// member, which a function needs held, which it takes or releases, and the
// order in which two mutexes may be taken.  Other compilers see nothing.
#pragma once

#if defined(__clang__)
#define NRV_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define NRV_THREAD_ATTRIBUTE(x)
#endif

// A type that is a lock (a capability) and a guard type that holds one for its scope.
#define NRV_CAPABILITY(name) NRV_THREAD_ATTRIBUTE(capability(name))
#define NRV_SCOPED_CAPABILITY NRV_THREAD_ATTRIBUTE(scoped_lockable)
// A member read or written only with the mutex held.
#define NRV_GUARDED_BY(mutex) NRV_THREAD_ATTRIBUTE(guarded_by(mutex))
// A function that runs with the mutexes held and leaves them held.
#define NRV_REQUIRES(...) NRV_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
// A function that takes, or releases, the mutexes (a guard's constructor, destructor).
#define NRV_ACQUIRE(...) NRV_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define NRV_RELEASE(...) NRV_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define NRV_TRY_ACQUIRE(...) NRV_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
// A function that checks at run time that the mutex is held (and aborts when not).
#define NRV_ASSERT_CAPABILITY(mutex) NRV_THREAD_ATTRIBUTE(assert_capability(mutex))
// Lock order: this mutex is only ever taken while those are held, or before them.
#define NRV_ACQUIRED_AFTER(...) NRV_THREAD_ATTRIBUTE(acquired_after(__VA_ARGS__))
#define NRV_ACQUIRED_BEFORE(...) NRV_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
// A function that must not be called with the mutexes held (it takes them, or
// waits long).
#define NRV_EXCLUDES(...) NRV_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
// A function that answers a reference to the named mutex.
#define NRV_RETURN_CAPABILITY(mutex) NRV_THREAD_ATTRIBUTE(lock_returned(mutex))
