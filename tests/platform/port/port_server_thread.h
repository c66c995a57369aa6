// A message port server on a GUI thread of the test process: a headless display, a
// top-level window of its own class with a "static" child 102, the port, and a window
// procedure that records every message posted to it (and counts its paints). Tests talk
// to it as a client from the test thread (or a child process) and look at what the
// procedure received.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/port/port.h"
#include "platform/window/display.h"
#include "platform/window/window.h"

namespace port_test {

struct Received {
  std::uint32_t message;
  plat::WParam wParam;
  plat::LParam lParam;
  bool operator==(const Received&) const = default;
};

constexpr std::uint32_t kStopThread = 0x0401;  // posted in process only: ends the loop
constexpr int kReadoutId = 102;
constexpr auto kSafetyTimeout = std::chrono::seconds(10);

class PortServerThread {
 public:
  // Called on the GUI thread for every message the procedure records, after recording it.
  using Reaction = void (*)(plat::Hwnd window, const Received& message);

  explicit PortServerThread(std::string className, Reaction reaction = nullptr)
      : className_(std::move(className)), reaction_(reaction) {}
  ~PortServerThread() { Stop(); }

  // Starts the GUI thread and waits until the port listens (or failed).
  bool Start() {
    current_ = this;
    thread_ = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, kSafetyTimeout, [this] { return ready_; });
    return ready_ && error_.empty();
  }

  void Stop() {
    if (!thread_.joinable()) return;
    if (window_ != plat::kNoHandle) plat::PostMessage(window_, kStopThread, 0, 0);
    thread_.join();
    current_ = nullptr;
  }

  const std::string& error() const { return error_; }
  const std::string& className() const { return className_; }
  plat::Hwnd window() const { return window_; }
  // Paint messages the procedure has handled so far (any thread).
  int paints() const { return paints_.load(); }

  // Waits until the procedure has received `message` (a marker posted last), then gives
  // everything received so far.
  std::vector<Received> WaitFor(std::uint32_t message) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, kSafetyTimeout, [&] {
      for (const Received& r : received_) {
        if (r.message == message) return true;
      }
      return false;
    });
    return received_;
  }

 private:
  static plat::LResult Proc(plat::Hwnd window, std::uint32_t message, plat::WParam w,
                            plat::LParam l) {
    switch (message) {
      case plat::kWmCreate:
      case plat::kWmEraseBkgnd:
        return 0;
      case plat::kWmPaint: {
        plat::PaintStruct ps;
        plat::BeginPaint(window, &ps);
        plat::EndPaint(window, &ps);
        ++current_->paints_;
        return 0;
      }
      case plat::kWmDestroy:
        return 0;
      case kStopThread:
        plat::PostQuitMessage(0);
        return 0;
      default: {
        {
          std::lock_guard<std::mutex> lock(current_->mutex_);
          current_->received_.push_back({message, w, l});
          current_->cv_.notify_all();
        }
        if (current_->reaction_) current_->reaction_(window, Received{message, w, l});
        return 0;  // the close request too: the window stays for the next request
      }
    }
  }

  void Finish(std::string error) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = std::move(error);
    ready_ = true;
    cv_.notify_all();
  }

  void Run() {
    std::string error;
    plat::DisplayOptions options;
    options.backend = "headless";
    if (!plat::OpenDisplay(options, &error)) return Finish("display: " + error);
    const std::u16string wideClass(className_.begin(), className_.end());
    plat::WindowClass wc = {};
    wc.windowProc = &PortServerThread::Proc;
    wc.className = wideClass.c_str();
    if (!plat::RegisterClass(&wc)) {
      plat::CloseDisplay();
      return Finish("class registration failed");
    }
    window_ = plat::CreateWindow(0, wideClass.c_str(), u"Port test",
                                 plat::kWsCaption | plat::kWsSysMenu | plat::kWsVisible, 0, 0, 400,
                                 300, plat::kNoHandle, 0, 0, nullptr);
    if (window_ == plat::kNoHandle) {
      plat::CloseDisplay();
      return Finish("window creation failed");
    }
    plat::CreateWindow(0, u"static", u"hello\nworld", plat::kWsChild | plat::kWsVisible, 0, 0, 100,
                       40, window_, kReadoutId, 0, nullptr);
    if (!plat::StartMessagePort(wideClass.c_str(), window_, &error)) {
      plat::DestroyWindow(window_);
      plat::CloseDisplay();
      return Finish("port: " + error);
    }
    Finish({});
    plat::Msg msg;
    while (plat::GetMessage(&msg, plat::kNoHandle, 0, 0) > 0) plat::DispatchMessage(&msg);
    plat::StopMessagePort();
    plat::DestroyWindow(window_);
    plat::CloseDisplay();
  }

  static inline PortServerThread* current_ = nullptr;
  std::string className_;
  Reaction reaction_ = nullptr;
  std::atomic<int> paints_{0};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool ready_ = false;
  std::string error_;
  plat::Hwnd window_ = plat::kNoHandle;
  std::vector<Received> received_;
};

// A fresh class name per server, since classes stay registered for the process.
inline std::string UniqueClassName(const char* stem) {
  static int counter = 0;
  return std::string(stem) + std::to_string(++counter);
}

}  // namespace port_test
