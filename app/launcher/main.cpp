// The orvalisview executable: prints its version itself and hands everything else to the
// viewer, which lives in a module of its own with the drawing and window libraries, so
// that a version costs no load of them.
#include <cstdio>
#include <cstring>

#include "platform/base/command_line.h"
#include "platform/kernel/program_module.h"

int main(int argc, char** argv) {
  // Given alone, --version is all the viewer would do too; any other use goes to it.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs(plat::VersionLine("orvalisview").c_str(), stdout);
    return plat::kExitSuccess;
  }
  return plat::RunProgramModule("orvalisview", "orvalisview-viewer.so", "OrvalisViewMain", argc,
                                argv);
}
