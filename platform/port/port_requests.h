// The requests the message port answers itself: ping, post, snapshot and a child's text.
// They sit in the port's handler table beside the gesture and touch handlers.
#pragma once

namespace plat::port {

// Installs the handlers and forgets what they noted under an earlier start. The server
// calls it when it starts listening.
void InstallBuiltinRequests();

}  // namespace plat::port
