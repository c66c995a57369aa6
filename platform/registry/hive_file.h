// The hive file on disk: whole-file reads, atomic replacement and the inter-process lock
// beside it ("<file>.lock").
#pragma once
#include <cstdint>
#include <string>

namespace plat::hive {

// Tells whether the file changed since it was last seen.
struct FileIdentity {
  bool exists = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
  bool operator==(const FileIdentity&) const = default;
};

using WriteHook = void (*)(const char* stage);

class HiveFile {
 public:
  explicit HiveFile(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }

  // 0, or an errno value. A missing file reads as empty.
  int Stat(FileIdentity* id) const;
  int Read(std::string* content, FileIdentity* id) const;
  // Writes a temporary file in the same folder and renames it over the file.
  int Replace(const std::string& content, FileIdentity* id, WriteHook hook) const;
  // Makes the file's data and the folder entry of the last rename durable.
  int SyncToDisk() const;

  // Holds the exclusive inter-process lock while alive.
  class Lock {
   public:
    explicit Lock(const HiveFile& file);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    int error() const { return error_; }

   private:
    int fd_ = -1;
    int error_ = 0;
  };

 private:
  std::string Folder() const;
  std::string path_;
};

}  // namespace plat::hive
