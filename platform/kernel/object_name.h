// File names of named objects in the namespace directory. A name is outside input, so
// every byte of its UTF-8 form outside [A-Za-z0-9_.-] is written as %XX: no name can
// reach another directory or another object's files.
#pragma once
#include <string>

namespace plat {

constexpr std::size_t kMaxObjectFileName = 200;

// "<dir>/<prefix><encoded name>", or false (kErrorInvalidParameter) when the name is
// empty or its encoded form is longer than kMaxObjectFileName.
bool ObjectPath(const char16_t* name, const char* prefix, std::string* path);

}  // namespace plat
