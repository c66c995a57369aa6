// Text from outside (a file's contents, a device's name, a script line, what came over
// the port) quoted in a message. Every control character (C0, DEL and C1) and every byte
// that is not part of well-formed UTF-8 is written as \xNN, so the message stays one
// line and no escape sequence reaches a terminal; any other text, UTF-8 included, is
// kept as it is.
#pragma once
#include <string>
#include <string_view>

namespace plat {

std::string EchoText(std::string_view text);
// The same in double quotes, with '"' and '\' escaped by a backslash, for a name whose
// ends (spaces, an empty name) must show.
std::string QuotedText(std::string_view text);

}  // namespace plat
