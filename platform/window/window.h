// Our own small window system: window classes, top-level windows whose caption (title,
// close box) and border the window system draws, the "static" child class, one message
// queue per thread, invalidation and painting, and default processing. The window system
// composes the screen (frames, client areas as last painted, children above their
// parent) and a display backend (display.h) presents it.
#pragma once
#include <cstdint>

#include "platform/base/types.h"

namespace plat {

// Messages.
constexpr std::uint32_t kWmCreate = 0x0001;
constexpr std::uint32_t kWmDestroy = 0x0002;
constexpr std::uint32_t kWmPaint = 0x000F;
constexpr std::uint32_t kWmClose = 0x0010;
constexpr std::uint32_t kWmQuit = 0x0012;
constexpr std::uint32_t kWmEraseBkgnd = 0x0014;
constexpr std::uint32_t kWmCommand = 0x0111;
constexpr std::uint32_t kWmGesture = 0x0119;
constexpr std::uint32_t kWmApp = 0x8000;

// Styles.
constexpr std::uint32_t kWsChild = 0x40000000;
constexpr std::uint32_t kWsVisible = 0x10000000;
constexpr std::uint32_t kWsCaption = 0x00C00000;
constexpr std::uint32_t kWsBorder = 0x00800000;
constexpr std::uint32_t kWsDlgFrame = 0x00400000;
constexpr std::uint32_t kWsSysMenu = 0x00080000;
constexpr std::uint32_t kWsMaximizeBox = 0x00010000;
constexpr std::uint32_t kSsCenter = 0x00000001;
constexpr std::uint32_t kWsExNoDrag = 0x40000000;
constexpr std::uint32_t kWsExStaticEdge = 0x00020000;
constexpr std::uint32_t kWsExWindowEdge = 0x00000100;

// Show commands.
constexpr int kSwHide = 0;
constexpr int kSwShow = 5;

using WndProc = LResult (*)(Hwnd window, std::uint32_t message, WParam wParam, LParam lParam);

struct WindowClass {
  std::uint32_t style;
  WndProc windowProc;
  int classExtra;
  int windowExtra;
  std::uint32_t instance;
  std::uint32_t icon;
  std::uint32_t cursor;
  Hgdiobj background;  // erase brush
  const char16_t* menuName;
  const char16_t* className;
};

// Registers a class; false when the name is taken or the fault plan says so
// (FaultOp::kClassRegister). The "static" class is built in.
bool RegisterClass(const WindowClass* windowClass);

// Creates a window. The creation message reaches the window procedure inside this call.
// For a child, `menuOrId` is its identifier and (x, y) are relative to the parent's
// client area. kNoHandle on failure (FaultOp::kWindowCreate, unknown class, or a
// creation message answered with -1).
Hwnd CreateWindow(std::uint32_t exStyle, const char16_t* className, const char16_t* title,
                  std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height, Hwnd parent, std::uint32_t menuOrId, std::uint32_t instance,
                  void* param);
bool DestroyWindow(Hwnd window);
bool IsWindow(Hwnd window);
bool ShowWindow(Hwnd window, int command);
// Paints at once when the window has an update region.
bool UpdateWindow(Hwnd window);

// The message queue of the calling thread.
struct Msg {
  Hwnd window;
  std::uint32_t message;
  WParam wParam;
  LParam lParam;
  std::uint32_t time;
};
// Fetches the next message for any window of this thread (filter 0, range 0..0): posted
// messages in order, then a paint message for a window with an update region, then it
// waits. Returns 0 for the quit message (whose wParam is the exit code), -1 on failure,
// else 1.
int GetMessage(Msg* msg, Hwnd filter, std::uint32_t first, std::uint32_t last);
bool TranslateMessage(const Msg* msg);
LResult DispatchMessage(const Msg* msg);
LResult SendMessage(Hwnd window, std::uint32_t message, WParam wParam, LParam lParam);
// Posts to the queue of the window's thread. Safe from any thread.
bool PostMessage(Hwnd window, std::uint32_t message, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);
// Default processing: a close request destroys the window; a gesture message releases
// its gesture handle; everything else needs nothing and gives 0.
LResult DefWindowProc(Hwnd window, std::uint32_t message, WParam wParam, LParam lParam);

// Painting.
bool InvalidateRect(Hwnd window, const Rect* rect, bool erase);  // rect null: whole window
// Drops the window's whole update region without painting (a paint put off until later).
bool ValidateWindow(Hwnd window);
struct PaintStruct {
  Hdc dc;
  bool erase;
  Rect paint;
};
// The paint context draws on the window's client area (client coordinates) and is
// clipped to it. Erases with the class brush first when the invalidation asked for it.
Hdc BeginPaint(Hwnd window, PaintStruct* paint);
bool EndPaint(Hwnd window, const PaintStruct* paint);

bool SetWindowText(Hwnd window, const char16_t* text);
// Copies at most capacity - 1 characters and terminates; returns the length copied.
int GetWindowText(Hwnd window, char16_t* buffer, int capacity);
bool ScreenToClient(Hwnd window, Point* point);
bool ClientToScreen(Hwnd window, Point* point);
bool GetClientRect(Hwnd window, Rect* rect);  // (0, 0, width, height)
bool GetWindowRect(Hwnd window, Rect* rect);  // screen coordinates
Hwnd GetDlgItem(Hwnd parent, int id);
Hwnd FindWindow(const char16_t* className, const char16_t* title);  // top-level, any thread
Hwnd WindowFromPoint(Point screenPoint);  // the top-level window under the point
Hwnd GetParent(Hwnd window);

}  // namespace plat
