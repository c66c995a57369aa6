// The script parser of `orvalis-ctl play`, with the check of every line (gesture
// arguments included) over a small command table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/ctl/commands.h"
#include "tools/ctl/play_script.h"

namespace {

// Fills the handler column of each row in kTable; the harness itself calls no handler, it only has
// lines checked.
int Unused(const std::string&, const std::vector<std::string>&) {
  return 0;
}

const ctl::CtlCommand kTable[] = {
    {"close", "", "", Unused}, {"post", "", "", Unused}, {"gesture", "", "", Unused},
    {"touch", "", "", Unused}, {"play", "", "", Unused},
};

// Passes the row count with the table, so a row added to kTable is covered without a change here.
bool Check(const std::vector<std::string>& args, std::string* error) {
  return ctl::CheckPlayLine(kTable, sizeof kTable / sizeof kTable[0], args, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<ctl::PlayStep> steps;
  std::uint32_t errorLine = 0;
  std::string error;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  bool ok = ctl::ParsePlayScript(text, &Check, &steps, &errorLine, &error);
  // A failed parse has to hand back no steps, a line number above 0 and a message.
  if (!ok && (!steps.empty() || errorLine == 0 || error.empty())) __builtin_trap();
  // A step may have no arguments at all, but when it has some the first must not be empty.
  for (const ctl::PlayStep& s : steps)
    if (s.line == 0 || (!s.args.empty() && s.args[0].empty())) __builtin_trap();
  return 0;
}
