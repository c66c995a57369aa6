/*
 * Checks the text form of the settings hive in memory, with no file involved. Text goes through
 * Parse into a Document, values are looked up by key and name or changed with SetValue, and
 * Serialize turns the document back into text for comparison. Two rules run through the tests:
 * lines that were not set come back byte for byte, readable or not, but for a newline added at the
 * end where it was missing; and a value written by FormatValue reads back with the same type and
 * bytes. Unreadable lines are reported by number, counted from 1, in a list the caller may omit by
 * passing null.
 */
#include "platform/registry/hive_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::hive::Document;
using plat::hive::Entry;
using plat::hive::FindValue;
using plat::hive::Parse;
using plat::hive::Serialize;

constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\Software\\Kestrin\\Quillmere";

// Takes ints so that character literals and values such as 0xE9 can stand in one list; each is cut
// to its low 8 bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<std::uint8_t> v;
  for (int x : b) v.push_back(static_cast<std::uint8_t>(x));
  return v;
}

TEST(HiveDocument, ReadsEveryFormOfValue) {
  // The backslashes are doubled once for C++ and once for the format: the Path value reads a\b "q"
  // é after both are undone. "Long" runs on to a second line through its final backslash, and
  // "Spaced" has blanks around its parts and a carriage return at the end.
  const std::string text =
      "; written by OrvalisView: edit freely, the program reads it at start\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Kestrin\\Quillmere]\n"
      "\"DisplayMode\"=dword:00000002\n"
      "\"RawOffsetY\"=dword:fffffff1\n"
      "\"FileName\"=\"\"\n"
      "\"Path\"=\"a\\\\b \\\"q\\\" \xc3\xa9\"\n"
      "\"Note\"=hex(2):25,00,41,00,25,00,00,00\n"
      "\"Blob\"=hex:01,02,03\n"
      "\"Other\"=hex(7):41,00,00,00,00,00\n"
      "\"Empty\"=hex(1):\n"
      "\"Long\"=hex:01,02,\\\n"
      "  03\n"
      "  \"Spaced\" = dword:1  \r\n"
      "@=\"default\"\n";
  std::vector<std::uint32_t> bad;
  Document doc = Parse(text, &bad);
  EXPECT_TRUE(bad.empty());
  struct Want {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
  };
  // Numbers are stored low byte first, so fffffff1 becomes F1 FF FF FF. Quoted strings become
  // UTF-16 with a terminator: the two UTF-8 bytes C3 A9 turn into E9 00, and the empty FileName
  // holds two zero bytes, whereas hex(1) with no digits holds none. The @ line is the value whose
  // name is empty.
  const Want wants[] = {
      {"DisplayMode", 4, Bytes({2, 0, 0, 0})},
      {"rawoffsety", 4, Bytes({0xF1, 0xFF, 0xFF, 0xFF})},
      {"FileName", 1, Bytes({0, 0})},
      {"Path", 1,
       Bytes({'a', 0, '\\', 0, 'b', 0, ' ', 0, '"', 0, 'q', 0, '"', 0, ' ', 0, 0xE9, 0, 0, 0})},
      {"Note", 2, Bytes({0x25, 0, 0x41, 0, 0x25, 0, 0, 0})},
      {"Blob", 3, Bytes({1, 2, 3})},
      {"Other", 7, Bytes({0x41, 0, 0, 0, 0, 0})},
      {"Empty", 1, {}},
      {"Long", 3, Bytes({1, 2, 3})},
      {"Spaced", 4, Bytes({1, 0, 0, 0})},
      {"", 1, Bytes({'d', 0, 'e', 0, 'f', 0, 'a', 0, 'u', 0, 'l', 0, 't', 0, 0, 0})},
  };
  for (const Want& w : wants) {
    // Key and value names are looked up in another case than the text has, since neither may
    // depend on it.
    const Entry* e = FindValue(doc, "hkey_local_machine\\software\\kestrin\\QUILLMERE", w.name);
    ASSERT_NE(e, nullptr) << w.name;
    EXPECT_EQ(e->type, w.type) << w.name;
    EXPECT_EQ(e->data, w.data) << w.name;
  }
  EXPECT_EQ(Serialize(doc), text) << "unchanged lines are written back exactly";
}

