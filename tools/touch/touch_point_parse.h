// The POINT syntax of orvalis-touch: "x=…,y=…,id=…,flags=…,mask=…,cx=…,cy=…,time=…,src=…"
// in TouchPoint units. Fields left out are 0; flags is a number or touch flag names
// joined with '+' ("DN", "MV+PR").
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/orvalis_protocol.h"

namespace touchtool {

// False with a reason naming the field or value at fault.
bool ParseTouchPoint(std::string_view text, TouchPoint* point, std::string* error);
bool ParseTouchFlags(std::string_view text, std::uint32_t* flags, std::string* error);

}  // namespace touchtool
