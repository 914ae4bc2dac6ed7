// The "Windows API Error" box: names the failed call and its system text and asks whether to
// go on. No means the process ends at once with code 1, without the end-of-command handler.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/win32/xlib/xlib.h"

namespace {
constexpr const char* kSource = "graphics/win32/xlib/error.cpp";
constexpr size_t kBoxText = 1024;

void appendf(std::string& text, const char* format, const char* a, DWORD n, const char* b, int line) {
  char buf[kBoxText];
  std::snprintf(buf, sizeof buf, format, a, static_cast<int>(n), b, line);
  text += buf;
}
}  // namespace

void xlApiError(const char* source, int16_t line, const char* api, DWORD error) {
  std::string text;
  appendf(text, "%s: Error %d from %s on line %d:\n", source ? source : "", error, api ? api : "", line);
  char* system = nullptr;
  DWORD got = FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | 40, nullptr,
                            error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                            reinterpret_cast<char*>(&system), 512, nullptr);
  if (got && system) {
    text += system;
  } else {
    DWORD failed = GetLastError();
    text += "Unable to obtain error message text! \n";
    appendf(text, "%s: Error %d from %s on line %d", kSource, failed, "FormatMessage", __LINE__);
  }
  text += "\n\nContinue execution?";
  // The box text is held to its buffer; a longer system text is cut before the question.
  if (text.size() >= kBoxText) text = text.substr(0, kBoxText - 22) + "\n\nContinue execution?";
  MessageBeep(MB_ICONWARNING);
  int answer = MessageBox(nullptr, text.c_str(), "Windows API Error",
                          MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND);
  if (system) LocalFree(system);
  if (answer == IDNO) {
    std::fflush(nullptr);
    std::exit(1);
  }
}
