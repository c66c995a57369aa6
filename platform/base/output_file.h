// A file written on a user's request (a recording, a report, a picture, a log). It is
// made as a new file beside its target (never through a symbolic link or a file someone
// else made there, mode 0666 less the umask) and put in the target's place by a rename
// only when it is complete: a failed or killed run leaves the old target as it was.
// A device or a pipe of this user's or the system's (/dev/null, a FIFO) is written in
// place.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace plat {

class OutputFile {
 public:
  enum class Staging {
    kHidden,   // ".NAME.XXXXXX" beside the target, removed when the run fails
    kPartial,  // "NAME.partial": a long recording, whose every flush survives a kill
  };

  OutputFile() = default;
  // A file that was not committed is removed; the target stays as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the staging file for `target`. False with "TARGET: reason" when it cannot be
  // made ("NAME.partial: reason" for a partial one; one already there is refused: it may
  // hold a recording that was cut, and is never written over).
  bool Open(const std::string& target, std::string* error, Staging staging = Staging::kHidden);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& target() const { return target_; }
  const std::string& stagingPath() const { return staging_; }

  // Writes all of `text` at once, through the stream when one was taken. A failure is
  // kept and reported by Commit.
  bool Write(std::string_view text);
  // stdio over the file, for writers that print (flushed by Flush and Commit).
  std::FILE* Stream();
  // Hands what is written so far to the system: after this, a kill loses none of it.
  bool Flush();

  // Flushes, makes the file durable and renames it over the target. False with
  // "TARGET: reason": the staging file is removed (a partial one is kept, and the
  // reason says where it is) and the target is unchanged.
  bool Commit(std::string* error);
  // Removes the staging file; the target is unchanged.
  void Discard();
  // Ends a run that failed: a partial file is flushed and kept where it is, for the
  // user to look at (true; false with "PATH: reason" when it could not be written); any
  // other staging file is removed. The target is unchanged either way.
  bool KeepUnfinished(std::string* error);

 private:
  bool OpenInPlace(const std::string& target, std::string* error);
  void CloseFile();

  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  int writeErrno_ = 0;  // the first write that failed
  Staging mode_ = Staging::kHidden;
  std::string target_;
  std::string staging_;
};

// `content` as the whole of the file `path`, through an OutputFile. False with
// "PATH: reason".
bool WriteOutputFile(const std::string& path, std::string_view content, std::string* error);

}  // namespace plat
