// The thread's last error code and the small fixed set of codes the platform reports.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

constexpr std::uint32_t kErrorSuccess = 0;
constexpr std::uint32_t kErrorFileNotFound = 2;  // key, value or file missing
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorInvalidHandle = 6;
constexpr std::uint32_t kErrorNotEnoughMemory = 8;
constexpr std::uint32_t kErrorInvalidData = 13;
constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorInsufficientBuffer = 122;
constexpr std::uint32_t kErrorBusy = 170;  // there, but takes nothing now (a full port)
constexpr std::uint32_t kErrorAlreadyExists = 183;
constexpr std::uint32_t kErrorMoreData = 234;          // the data does not fit the buffer
constexpr std::uint32_t kErrorOperationAborted = 995;  // a gesture session the program ended
constexpr std::uint32_t kErrorCancelled = 1223;        // the process was asked to stop (a signal)
constexpr std::uint32_t kErrorTimeout = 1460;
constexpr std::uint32_t kErrorGeneric = 31;  // any other system failure

std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);
// "error 5: access denied": the code with what it means, as every error line gives it.
std::string ErrorText(std::uint32_t code);
// Maps an errno value onto the codes above.
std::uint32_t ErrorFromErrno(int err);

}  // namespace plat
