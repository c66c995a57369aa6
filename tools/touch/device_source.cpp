#include "tools/touch/device_source.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <mtdev.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace touchtool {

namespace {

constexpr int kPollMs = 200;  // how often a blocked read looks at `stop`
constexpr int kMtdevBatch = 64;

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

DeviceInfo Describe(libevdev* dev, bool throughMtdev) {
  DeviceInfo device;
  const char* name = libevdev_get_name(dev);
  device.name = name ? name : "";
  device.source = SourceNumber(static_cast<std::uint32_t>(libevdev_get_id_vendor(dev)),
                               static_cast<std::uint32_t>(libevdev_get_id_product(dev)));
  for (int code = 0; code < kAxisCount; ++code) {
    const input_absinfo* info = libevdev_get_abs_info(dev, static_cast<unsigned>(code));
    if (!info || !libevdev_has_event_code(dev, EV_ABS, static_cast<unsigned>(code))) continue;
    AxisRange& axis = device.axes[static_cast<std::size_t>(code)];
    axis.declared = true;
    axis.minimum = info->minimum;
    axis.maximum = info->maximum;
    axis.value = info->value;
  }
  if (libevdev_has_event_code(dev, EV_ABS, ABS_MT_SLOT)) {
    device.axes[ABS_MT_SLOT].value = libevdev_get_current_slot(dev);
  }
  if (throughMtdev) {
    // mtdev turns unnamed contacts into slots with tracking ids.
    device.axes[ABS_MT_SLOT] = AxisRange{true, 0, FrameTracker::kMaxSlots - 1, 0};
    device.axes[ABS_MT_TRACKING_ID] = AxisRange{true, MT_ID_MIN, MT_ID_MAX, 0};
  }
  device.touchKey = libevdev_has_event_code(dev, EV_KEY, BTN_TOUCH) != 0;
  return device;
}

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

}  // namespace

bool RunDevice(const std::string& path, ScreenSize screen, std::uint32_t timeBase,
               const std::atomic<bool>& stop, TouchSink* sink, std::string* error) {
  Fd fd;
  fd.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd.fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  libevdev* raw = nullptr;
  const int rc = libevdev_new_from_fd(fd.fd, &raw);
  if (rc < 0) {
    *error = path + ": not an input device (" + std::strerror(-rc) + ")";
    return false;
  }
  std::unique_ptr<libevdev, EvdevDeleter> dev(raw);
  libevdev_set_clock_id(dev.get(), CLOCK_MONOTONIC);

  const bool protocolA = !libevdev_has_event_code(dev.get(), EV_ABS, ABS_MT_SLOT) &&
                         libevdev_has_event_code(dev.get(), EV_ABS, ABS_MT_POSITION_X);
  std::unique_ptr<mtdev, MtdevDeleter> mt;
  if (protocolA) {
    mt.reset(mtdev_new_open(fd.fd));
    if (!mt) {
      *error = path + ": mtdev cannot take this device";
      return false;
    }
  }
  const DeviceInfo device = Describe(dev.get(), protocolA);
  if (!FrameTracker::Supports(device, error)) {
    *error = path + ": " + *error;
    return false;
  }
  FrameTracker tracker(device, screen, sink);
  bool first = true;
  std::uint64_t firstMs = 0;
  std::uint32_t lastMs = timeBase;

  while (!stop.load(std::memory_order_relaxed)) {
    pollfd p{fd.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, kPollMs);
    if (ready < 0 && errno != EINTR) {
      *error = path + ": " + std::strerror(errno);
      return false;
    }
    if (ready <= 0) continue;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) break;  // the device went away

    if (mt) {
      input_event batch[kMtdevBatch];
      const int n = mtdev_get(mt.get(), fd.fd, batch, kMtdevBatch);
      if (n < 0 && n != -EAGAIN) break;
      for (int i = 0; i < n; ++i) {
        lastMs = EventMs(batch[i], timeBase, &first, &firstMs);
        if (!tracker.Feed(batch[i].type, batch[i].code, batch[i].value, lastMs, error))
          return false;
      }
      continue;
    }
    for (;;) {
      input_event ev;
      int status = libevdev_next_event(dev.get(), LIBEVDEV_READ_FLAG_NORMAL, &ev);
      if (status == -EAGAIN) break;
      if (status == LIBEVDEV_READ_STATUS_SYNC) {
        // Events were lost: libevdev brings the state up to date; the SYN_DROPPED
        // itself is not fed, so the sync events that follow are not ignored.
        while ((status = libevdev_next_event(dev.get(), LIBEVDEV_READ_FLAG_SYNC, &ev)) ==
               LIBEVDEV_READ_STATUS_SYNC) {
          lastMs = EventMs(ev, timeBase, &first, &firstMs);
          if (!tracker.Feed(ev.type, ev.code, ev.value, lastMs, error)) return false;
        }
        continue;
      }
      if (status < 0) {
        if (status == -ENODEV) return tracker.Finish(lastMs, error);
        *error = path + ": " + std::strerror(-status);
        return false;
      }
      lastMs = EventMs(ev, timeBase, &first, &firstMs);
      if (!tracker.Feed(ev.type, ev.code, ev.value, lastMs, error)) return false;
    }
  }
  return tracker.Finish(lastMs, error);
}

}  // namespace touchtool
