#include "app/guide_prompt_route.h"

#include <string>

#include "app/live_view.h"
#include "app/viewer.h"
#include "platform/base/error.h"
#include "platform/port/port.h"
#include "platform/port/port_guide_prompt.h"
#include "platform/window/window.h"
#include "render/guide_prompt.h"

namespace {

// The viewer the requests reach (the port's handlers take no context), and the reply to
// the prompt last taken, given once a paint has shown it.
Viewer* g_viewer = nullptr;
plat::PortTicket g_unpainted = plat::kNoPortTicket;

plat::PortReply ServeGuidePrompt(plat::Hwnd, const std::uint8_t* payload, std::size_t size) {
  plat::GuidePrompt prompt;
  std::string error;
  if (!plat::DecodeGuidePrompt(payload, size, &prompt, &error))
    return plat::PortReply{static_cast<std::int32_t>(plat::kErrorInvalidData), error};
  if (g_viewer == nullptr)
    return plat::PortReply{static_cast<std::int32_t>(plat::kErrorInvalidHandle),
                           "no viewer to show the prompt"};
  Viewer& viewer = *g_viewer;
  if (!LiveViewOn(viewer)) StartLiveView(viewer, LiveViewOptions{true, nullptr, {}});
  CreateGuidePromptDrawing(viewer.render);
  SetGuidePrompt(viewer.render, prompt);
  // Answered when painted: the sender then knows that the screen shows it.
  if (g_unpainted != plat::kNoPortTicket) plat::PortCompleteReply(g_unpainted, 0, {});
  g_unpainted = plat::PortDeferReply();
  OnLiveWake(viewer);  // painted at the next refresh
  return plat::PortReply{};
}

}  // namespace

void InstallGuidePromptRoute(Viewer& viewer) {
  g_viewer = &viewer;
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
  if (g_viewer != nullptr) DestroyGuidePromptDrawing(g_viewer->render);
  g_viewer = nullptr;
}
