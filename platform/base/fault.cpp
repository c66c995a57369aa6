/*
 * Decides whether an operation's call must fail, and records the calls made while a trace runs. A
 * plan comes from FaultArm, from a parsed list or from the environment; it lands in one entry per
 * operation, and FaultHit consults and counts down that entry. The environment is read at the
 * first FaultHit, unless an explicit arm, disarm or reset came before it. Plan and trace each have
 * their own mutex, plus an atomic that lets the idle case return without locking.
 */
#include "platform/base/fault.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/base/echo_text.h"

namespace plat {

namespace {

// Indexed by FaultOp, so the order must follow the enum. The assertion below compares the lengths
// and would not notice two swapped names.
constexpr const char* kFaultNames[] = {
    "alloc",         "registry-open",  "registry-set",  "event-create",   "thread-create",
    "queue-create",  "class-register", "window-create", "gesture-enable", "gesture-disable",
    "gesture-fetch", "draw-create",    "library-load",
};
static_assert(sizeof kFaultNames / sizeof kFaultNames[0] == static_cast<int>(FaultOp::kCount));

constexpr int kOps = static_cast<int>(FaultOp::kCount);

// An entry with `every` false and a countdown of 0 is unarmed.
struct FaultEntry {
  bool every = false;
  long countdown = 0;  // > 0: fail when it reaches 0
};

struct FaultState {
  std::mutex mutex;
  FaultEntry entries[kOps];
  std::atomic<int> armed{0};  // fast path: no lock while nothing is armed
  std::once_flag fromEnvironment;
};

// Allocated once and not deleted, so a thread still running during static destruction can use it.
FaultState& Faults() {
  static FaultState* state = new FaultState;
  return *state;
}

// The caller holds the mutex. The release store pairs with the acquire load in FaultHit; each
// change to an entry that arms or disarms it must end here, or the fast path works from a stale
// count.
void Recount(FaultState& s) {
  int n = 0;
  for (const FaultEntry& e : s.entries) n += (e.every || e.countdown > 0) ? 1 : 0;
  s.armed.store(n, std::memory_order_release);
}

// Replaces what the entry held, so arming again restarts the count. The caller holds the mutex.
void ArmLocked(FaultState& s, FaultOp op, int nth) {
  FaultEntry& e = s.entries[static_cast<int>(op)];
  e.every = nth <= 0;
  e.countdown = nth > 0 ? nth : 0;
  Recount(s);
}

bool Lookup(std::string_view name, FaultOp* op) {
  for (int i = 0; i < kOps; ++i) {
    if (name == kFaultNames[i]) {
      *op = static_cast<FaultOp>(i);
      return true;
    }
  }
  return false;
}

// Reads ORVALIS_FAULTS once, before the first decision is taken.
void LoadEnvironmentPlan() {
  // Runs inside call_once on fromEnvironment. FaultArmFromList must therefore not touch that flag:
  // a nested call_once on it would deadlock.
  const char* list = std::getenv("ORVALIS_FAULTS");
  if (!list || !*list) return;
  std::string error;
  if (!FaultArmFromList(list, &error))
    std::fprintf(stderr, "ORVALIS_FAULTS: %s\n", EchoText(error).c_str());
}

struct TraceState {
  std::mutex mutex;
  std::atomic<bool> enabled{false};
  std::vector<std::string> calls;
};

TraceState& Trace() {
  static TraceState* state = new TraceState;
  return *state;
}

}  // namespace

const char* FaultOpName(FaultOp op) {
  int i = static_cast<int>(op);
  return i >= 0 && i < kOps ? kFaultNames[i] : "?";
}

void FaultArm(FaultOp op, int nth) {
  if (static_cast<int>(op) < 0 || static_cast<int>(op) >= kOps) return;
  FaultState& s = Faults();
  std::call_once(s.fromEnvironment, [] {});  // an explicit plan replaces the environment's
  std::lock_guard<std::mutex> lock(s.mutex);
  ArmLocked(s, op, nth);
}

void FaultDisarm(FaultOp op) {
  if (static_cast<int>(op) < 0 || static_cast<int>(op) >= kOps) return;
  FaultState& s = Faults();
  std::call_once(s.fromEnvironment, [] {});
  std::lock_guard<std::mutex> lock(s.mutex);
  s.entries[static_cast<int>(op)] = FaultEntry{};
  Recount(s);
}

void FaultReset() {
  FaultState& s = Faults();
  std::call_once(s.fromEnvironment, [] {});
  std::lock_guard<std::mutex> lock(s.mutex);
  for (FaultEntry& e : s.entries) e = FaultEntry{};
  Recount(s);
}

bool FaultArmFromList(std::string_view list, std::string* error) {
  struct Item {
    FaultOp op;
    int nth;
  };
  // Items are collected first and armed after the whole list has parsed, so a bad item leaves the
  // current plan unchanged.
  std::vector<Item> items;
  std::size_t pos = 0;
  // The last item ends at list.size(), which moves pos one past it and stops the loop. Empty items
  // are skipped: "alloc,,draw-create" arms two operations.
  while (pos <= list.size()) {
    std::size_t comma = list.find(',', pos);
    if (comma == std::string_view::npos) comma = list.size();
    std::string_view item = list.substr(pos, comma - pos);
    pos = comma + 1;
    if (item.empty()) continue;
    std::string_view name = item;
    int nth = 0;
    std::size_t at = item.find('@');
    if (at != std::string_view::npos) {
      name = item.substr(0, at);
      std::string_view count = item.substr(at + 1);
      long n = 0;
      bool ok = !count.empty() && count.size() <= 9;
      for (char c : count) ok = ok && c >= '0' && c <= '9', n = n * 10 + (c - '0');
      // "alloc@0" is refused here, which leaves an nth of 0 to mean a name without '@', failing
      // each call.
      if (!ok || n < 1) {
        if (error) *error = "bad call number in \"" + std::string(item) + "\"";
        return false;
      }
      nth = static_cast<int>(n);
    }
    FaultOp op;
    if (!Lookup(name, &op)) {
      if (error) *error = "unknown operation \"" + std::string(name) + "\"";
      return false;
    }
    items.push_back({op, nth});
  }
  FaultState& s = Faults();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Applied in list order, so a later item for the same operation wins: "alloc@3,alloc" fails each
  // alloc. Operations not listed keep their plan.
  for (const Item& i : items) ArmLocked(s, i.op, i.nth);
  return true;
}

bool FaultHit(FaultOp op) {
  FaultState& s = Faults();
  std::call_once(s.fromEnvironment, LoadEnvironmentPlan);
  if (s.armed.load(std::memory_order_acquire) == 0) return false;
  int i = static_cast<int>(op);
  if (i < 0 || i >= kOps) return false;
  std::lock_guard<std::mutex> lock(s.mutex);
  FaultEntry& e = s.entries[i];
  if (e.every) return true;
  // With "alloc@3" the countdown goes 3, 2, 1, 0 and the third call fails. The entry is then
  // unarmed, and the recount brings back the lock-free path if it was the last one.
  if (e.countdown > 0 && --e.countdown == 0) {
    Recount(s);
    return true;
  }
  return false;
}

void TraceBegin() {
  TraceState& t = Trace();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.calls.clear();
  t.enabled.store(true, std::memory_order_relaxed);
}

std::vector<std::string> TraceEnd() {
  TraceState& t = Trace();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.enabled.store(false, std::memory_order_relaxed);
  std::vector<std::string> out;
  out.swap(t.calls);
  return out;
}

bool TraceEnabled() {
  return Trace().enabled.load(std::memory_order_relaxed);
}

void TraceCall(std::string_view op, std::string_view detail) {
  TraceState& t = Trace();
  // Checked before the entry is built, so an idle trace point allocates nothing.
  if (!t.enabled.load(std::memory_order_relaxed)) return;
  std::string entry(op);
  if (!detail.empty()) {
    entry += ' ';
    entry += detail;
  }
  std::lock_guard<std::mutex> lock(t.mutex);
  // Checked again under the lock: TraceEnd may have run since the first check, and the entry must
  // not be left behind in a finished trace.
  if (t.enabled.load(std::memory_order_relaxed)) t.calls.push_back(std::move(entry));
}

}  // namespace plat
