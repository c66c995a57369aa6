// A fake evdev device node for tests, loaded with LD_PRELOAD: the path in
// ORV_EVDEV_NODE opens as a device described by the evemu recording ORV_EVDEV_RECORDING
// (or by ORV_EVDEV_DESC when the recording holds events only). The evdev ioctls answer
// from that description and from the state the events delivered so far left behind;
// read() hands out the recording's events one frame at a time with their own
// timestamps; at the end the device is gone (POLLHUP, ENODEV).
//
// ORV_EVDEV_DROP_AT=N and ORV_EVDEV_DROP_COUNT=M make the M events from event N on a
// burst the reader did not keep up with: the client buffer overflows, those events are
// lost to the reader (but change the device state, as in the kernel) and a SYN_DROPPED
// comes in their place.
//
// ORV_EVDEV_KEEP_OPEN=1 keeps the device after its last event, as a device no one
// touches: reads find nothing (EAGAIN) and poll waits its time out. ORV_EVDEV_DONE_FILE
// names a file made once the last event has been read.
//
// More nodes: ORV_EVDEV_MORE="NODE=RECORDING;NODE=RECORDING" (recordings with their own
// description), each a device of its own. ORV_EVDEV_INPUT_DIR names a directory that
// opendir("/dev/input") lists in its place, so that a scan of /dev/input finds the nodes
// (the test makes an empty file per node there).
//
// ORV_EVDEV_PAUSE_AT="I,J,..." (event indices, ascending; the number of events for after
// the last) with ORV_EVDEV_PACER, the path of a UNIX stream socket the test listens on,
// make the device of ORV_EVDEV_NODE wait at each index as a device no one touches: once a
// read or poll finds it there, every event before it has been taken, and the device
// writes the pause's number (from 0) and a newline to the socket; one byte back lets it
// go on. When the socket closes the device stops pausing.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "tools/touch/record/evemu_reader.h"

