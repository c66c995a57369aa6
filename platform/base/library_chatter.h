// What libraries print on stderr while they start (libdecor's search for its plugins,
// audio and driver notes) is theirs, not the program's: while a LibraryChatter lives,
// stderr goes to memory, and at its end each line becomes a debug record ("PREFIX: ...")
// instead of reaching the user's terminal. For short stretches of one thread only: the
// whole process's stderr is redirected meanwhile.
#pragma once

namespace plat {

class LibraryChatter {
 public:
  explicit LibraryChatter(const char* prefix);
  ~LibraryChatter();
  LibraryChatter(const LibraryChatter&) = delete;
  LibraryChatter& operator=(const LibraryChatter&) = delete;

 private:
  void Restore();
  const char* prefix_;
  int kept_ = -1, saved_ = -1;
};

}  // namespace plat
