#include "platform/window/backend/sdl/sdl_alert.h"

#include <SDL.h>
#include <fcntl.h>
#include <glob.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/library_chatter.h"
#include "platform/base/sound.h"
#include "platform/draw/sdl_calls.h"

namespace plat {
namespace {

constexpr int kRate = 22050;
constexpr double kToneHz = 880.0;
constexpr int kBeepSamples = kRate * 120 / 1000;  // 120 ms
constexpr int kFadeSamples = kRate * 5 / 1000;    // 5 ms in and out, so it does not click
constexpr double kAmplitude = 0.25 * 32767.0;

enum class Output { kUntried, kDevice, kBell };

Output output = Output::kUntried;
SDL_AudioDeviceID device = 0;
int bellFd = -1;
std::array<std::int16_t, kBeepSamples> beep{};

void FillBeep() {
  const double pi = std::acos(-1.0);
  for (int i = 0; i < kBeepSamples; ++i) {
    double gain = 1.0;
    if (i < kFadeSamples) gain = static_cast<double>(i) / kFadeSamples;
    if (kBeepSamples - i < kFadeSamples)
      gain = static_cast<double>(kBeepSamples - i) / kFadeSamples;
    beep[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(kAmplitude * gain * std::sin(2.0 * pi * kToneHz * i / kRate));
  }
}

bool Exists(const std::string& path) {
  return !path.empty() && access(path.c_str(), F_OK) == 0;
}

bool HasPlaybackCard() {
  glob_t found{};
  const bool any = glob("/dev/snd/pcmC*D*p", GLOB_NOSORT, nullptr, &found) == 0;
  globfree(&found);
  return any;
}

// The audio drivers worth trying here, for SDL's driver hint; empty when none is. ALSA
// writes its complaints about a missing card straight to stderr, so it is tried only
// when there is a card. A driver the user chose with SDL_AUDIODRIVER is left to SDL.
std::string AudioDrivers() {
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  if (chosen && *chosen) return chosen;
  std::string drivers;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string dir = runtime && *runtime ? std::string(runtime) : std::string();
  const char* pulseServer = std::getenv("PULSE_SERVER");
  if ((pulseServer && *pulseServer) || (!dir.empty() && Exists(dir + "/pulse/native")))
    drivers = "pulseaudio";
  if (!dir.empty() && Exists(dir + "/pipewire-0"))
    drivers += drivers.empty() ? "pipewire" : ",pipewire";
  if (HasPlaybackCard()) drivers += drivers.empty() ? "alsa" : ",alsa";
  return drivers;
}

bool OpenDevice() {
  const std::string drivers = AudioDrivers();
  if (drivers.empty()) return false;
  SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
  LibraryChatter chatter("audio library");  // the sound servers' notes, not the program's
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = nullptr;  // queued audio
  device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  FillBeep();
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void RingBell() {
  if (bellFd < 0) return;  // no terminal: the alert is silent
  const char bell = '\a';
  [[maybe_unused]] const ssize_t n = write(bellFd, &bell, 1);
}

void PlayBeep(std::uint32_t) {
  if (output == Output::kUntried) {
    if (OpenDevice()) {
      output = Output::kDevice;
    } else {
      output = Output::kBell;
      bellFd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
  }
  if (output == Output::kBell) {
    RingBell();
    return;
  }
  // Alerts that come faster than they play are not stacked up.
  if (SDL_GetQueuedAudioSize(device) > sizeof(beep)) return;
  SDL_QueueAudio(device, beep.data(), sizeof(beep));
}

}  // namespace

void OpenSdlAlert() {
  SetAlertPlayer(&PlayBeep);
}

void CloseSdlAlert() {
  SetAlertPlayer(nullptr);
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (bellFd >= 0) close(bellFd);
  bellFd = -1;
  output = Output::kUntried;
}

}  // namespace plat
