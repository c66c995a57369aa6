#include "tools/touch/device_source.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <mtdev-plumbing.h>
#include <mtdev.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace touchtool {

namespace {

// How often a blocked read looks at `stop` and tells the observers it is idle.
constexpr int kPollMs = 50;

// Owns the descriptor, which neither libevdev_free nor mtdev_close_delete closes. Declare it
// before the libevdev and mtdev pointers: locals are destroyed in reverse order, so it is then
// closed last.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};
struct EvdevDeleter {
  void operator()(libevdev* d) const { libevdev_free(d); }
};
struct MtdevDeleter {
  void operator()(mtdev* m) const { mtdev_close_delete(m); }
};

// The device as the kernel declares it.
DeviceInfo Describe(libevdev* dev) {
  DeviceInfo device;
  const char* name = libevdev_get_name(dev);
  device.name = name ? name : "";
  device.bus = static_cast<std::uint16_t>(libevdev_get_id_bustype(dev));
  device.vendor = static_cast<std::uint16_t>(libevdev_get_id_vendor(dev));
  device.product = static_cast<std::uint16_t>(libevdev_get_id_product(dev));
  device.version = static_cast<std::uint16_t>(libevdev_get_id_version(dev));
  device.source = SourceNumber(device.vendor, device.product);
  for (int p = 0; p < kPropertyCount; ++p) {
    if (libevdev_has_property(dev, static_cast<unsigned>(p)))
      device.properties.set(static_cast<std::size_t>(p));
  }
  for (int type = 0; type < kEventTypeCount; ++type) {
    if (!libevdev_has_event_type(dev, static_cast<unsigned>(type))) continue;
    // For a type it has no codes for, libevdev gives -1 and the loop below does not run.
    const int max = libevdev_event_type_get_max(static_cast<unsigned>(type));
    for (int code = 0; code <= max && code < kCodeCount; ++code) {
      if (libevdev_has_event_code(dev, static_cast<unsigned>(type), static_cast<unsigned>(code)))
        device.codes[static_cast<std::size_t>(type)].set(static_cast<std::size_t>(code));
    }
  }
  for (int code = 0; code < kAxisCount; ++code) {
    const input_absinfo* info = libevdev_get_abs_info(dev, static_cast<unsigned>(code));
    // An axis counts as declared only together with its EV_ABS code, so `axes` and `codes` agree.
    if (!info || !device.HasCode(EV_ABS, code)) continue;
    AxisRange& axis = device.axes[static_cast<std::size_t>(code)];
    axis.declared = true;
    axis.minimum = info->minimum;
    axis.maximum = info->maximum;
    axis.value = info->value;
    axis.fuzz = info->fuzz;
    axis.flat = info->flat;
    axis.resolution = info->resolution;
  }
  // The kernel sends ABS_MT_SLOT on a change alone. If the program starts in the middle of a
  // touch, the first events belong to the current slot, which need not be 0.
  if (device.Declares(ABS_MT_SLOT)) device.axes[ABS_MT_SLOT].value = libevdev_get_current_slot(dev);
  device.touchKey = device.HasCode(EV_KEY, BTN_TOUCH);
  return device;
}

// Maps the first event to timeBase and keeps the distance of later ones: with a base of 5000 and a
// first event at 100250 ms, one at 100266 ms gives 5016. An event older than the first gets
// timeBase itself, as the unsigned difference would otherwise become huge.
std::uint32_t EventMs(const input_event& ev, std::uint32_t timeBase, bool* first,
                      std::uint64_t* firstMs) {
  const std::uint64_t ms = static_cast<std::uint64_t>(ev.input_event_sec) * 1000 +
                           static_cast<std::uint64_t>(ev.input_event_usec) / 1000;
  if (*first) {
    *first = false;
    *firstMs = ms;
  }
  return timeBase + static_cast<std::uint32_t>(ms >= *firstMs ? ms - *firstMs : 0);
}

// One event read from the device: to the observers, then (through mtdev for protocol A
// devices) to the tracker.
class Feeder {
 public:
  // Keeps references and pointers without owning them, so the observers, mtdev and tracker have to
  // outlive it. lastMs_ starts at timeBase to give Finish a time even if no event reaches the
  // tracker.
  Feeder(const ObservedSource& observed, mtdev* mt, FrameTracker* tracker, std::uint32_t timeBase)
      : observed_(observed), mt_(mt), tracker_(tracker), timeBase_(timeBase), lastMs_(timeBase) {}

  // Passes one event on; with `toTracker` false it ends at the observers. False comes from the
  // tracker alone, with its reason in `error`.
  bool Feed(const input_event& ev, bool toTracker, std::string* error) {
    InputEvent e;
    e.sec = ev.input_event_sec;
    e.usec = ev.input_event_usec;
    e.type = ev.type;
    e.code = ev.code;
    e.value = ev.value;
    observed_.Event(e);
    if (!toTracker) return true;
    if (!mt_) return Track(ev, error);
    // mtdev gathers a frame before it converts it, so one event in can give none or many out. The
    // queue is emptied here so that nothing waits for the next event.
    mtdev_put_event(mt_, &ev);
    while (!mtdev_empty(mt_)) {
      input_event out;
      mtdev_get_event(mt_, &out);
      if (!Track(out, error)) return false;
    }
    return true;
  }
  std::uint32_t lastMs() const { return lastMs_; }

