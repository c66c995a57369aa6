// The recording formats orvalis-touch reads, told apart by their content.
#pragma once
#include <string>
#include <string_view>

namespace touchtool {

enum class RecordFormat {
  kEvemu,         // an evemu recording with its device description
  kEvemuEvents,   // evemu events only: the description comes from another file
  kLibinputYaml,  // a `libinput record` YAML file, version 1
};

// How --verbose names it.
const char* RecordFormatName(RecordFormat format);

// Looks at the first line that is not blank or a comment. False for an empty file and
// for one that is neither format, with "NAME[:LINE]: what is wrong".
bool DetectRecordFormat(std::string_view text, const std::string& name, RecordFormat* format,
                        std::string* error);

}  // namespace touchtool
