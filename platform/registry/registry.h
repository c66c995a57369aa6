// The registry: keys holding named, typed values, kept in one human-editable text file
// per root key (<root>/registry/HKLM.reg, see hive_document.h for its syntax).
//
// The file is read into memory when a key is opened. Every set that changes something
// re-reads the file under an inter-process lock (so two processes never lose each
// other's values) and replaces it atomically (temporary file in the same folder,
// rename), so a process killed at any moment leaves the old or the new file; closing a
// key after a change makes the file and its folder entry durable (fsync). A set that
// changes nothing does not touch the file. The folder is the user's alone (0700, refused
// when it is another's or others can write it), and so are the file and its lock (0600);
// the file must be a regular one of at most 16 MB. The lock is waited for at most 2 s;
// after that the file is read as it is and changes are no longer written back.
//
// Key and value names compare without regard to ASCII case. When a value appears twice
// in a key, the first one is read and updated; the later ones are kept as they are.
#pragma once
#include <cstdint>

#include "platform/base/types.h"

namespace plat {

// The predefined root key; the only root there is.
constexpr Hkey HKEY_LOCAL_MACHINE = 0x80000002u;

// Value types.
constexpr std::uint32_t kRegNone = 0;
constexpr std::uint32_t kRegString = 1;        // UTF-16 text with its terminator
constexpr std::uint32_t kRegExpandString = 2;  // the same, with %PLACEHOLDERS%
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;  // 32-bit number, little-endian
constexpr std::uint32_t kRegMultiString = 7;

// Options and dispositions of RegCreateKey.
constexpr std::uint32_t kRegOptionNonVolatile = 0;
constexpr std::uint32_t kRegCreatedNewKey = 1;
constexpr std::uint32_t kRegOpenedExistingKey = 2;

// Every call returns 0 on success or an error code of platform/base/error.h.

// Creates or opens `subKey` ("Software\Kestrin\Quillmere") under `parent` (the root or
// an open key). `disposition` may be null. The fault plan's "registry-open" fails it.
std::int32_t RegCreateKey(Hkey parent, const char16_t* subKey, std::uint32_t options, Hkey* result,
                          std::uint32_t* disposition);
std::int32_t RegCloseKey(Hkey key);

// Reads a value: `type` (may be null) receives its type; `size` is in and out: the
// capacity of `data` in bytes, then the size of the stored data. With `data` null only
// type and size are reported. 2 when the value is missing; 234 when the data does not
// fit, with *size set to the size needed. A null name is the key's default value.
std::int32_t RegQueryValue(Hkey key, const char16_t* name, std::uint32_t* type, void* data,
                           std::uint32_t* size);
// Stores a value (created at the end of its key when new). The fault plan's
// "registry-set" fails it.
std::int32_t RegSetValue(Hkey key, const char16_t* name, std::uint32_t type, const void* data,
                         std::uint32_t size);

// Test seam: called at each step of a file replacement with "temp-written",
// "temp-closed" and "renamed", so a test can end the process at any of them.
using RegistryWriteHook = void (*)(const char* stage);
void SetRegistryWriteHook(RegistryWriteHook hook);
// Test seam: how long a change waits for another process's file lock (default 2000 ms;
// negative restores it).
void SetRegistryLockWait(int milliseconds);

// From now on the files are only read: keys and values that are created or changed stay
// in memory, no folder is made and no file or lock is touched (--print-settings).
void SetRegistryReadOnly();

// True once a change was kept in memory only, because another process held the file
// lock past the wait (said once on the debug output) or a stop was requested meanwhile.
bool RegistryWritesHeldBack();

}  // namespace plat
