/*
 * Turns the words of a gesture command into a plat::GestureRecord. The three positional words are
 * parsed first, then each key=value word is matched against a small table that holds its limit,
 * its value and whether it was seen. Parsing stops at the first bad word, with the reason in
 * *error. The record is built in a local and copied out only at the end, so a failed parse leaves
 * the caller's record untouched.
 */
#include "tools/ctl/gesture_args.h"

#include <cctype>
#include <cstdint>

#include "platform/base/number_text.h"
#include "tools/ctl/commands.h"

namespace ctl {

namespace {

struct KindName {
  const char* name;
  std::uint32_t id;
};
// Names here must be in upper case, because SameWord raises only the typed text before comparing.
constexpr KindName kKindNames[] = {
    {"BEGIN", plat::kGidBegin},
    {"END", plat::kGidEnd},
    {"PAN", plat::kGidPan},
    {"ROTATE", plat::kGidRotate},
    {"SCROLL", plat::kGidScroll},
    {"HOLD", plat::kGidHold},
    {"SELECT", plat::kGidSelect},
    {"DSELECT", plat::kGidDoubleSelect},
    {"DM", plat::kGidDirectManipulation},
};
constexpr std::size_t kFixedArgs = 3;  // KIND X Y

// Walks both strings together and matches only if both end at the same place: "PA" stops at the N
// of "PAN" and "PANS" has a letter left over, so neither matches. The cast is needed because
// toupper is undefined for negative char values.
bool SameWord(const std::string& text, const char* name) {
  std::size_t i = 0;
  for (; i < text.size() && name[i]; ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != name[i]) return false;
  return i == text.size() && name[i] == 0;
}

bool ParseKind(const std::string& text, std::uint32_t* id, std::string* error) {
  for (const KindName& k : kKindNames) {
    if (SameWord(text, k.name)) {
      *id = k.id;
      return true;
    }
  }
  std::uint64_t value = 0;
  // Any 32-bit number is accepted, including one that none of the names stands for.
  if (plat::ParseUnsignedNumber(text, 0xFFFFFFFFu, &value)) {
    *id = static_cast<std::uint32_t>(value);
    return true;
  }
  *error = "unknown gesture kind \"" + text +
           "\" (a number, or BEGIN, END, PAN, ROTATE, SCROLL, HOLD, SELECT, DSELECT, DM)";
  return false;
}

bool ParseCoordinate(const std::string& text, const char* what, std::int16_t* out,
                     std::string* error) {
  std::int64_t value = 0;
  // The range is checked before narrowing, so 70000 is an error rather than wrapping to 4464.
  if (!plat::ParseSignedNumber(text, INT16_MIN, INT16_MAX, &value)) {
    *error = std::string("bad ") + what + " \"" + text + "\" (a number from -32768 to 32767)";
    return false;
  }
  *out = static_cast<std::int16_t>(value);
  return true;
}

}  // namespace

bool ParseGestureArgs(const std::vector<std::string>& args, plat::GestureRecord* record,
                      std::string* error) {
  if (args.size() < kFixedArgs) {
    *error = "needs KIND X Y";
    return false;
  }
  plat::GestureRecord r{};
  r.size = sizeof(r);
  if (!ParseKind(args[0], &r.id, error)) return false;
  if (!ParseCoordinate(args[1], "X", &r.x, error)) return false;
  if (!ParseCoordinate(args[2], "Y", &r.y, error)) return false;

  struct Option {
    const char* key;
    std::uint64_t max;
    bool seen;
    std::uint64_t value;
  };
  // The order matters: the values are read back by index below, so a new key belongs at the end.
  Option options[] = {
      {"flags", 0xFFFFFFFFu, false, 0},
      {"args", UINT64_MAX, false, 0},
      {"inst", 0xFFFFFFFFu, false, 0},
      {"seq", 0xFFFFFFFFu, false, 0},
  };
  for (std::size_t i = kFixedArgs; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Splits at the first '='. The part before it must equal a key in full and in lower case, so
    // "flag=1" and "FLAGS=1" are both unknown.
    std::size_t eq = word.find('=');
    Option* option = nullptr;
    if (eq != std::string::npos)
      for (Option& o : options)
        if (word.compare(0, eq, o.key) == 0) option = &o;
    if (!option) {
      *error = "unknown argument \"" + word + "\" (flags=F, args=A, inst=I or seq=S)";
      return false;
    }
    // A separate flag is needed because 0 is a valid value: "seq=0 seq=5" is still refused as a
    // repeat.
    if (option->seen) {
      *error = std::string(option->key) + "= given twice";
      return false;
    }
    std::string text = word.substr(eq + 1);
    if (!plat::ParseUnsignedNumber(text, option->max, &option->value)) {
      *error = "bad " + std::string(option->key) + " value \"" + text + "\"";
      return false;
    }
    option->seen = true;
  }
  r.flags = static_cast<std::uint32_t>(options[0].value);
  r.arguments = options[1].value;
  r.instanceId = static_cast<std::uint32_t>(options[2].value);
  r.sequenceId = static_cast<std::uint32_t>(options[3].value);
  *record = r;
  return true;
}

}  // namespace ctl
