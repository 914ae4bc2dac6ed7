// grprobe's call files: graphics entry calls, one a line, run in order, each printing one line
// of what it gave back, so that end-to-end tests are tables of entry calls.
#pragma once
#include <functional>
#include <string>

#include "platform/win32/win32.h"

// Runs the calls of the file; every result line goes to say. The window is the one a
// "snapshot" line writes when no graphics window is current. false when the file cannot be read.
bool grRunCalls(const std::string& path, HWND probeFrame, const std::function<void(const std::string&)>& say);
