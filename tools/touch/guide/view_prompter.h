// The prompts of a guided run on OrvalisView's screen: each step's targets or line and
// its instruction, then its verdict, sent through the view's message port and drawn over
// its live contacts. When the view cannot be reached the run goes on without prompts,
// after one warning. The verdict of a run's last step stays on the screen when the run
// ends (the person touching it must be able to read it) until the next run's first prompt
// or a prompt request that takes it away; a run that ends before its last verdict takes
// its prompt away.
#pragma once
#include <cstddef>
#include <ostream>
#include <string>

#include "platform/port/port_guide_prompt.h"
#include "tools/touch/guide/guide_prompter.h"

namespace touchtool {

class ViewPrompter : public GuidePrompter {
 public:
  ViewPrompter(std::string className, std::ostream* err);
  // Takes the last prompt off the view's screen, unless it is the last step's verdict.
  ~ViewPrompter() override;
  void ShowStep(const GuidePrompt& prompt) override;
  void ShowVerdict(std::size_t index, Verdict verdict, const std::string& summary) override;

 private:
  void Send(const std::string& text);

  std::string className_;
  std::ostream* err_;
  bool failed_ = false;  // warned once; nothing more is sent
  bool shown_ = false;
  bool finished_ = false;  // the last step's verdict is what the view shows
  plat::GuidePrompt last_{};
  std::string instruction_;
};

// The prompt as the port carries it; `text` is cut to what the port takes (whole
// characters) with control characters made blanks.
plat::GuidePrompt ToPortPrompt(const GuidePrompt& prompt);
std::string PromptText(const std::string& text);

}  // namespace touchtool
