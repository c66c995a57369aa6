// orvalis-ctl: talks to a running OrvalisView through its message port.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/ctl/commands.h"

int main(int argc, char** argv) {
  std::string className = ctl::kDefaultClass;
  int i = 1;
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      ctl::PrintCtlHelp(stdout);
      return ctl::kCtlOk;
    }
    if (std::strcmp(arg, "--class") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "orvalis-ctl: --class needs a NAME\n");
        return ctl::kCtlUsage;
      }
      className = argv[++i];
    } else if (std::strncmp(arg, "--class=", 8) == 0) {
      className = arg + 8;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "orvalis-ctl: unknown option \"%s\" (try --help)\n", arg);
      return ctl::kCtlUsage;
    } else {
      break;
    }
  }
  if (className.empty()) {
    std::fprintf(stderr, "orvalis-ctl: --class needs a NAME\n");
    return ctl::kCtlUsage;
  }
  return ctl::RunCtlCommand(className, std::vector<std::string>(argv + i, argv + argc));
}
