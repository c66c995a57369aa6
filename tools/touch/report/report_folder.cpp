#include "tools/touch/report/report_folder.h"

#include <filesystem>

#include "platform/base/output_file.h"

namespace touchtool {

bool MakeReportFolder(const std::string& dir, std::string* error) {
  namespace fs = std::filesystem;
  // The folder itself is looked at, not what a link there points to ("DIR/" would
  // follow one).
  std::string name = dir;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  std::error_code ec;
  fs::file_status status = fs::symlink_status(name, ec);
  if (status.type() == fs::file_type::not_found) {
    // Made as a new folder, mode 0777 less the umask; one that appears meanwhile is
    // looked at like any other.
    const fs::path parent = fs::path(name).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (!ec) fs::create_directory(name, ec);
    if (ec) {
      *error = "--report " + dir + ": " + ec.message();
      return false;
    }
    status = fs::symlink_status(name, ec);
  }
  if (ec) {
    *error = "--report " + dir + ": " + ec.message();
    return false;
  }
  // A link could have been planted by anyone who can write beside it: never followed.
  if (status.type() == fs::file_type::symlink) {
    *error = "--report " + dir + ": a symbolic link, not followed";
    return false;
  }
  if (status.type() != fs::file_type::directory) {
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
