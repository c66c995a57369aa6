// Gesture records from outside (orvalis-ctl gesture, play): each request is delivered to
// the port's main window and answered once the window has handled it.
#include "platform/gesture/gesture_injection.h"

#include <string>

#include "platform/base/error.h"
#include "platform/gesture/gesture.h"
#include "platform/gesture/gesture_records.h"
#include "platform/gesture/gesture_wire.h"
#include "platform/window/window.h"

namespace plat {

PortReply ServeGestureRequest(Hwnd mainWindow, const std::uint8_t* payload, std::size_t size) {
  PortReply reply;
  GestureRecord record{};
  if (!DecodeGestureRecord(payload, size, &record)) {
    reply.status = static_cast<std::int32_t>(kErrorInvalidData);
    reply.text = "gesture request of " + std::to_string(size) + " bytes (a gesture record has " +
                 std::to_string(kGestureRecordBytes) + ")";
    return reply;
  }
  if (!IsWindow(mainWindow)) {
    reply.status = static_cast<std::int32_t>(kErrorInvalidHandle);
    reply.text = "no main window to deliver the gesture to";
    return reply;
  }
  if (!IsGestureEnabled(mainWindow, record.id)) {
    reply.status = static_cast<std::int32_t>(kErrorAccessDenied);
    reply.text = "gesture " + std::to_string(record.id) +
                 " not delivered: that kind is disabled for the window";
    return reply;
  }
  // A session the program abandoned (its holder fell silent) takes nothing more of it
  // until a new BEGIN: its END would show a session that was not whole.
  if (record.id != kGidBegin && PortServingSessionEnded()) {
    reply.status = static_cast<std::int32_t>(kErrorOperationAborted);
    reply.text = kPortSessionEndedText;
    return reply;
  }
  // Answered when the window has handled it (its handle released), so that a client never
  // has more gestures waiting in the window's queue than the port lets it.
  const PortTicket ticket = PortDeferReply();
  if (!DeliverGesture(mainWindow, record, ticket)) {
    reply.status = static_cast<std::int32_t>(kErrorGeneric);
    reply.text = "gesture " + std::to_string(record.id) + " could not be posted to the window";
    PortCompleteReply(ticket, reply.status, reply.text);
    return reply;
  }
  // A session from one client is delivered whole: the window counts and draws per
  // session, so another client's gestures wait until its END.
  if (record.id == kGidBegin) PortBeginSession();
  if (record.id == kGidEnd) PortEndSession(PortServingHolder());
  return reply;
}

void InstallGestureInjection() {
  InstallGestureReleaser();
  SetPortHandler(PortRequest::kGesture, &ServeGestureRequest);
}

}  // namespace plat
