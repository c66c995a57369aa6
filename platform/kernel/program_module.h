// A program whose body lives in a private shared module: the executable answers what
// needs none of the body's libraries (a version line) and loads the module for the rest,
// so those answers start with the C++ runtime alone.
#pragma once
#include <string>

namespace plat {

// The module's path for an executable at `exe`: <dir>/../lib/orvalisview/<module> when
// that file exists (an installed program), else <dir>/<module> (a build tree).
std::string ProgramModulePath(const std::string& exe, const char* module);

// Loads `module` (see ProgramModulePath, for this process's executable) and returns what
// its function `entry`, an int(int, char**), returns for argc and argv. When the module
// or the function cannot be had: one line on stderr naming the file and the loader's
// reason, and kExitFailure.
int RunProgramModule(const char* program, const char* module, const char* entry, int argc,
                     char** argv);

}  // namespace plat
