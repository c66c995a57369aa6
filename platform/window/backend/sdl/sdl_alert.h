// The alert sound of the SDL display: a short beep queued per alert. The audio device is
// opened only when the first alert plays, and only where sound can be expected (a sound
// server, or a sound card for ALSA), so a machine without one starts and runs without a
// word from the sound libraries. Without a device the alert is the terminal bell.
#pragma once

namespace plat {

void OpenSdlAlert();  // installs the alert player; opens nothing yet
void CloseSdlAlert();

}  // namespace plat
