// Delivery of gesture messages: a handle for a copy of the record, posted as 0x0119.
#include <mutex>

#include "platform/base/error.h"
#include "platform/gesture/gesture.h"
#include "platform/gesture/gesture_records.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

namespace plat {

void InstallGestureReleaser() {
  static std::once_flag once;
  std::call_once(once, [] { SetGestureReleaser(&CloseGestureInfoHandle); });
}

bool DeliverGesture(Hwnd window, const GestureRecord& record, PortTicket ticket) {
  InstallGestureReleaser();
  if (!IsGestureEnabled(window, record.id)) return false;
  GestureRecord copy = record;
  copy.target = window;
  std::uint32_t handle = AddGestureRecord(copy, ticket);
  if (handle == kNoHandle) {
    SetLastError(kErrorNotEnoughMemory);
    return false;
  }
  if (!PostMessage(window, kWmGesture, 0, static_cast<LParam>(handle))) {
    DiscardGestureRecord(handle);  // nobody will ever release it otherwise
    return false;
  }
  return true;
}

bool DeliverGesture(Hwnd window, const GestureRecord& record) {
  return DeliverGesture(window, record, kNoPortTicket);
}

}  // namespace plat
