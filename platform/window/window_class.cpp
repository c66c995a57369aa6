/*
 * Keeps the process-wide list of registered window classes and finds them by name, ignoring ASCII
 * letter case. The built-in static class lives outside that list, so lookup and registration test
 * its name separately and clearing the list does not touch it. One mutex guards the list, and
 * records are handed out as shared pointers to const, so a record still in use outlives
 * ClearRegisteredClasses.
 */
#include "platform/window/window_class.h"

#include <mutex>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/base/text.h"
#include "platform/draw/draw.h"
#include "platform/window/static_control.h"

namespace plat {
namespace {

constexpr std::size_t kMaxClassName = 256;

std::mutex& ClassMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::shared_ptr<const ClassRecord>>& Classes() {
  static std::vector<std::shared_ptr<const ClassRecord>> classes;
  return classes;
}

// Only A to Z are folded, by adding 32; accented and other letters must match exactly.
char16_t Fold(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

std::shared_ptr<const ClassRecord> StaticClass() {
  static const std::shared_ptr<const ClassRecord> record = [] {
    auto r = std::make_shared<ClassRecord>();
    r->name = kStaticClassName;
    r->windowProc = &StaticWindowProc;
    r->background = GetStockObject(kStockWhiteBrush);
    r->builtInStatic = true;
    return r;
  }();
  return record;
}

}  // namespace

bool SameClassName(const std::u16string& a, const char16_t* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    // The terminator test stops the loop before it can read past a shorter b.
    if (b[i] == u'\0' || Fold(a[i]) != Fold(b[i])) return false;
  }
  // Rejects a longer b: "static2" matches all of "static" but has a character left.
  return b[i] == u'\0';
}

std::shared_ptr<const ClassRecord> FindClass(const char16_t* name) {
  if (!name) return nullptr;
  // Answered before the lock is taken, since the built-in record is made once and does not change.
  if (SameClassName(kStaticClassName, name)) return StaticClass();
  std::lock_guard<std::mutex> lock(ClassMutex());
  for (const auto& record : Classes()) {
    if (SameClassName(record->name, name)) return record;
  }
  return nullptr;
}

void ClearRegisteredClasses() {
  std::lock_guard<std::mutex> lock(ClassMutex());
  Classes().clear();
}

bool RegisterClass(const WindowClass* windowClass) {
  if (TraceEnabled() && windowClass && windowClass->className) {
    TraceCall("RegisterClass", ToUtf8(windowClass->className));
  }
  // The injected fault comes before validation, so it gives the generic error even for bad
  // arguments.
  if (FaultHit(FaultOp::kClassRegister)) {
    SetLastError(kErrorGeneric);
    return false;
  }
  std::size_t length = 0;
  if (!windowClass || !windowClass->windowProc || !windowClass->className ||
      StrLength(windowClass->className, kMaxClassName, &length) != TextResult::kOk || length == 0) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  auto record = std::make_shared<ClassRecord>();
  // The name is copied, so the caller's string need not outlive the call.
  record->name.assign(windowClass->className, length);
  record->style = windowClass->style;
  record->windowProc = windowClass->windowProc;
  record->background = windowClass->background;
  record->instance = windowClass->instance;
  // The lock covers both the search and the insertion; otherwise two threads could each find the
  // same name free and both add it.
  std::lock_guard<std::mutex> lock(ClassMutex());
  bool taken = SameClassName(kStaticClassName, windowClass->className);
  for (const auto& existing : Classes())
    taken = taken || SameClassName(existing->name, windowClass->className);
  if (taken) {
    SetLastError(kErrorAlreadyExists);
    return false;
  }
  Classes().push_back(std::move(record));
  return true;
}

}  // namespace plat
