#include "tools/touch/checks/root_contact_sizes.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/base/error.h"
#include "platform/base/paths.h"
#include "platform/registry/registry.h"
#include "protocol/orvalis_protocol.h"

namespace touchtool {

namespace {

// Where the registry keeps the root key's values in a device root.
constexpr const char* kHiveFile = "registry/HKLM.reg";

bool ReadDword(plat::Hkey key, const char16_t* name, const std::string& what,
               const std::string& file, std::uint32_t* value, std::string* error) {
  std::uint32_t type = plat::kRegNone;
  // Holds the room in value before the call and the value's size after it. Type and size are both
  // checked, so that another kind of value is not taken for a number.
  std::uint32_t size = sizeof *value;
  if (plat::RegQueryValue(key, name, &type, value, &size) != 0 || type != plat::kRegDword ||
      size != sizeof *value) {
    *error = file + ": " + what + " is missing or not a dword";
    return false;
  }
  return true;
}

}  // namespace

bool ReadRootContactSizes(const std::string& root, ScreenSize screen, ContactSizeRange* sizes,
                          std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    *error = "--root: " + root + " is not a folder";
    return false;
  }
  const std::string file = root + "/" + kHiveFile;
  const fs::file_status status = fs::status(file, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    // There, but out of reach (an unreadable folder): say why, not that it is missing.
    *error = file + ": cannot read the settings: " + ec.message();
    return false;
  }
  if (fs::is_regular_file(status)) {
    errno = 0;
    std::ifstream probe(file);
    if (!probe) {
      *error = file + ": cannot read the settings: " + std::strerror(errno != 0 ? errno : EIO);
      return false;
    }
  }
  if (!fs::is_regular_file(status)) {
    *error = file + ": no settings there (run orvalisview --root " + root + " once)";
    return false;
  }
  // The registry reads the device root's file; the root is put back afterwards.
  const std::string previous = plat::DeviceRoot();
  if (!plat::InitDeviceRoot(root, error)) return false;
  plat::Hkey key = plat::kNoHandle;
  std::uint32_t disposition = 0;
  const std::int32_t opened = plat::RegCreateKey(plat::HKEY_LOCAL_MACHINE, kSettingsKeyNameW.text,
                                                 plat::kRegOptionNonVolatile, &key, &disposition);
  bool ok = opened == 0 && disposition == plat::kRegOpenedExistingKey;
  if (opened != 0)
    *error =
        file + ": cannot read the settings: " + plat::ErrorText(static_cast<std::uint32_t>(opened));
  else if (!ok)
    *error = file + ": no settings key " + kSettingsKeyName;
  std::uint32_t minimum = 0, maximum = 0;
  ok = ok && ReadDword(key, u"ContactsMin", "ContactsMin", file, &minimum, error) &&
       ReadDword(key, u"ContactsMax", "ContactsMax", file, &maximum, error);
  if (key != plat::kNoHandle) plat::RegCloseKey(key);
  std::string ignored;
  plat::InitDeviceRoot(previous, &ignored);
  if (!ok) return false;
  *sizes = ContactSizeRange{minimum, maximum, screen};
  return true;
}

}  // namespace touchtool
