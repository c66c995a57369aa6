// The one table behind every waitable handle: events, threads, queues and whatever
// other families register.
#include "platform/base/error.h"
#include "platform/base/handle_table.h"
#include "platform/kernel/kernel.h"

namespace plat {

namespace {
// Never destroyed: detached threads may still close handles while the process exits.
HandleTable<Waitable>& Table() {
  static auto* table = new HandleTable<Waitable>(kTagKernel);
  return *table;
}
}  // namespace

Handle AddWaitable(std::shared_ptr<Waitable> object) {
  if (!object) {
    SetLastError(kErrorInvalidParameter);
    return kNoHandle;
  }
  Handle h = Table().Add(std::move(object));
  if (h == kNoHandle) SetLastError(kErrorNotEnoughMemory);
  return h;
}

std::shared_ptr<Waitable> GetWaitable(Handle handle) {
  return Table().Get(handle);
}

bool CloseHandle(Handle handle) {
  // The object itself goes when its last user lets go: a wait in progress keeps it.
  if (!Table().Remove(handle)) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  return true;
}

}  // namespace plat