TEST(HiveDocument, DamagedFilesKeepWhatTheyCanAndEveryLine) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::uint32_t> badLines;
    std::vector<std::string> readable;  // values that must be found in kKey
  };
  const std::string header = std::string("[") + kKey + "]\n";
  const Case cases[] = {
      {"garbage lines",
       header + "\"A\"=dword:1\nthis is garbage\n\"B\"=dword:zz\n\"C\"=\"x\n\"D\"=dword:2\n",
       {3, 4, 5},
       {"A", "D"}},
      {"truncated last line", header + "\"A\"=dword:1\n\"B\"=dwo", {3}, {"A"}},
      {"value before any header", "\"Orphan\"=dword:1\n" + header + "\"A\"=dword:1\n", {1}, {"A"}},
      {"duplicate values", header + "\"A\"=dword:1\n\"A\"=dword:2\n", {}, {"A"}},
      {"invalid utf-8",
       header + "\"A\"=\"\xff\xfe\"\n\"\xc3\"=dword:1\n; \xff comment\n\"B\"=dword:3\n",
       {2, 3},
       {"B"}},
      {"bad header hides its values",
       "[HKEY_LOCAL_MACHINE\\X\n\"A\"=dword:1\n" + header + "\"B\"=dword:1\n",
       {1, 2},
       {"B"}},
      {"continuation at the end", header + "\"A\"=dword:1\n\"B\"=hex:01,\\", {3}, {"A"}},
      {"bad escape and overlong number",
       header + "\"A\"=\"c:\\x\"\n\"B\"=dword:123456789\n\"C\"=dword:7\n",
       {2, 3},
       {"C"}},
      {"nul byte in a line",
       header + std::string("\"A\"=\"a\0b\"\n\"B\"=dword:1\n", 22),
       {2},
       {"B"}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> bad;
    Document doc = Parse(c.text, &bad);
    EXPECT_EQ(bad, c.badLines) << c.what;
    for (const std::string& name : c.readable)
      EXPECT_NE(FindValue(doc, kKey, name), nullptr) << c.what << ": " << name;
    std::string out = Serialize(doc);
    // A last line without a newline gets one when written; nothing else may differ.
    std::string expected = c.text.back() == '\n' ? c.text : c.text + "\n";
    EXPECT_EQ(out, expected) << c.what << ": every line is kept";
  }
  // The first of two duplicates is the one read.
  Document dup = Parse(header + "\"A\"=dword:1\n\"A\"=dword:2\n", nullptr);
  EXPECT_EQ(FindValue(dup, kKey, "A")->data[0], 1);
}

TEST(HiveDocument, SetUpdatesInPlaceOrAppendsToItsKey) {
  const std::string text =
      std::string("; note\n[") + kKey +
      "]\n\"A\"=dword:1\ngarbage\n\"A\"=dword:5\n\n[HKEY_LOCAL_MACHINE\\Other]\n"
      "\"Z\"=dword:9\n";
  Document doc = Parse(text, nullptr);
  const std::uint8_t two[4] = {2, 0, 0, 0};
  const std::uint8_t one[4] = {1, 0, 0, 0};
  // The comparison is by type and bytes, not by text: "dword:1" already means 1, so the line isn't
  // even rewritten with eight digits. The name "a" matches "A".
  EXPECT_FALSE(plat::hive::SetValue(doc, kKey, "a", 4, one, 4)) << "no change, no write";
  EXPECT_EQ(Serialize(doc), text);
  // Changes the first "A", the one that lookups return; the duplicate holding 5 stays as it was.
  EXPECT_TRUE(plat::hive::SetValue(doc, kKey, "a", 4, two, 4));
  // A new value goes after the last value of its key, ahead of the blank line, so it doesn't land
  // under the next header.
  EXPECT_TRUE(plat::hive::SetValue(doc, kKey, "New", 4, one, 4));
  // An unknown key gets its header at the end of the document. With a size of 1, just the first
  // byte of the array is stored.
  EXPECT_TRUE(plat::hive::SetValue(doc, "HKEY_LOCAL_MACHINE\\Fresh", "F", 3, one, 1));
  EXPECT_EQ(Serialize(doc),
            std::string("; note\n[") + kKey +
                "]\n\"A\"=dword:00000002\ngarbage\n\"A\"=dword:5\n\"New\"=dword:00000001\n"
                "\n[HKEY_LOCAL_MACHINE\\Other]\n\"Z\"=dword:9\n"
                "[HKEY_LOCAL_MACHINE\\Fresh]\n\"F\"=hex:01\n");
}

