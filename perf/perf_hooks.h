// Optional hooks into the platform's performance tools around the message loop.
#pragma once

void OpenPerfHooks();
void ClosePerfHooks();
void OpenPerfLogging();
void ClosePerfLogging();
