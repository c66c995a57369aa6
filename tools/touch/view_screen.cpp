#include "tools/touch/view_screen.h"

#include <cstdint>

#include "platform/port/port.h"
#include "tools/touch/touch_tool.h"

namespace touchtool {

void ChooseViewScreen(const std::string& className, bool given, ScreenSize* screen,
                      std::ostream& err) {
  // No view (a reader of the queue that is not OrvalisView): the default stands.
  if (given || !plat::PortClassRunning(className)) return;
  std::int32_t width = 0, height = 0;
  std::string error;
  if (plat::PortScreenSize(className, &width, &height, &error)) {
    screen->width = width;
    screen->height = height;
    return;
  }
  err << kProgram << ": warning: cannot ask OrvalisView for its screen size (" << error
      << "); scaling to " << screen->width << "x" << screen->height << " (--screen WxH to choose)"
      << std::endl;
}

}  // namespace touchtool