TEST(HiveDocument, FormatsEveryValueSoItReadsBackTheSame) {
  // 100 bytes take about 300 characters as hex, enough to need several lines. The multiplier
  // varies the bytes, so a lost or swapped one shows.
  std::vector<std::uint8_t> longData(100);
  for (std::size_t i = 0; i < longData.size(); ++i) longData[i] = static_cast<std::uint8_t>(i * 7);
  struct Case {
    std::string name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::string line;  // expected first line, or empty to skip
  };
  // The readable forms are used just where they lose nothing. A string without a terminator, with
  // a line feed or with a lone surrogate, which UTF-8 can't express, falls back to hex(1), and a
  // 2-byte dword to hex(4). The type in brackets is itself hexadecimal. Quotes and backslashes are
  // escaped in names as well as in values.
  const Case cases[] = {
      {"DisplayMode", 4, Bytes({2, 0, 0, 0}), "\"DisplayMode\"=dword:00000002"},
      {"RawOffsetY", 4, Bytes({0xF1, 0xFF, 0xFF, 0xFF}), "\"RawOffsetY\"=dword:fffffff1"},
      {"FileName", 1, Bytes({0, 0}), "\"FileName\"=\"\""},
      {"Q\"\\", 1, Bytes({'"', 0, '\\', 0, 0, 0}), "\"Q\\\"\\\\\"=\"\\\"\\\\\""},
      {"NoData", 1, {}, "\"NoData\"=hex(1):"},
      {"NoTerminator", 1, Bytes({'a', 0}), "\"NoTerminator\"=hex(1):61,00"},
      {"LineFeed", 1, Bytes({'\n', 0, 0, 0}), "\"LineFeed\"=hex(1):0a,00,00,00"},
      {"LoneSurrogate", 1, Bytes({0x00, 0xD8, 0, 0}), "\"LoneSurrogate\"=hex(1):00,d8,00,00"},
      {"Short", 4, Bytes({1, 2}), "\"Short\"=hex(4):01,02"},
      {"Expand", 2, Bytes({'%', 0, 0, 0}), "\"Expand\"=hex(2):25,00,00,00"},
      {"Big", 0x1234, Bytes({9}), "\"Big\"=hex(1234):09"},
      {"Long", 3, longData, ""},
      {"", 4, Bytes({0, 0, 0, 0}), "@=dword:00000000"},
  };
  for (const Case& c : cases) {
    std::string line = plat::hive::FormatValue(c.name, c.type, c.data.data(), c.data.size());
    if (!c.line.empty()) {
      EXPECT_EQ(line, c.line);
    }
    // Walks the physical lines: end is found in the body, and the step moves past the newline. The
    // last piece ends at line.size(), so pos goes one beyond it and the loop stops.
    for (std::size_t pos = 0, end; pos < line.size(); pos = end + 1) {
      end = line.find('\n', pos);
      if (end == std::string::npos) end = line.size();
      EXPECT_LE(end - pos, 80u) << c.name << ": long lists continue on the next line";
    }
    std::vector<std::uint32_t> bad;
    Document doc = Parse(std::string("[") + kKey + "]\n" + line + "\n", &bad);
    EXPECT_TRUE(bad.empty()) << line;
    const Entry* e = FindValue(doc, kKey, c.name);
    ASSERT_NE(e, nullptr) << line;
    EXPECT_EQ(e->type, c.type) << line;
    EXPECT_EQ(e->data, c.data) << line;
  }
}

}  // namespace
