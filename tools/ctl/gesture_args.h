// The arguments of `orvalis-ctl gesture`: KIND X Y [flags=F] [args=A] [inst=I] [seq=S].
#pragma once
#include <string>
#include <vector>

#include "platform/gesture/gesture.h"

namespace ctl {

// KIND is a number or one of the names BEGIN, END, PAN, ROTATE, SCROLL, HOLD, SELECT,
// DSELECT, DM (any case). Fills a record ready to send (size 48, target 0). False with
// the reason in *error when an argument is missing, unknown, repeated or out of range.
bool ParseGestureArgs(const std::vector<std::string>& args, plat::GestureRecord* record,
                      std::string* error);

}  // namespace ctl
