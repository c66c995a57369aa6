#include "app/guide_prompt_route.h"

#include <string>

#include "app/live_view.h"
#include "core/app_state.h"
#include "platform/base/error.h"
#include "platform/port/port.h"
#include "platform/port/port_guide_prompt.h"
#include "platform/window/window.h"
#include "render/guide_prompt.h"

namespace {

// The reply to the prompt last taken, given once a paint has shown it.
plat::PortTicket g_unpainted = plat::kNoPortTicket;

plat::PortReply ServeGuidePrompt(plat::Hwnd, const std::uint8_t* payload, std::size_t size) {
  plat::GuidePrompt prompt;
  std::string error;
  if (!plat::DecodeGuidePrompt(payload, size, &prompt, &error))
    return plat::PortReply{static_cast<std::int32_t>(plat::kErrorInvalidData), error};
  if (!LiveViewOn()) StartLiveView(LiveViewOptions{true});
  CreateGuidePromptDrawing();
  SetGuidePrompt(prompt);
  // Answered when painted: the sender then knows that the screen shows it.
  if (g_unpainted != plat::kNoPortTicket) plat::PortCompleteReply(g_unpainted, 0, {});
  g_unpainted = plat::PortDeferReply();
  OnLiveWake();  // painted at the next refresh
  return plat::PortReply{};
}

}  // namespace

void InstallGuidePromptRoute() {
  plat::SetPortHandler(plat::PortRequest::kGuidePrompt, &ServeGuidePrompt);
}

void GuidePromptPainted() {
  if (g_unpainted == plat::kNoPortTicket) return;
  plat::PortCompleteReply(g_unpainted, 0, {});
  g_unpainted = plat::kNoPortTicket;
}

void RemoveGuidePromptRoute() {
  GuidePromptPainted();
  plat::SetPortHandler(plat::PortRequest::kGuidePrompt, nullptr);
  DestroyGuidePromptDrawing();
}
