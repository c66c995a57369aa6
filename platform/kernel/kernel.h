// Kernel objects: named and unnamed events, threads, waits over every waitable handle,
// critical sections, atomics, the millisecond tick count and dynamic libraries.
//
// Named objects live in a per-user namespace directory ($ORVALIS_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/orvalis, else /dev/shm/orvalis-<uid>, else /tmp/orvalis-<uid>;
// mode 0700, owner checked). A named object exists while any process holds it and
// vanishes with its last holder, also when that holder is killed.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/types.h"

namespace plat {

constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
constexpr std::uint32_t kWaitObject0 = 0;
constexpr std::uint32_t kWaitTimeout = 258;
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr std::uint32_t kWaitStopped = 0xFFFFFFFE;  // the process was asked to stop
constexpr std::uint32_t kMaxWaitHandles = 64;
constexpr std::uint32_t kStillActive = 259;        // exit code of a running thread
constexpr std::uint32_t kErrorModNotFound = 126;   // no such library
constexpr std::uint32_t kErrorProcNotFound = 127;  // no such entry in a library

// The namespace directory, made (0700) and checked on first use. False with a reason
// when it is missing, not a directory, not ours or open to others.
bool NamespaceDir(std::string* dir, std::string* error);

// Creates or opens an event. `name` null makes an unnamed event. After the call the last
// error is kErrorAlreadyExists (183) when a named event of that name existed (the
// handle is then the existing event; `manualReset` and `initialState` are ignored),
// else 0. Returns kNoHandle on failure (FaultOp::kEventCreate) with the last error set.
Handle CreateEvent(const char16_t* name, bool manualReset, bool initialState);
bool SetEvent(Handle event);
bool ResetEvent(Handle event);

// Closes any handle of this family (event, thread, queue). Closing the last handle of a
// named object in the last holder process removes it.
bool CloseHandle(Handle handle);

// A thread running `proc(arg)`; its handle is signalled when it ends. The thread's exit
// code is proc's result. kNoHandle on failure (FaultOp::kThreadCreate).
using ThreadProc = std::uint32_t (*)(void* arg);
Handle CreateThread(ThreadProc proc, void* arg);
bool GetExitCodeThread(Handle thread, std::uint32_t* code);

// Waits until `handle` is signalled: kWaitObject0, kWaitTimeout or kWaitFailed. An
// auto-reset event is reset by the wait that sees it.
std::uint32_t WaitForSingleObject(Handle handle, std::uint32_t timeoutMs);
// Waits for any (waitAll false) of `count` handles: kWaitObject0 + i for the lowest
// signalled i, kWaitTimeout, or kWaitFailed (bad handle, count 0 or above 64, waitAll
// true is not supported and fails).
std::uint32_t WaitForMultipleObjects(std::uint32_t count, const Handle* handles, bool waitAll,
                                     std::uint32_t timeoutMs);
// The waits of a program's foreground (a tool waiting for the window, a reply, room in a
// queue): like the two above, and kWaitStopped once the process is asked to stop
// (SIGINT, SIGTERM; platform/base/stop_request.h), also when it was before the call.
std::uint32_t WaitForSingleObjectOrStop(Handle handle, std::uint32_t timeoutMs);
std::uint32_t WaitForMultipleObjectsOrStop(std::uint32_t count, const Handle* handles,
                                           std::uint32_t timeoutMs);

// Internal to the platform layer: how other families (queues, the message port) make
// their own objects waitable. A waitable exposes a descriptor that polls readable while
// it is signalled; `IsSignalled` may claim the signal (an auto-reset event resets there,
// so that only one waiter wins); `Consume` runs after a wait chose it.
class Waitable {
 public:
  virtual ~Waitable() = default;
  virtual int PollFd() const = 0;
  virtual bool IsSignalled() { return true; }  // re-checked after poll says readable
  virtual void Consume() {}
  // Asked before a wait polls: 1 signalled, 0 not, -1 cannot tell without the poll. An
  // object that can tell from memory spares the wait its system call.
  virtual int SignalledNow() { return -1; }
  // How often a wait asks IsSignalled although the descriptor stays silent, for an object
  // that can be signalled without it (kInfinite: never).
  virtual std::uint32_t RecheckMs() const { return kInfinite; }
};
Handle AddWaitable(std::shared_ptr<Waitable> object);
std::shared_ptr<Waitable> GetWaitable(Handle handle);

// A critical section: recursive within one thread, like the platform's.
struct CriticalSection {
  alignas(8) unsigned char storage[64];
};
void InitializeCriticalSection(CriticalSection* cs);
void EnterCriticalSection(CriticalSection* cs);
void LeaveCriticalSection(CriticalSection* cs);
void DeleteCriticalSection(CriticalSection* cs);

// Atomic 32-bit and word-sized counters; each returns the new value.
std::uint32_t AtomicIncrement(std::uint32_t* value);
std::uint32_t AtomicDecrement(std::uint32_t* value);
std::uintptr_t AtomicIncrementWord(std::uintptr_t* value);
std::uintptr_t AtomicDecrementWord(std::uintptr_t* value);

// Milliseconds since an arbitrary start, wrapping at 2^32. Tests may replace the clock.
std::uint32_t GetTickCount();
using TickSource = std::uint32_t (*)();
void SetTickSource(TickSource source);  // null: the monotonic clock again

// Dynamic libraries. "NAME.dll" is looked up as "libNAME.so", first in <root>/lib, then
// on the system's library path. kNoHandle when missing (FaultOp::kLibraryLoad).
Hmodule LoadLibrary(const char16_t* name);
// The file name LoadLibrary looks for ("PerfScenario.dll" -> "libPerfScenario.so");
// false for a name with a directory in it, or an empty one.
bool LibraryFileName(const char16_t* name, std::string* file);
void* GetProcAddress(Hmodule module, const char* entry);
bool FreeLibrary(Hmodule module);

}  // namespace plat
