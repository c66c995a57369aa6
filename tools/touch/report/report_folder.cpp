#include "tools/touch/report/report_folder.h"

#include <filesystem>

#include "platform/base/output_file.h"

namespace touchtool {

bool MakeReportFolder(const std::string& dir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    *error = "--report " + dir + ": " + ec.message();
    return false;
  }
  if (!std::filesystem::is_directory(dir, ec)) {
    *error = "--report " + dir + ": not a folder";
    return false;
  }
  return true;
}

std::string ReportPath(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

bool WriteReportFile(const std::string& dir, const std::string& name, const std::string& text,
                     std::string* error) {
  if (plat::WriteOutputFile(ReportPath(dir, name), text, error)) return true;
  *error = "--report " + *error;
  return false;
}

}  // namespace touchtool
