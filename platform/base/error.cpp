#include "platform/base/error.h"

#include <cerrno>

namespace plat {

namespace {
thread_local std::uint32_t lastError = kErrorSuccess;
}

std::uint32_t GetLastError() {
  return lastError;
}
void SetLastError(std::uint32_t code) {
  lastError = code;
}

std::uint32_t ErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
    case ENOTDIR:
      return kErrorFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrorAccessDenied;
    case EBADF:
      return kErrorInvalidHandle;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EINVAL:
    case ENAMETOOLONG:
      return kErrorInvalidParameter;
    case EEXIST:
      return kErrorAlreadyExists;
    case ETIMEDOUT:
      return kErrorTimeout;
    default:
      return kErrorGeneric;
  }
}

}  // namespace plat
