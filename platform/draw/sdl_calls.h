// Include after <SDL.h> in a file that calls SDL: its calls go through the entry points
// loaded by LoadSdl (sdl_library.h), so the programs do not link SDL.
#pragma once
#include "platform/draw/sdl_library.h"

// The table's header has to come before these macros: it forms its member types from the real SDL_
// declarations, which the macros would otherwise rewrite. SDL_PollEvent(&event) becomes
// plat::SdlApi().PollEvent(&event), a call through a pointer that is null until LoadSdl has
// succeeded. A name added here must also be in ORV_SDL_FUNCTIONS, or its use does not compile.
#define SDL_CloseAudioDevice plat::SdlApi().CloseAudioDevice
#define SDL_ConvertSurfaceFormat plat::SdlApi().ConvertSurfaceFormat
#define SDL_CreateRenderer plat::SdlApi().CreateRenderer
#define SDL_CreateTexture plat::SdlApi().CreateTexture
#define SDL_CreateWindow plat::SdlApi().CreateWindow
#define SDL_DestroyRenderer plat::SdlApi().DestroyRenderer
#define SDL_DestroyTexture plat::SdlApi().DestroyTexture
#define SDL_DestroyWindow plat::SdlApi().DestroyWindow
#define SDL_FreeSurface plat::SdlApi().FreeSurface
#define SDL_GetDesktopDisplayMode plat::SdlApi().GetDesktopDisplayMode
// This cannot explain a failed LoadSdl, because its own pointer is then null too; take the reason
// from LoadSdl's error string.
#define SDL_GetError plat::SdlApi().GetError
#define SDL_GetModState plat::SdlApi().GetModState
#define SDL_GetQueuedAudioSize plat::SdlApi().GetQueuedAudioSize
#define SDL_GetWindowDisplayMode plat::SdlApi().GetWindowDisplayMode
#define SDL_InitSubSystem plat::SdlApi().InitSubSystem
// SDL's SDL_LoadBMP macro expands to this name, but also to SDL_RWFromFile, which has no entry
// here; SDL_RWFromConstMem is the stream source that goes through the table.
#define SDL_LoadBMP_RW plat::SdlApi().LoadBMP_RW
#define SDL_LockSurface plat::SdlApi().LockSurface
#define SDL_LogSetOutputFunction plat::SdlApi().LogSetOutputFunction
#define SDL_OpenAudioDevice plat::SdlApi().OpenAudioDevice
#define SDL_PauseAudioDevice plat::SdlApi().PauseAudioDevice
#define SDL_PollEvent plat::SdlApi().PollEvent
#define SDL_QueueAudio plat::SdlApi().QueueAudio
#define SDL_QuitSubSystem plat::SdlApi().QuitSubSystem
#define SDL_RWFromConstMem plat::SdlApi().RWFromConstMem
#define SDL_RenderClear plat::SdlApi().RenderClear
#define SDL_RenderCopy plat::SdlApi().RenderCopy
#define SDL_RenderPresent plat::SdlApi().RenderPresent
#define SDL_RenderSetIntegerScale plat::SdlApi().RenderSetIntegerScale
#define SDL_RenderSetLogicalSize plat::SdlApi().RenderSetLogicalSize
#define SDL_SetHint plat::SdlApi().SetHint
#define SDL_SetHintWithPriority plat::SdlApi().SetHintWithPriority
#define SDL_UnlockSurface plat::SdlApi().UnlockSurface
#define SDL_UpdateTexture plat::SdlApi().UpdateTexture
