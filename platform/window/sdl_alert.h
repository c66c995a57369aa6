// The alert sound on an SDL audio device: a short beep queued per alert. Without an
// audio device the alert stays silent.
#pragma once

namespace plat {

bool OpenSdlAlert();  // installs the alert player when a device opens
void CloseSdlAlert();

}  // namespace plat
