// Looking up and changing the entries of a hive document in memory.
#include "platform/registry/hive_document.h"

#include <algorithm>

#include "platform/registry/hive_syntax.h"

namespace plat::hive {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  return true;
}

// Gives the position of the first matching header, or -1; SetValue needs a position to insert
// after.
long FindKey(const Document& doc, std::string_view path) {
  for (std::size_t i = 0; i < doc.entries.size(); ++i) {
    const Entry& e = doc.entries[i];
    if (e.kind == Entry::Kind::kKey && SameName(e.key, path)) return static_cast<long>(i);
  }
  return -1;
}

namespace {

// The entries form one flat list, in which a key entry opens a section that runs to the next key
// entry. If a path has several sections, all are searched in order and the first match wins.
Entry* FindValueMutable(Document& doc, std::string_view path, std::string_view name) {
  bool inSection = false;
  for (Entry& e : doc.entries) {
    if (e.kind == Entry::Kind::kKey) {
      inSection = SameName(e.key, path);
    } else if (inSection && e.kind == Entry::Kind::kValue && SameName(e.name, name)) {
      return &e;
    }
  }
  return nullptr;
}

}  // namespace

const Entry* FindValue(const Document& doc, std::string_view path, std::string_view name) {
  return FindValueMutable(const_cast<Document&>(doc), path, name);
}

// Appended at the end, so that the new header does not cut another section in two. True only when
// a header was added.
bool EnsureKey(Document& doc, std::string_view path) {
  if (FindKey(doc, path) >= 0) return false;
  Entry header;
  header.kind = Entry::Kind::kKey;
  header.formatted = true;
  header.key = std::string(path);
  doc.entries.push_back(std::move(header));
  return true;
}

bool SetValue(Document& doc, std::string_view path, std::string_view name, std::uint32_t type,
              const std::uint8_t* data, std::size_t size) {
  if (Entry* existing = FindValueMutable(doc, path, name)) {
    // An identical value returns false and leaves the entry untouched. Size 0 is tested first, so
    // `data` may then be null.
    if (existing->type == type && existing->data.size() == size &&
        (size == 0 || std::equal(data, data + size, existing->data.begin())))
      return false;
    existing->type = type;
    existing->data.assign(data, data + size);
    existing->formatted = true;
    return true;
  }
  EnsureKey(doc, path);
  // EnsureKey has run, so FindKey cannot return -1 here.
  std::size_t at = static_cast<std::size_t>(FindKey(doc, path)) + 1;
  // Finds the place just after the section's last value, ahead of any other entries that trail it.
  // With the header at 4, values at 5 and 6, another kind at 7 and the next header at 8, the new
  // value goes in at 7.
  for (std::size_t i = at; i < doc.entries.size(); ++i) {
    if (doc.entries[i].kind == Entry::Kind::kKey) break;
    if (doc.entries[i].kind == Entry::Kind::kValue) at = i + 1;
  }
  Entry value;
  value.kind = Entry::Kind::kValue;
  value.formatted = true;
  value.name = std::string(name);
  value.type = type;
  value.data.assign(data, data + size);
  doc.entries.insert(doc.entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(value));
  return true;
}

}  // namespace plat::hive
