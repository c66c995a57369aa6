// The requests the message port answers itself: ping (with the count of handled
// requests), post, snapshot, a child's text and the screen size. They sit in the port's handler
// table beside the gesture and touch handlers.
#pragma once
#include <cstdint>

namespace plat::port {

// Installs the handlers and forgets what they noted under an earlier start. The server
// calls it when it starts listening.
void InstallBuiltinRequests();

// For the ping, from the server: the deferred replies of the connection whose
// request is being handled that were answered with status 0, and the microseconds from
// the first of them being read to the last being answered. False outside a request.
bool ServingConnectionHandled(std::uint64_t* handled, std::uint64_t* spanUs);

}  // namespace plat::port
