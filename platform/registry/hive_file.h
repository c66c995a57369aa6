// The hive file on disk: bounded whole-file reads, atomic replacement and the
// inter-process lock beside it ("<file>.lock"). The file, its temporary twin and the
// lock are the user's alone (0600).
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
  std::string LockPath() const { return path_ + ".lock"; }

  // 0, or an errno value. A missing file reads as empty. Read refuses what is not a
  // regular file, or is too large, with one line naming the file in *error.
  int Stat(FileIdentity* id) const;
  int Read(std::string* content, FileIdentity* id, std::string* error) const;
  // Writes a temporary file in the same folder and renames it over the file. The
  // temporary file is made anew (a leftover is removed first) and never opened through a
  // symbolic link.
  int Replace(const std::string& content, FileIdentity* id, WriteHook hook) const;
  // Makes the file's data and the folder entry of the last rename durable.
  int SyncToDisk() const;

  // Holds the exclusive inter-process lock while alive. Waits at most `timeoutMs` for
  // another holder: error() is then ETIMEDOUT; EINTR when a stop was requested meanwhile.
  class Lock {
   public:
    Lock(const HiveFile& file, int timeoutMs);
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
