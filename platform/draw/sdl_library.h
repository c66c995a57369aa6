// SDL2, loaded at run time on first use (the SDL display, decoding a bitmap file): a
// program that prints its version or settings, or runs headless without a wallpaper,
// never maps SDL and the audio and codec libraries that come with it. The files that
// call SDL include sdl_calls.h after <SDL.h>, which sends their calls through the table
// below; call LoadSdl before the first of them.
#pragma once
#include <SDL.h>

#include <string>

namespace plat {

// The SDL functions the platform layer uses.
#define ORV_SDL_FUNCTIONS(X) \
  X(CloseAudioDevice)        \
  X(ConvertSurfaceFormat)    \
  X(CreateRenderer)          \
  X(CreateTexture)           \
  X(CreateWindow)            \
  X(DestroyRenderer)         \
  X(DestroyTexture)          \
  X(DestroyWindow)           \
  X(FreeSurface)             \
  X(GetDesktopDisplayMode)   \
  X(GetError)                \
  X(GetModState)             \
  X(GetQueuedAudioSize)      \
  X(GetWindowDisplayMode)    \
  X(InitSubSystem)           \
  X(LoadBMP_RW)              \
  X(LockSurface)             \
  X(LogSetOutputFunction)    \
  X(OpenAudioDevice)         \
  X(PauseAudioDevice)        \
  X(PollEvent)               \
  X(QueueAudio)              \
  X(QuitSubSystem)           \
  X(RWFromConstMem)          \
  X(RenderClear)             \
  X(RenderCopy)              \
  X(RenderPresent)           \
  X(RenderSetIntegerScale)   \
  X(RenderSetLogicalSize)    \
  X(SetHint)                 \
  X(SetHintWithPriority)     \
  X(UnlockSurface)           \
  X(UpdateTexture)

struct SdlEntryPoints {
#define ORV_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
  ORV_SDL_FUNCTIONS(ORV_SDL_POINTER)
#undef ORV_SDL_POINTER
};

// The library's file name, for messages.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// Loads SDL the first time (any thread); false with one line naming the library and
// what went wrong, the same every time.
bool LoadSdl(std::string* error);
// The entry points; all null until LoadSdl succeeded.
const SdlEntryPoints& SdlApi();

}  // namespace plat
