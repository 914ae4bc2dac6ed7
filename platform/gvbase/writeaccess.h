// Whether the process may write a file or directory. A test replaces the answer through the
// hook (root may write everything, so permission bits alone cannot show a refusal).
#pragma once
#include <functional>
#include <string>

bool gvCanWrite(const std::string& path);
// nullptr restores the system's answer.
void gvSetWriteAccessHook(std::function<bool(const std::string&)> hook);
