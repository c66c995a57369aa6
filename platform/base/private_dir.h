// Folders that hold one user's private state (the namespace directory, the registry
// folder): made 0700, and refused when they are not what they claim to be.
#pragma once
#include <string>

namespace plat {

// Makes `path` (mode 0700) when it is missing, then checks it without following a
// symbolic link: a directory, owned by this user, that no other user can write. One
// that others can only read or enter is ours alone, so it is closed to them (0700).
// False, with one line naming `what` and the path in *error (may be null), otherwise.
bool MakePrivateDir(const std::string& path, const char* what, std::string* error);

}  // namespace plat
