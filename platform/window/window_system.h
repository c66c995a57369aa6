// Internal to the platform layer: what the display backends, the message port and the
// gesture family need from the window system beyond window.h (the program's entry has
// platform/window/startup.h).
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/types.h"
#include "platform/window/pointer_contacts.h"
#include "platform/window/startup.h"

// Cairo's surface type, declared here so that this header can be included without
// Cairo's.
typedef struct _cairo_surface cairo_surface_t;

namespace plat {

// Starts the window system on a screen of width x height (the backend's size, or
// --screen): makes the screen surface and hands it to the drawing layer.
bool WindowSystemInit(std::int32_t width, std::int32_t height);
void WindowSystemShutdown();

// The composed screen: frames, client areas as last painted, children above their
// parent. Composing is cheap when nothing changed.
cairo_surface_t* ComposeScreen();
std::uint64_t ScreenGeneration();  // changes whenever the composed screen may change

// PNG snapshots of the composed screen, or of one window's client area.
bool WriteScreenPng(const std::string& path, std::string* error);
bool WriteClientPng(Hwnd window, const std::string& path, std::string* error);

// The message loop's outside sources. GetMessage polls every registered descriptor and
// calls its handler on the GUI thread when it is readable; hooks with a deadline are
// called when their tick time has come (the gesture engine's timers). Handlers may post
// messages. Remove before closing the descriptor.
using FdHandler = void (*)(int fd, void* context);
void AddLoopFd(int fd, FdHandler handler, void* context);
void RemoveLoopFd(int fd);
// Called once per loop turn before waiting: returns the tick count at which it wants to
// run next (kInfinite: no wish), and runs its work when that time has come.
using LoopHook = std::uint32_t (*)(std::uint32_t nowTicks, void* context);
void AddLoopHook(LoopHook hook, void* context);
void RemoveLoopHook(LoopHook hook, void* context);
// Wakes the GUI thread's GetMessage from any thread (after PostMessage from a thread).
void WakeMessageLoop();

// Pointer input from the backend, in screen pixels: a left click on a caption's close
// box is the close request; everything else goes to the contact sink (the gesture
// engine) when one is set, and to the program's pointer observer (pointer_contacts.h).
void PointerInput(std::int32_t id, std::int32_t x, std::int32_t y, PointerPhase phase,
                  std::uint32_t timeMs);
using ContactSink = void (*)(std::int32_t id, std::int32_t x, std::int32_t y, PointerPhase phase,
                             std::uint32_t timeMs, void* context);
void SetContactSink(ContactSink sink, void* context);
// Flushes a frame of contacts to the sink (after a batch of PointerInput calls).
using FrameSink = void (*)(void* context);
void SetFrameSink(FrameSink sink, void* context);
void PointerFrameEnd();

// The backend's request to close the window system's windows (its own window closed):
// posts the close request (0x0010) to every top-level window.
void RequestCloseAll();
// Internal: the window system calls it when a top-level window is about to go.
void WriteExitSnapshotNow();

// Called for every window that is destroyed, after its destruction message (the gesture
// family forgets the window's enabled kinds there).
using WindowDestroyedHook = void (*)(Hwnd window);
void SetWindowDestroyedHook(WindowDestroyedHook hook);

// Default processing of 0x0119 releases the gesture handle through this hook, which the
// gesture family installs (it sits above the window system).
using GestureReleaser = bool (*)(std::uint32_t gestureHandle);
void SetGestureReleaser(GestureReleaser releaser);

}  // namespace plat
