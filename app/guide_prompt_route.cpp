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

plat::PortReply ServeGuidePrompt(plat::Hwnd, const std::uint8_t* payload, std::size_t size) {
  plat::GuidePrompt prompt;
  std::string error;
  if (!plat::DecodeGuidePrompt(payload, size, &prompt, &error))
    return plat::PortReply{static_cast<std::int32_t>(plat::kErrorInvalidData), error};
  if (!LiveViewOn()) StartLiveView(LiveViewOptions{true});
  CreateGuidePromptDrawing();
  SetGuidePrompt(prompt);
  OnLiveWake();  // painted at the next refresh
  return plat::PortReply{};
}

}  // namespace

void InstallGuidePromptRoute() {
  plat::SetPortHandler(plat::PortRequest::kGuidePrompt, &ServeGuidePrompt);
}

void RemoveGuidePromptRoute() {
  plat::SetPortHandler(plat::PortRequest::kGuidePrompt, nullptr);
  DestroyGuidePromptDrawing();
}
