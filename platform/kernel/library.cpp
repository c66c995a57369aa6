// Dynamic libraries. "NAME.dll" (or a bare "NAME") is looked up as "libNAME.so", first
// in <root>/lib and then on the system's library path; a name with a directory in it
// is refused, so nothing is loaded from anywhere else.
#include <dlfcn.h>
#include <sys/stat.h>

#include <string>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/base/handle_table.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/kernel/kernel.h"

namespace plat {

namespace {
struct Library {
  void* handle = nullptr;
  ~Library() {
    if (handle) dlclose(handle);
  }
};

HandleTable<Library>& Libraries() {
  static auto* table = new HandleTable<Library>(kTagModule);
  return *table;
}

bool EndsWithDll(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".dll";
}
}  // namespace

bool LibraryFileName(const char16_t* name, std::string* file) {
  if (!name) return false;
  std::string base = ToUtf8(name);
  if (EndsWithDll(base)) base.resize(base.size() - 4);
  if (base.empty() || base == "." || base == "..") return false;
  for (char c : base)
    if (c == '/' || c == '\\' || c == '\0') return false;
  *file = "lib" + base + ".so";
  return true;
}

Hmodule LoadLibrary(const char16_t* name) {
  if (FaultHit(FaultOp::kLibraryLoad)) {
    SetLastError(kErrorModNotFound);
    return kNoHandle;
  }
  std::string file;
  if (!LibraryFileName(name, &file)) {
    SetLastError(kErrorInvalidParameter);
    return kNoHandle;
  }
  auto library = std::make_shared<Library>();
  std::string local = DeviceRoot() + "/lib/" + file;
  struct stat st {};
  if (stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    library->handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
  // A bare file name makes the loader search only the system's library path.
  if (!library->handle) library->handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library->handle) {
    SetLastError(kErrorModNotFound);
    return kNoHandle;
  }
  Hmodule h = Libraries().Add(std::move(library));
  if (h == kNoHandle) SetLastError(kErrorNotEnoughMemory);
  return h;
}

void* GetProcAddress(Hmodule module, const char* entry) {
  std::shared_ptr<Library> library = Libraries().Get(module);
  if (!library) {
    SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  if (!entry) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  void* address = dlsym(library->handle, entry);
  if (!address) SetLastError(kErrorProcNotFound);
  return address;
}

bool FreeLibrary(Hmodule module) {
  if (!Libraries().Remove(module)) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  return true;
}

}  // namespace plat
