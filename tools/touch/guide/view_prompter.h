// The prompts of a guided run on OrvalisView's screen: each step's targets or line and
// its instruction, then its verdict, sent through the view's message port and drawn over
// its live contacts. When the view cannot be reached the run goes on without prompts,
// after one warning.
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
  // Takes the last prompt off the view's screen.
  ~ViewPrompter() override;
  void ShowStep(const GuidePrompt& prompt) override;
  void ShowVerdict(std::size_t index, Verdict verdict, const std::string& summary) override;

 private:
  void Send(const std::string& text);

  std::string className_;
  std::ostream* err_;
  bool failed_ = false;  // warned once; nothing more is sent
  bool shown_ = false;
  plat::GuidePrompt last_{};
  std::string instruction_;
};

// The prompt as the port carries it; `text` is cut to what the port takes (whole
// characters) with control characters made blanks.
plat::GuidePrompt ToPortPrompt(const GuidePrompt& prompt);
std::string PromptText(const std::string& text);

}  // namespace touchtool
