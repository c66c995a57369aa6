/*
 * Keeps a last-error code for each thread, and turns codes into text and errno values into codes.
 * SetLastError stores a code, and GetLastError returns it on the same thread until the next store;
 * reading does not clear it. ErrorText and ErrorFromErrno are plain lookups that leave the stored
 * code alone, so a caller that wants an errno remembered passes the mapped code to SetLastError
 * itself.
 */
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

std::string ErrorText(std::uint32_t code) {
  const char* meaning = nullptr;
  switch (code) {
    case kErrorSuccess:
      meaning = "success";
      break;
    case kErrorFileNotFound:
      meaning = "not found";
      break;
    case kErrorAccessDenied:
      meaning = "access denied";
      break;
    case kErrorInvalidHandle:
      meaning = "invalid handle";
      break;
    case kErrorNotEnoughMemory:
      meaning = "not enough memory";
      break;
    case kErrorInvalidData:
      meaning = "invalid data";
      break;
    case kErrorInvalidParameter:
      meaning = "invalid parameter";
      break;
    case kErrorInsufficientBuffer:
      meaning = "buffer too small";
      break;
    case kErrorBusy:
      meaning = "busy";
      break;
    case kErrorAlreadyExists:
      meaning = "already exists";
      break;
    case kErrorMoreData:
      meaning = "more data than fits";
      break;
    case kErrorTimeout:
      meaning = "timed out";
      break;
    case kErrorOperationAborted:
      meaning = "aborted";
      break;
    case kErrorCancelled:
      meaning = "stopped by a signal";
      break;
    case kErrorGeneric:
      meaning = "system failure";
      break;
    default:
      break;
  }
  // The number is written first, so a code the switch does not list still gives usable text: 50
  // becomes "error 50", while 170 becomes "error 170: busy".
  std::string text = "error " + std::to_string(code);
  if (meaning) text += std::string(": ") + meaning;
  return text;
}

// Several errno values share a code, so the mapping cannot be reversed: ENOENT and ENOTDIR both
// give 2.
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