 private:
  bool Track(const input_event& ev, std::string* error) {
    lastMs_ = EventMs(ev, timeBase_, &first_, &firstMs_);
    return tracker_->Feed(ev.type, ev.code, ev.value, lastMs_, error);
  }

  const ObservedSource& observed_;
  mtdev* mt_;
  FrameTracker* tracker_;
  std::uint32_t timeBase_;
  std::uint32_t lastMs_;
  bool first_ = true;
  std::uint64_t firstMs_ = 0;
};

// Opens the device for reading: false with "PATH: reason".
bool OpenDevice(const std::string& path, Fd* fd, std::unique_ptr<libevdev, EvdevDeleter>* dev,
                std::string* error) {
  // O_NONBLOCK lets the read loop in RunDevice end with -EAGAIN once the queue is empty and return
  // to poll, where `stop` is looked at.
  fd->fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd->fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  libevdev* raw = nullptr;
  // libevdev returns the error as a negative errno value, hence -rc below in place of errno.
  const int rc = libevdev_new_from_fd(fd->fd, &raw);
  if (rc < 0) {
    *error = path + ": not an input device (" + std::strerror(-rc) + ")";
    return false;
  }
  dev->reset(raw);
  return true;
}

}  // namespace

bool ReadDeviceInfo(const std::string& path, DeviceInfo* device, std::string* error) {
  Fd fd;
  std::unique_ptr<libevdev, EvdevDeleter> dev;
  if (!OpenDevice(path, &fd, &dev, error)) return false;
  *device = Describe(dev.get());
  return true;
}

bool RunDevice(const std::string& path, const DeviceOptions& options, const std::atomic<bool>& stop,
               TouchSink* sink, std::string* error) {
  Fd fd;
  std::unique_ptr<libevdev, EvdevDeleter> dev;
  if (!OpenDevice(path, &fd, &dev, error)) return false;
  libevdev_set_clock_id(dev.get(), CLOCK_MONOTONIC);

  const DeviceInfo device = Describe(dev.get());
  const bool protocolA = !device.Declares(ABS_MT_SLOT) && device.Declares(ABS_MT_POSITION_X);
  std::unique_ptr<mtdev, MtdevDeleter> mt;
  DeviceInfo tracked = device;
  if (protocolA) {
    mt.reset(mtdev_new_open(fd.fd));
    if (!mt) {
      *error = path + ": mtdev cannot take this device";
      return false;
    }
    // mtdev turns unnamed contacts into slots with tracking ids.
    tracked.axes[ABS_MT_SLOT] = AxisRange{true, 0, FrameTracker::kMaxSlots - 1, 0};
    tracked.axes[ABS_MT_TRACKING_ID] = AxisRange{true, MT_ID_MIN, MT_ID_MAX, 0};
  }
  if (!FrameTracker::Supports(tracked, error)) {
    *error = path + ": " + *error;
    return false;
  }
  const ObservedSource observed(options.observers, device);
  FrameTracker tracker(tracked, options.screen, sink);
  Feeder feeder(observed, mt.get(), &tracker, options.timeBase);

  while (!stop.load(std::memory_order_relaxed)) {
    pollfd p{fd.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, kPollMs);
    if (ready < 0 && errno != EINTR) {
      *error = path + ": " + std::strerror(errno);
      return false;
    }
    if (ready <= 0) {
      observed.Idle();
      continue;
    }
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) break;  // the device went away

    for (;;) {
      input_event ev;
      int status = libevdev_next_event(dev.get(), LIBEVDEV_READ_FLAG_NORMAL, &ev);
      if (status == -EAGAIN) {
        observed.Idle();
        break;
      }
      if (status == LIBEVDEV_READ_STATUS_SYNC) {
        // Events were lost: libevdev brings the state up to date. The SYN_DROPPED goes
        // to the observers only, so the tracker does not ignore the sync events after it.
        if (!feeder.Feed(ev, false, error)) return false;
        while ((status = libevdev_next_event(dev.get(), LIBEVDEV_READ_FLAG_SYNC, &ev)) ==
               LIBEVDEV_READ_STATUS_SYNC) {
          if (!feeder.Feed(ev, true, error)) return false;
        }
        continue;
      }
      if (status < 0) {
        if (status == -ENODEV) return tracker.Finish(feeder.lastMs(), error);
        *error = path + ": " + std::strerror(-status);
        return false;
      }
      if (!feeder.Feed(ev, true, error)) return false;
    }
  }
  return tracker.Finish(feeder.lastMs(), error);
}

}  // namespace touchtool
