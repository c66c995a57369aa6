#include "platform/kernel/program_module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/base/command_line.h"

namespace plat {

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// This process's executable, or "" when the system does not say.
std::string OwnExecutable() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  return std::string(path, static_cast<std::size_t>(n));
}

}  // namespace

std::string ProgramModulePath(const std::string& exe, const char* module) {
  const std::size_t slash = exe.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : exe.substr(0, slash);
  const std::string installed = dir + "/../lib/orvalisview/" + module;
  if (IsFile(installed)) return installed;
  return dir + "/" + module;
}

int RunProgramModule(const char* program, const char* module, const char* entry, int argc,
                     char** argv) {
  const std::string exe = OwnExecutable();
  if (exe.empty()) {
    PrintError(program, std::string("cannot find its module ") + module,
               "/proc/self/exe does not name the program");
    return kExitFailure;
  }
  const std::string path = ProgramModulePath(exe, module);
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    PrintError(program, "cannot load " + path, why ? why : "unknown reason");
    return kExitFailure;
  }
  using Entry = int (*)(int, char**);
  auto body = reinterpret_cast<Entry>(::dlsym(handle, entry));
  if (!body) {
    PrintError(program, "cannot load " + path, std::string("it has no ") + entry);
    return kExitFailure;
  }
  return body(argc, argv);  // the module stays loaded until the process ends
}

}  // namespace plat

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_MODULE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ORV_MODULE_ASAN)
// The leak checker reads its suppressions from the executable only, before any module is
// loaded: those of the drawing module's libraries (see platform/draw/font.cpp) go here.
// Weak, so that a program that links the drawing code as well keeps that one.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}
#endif
