#include "platform/registry/registry.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/debug.h"
#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/base/handle_table.h"
#include "platform/base/paths.h"
#include "platform/base/private_dir.h"
#include "platform/base/text.h"
#include "platform/registry/hive_document.h"
#include "platform/registry/hive_file.h"

namespace plat {

namespace {

constexpr const char* kRootName = "HKEY_LOCAL_MACHINE";
constexpr const char* kHiveFileName = "HKLM.reg";
constexpr int kLockWaitMs = 2000;  // then the hive is read as it is and never written
constexpr const char* kHeaderComment =
    "; written by OrvalisView: edit freely, the program reads it at start";

// One hive file mirrored in memory.
struct Hive {
  explicit Hive(std::string path) : file(std::move(path)) {}
  hive::HiveFile file;
  hive::Document doc;
  hive::FileIdentity id;
  bool loaded = false;
  // False once the lock could not be had: changes then stay in memory, so the file of the
  // process holding the lock is never overwritten.
  bool writeBack = true;
};

struct OpenKey {
  std::shared_ptr<Hive> hive;
  std::string path;  // "HKEY_LOCAL_MACHINE\Software\…"
  bool changed = false;
};

struct RegistryState {
  std::mutex mutex;  // guards every Hive; the file lock guards the file between processes
  std::map<std::string, std::shared_ptr<Hive>> hives;
  HandleTable<OpenKey> keys{kTagRegistry};
  std::atomic<RegistryWriteHook> hook{nullptr};
  std::atomic<int> lockWaitMs{kLockWaitMs};
  std::atomic<bool> writesHeldBack{false};
  std::atomic<bool> readOnly{false};
};

RegistryState& State() {
  static RegistryState* state = new RegistryState;
  return *state;
}

std::int32_t Code(std::uint32_t error) {
  return static_cast<std::int32_t>(error);
}

// A key or value name from the caller, as UTF-8; false for characters the file cannot
// hold on one line.
bool ToName(const char16_t* name, std::string* out) {
  out->clear();
  if (!name) return true;
  for (const char16_t* p = name; *p; ++p)
    if (*p < 0x20 || *p == 0x7F) return false;
  *out = ToUtf8(name);
  return true;
}

// Joins `sub` ("A\B", leading and trailing separators ignored) to `base`; false for an
// empty component or a character a header cannot hold.
bool JoinKeyPath(const std::string& base, const std::string& sub, std::string* out) {
  *out = base;
  std::size_t start = sub.find_first_not_of('\\');
  std::size_t end = sub.find_last_not_of('\\');
  if (start == std::string::npos) return true;
  std::string_view rest(sub.data() + start, end - start + 1);
  if (rest.find("\\\\") != std::string_view::npos) return false;
  if (rest.find_first_of("[]") != std::string_view::npos) return false;
  *out += '\\';
  *out += rest;
  return true;
}

void WarnBadLines(const std::string& path, const std::vector<std::uint32_t>& lines) {
  for (std::uint32_t line : lines)
    DebugWarning(path + ":" + std::to_string(line) +
                 ": cannot read this line; it is kept as it is\n");
}

// Brings `hive` up to date with its file. Warnings only when asked (at open), so the
// re-reads before each write do not repeat them.
int Refresh(Hive& hive, bool warn) {
  hive::FileIdentity now;
  if (int err = hive.file.Stat(&now)) return err;
  if (hive.loaded && now == hive.id) return 0;
  std::string content, error;
  if (int err = hive.file.Read(&content, &now, &error)) {
    if (warn) DebugWarning(error + "\n");
    return err;
  }
  std::vector<std::uint32_t> bad;
  hive.doc = hive::Parse(content, warn ? &bad : nullptr);
  hive.id = now;
  hive.loaded = true;
  if (warn) WarnBadLines(hive.file.path(), bad);
  return 0;
}

int Write(Hive& hive) {
  int err = hive.file.Replace(hive::Serialize(hive.doc), &hive.id,
                              State().hook.load(std::memory_order_acquire));
  if (err) hive.loaded = false;  // memory no longer matches the file: read it again
  return err;
}

// Applies `change` to the hive as it is on disk now, under the file lock, and writes it
// back when `change` reports a difference.
template <typename Change>
int Update(Hive& hive, Change change, bool* wrote) {
  *wrote = false;
  if (!hive.writeBack) {
    change(hive.doc);
    return 0;
  }
  hive::HiveFile::Lock lock(hive.file, State().lockWaitMs.load(std::memory_order_relaxed));
  if (lock.error() == ETIMEDOUT || lock.error() == EINTR) {
    // Another process keeps the lock (or we are asked to stop): go on with the file as it
    // is, which the atomic replace keeps whole, and write nothing back.
    if (lock.error() == ETIMEDOUT)
      DebugWarning("the settings file is locked by another process: " + hive.file.LockPath() +
                   "\n");
    hive.writeBack = false;
    State().writesHeldBack.store(true, std::memory_order_relaxed);
    if (int err = Refresh(hive, false)) return err;
    change(hive.doc);
    return 0;
  }
  if (lock.error()) return lock.error();
  if (int err = Refresh(hive, false)) return err;
  const bool fresh = hive.doc.entries.empty();
  if (!change(hive.doc)) return 0;
  if (fresh) {
    // A new (or empty) file starts with a note for whoever opens it in an editor.
    hive::Entry comment;
    comment.raw = kHeaderComment;
    hive.doc.entries.insert(hive.doc.entries.begin(), std::move(comment));
  }
  if (int err = Write(hive)) return err;
  *wrote = true;
  return 0;
}

}  // namespace

void SetRegistryWriteHook(RegistryWriteHook hook) {
  State().hook.store(hook, std::memory_order_release);
}

void SetRegistryReadOnly() {
  State().readOnly.store(true, std::memory_order_relaxed);
}

void SetRegistryLockWait(int milliseconds) {
  State().lockWaitMs.store(milliseconds < 0 ? kLockWaitMs : milliseconds,
                           std::memory_order_relaxed);
}

bool RegistryWritesHeldBack() {
  return State().writesHeldBack.load(std::memory_order_relaxed);
}

std::int32_t RegCreateKey(Hkey parent, const char16_t* subKey, std::uint32_t options, Hkey* result,
                          std::uint32_t* disposition) {
  static_cast<void>(options);  // every key is kept in the file
  if (result) *result = 0;
  if (!result || !subKey) return Code(kErrorInvalidParameter);
  if (TraceEnabled()) TraceCall("registry-open", ToUtf8(subKey));
  if (FaultHit(FaultOp::kRegistryOpen)) return Code(kErrorAccessDenied);

  RegistryState& s = State();
  std::shared_ptr<Hive> hive;
  std::string base;
  if (parent == HKEY_LOCAL_MACHINE) {
    base = kRootName;
  } else {
    std::shared_ptr<OpenKey> key = s.keys.Get(parent);
    if (!key) return Code(kErrorInvalidHandle);
    base = key->path;
    hive = key->hive;
  }
  std::string sub, path;
  if (!ToName(subKey, &sub) || !JoinKeyPath(base, sub, &path)) return Code(kErrorInvalidParameter);

  std::lock_guard<std::mutex> lock(s.mutex);
  if (!hive) {
    const bool readOnly = s.readOnly.load(std::memory_order_relaxed);
    const std::string folder = DeviceRoot() + "/registry";
    if (!readOnly) {
      std::error_code ec;
      std::filesystem::create_directories(DeviceRoot(), ec);
      if (ec) return Code(ErrorFromErrno(ec.value()));
      std::string why;
      if (!MakePrivateDir(folder, "registry folder", &why)) {
        DebugWarning(why + "\n");
        return Code(kErrorAccessDenied);
      }
    }
    const std::string file = folder + "/" + kHiveFileName;
    std::shared_ptr<Hive>& slot = s.hives[file];
    if (!slot) {
      slot = std::make_shared<Hive>(file);
      slot->writeBack = !readOnly;
    }
    hive = slot;
  }
  if (int err = Refresh(*hive, true)) return Code(ErrorFromErrno(err));

  bool created = false;
  if (hive::FindKey(hive->doc, path) < 0) {
    if (int err = Update(
            *hive, [&](hive::Document& doc) { return hive::EnsureKey(doc, path); }, &created))
      return Code(ErrorFromErrno(err));
  }
  auto key = std::make_shared<OpenKey>();
  key->hive = hive;
  key->path = path;
  key->changed = created;
  Hkey handle = s.keys.Add(key);
  if (handle == kNoHandle) return Code(kErrorNotEnoughMemory);
  *result = handle;
  if (disposition) *disposition = created ? kRegCreatedNewKey : kRegOpenedExistingKey;
  return Code(kErrorSuccess);
}

std::int32_t RegCloseKey(Hkey key) {
  RegistryState& s = State();
  std::shared_ptr<OpenKey> k = s.keys.Remove(key);
  if (!k) return Code(kErrorInvalidHandle);
  TraceCall("registry-close", k->path);
  if (k->changed) {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (int err = k->hive->file.SyncToDisk()) return Code(ErrorFromErrno(err));
  }
  return Code(kErrorSuccess);
}

std::int32_t RegQueryValue(Hkey key, const char16_t* name, std::uint32_t* type, void* data,
                           std::uint32_t* size) {
  RegistryState& s = State();
  std::shared_ptr<OpenKey> k = s.keys.Get(key);
  if (!k) return Code(kErrorInvalidHandle);
  if (data && !size) return Code(kErrorInvalidParameter);
  std::string valueName;
  if (!ToName(name, &valueName)) return Code(kErrorFileNotFound);
  std::lock_guard<std::mutex> lock(s.mutex);
  const hive::Entry* e = hive::FindValue(k->hive->doc, k->path, valueName);
  if (!e) return Code(kErrorFileNotFound);
  std::uint32_t needed = static_cast<std::uint32_t>(e->data.size());
  if (type) *type = e->type;
  if (data) {
    if (*size < needed) {
      *size = needed;
      return Code(kErrorMoreData);
    }
    if (needed) std::memcpy(data, e->data.data(), needed);
  }
  if (size) *size = needed;
  return Code(kErrorSuccess);
}

std::int32_t RegSetValue(Hkey key, const char16_t* name, std::uint32_t type, const void* data,
                         std::uint32_t size) {
  RegistryState& s = State();
  std::shared_ptr<OpenKey> k = s.keys.Get(key);
  if (!k) return Code(kErrorInvalidHandle);
  if (!data && size) return Code(kErrorInvalidParameter);
  std::string valueName;
  if (!ToName(name, &valueName)) return Code(kErrorInvalidParameter);
  TraceCall("registry-set", valueName);
  if (FaultHit(FaultOp::kRegistrySet)) return Code(kErrorAccessDenied);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::lock_guard<std::mutex> lock(s.mutex);
  bool wrote = false;
  int err = Update(
      *k->hive,
      [&](hive::Document& doc) {
        return hive::SetValue(doc, k->path, valueName, type, bytes, size);
      },
      &wrote);
  if (err) return Code(ErrorFromErrno(err));
  if (wrote) k->changed = true;
  return Code(kErrorSuccess);
}

}  // namespace plat
