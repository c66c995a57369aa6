// The folder a report goes to (--report DIR): made when missing, each file in it written
// whole or the error named.
#pragma once
#include <string>

namespace touchtool {

// False with "--report DIR: reason".
bool MakeReportFolder(const std::string& dir, std::string* error);
// DIR/NAME, written whole or left as it was; false with "--report DIR/NAME: reason".
bool WriteReportFile(const std::string& dir, const std::string& name, const std::string& text,
                     std::string* error);
std::string ReportPath(const std::string& dir, const std::string& name);

}  // namespace touchtool
