// Hive file parser: any bytes as the file content. Checks that nothing crashes, that
// unchanged lines are written back exactly, and that values formatted afresh read back
// the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/hive_document.h"

namespace {

using plat::hive::Document;
using plat::hive::Entry;

struct Value {
  std::string key, name;
  std::uint32_t type;
  std::vector<std::uint8_t> data;
  bool operator==(const Value&) const = default;
};

std::vector<Value> Values(const Document& doc) {
  std::vector<Value> out;
  std::string key;
  for (const Entry& e : doc.entries) {
    if (e.kind == Entry::Kind::kKey) key = e.key;
    if (e.kind == Entry::Kind::kValue) out.push_back({key, e.name, e.type, e.data});
  }
  return out;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view content(reinterpret_cast<const char*>(data), size);
  std::vector<std::uint32_t> bad;
  Document doc = plat::hive::Parse(content, &bad);
  std::string written = plat::hive::Serialize(doc);
  Check(written == (content.empty() || content.back() == '\n' ? std::string(content)
                                                              : std::string(content) + "\n"));

  // Format every header and value anew: they must read back as the same values.
  Document fresh = doc;
  for (Entry& e : fresh.entries)
    if (e.kind != Entry::Kind::kLine) e.formatted = true;
  std::vector<std::uint32_t> badAgain;
  Document again = plat::hive::Parse(plat::hive::Serialize(fresh), &badAgain);
  Check(Values(again) == Values(doc));
  Check(badAgain.size() == bad.size());
  return 0;
}
