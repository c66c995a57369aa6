// The lock file that gives a named object its lifetime. Byte 0, the creation byte, is
// held exclusively while a handle is being created or opened; byte 1, the holder byte,
// is held shared by every open handle. Whoever finds the holder byte free is the
// creator. Open-file-description locks belong to the descriptor, not the process, so
// closing another descriptor of the file never drops them, and they vanish with the
// last holder, also when it is killed. The file is never removed.
#pragma once
#include <string>

namespace plat {

class NamedLock {
 public:
  NamedLock() = default;
  ~NamedLock();
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  // Opens or makes `path`, takes the creation byte (waiting a few seconds at most) and
  // then the holder byte. *created is true when no one held the object. Sets the last
  // error and returns false on failure.
  bool Open(const std::string& path, bool* created);
  // Lets the next creator or opener in.
  void EndCreation();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool creating_ = false;
};

}  // namespace plat
