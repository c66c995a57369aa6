/*
 * Turns an object's name into a path: encodes it byte by byte behind the prefix, bounds the
 * length, then puts the namespace directory in front.
 */
#include "platform/kernel/object_name.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/kernel/kernel.h"

namespace plat {

namespace {
bool KeptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}
}  // namespace

bool ObjectPath(const char16_t* name, const char* prefix, std::string* path) {
  if (!name || !*name) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded = prefix;
  for (unsigned char c : ToUtf8(name)) {
    if (KeptAsIs(c)) {
      encoded += static_cast<char>(c);
    } else {
      // '%' is itself encoded, as %25, so two different byte strings never give one file name. '/'
      // is 0x2F and becomes %2F.
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0xF];
    }
    // The limit includes the prefix.
    if (encoded.size() > kMaxObjectFileName) {
      SetLastError(kErrorInvalidParameter);
      return false;
    }
  }
  std::string dir, error;
  if (!NamespaceDir(&dir, &error)) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  *path = dir + "/" + encoded;
  return true;
}

}  // namespace plat
