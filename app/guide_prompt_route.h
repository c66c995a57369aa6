// Prompts of a guided validation from outside (orvalis-touch guide): each request is
// checked whole, answered, and drawn over the live contacts; the first one turns the live
// view on, as --live-contacts would, for the rest of the run.
#pragma once

struct Viewer;

// Serves the guide-prompt request on the message port (after it has started). A request
// is answered once a paint has shown its prompt.
void InstallGuidePromptRoute(Viewer& viewer);
// A paint of the live view has shown the prompt taken last.
void GuidePromptPainted();
void RemoveGuidePromptRoute();