namespace {

using touchtool::DeviceInfo;
using touchtool::InputEvent;

template <typename F>
F Real(const char* name) {
  // RTLD_NEXT finds the definition after this library in the search order, normally the C
  // library's, so a wrapper does not end up calling itself.
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// ABS_MT_SLOT lies just below this code, so the range from here to ABS_MT_TOOL_Y holds the
// per-contact axes and not the slot selector.
constexpr int kMtFirst = ABS_MT_TOUCH_MAJOR;

struct Device {
  std::string node;
  std::string recording;
  std::string desc;  // empty: the recording holds its description
  bool loaded = false;
  bool failed = false;
  DeviceInfo info;
  std::vector<InputEvent> events;
  std::size_t next = 0;
  std::size_t dropAt = SIZE_MAX, dropCount = 0;
  bool dropped = false;
  bool keepOpen = false;
  std::string doneFile;
  std::vector<std::size_t> pauses;
  std::size_t pause = 0;  // the next pause in `pauses`
  bool pauseTold = false;
  int pacer = -1;
  // The descriptor handed out for the node, or -1 while it is closed.
  int fd = -1;
  // The state the delivered events left behind.
  std::int32_t abs[ABS_CNT] = {};
  // Indexed by slot, then by axis code. It stays empty when the device declares no ABS_MT_SLOT,
  // and contact axes are then kept in `abs` like the others.
  std::vector<std::array<std::int32_t, ABS_CNT>> slots;
  int slot = 0;
  unsigned char keys[KEY_CNT / 8] = {};
};

// Not recursive: code that holds it must not call the close() defined below or open the node
// again, as both take it.
std::mutex g_mutex;

// The nodes of the environment, read once.
std::vector<Device>& Devices() {
  static std::vector<Device>* devices = [] {
    auto* list = new std::vector<Device>;  // lives until the exit, past every close
    if (const char* node = std::getenv("ORV_EVDEV_NODE")) {
      Device d;
      d.node = node;
      const char* recording = std::getenv("ORV_EVDEV_RECORDING");
      const char* desc = std::getenv("ORV_EVDEV_DESC");
      d.recording = recording ? recording : "";
      d.desc = desc ? desc : "";
      list->push_back(d);
    }
    if (const char* more = std::getenv("ORV_EVDEV_MORE")) {
      std::string text = more;
      std::size_t at = 0;
      while (at < text.size()) {
        std::size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        const std::size_t eq = item.find('=');
        if (eq != std::string::npos) {
          Device d;
          d.node = item.substr(0, eq);
          d.recording = item.substr(eq + 1);
          list->push_back(d);
        }
        at = end + 1;
      }
    }
    return list;
  }();
  return *devices;
}

void Fail(Device& device, const char* what, const std::string& detail) {
  std::fprintf(stderr, "evdev_preload: %s: %s\n", what, detail.c_str());
  device.failed = true;
}

bool ReadRecording(Device& device) {
  const char* path = device.recording.empty() ? nullptr : device.recording.c_str();
  const char* desc = device.desc.empty() ? nullptr : device.desc.c_str();
  if (!path) {
    Fail(device, "ORV_EVDEV_RECORDING", "not set");
    return false;
  }
  std::string error;
  std::FILE* events = std::fopen(path, "r");
  if (!events) {
    Fail(device, path, std::strerror(errno));
    return false;
  }
  int line = 0;
  std::FILE* descFile = desc ? std::fopen(desc, "r") : events;
  int descLine = 0;
  bool ok = descFile && touchtool::ReadEvemuDevice(descFile, desc ? desc : path,
                                                   desc ? &descLine : &line, &device.info, &error);
  if (desc && descFile) std::fclose(descFile);
  if (ok) {
    auto reader = touchtool::MakeEvemuEventReader(events, path, line);
    InputEvent e;
    touchtool::ReadStatus status;
    while ((status = reader->Next(&e, &error)) == touchtool::ReadStatus::kEvent)
      device.events.push_back(e);
    ok = status == touchtool::ReadStatus::kEnd;
  }
  std::fclose(events);
  if (!ok) {
    Fail(device, "recording", error.empty() ? "cannot open the description" : error);
    return false;
  }
  const DeviceInfo& d = device.info;
  if (d.Declares(ABS_MT_SLOT)) {
    std::array<std::int32_t, ABS_CNT> empty{};
    empty[ABS_MT_TRACKING_ID] = -1;
    device.slots.assign(static_cast<std::size_t>(d.axes[ABS_MT_SLOT].maximum + 1), empty);
  }
  if (const char* at = std::getenv("ORV_EVDEV_DROP_AT")) {
    device.dropAt = std::strtoul(at, nullptr, 10);
    const char* count = std::getenv("ORV_EVDEV_DROP_COUNT");
    device.dropCount = count ? std::strtoul(count, nullptr, 10) : 0;
  }
  const char* keep = std::getenv("ORV_EVDEV_KEEP_OPEN");
  device.keepOpen = keep && std::strcmp(keep, "1") == 0;
  if (const char* done = std::getenv("ORV_EVDEV_DONE_FILE")) device.doneFile = done;
  const char* node = std::getenv("ORV_EVDEV_NODE");
  const char* at = std::getenv("ORV_EVDEV_PAUSE_AT");
  if (at && node && device.node == node) {
    for (char* end = nullptr; *at != '\0'; at = *end == ',' ? end + 1 : end) {
      device.pauses.push_back(std::strtoul(at, &end, 10));
      if (end == at) break;
    }
    const char* pacer = std::getenv("ORV_EVDEV_PACER");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (!pacer || std::strlen(pacer) >= sizeof address.sun_path) {
      Fail(device, "ORV_EVDEV_PACER", pacer ? "too long" : "not set");
      return false;
    }
    std::strcpy(address.sun_path, pacer);
    device.pacer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (device.pacer < 0 ||
        connect(device.pacer, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      Fail(device, pacer, std::strerror(errno));
      return false;
    }
  }
  device.loaded = true;
  return true;
}

bool AtPause(const Device& d) {
  return d.pacer >= 0 && d.pause < d.pauses.size() && d.next >= d.pauses[d.pause];
}

// Whether the device waits at a pause (the mutex held): tells the pacer once, and goes
// on past the pause when a byte has come back.
bool Paused(Device& d) {
  while (AtPause(d)) {
    if (!d.pauseTold) {
      const std::string line = std::to_string(d.pause) + "\n";
      d.pauseTold = send(d.pacer, line.data(), line.size(), MSG_NOSIGNAL) ==
                    static_cast<ssize_t>(line.size());
    }
    char go = 0;
    const ssize_t n = recv(d.pacer, &go, 1, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) {  // the pacer went away
      static auto realClose = Real<int (*)(int)>("close");
      realClose(d.pacer);
      d.pacer = -1;
      return false;
    }
    ++d.pause;
    d.pauseTold = false;
  }
  return false;
}

Device* NodeAt(const char* path) {
  if (!path) return nullptr;
  for (Device& d : Devices())
    if (d.node == path) return &d;
  return nullptr;
}

bool IsNode(const char* path) {
  return NodeAt(path) != nullptr;
}

int OpenNode(const char* path, int flags) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Device& device = *NodeAt(path);
  if (!device.loaded && !device.failed) ReadRecording(device);
  if (device.failed) {
    errno = ENODEV;
    return -1;
  }
  if (device.fd >= 0) {
    errno = EBUSY;
    return -1;
  }
  static auto realOpen = Real<int (*)(const char*, int, ...)>("open");
  const int fd = realOpen("/dev/null", O_RDONLY | (flags & O_CLOEXEC));
  device.fd = fd;
  return fd;
}

Device* DeviceOf(int fd) {
  if (fd < 0) return nullptr;
  for (Device& d : Devices())
    if (d.fd == fd) return &d;
  return nullptr;
}

bool IsDevice(int fd) {
  return DeviceOf(fd) != nullptr;
}

void Apply(Device& d, const InputEvent& e) {
  if (e.type == EV_KEY && e.code < KEY_CNT && e.value != 2) {
    if (e.value)
      d.keys[e.code / 8] |= static_cast<unsigned char>(1u << (e.code % 8));
    else
      d.keys[e.code / 8] &= static_cast<unsigned char>(~(1u << (e.code % 8)));
  }
  if (e.type != EV_ABS || e.code >= ABS_CNT) return;
  if (e.code == ABS_MT_SLOT && !d.slots.empty()) {
    if (e.value >= 0 && static_cast<std::size_t>(e.value) < d.slots.size()) d.slot = e.value;
    d.abs[ABS_MT_SLOT] = d.slot;
  } else if (e.code >= kMtFirst && e.code <= ABS_MT_TOOL_Y && !d.slots.empty()) {
    d.slots[static_cast<std::size_t>(d.slot)][e.code] = e.value;
  } else {
    d.abs[e.code] = e.value;
  }
}

void ToKernel(const InputEvent& e, input_event* out) {
  std::memset(out, 0, sizeof *out);
  out->input_event_sec = static_cast<decltype(out->input_event_sec)>(e.sec);
  out->input_event_usec = static_cast<decltype(out->input_event_usec)>(e.usec);
  out->type = e.type;
  out->code = e.code;
  out->value = e.value;
}

ssize_t ReadEvents(Device& d, void* buffer, std::size_t size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::size_t room = size / sizeof(input_event);
  if (room == 0) {
    errno = EINVAL;
    return -1;
  }
  auto* out = static_cast<input_event*>(buffer);
  if (Paused(d)) {
    errno = EAGAIN;
    return -1;
  }
  if (!d.dropped && d.next >= d.dropAt && d.next < d.events.size()) {
    d.dropped = true;
    const std::size_t end = std::min(d.events.size(), d.next + d.dropCount);
    for (; d.next < end; ++d.next) Apply(d, d.events[d.next]);
    InputEvent drop = d.events[end - 1];
    drop.type = EV_SYN;
    drop.code = SYN_DROPPED;
    drop.value = 0;
    ToKernel(drop, out);
    return sizeof(input_event);
  }
  if (d.next >= d.events.size()) {
    errno = d.keepOpen ? EAGAIN : ENODEV;
    return -1;
  }
  std::size_t n = 0;
  while (n < room && d.next < d.events.size() && !AtPause(d)) {
    const InputEvent& e = d.events[d.next++];
    Apply(d, e);
    ToKernel(e, &out[n++]);
    if (e.type == EV_SYN && e.code == SYN_REPORT) break;
  }
  if (d.next >= d.events.size() && !d.doneFile.empty()) {
    if (std::FILE* done = std::fopen(d.doneFile.c_str(), "w")) std::fclose(done);
    d.doneFile.clear();
  }
  return static_cast<ssize_t>(n * sizeof(input_event));
}

// Copies a bit mask of `bits` bits into the caller's `size` bytes.
template <std::size_t N>
int CopyBits(void* arg, std::size_t size, const std::bitset<N>& bits, std::size_t count) {
  auto* out = static_cast<unsigned char*>(arg);
  std::memset(out, 0, size);
  // Bit i goes to byte i / 8, lowest bit first: code 9 sets 0x02 in byte 1. Codes that do not fit
  // the caller's buffer are left out.
  for (std::size_t i = 0; i < count && i < N && i / 8 < size; ++i) {
    if (bits.test(i)) out[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
  }
  return static_cast<int>(size);
}

// Cuts the text to fit and always terminates it; the result counts the terminator. "touch" into 4
// bytes gives "tou" and returns 4.
int CopyString(void* arg, std::size_t size, const std::string& text) {
  if (size == 0) return 0;
  const std::size_t n = std::min(size - 1, text.size());
  std::memcpy(arg, text.data(), n);
  static_cast<char*>(arg)[n] = '\0';
  return static_cast<int>(n + 1);
}

int Ioctl(Device& device, unsigned long request, void* arg) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const DeviceInfo& info = device.info;
  const unsigned nr = _IOC_NR(request);
  const std::size_t size = _IOC_SIZE(request);
  if (_IOC_TYPE(request) != 'E') {
    errno = ENOTTY;
    return -1;
  }
  if (request == EVIOCGVERSION) {
    *static_cast<int*>(arg) = EV_VERSION;
    return 0;
  }
  if (request == EVIOCGID) {
    input_id id{info.bus, info.vendor, info.product, info.version};
    std::memcpy(arg, &id, sizeof id);
    return 0;
  }
  if (request == EVIOCGRAB || request == EVIOCSCLOCKID) return 0;
  if (request == EVIOCGREP) {
    if (!info.codes[EV_REP].any()) {
      errno = EINVAL;
      return -1;
    }
    unsigned int rep[2] = {500, 20};
    std::memcpy(arg, rep, sizeof rep);
    return 0;
  }
  if (request == EVIOCGEFFECTS) {
    *static_cast<int*>(arg) = 0;
    return 0;
  }
  if (_IOC_DIR(request) != _IOC_READ) {
    errno = EINVAL;
    return -1;
  }
  if (nr == _IOC_NR(EVIOCGNAME(0))) return CopyString(arg, size, info.name);
  if (nr == _IOC_NR(EVIOCGPHYS(0))) return CopyString(arg, size, "orvalis-emulated/input0");
  if (nr == _IOC_NR(EVIOCGUNIQ(0))) {
    errno = ENOENT;
    return -1;
  }
  if (nr == _IOC_NR(EVIOCGPROP(0))) return CopyBits(arg, size, info.properties, INPUT_PROP_CNT);
  if (nr == _IOC_NR(EVIOCGKEY(0))) {
    std::memset(arg, 0, size);
    std::memcpy(arg, device.keys, std::min(size, sizeof device.keys));
    return static_cast<int>(size);
  }
  if (nr == _IOC_NR(EVIOCGLED(0)) || nr == _IOC_NR(EVIOCGSND(0)) || nr == _IOC_NR(EVIOCGSW(0))) {
    std::memset(arg, 0, size);
    return static_cast<int>(size);
  }
  if (nr == _IOC_NR(EVIOCGMTSLOTS(0))) {
    auto* values = static_cast<std::int32_t*>(arg);
    const std::uint32_t code = static_cast<std::uint32_t>(values[0]);
    if (code < kMtFirst || code > ABS_MT_TOOL_Y || !info.Declares(static_cast<int>(code))) {
      errno = EINVAL;
      return -1;
    }
    const std::size_t count = size / sizeof(std::int32_t) - 1;
    for (std::size_t i = 0; i < count; ++i)
      values[1 + i] = i < device.slots.size() ? device.slots[i][code] : 0;
    return 0;
  }
  if (nr >= _IOC_NR(EVIOCGABS(0)) && nr < _IOC_NR(EVIOCGABS(0)) + ABS_CNT) {
    const int code = static_cast<int>(nr - _IOC_NR(EVIOCGABS(0)));
    if (!info.Declares(code)) {
      errno = EINVAL;
      return -1;
    }
    const auto& a = info.axes[static_cast<std::size_t>(code)];
    input_absinfo abs{device.abs[code], a.minimum, a.maximum, a.fuzz, a.flat, a.resolution};
    std::memcpy(arg, &abs, std::min(size, sizeof abs));
    return 0;
  }
  if (nr >= _IOC_NR(EVIOCGBIT(0, 0)) && nr < _IOC_NR(EVIOCGBIT(0, 0)) + EV_CNT) {
    const int type = static_cast<int>(nr - _IOC_NR(EVIOCGBIT(0, 0)));
    if (type == 0) {
      std::bitset<EV_CNT> types;
      for (int t = 0; t < EV_CNT; ++t) {
        if (info.codes[static_cast<std::size_t>(t)].any()) types.set(static_cast<std::size_t>(t));
      }
      return CopyBits(arg, size, types, EV_CNT);
    }
    return CopyBits(arg, size, info.codes[static_cast<std::size_t>(type)], touchtool::kCodeCount);
  }
  errno = EINVAL;
  return -1;
}

int Open(const char* path, int flags, mode_t mode, const char* realName) {
  if (IsNode(path)) return OpenNode(path, flags);
  auto real = Real<int (*)(const char*, int, ...)>(realName);
  return real(path, flags, mode);
}

// The mode argument is there only when a file may be created, and reading a missing variadic
// argument is undefined. O_TMPFILE consists of several bits, one shared with O_DIRECTORY, so the
// whole mask is compared.
mode_t ModeOf(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE
             ? static_cast<mode_t>(va_arg(args, int))
             : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return Open(path, flags, mode, "open");
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return Open(path, flags, mode, "open64");
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (IsNode(path)) return OpenNode(path, flags);
  static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
  return real(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (IsNode(path)) return OpenNode(path, flags);
  static auto real = Real<int (*)(int, const char*, int, ...)>("openat64");
  return real(dir, path, flags, mode);
}

int close(int fd) {
  static auto real = Real<int (*)(int)>("close");
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (Device* d = DeviceOf(fd)) d->fd = -1;
  }
  return real(fd);
}

ssize_t read(int fd, void* buffer, size_t size) {
  if (Device* d = DeviceOf(fd)) return ReadEvents(*d, buffer, size);
  static auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
  return real(fd, buffer, size);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (Device* d = DeviceOf(fd)) return Ioctl(*d, request, arg);
  static auto real = Real<int (*)(int, unsigned long, ...)>("ioctl");
  return real(fd, request, arg);
}

// The device is always ready: events are waiting, or it is gone.
int poll(struct pollfd* fds, nfds_t count, int timeout) {
  static auto real = Real<int (*)(struct pollfd*, nfds_t, int)>("poll");
  bool emulated = false;
  for (nfds_t i = 0; i < count; ++i) emulated = emulated || IsDevice(fds[i].fd);
  if (!emulated) return real(fds, count, timeout);
  int ready = 0;
  bool idle = false;  // a kept device with nothing more to read
  int pacer = -1;     // a paused device's pacer
  for (nfds_t i = 0; i < count; ++i) {
    fds[i].revents = 0;
    if (Device* d = DeviceOf(fds[i].fd)) {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (Paused(*d)) {
        pacer = d->pacer;
        continue;
      }
      const bool more = d->next < d->events.size();
      idle = !more && d->keepOpen;
      fds[i].revents = static_cast<short>(more ? (fds[i].events & POLLIN) : idle ? 0 : POLLHUP);
    } else {
      pollfd one = fds[i];
      if (real(&one, 1, 0) > 0) fds[i].revents = one.revents;
    }
    ready += fds[i].revents != 0 ? 1 : 0;
  }
  if (ready == 0 && pacer >= 0) {
    // Waits for the pacer's word, then answers again.
    pollfd word{pacer, POLLIN, 0};
    if (real(&word, 1, timeout) <= 0) return 0;
    return poll(fds, count, 0);
  }
  if (ready == 0 && idle) return real(nullptr, 0, timeout);  // waits as the kernel would
  return ready;
}

// /dev/input as the test laid it out.
DIR* opendir(const char* path) {
  static auto real = Real<DIR* (*)(const char*)>("opendir");
  const char* dir = std::getenv("ORV_EVDEV_INPUT_DIR");
  if (dir && std::strcmp(path, "/dev/input") == 0) return real(dir);
  return real(path);
}

}  // extern "C"
