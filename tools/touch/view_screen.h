// The screen that orvalis-touch scales device positions to when it feeds OrvalisView:
// the running view's own size, asked through its message port, unless --screen says.
#pragma once
#include <ostream>
#include <string>

#include "tools/touch/screen_size.h"

namespace touchtool {

// With `given` (--screen on the command line), or when no window of `className` runs,
// *screen stays. Otherwise it becomes the screen of that window; when that cannot be
// asked, *screen stays and one warning on `err` says why and which size is used.
void ChooseViewScreen(const std::string& className, bool given, ScreenSize* screen,
                      std::ostream& err);

}  // namespace touchtool
