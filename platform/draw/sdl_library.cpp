/*
 * Fills one process-wide table of SDL functions by looking each up with dlsym. LoadSdl runs the
 * loader once and keeps its outcome, failure included, without retrying. SdlApi hands out the same
 * table unchecked, so a successful LoadSdl must come first.
 */
#include "platform/draw/sdl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace plat {
namespace {

struct Loaded {
  SdlEntryPoints api;
  bool ok = false;
  std::string error;
};

Loaded& TheLibrary() {
  static Loaded loaded;
  return loaded;
}

void Load(Loaded* loaded) {
  // Never closed: SDL's own threads and handlers may outlive any one user.
  void* library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    loaded->error = std::string("cannot load ") + kSdlLibrary + ": " + (why ? why : "not found");
    return;
  }
  // Filled locally and published only when complete, so one missing function leaves the shared
  // table all null.
  SdlEntryPoints api;
  const char* missing = nullptr;
// Later names are still looked up after a miss, but only the first missing one is reported.
#define ORV_SDL_RESOLVE(name)                                                    \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, "SDL_" #name)); \
  if (!api.name && !missing) missing = "SDL_" #name;
  ORV_SDL_FUNCTIONS(ORV_SDL_RESOLVE)
#undef ORV_SDL_RESOLVE
  if (missing) {
    loaded->error = std::string("cannot use ") + kSdlLibrary + ": it has no " + missing;
    return;
  }
  loaded->api = api;
  loaded->ok = true;
}

}  // namespace

bool LoadSdl(std::string* error) {
  static std::once_flag once;
  Loaded& loaded = TheLibrary();
  // Concurrent first callers wait here until Load returns, so the reads below need no lock.
  std::call_once(once, [&loaded] { Load(&loaded); });
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok;
}

const SdlEntryPoints& SdlApi() {
  return TheLibrary().api;
}

}  // namespace plat
