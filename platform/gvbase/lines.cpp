// Line input and the prompt store. Without the interpreter, PRMSTR and ZMLPRM share one prompt
// of 128 characters; a prompt set by ZMLPRM is shown as the interpreter shows it, with ": ".
#include "platform/gvbase/lines.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <iostream>
#include <string_view>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/failpath.h"
#include "platform/gvbase/iacport.h"
#include "platform/gvbase/resets.h"

namespace {
struct LineState {
  Chars<128> prompt;
  int32_t promptLength = 0;
  bool zmlStyle = false;  // set by ZMLPRM: shown with ": " after it
  bool scripted = false;
  std::deque<std::string> script;
  std::vector<std::string> shown;
};
LineState& st() {
  static LineState s;
  return s;
}

// Writes an answer read from a pipe after its prompt and ends the line (a CR at its end is
// not shown).
void endPromptLine(std::string_view answer) {
  if (!answer.empty() && answer.back() == '\r') answer.remove_suffix(1);
  if (!answer.empty()) std::fwrite(answer.data(), 1, answer.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string shownPrompt() {
  auto& s = st();
  std::string p(s.prompt.data(), static_cast<std::size_t>(std::clamp(s.promptLength, 0, 128)));
  if (s.zmlStyle && !p.empty()) p += ": ";
  return p;
}
}  // namespace

namespace {
// Terminal echo and line mode off for the life of the guard (nothing when stdin is no
// terminal).
class TerminalMode {
 public:
  explicit TerminalMode(bool keyMode) {
    if (::isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios t = saved_;
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (keyMode) {
      t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
      t.c_cc[VMIN] = 1;
      t.c_cc[VTIME] = 0;
    }
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0;
  }
  ~TerminalMode() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};
}  // namespace

void gvTerminalReadHidden(Text line, int32_t& status) {
  auto& s = st();
  if (s.scripted) {
    gvTerminalRead(line, status);
    return;
  }
  std::string p = shownPrompt();
  std::fputs(p.c_str(), stdout);
  std::fflush(stdout);
  std::string text;
  bool ok = false;
  {
    TerminalMode quiet(false);
    ok = static_cast<bool>(std::getline(std::cin, text));
  }
  // The line end the user typed was not echoed either.
  if (!p.empty() || ::isatty(STDIN_FILENO)) {
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  if (!ok) {
    gvSignalCheck();
    Field::blank(line);
    status = 1;
    return;
  }
  Field::set(line, text);
  status = 0;
}

void gvTerminalKey(std::string& key, int32_t& status) {
  auto& s = st();
  key.clear();
  status = 0;
  if (s.scripted || ::isatty(STDIN_FILENO) == 0) {
    Chars<1024> line;
    gvTerminalRead(line, status);
    if (status != 0) return;
    std::string_view v = line.view();
    if (v.empty()) {
      key.assign(1, '\n');
      return;
    }
    // The whole first character, as a terminal in raw mode gives it.
    auto lead = static_cast<unsigned char>(v.front());
    std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    key = std::string(v.substr(0, std::min(n, v.size())));
    return;
  }
  std::string p = shownPrompt();
  std::fputs(p.c_str(), stdout);
  std::fflush(stdout);
  TerminalMode raw(true);
  unsigned char c[4] = {0, 0, 0, 0};
  if (::read(STDIN_FILENO, c, 1) != 1) {
    gvSignalCheck();
    status = 1;
    return;
  }
  std::size_t n = 1;
  // A UTF-8 lead byte announces how many bytes the key has.
  if (c[0] >= 0xC0) n = c[0] >= 0xF0 ? 4 : c[0] >= 0xE0 ? 3 : 2;
  for (std::size_t i = 1; i < n; ++i)
    if (::read(STDIN_FILENO, c + i, 1) != 1) n = i;
  key.assign(reinterpret_cast<const char*>(c), n);
}

void gvTerminalRead(Text line, int32_t& status) {
  auto& s = st();
  std::string text;
  if (s.scripted) {
    s.shown.push_back(shownPrompt());
    if (s.script.empty()) {
      Field::blank(line);
      status = 1;
      return;
    }
    text = std::move(s.script.front());
    s.script.pop_front();
  } else {
    std::string p = shownPrompt();
    std::fputs(p.c_str(), stdout);
    std::fflush(stdout);
    // Answers piped in are not echoed by a terminal: each is written after its prompt and ends
    // the line (so does the end of the input), so a log of the run reads one prompt and its
    // answer a line.
    bool piped = ::isatty(STDIN_FILENO) == 0;
    // A request of the inter-application link may arrive instead of a typed line.
    if (cciacWaitTerminal()) {
      if (piped && !p.empty()) endPromptLine({});
      Field::blank(line);
      status = 0;
      return;
    }
    if (!std::getline(std::cin, text)) {
      gvSignalCheck();  // a signal cut the read short: the run ends for it, not for end of input
      Field::blank(line);
      if (piped && !p.empty()) endPromptLine({});
      status = 1;
      return;
    }
    if (piped) endPromptLine(text);
  }
  Field::set(line, text);
  status = 0;
}

namespace {
// The database link answers requests of the commands below this one while it waits for input.
void pollDbEvents() {
  if (auto fn = CALL_GetBase<kBaseDbEvent>()) fn();
}
}  // namespace

void RDLINE(Text line, int32_t& status) {
  pollDbEvents();
  if (auto fn = CALL_GetBase<kBaseRdline>()) {
    fn(line, status);
    return;
  }
  gvTerminalRead(line, status);
}

void RDLINE2(Text line, int32_t& status) {
  pollDbEvents();
  if (auto fn = CALL_GetBase<kBaseRdline2>()) {
    fn(line, status);
    return;
  }
  gvTerminalRead(line, status);
}

void gvSetShownPrompt(CText text, int32_t length) {
  auto& s = st();
  std::size_t n = length < 0 ? Field::len(text)
                             : std::min<std::size_t>(static_cast<std::size_t>(length), text.size());
  n = std::min<std::size_t>(n, 128);
  s.prompt.set(std::string_view(text.data(), n));
  s.promptLength = static_cast<int32_t>(n);
  s.zmlStyle = false;
}

void PRMSTR(CText text, int32_t length) {
  gvSetShownPrompt(text, length);
  // With the interpreter the command's prompt becomes its prompt, which it shows itself.
  if (auto fn = CALL_GetBase<kBaseZmlPrompt>()) {
    int32_t n = 0;
    fn(text, n);
  }
}

void ZMLPRM(CText text, int32_t& length) {
  if (auto fn = CALL_GetBase<kBaseZmlPrompt>()) {
    fn(text, length);
    return;
  }
  auto& s = st();
  length = static_cast<int32_t>(Field::len(text));
  s.promptLength = std::min<int32_t>(length, 128);
  s.zmlStyle = true;
  if (length > 0) s.prompt.set(Field::view(text));
}

void ZMLCHS(int32_t& variable, Text field, int32_t& length) {
  if (auto fn = CALL_GetBase<kBaseZmlChs>()) {
    fn(variable, field, length);
    return;
  }
  if (variable == 5003) {
    Field::set(field, st().prompt.view());
  } else {
    Field::blank(field);
  }
  length = static_cast<int32_t>(Field::len(field));
}

void YESNO(CText question, int32_t& yes, int32_t& status) {
  auto& s = st();
  // Keep the caller's prompt in both stores: the terminal's here and the interpreter's.
  Chars<128> savedPrompt = s.prompt;
  int32_t savedLength = s.promptLength;
  bool savedStyle = s.zmlStyle;
  bool interp = CALL_GetBase<kBaseZmlPrompt>() != nullptr;
  Chars<128> zmlSaved;
  if (interp) {
    int32_t var = 5003, n = 0;
    ZMLCHS(var, zmlSaved, n);
  }
  std::string ask = std::string(Field::view(question)) + " (Y/N)";
  if (interp) {
    int32_t n = 0;
    ZMLPRM(Field::of(ask), n);
  }
  ask += "? ";
  yes = 0;
  Chars<256> answer;
  for (;;) {
    if (interp) gvSetShownPrompt(Field::of(ask), static_cast<int32_t>(ask.size()));
    else PRMSTR(Field::of(ask), static_cast<int32_t>(ask.size()));
    RDLINE(answer, status);
    if (status != 0) break;
    std::string_view a = answer.view();
    std::size_t b = a.find_first_not_of(' ');
    char c = b == std::string_view::npos ? ' ' : static_cast<char>(std::toupper(
                                                     static_cast<unsigned char>(a[b])));
    if (c == 'Y' || c == 'N') {
      yes = c == 'Y' ? 1 : 0;
      break;
    }
  }
  s.prompt = savedPrompt;
  s.promptLength = savedLength;
  s.zmlStyle = savedStyle;
  if (interp) {
    int32_t n = 0;
    ZMLPRM(zmlSaved, n);
  }
}

std::string gvPrompt() { return shownPrompt(); }

void gvLineQueue(std::vector<std::string> lines) {
  auto& s = st();
  s.scripted = true;
  s.script.assign(lines.begin(), lines.end());
  s.shown.clear();
}

void gvLineAppend(const std::string& line) {
  auto& s = st();
  s.scripted = true;
  s.script.push_back(line);
}

void gvLinesReset() {
  auto& s = st();
  s.scripted = false;
  s.script.clear();
  s.shown.clear();
  s.prompt = Chars<128>();
  s.promptLength = 0;
  s.zmlStyle = false;
}
GAV_REGISTER_RESET("terminal lines", gvLinesReset);

const std::vector<std::string>& gvPromptsShown() { return st().shown; }
