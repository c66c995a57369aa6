#include "tools/touch/report/report_folder.h"

#include <filesystem>
#include <fstream>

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
  const std::string path = ReportPath(dir, name);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    *error = "--report " + path + ": cannot write the file";
    return false;
  }
  return true;
}

}  // namespace touchtool
