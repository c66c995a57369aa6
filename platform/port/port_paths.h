// Where the message port lives in the namespace directory, and how a class's owner is
// found: ports/<pid>.sock is a process's listener, classes/<Name>.lock names the process
// that serves a class (it holds an exclusive lock on the file and writes its pid there).
#pragma once
#include <string>
#include <string_view>

namespace plat::port {

// A class name is used as a file name: not empty, at most 200 bytes, no '/', no NUL,
// not "." or "..".
bool ValidClassName(std::string_view name);

// The namespace directory with its ports/ and classes/ folders made (0700).
bool PortDirs(std::string* namespaceDir, std::string* error);
std::string ClassLockPath(const std::string& namespaceDir, std::string_view className);
std::string PortSocketPath(const std::string& namespaceDir, long pid);

enum class ClassOwner {
  kNone,      // no lock file, or nobody holds its lock
  kStarting,  // held, but the pid is not written yet
  kOwned,     // held by *pid
};
ClassOwner ReadClassOwner(const std::string& lockPath, long* pid);

// sun_path holds 108 bytes with its terminator.
bool FitsSocketPath(const std::string& path);

}  // namespace plat::port
