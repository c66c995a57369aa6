// Prompts of a guided validation from outside (orvalis-touch guide): each request is
// checked whole, answered, and drawn over the live contacts; the first one turns the live
// view on, as --live-contacts would, for the rest of the run.
#pragma once

// Serves the guide-prompt request on the message port (after it has started).
void InstallGuidePromptRoute();
void RemoveGuidePromptRoute();
