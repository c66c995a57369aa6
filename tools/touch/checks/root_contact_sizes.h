// The contact sizes a device root's settings accept (ContactsMin..ContactsMax), read from
// its registry as the program reads them, for the size-range check.
#pragma once
#include <string>

#include "tools/touch/checks/check_group.h"
#include "tools/touch/screen_size.h"

namespace touchtool {

// Reads ContactsMin and ContactsMax of the settings in `root`'s registry, to be compared
// at `screen`. Writes nothing: a root without settings (the program never ran with it)
// is an error, as is a value that is missing or no dword. False with one line naming
// the folder, file or value at fault.
bool ReadRootContactSizes(const std::string& root, ScreenSize screen, ContactSizeRange* sizes,
                          std::string* error);

}  // namespace touchtool
