/*
 * Synthesizes one short sine beep and queues it on an SDL audio device whenever the installed
 * alert player runs. OpenSdlAlert opens the device, fills the shared sample buffer, starts
 * playback and only then installs PlayBeep; CloseSdlAlert takes these down in reverse. A nonzero
 * device id marks the alert as open, so a repeated open or close does nothing.
 */
#include "platform/window/sdl_alert.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/base/sound.h"

namespace plat {
namespace {

constexpr int kRate = 22050;
constexpr double kToneHz = 880.0;
constexpr int kBeepSamples = kRate * 120 / 1000;  // 120 ms
constexpr int kFadeSamples = kRate * 5 / 1000;    // 5 ms in and out, so it does not click
constexpr double kAmplitude = 0.25 * 32767.0;

SDL_AudioDeviceID device = 0;
std::array<std::int16_t, kBeepSamples> beep{};

void FillBeep() {
  const double pi = std::acos(-1.0);
  for (int i = 0; i < kBeepSamples; ++i) {
    double gain = 1.0;
    if (i < kFadeSamples) gain = static_cast<double>(i) / kFadeSamples;
    // The gain falls linearly at the end: with 2646 samples and a fade of 110, the last one (i =
    // 2645) gets 1/110.
    if (kBeepSamples - i < kFadeSamples)
      gain = static_cast<double>(kBeepSamples - i) / kFadeSamples;
    beep[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(kAmplitude * gain * std::sin(2.0 * pi * kToneHz * i / kRate));
  }
}

void PlayBeep(std::uint32_t) {
  if (device == 0) return;
  // Alerts that come faster than they play are not stacked up.
  if (SDL_GetQueuedAudioSize(device) > sizeof(beep)) return;
  // A beep is 5292 bytes, and a queue holding exactly one still accepts another, so at most two
  // wait.
  SDL_QueueAudio(device, beep.data(), sizeof(beep));
}

}  // namespace

bool OpenSdlAlert() {
  if (device != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = nullptr;  // queued audio
  device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    // SDL counts subsystem starts, so the successful init is balanced here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  FillBeep();
  // SDL opens devices paused; 0 starts playback.
  SDL_PauseAudioDevice(device, 0);
  SetAlertPlayer(&PlayBeep);
  return true;
}

void CloseSdlAlert() {
  if (device == 0) return;
  SetAlertPlayer(nullptr);
  SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace plat
