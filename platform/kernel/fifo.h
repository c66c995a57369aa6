// Internal to the platform layer: the FIFOs that named events and named queues use as
// their pollable signal, in the namespace directory.
#pragma once
#include <string>

namespace plat {

// Opens the FIFO at `path` read-write and non-blocking (made first when `create` and it
// is missing), refusing anything that is not a FIFO of ours. False with errno set
// (EACCES for a stranger's file).
bool OpenOwnFifo(const std::string& path, bool create, int* fd);

}  // namespace plat
