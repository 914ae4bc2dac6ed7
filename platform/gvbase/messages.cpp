// Message templates and severities. Placeholder values are queued by MESINT/MESCHR/MESDBL and
// consumed by the next fill; a severity routine splits the filled text at "/&" into lines.
#include "platform/gvbase/messages.h"

#include <cctype>

#include "platform/gvbase/msgformat.h"

#include <algorithm>
#include <cstdio>
#include <stdio_ext.h>
#include <cstring>
#include <utility>

#include "platform/gvbase/end.h"
#include "platform/gvbase/watch.h"

namespace {
// The one state behind all routines here: values wait in queue until a fill uses them, and
// settings hold until they are changed.
struct MessageState {
  std::vector<std::string> queue;
  std::vector<std::string> trail;
  // 0 shows everything, 1 hides Inform, 2 also hides Warn and Nonfatal. Error and Fatal pass at
  // any level.
  int32_t offLevel = 0;
  // 1 after a warning, 2 after an error of any kind. A later warning does not lower it; MESSET and
  // MESINI can.
  int32_t severity = 0;
  std::string prefix;  // MESSTR: in front of the next line
  std::string last;    // the last message filled, for MESLST
  LineSink sink;
};
MessageState& ms() {
  static MessageState s;
  return s;
}

std::string formatFixed(double v, int32_t decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 20) decimals = 20;
  // The largest double has 309 digits before the point; with the sign, the point and at most 20
  // decimals it fits.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The fill, the kept text and the severity come before the off test, so a hidden message still
// uses up its values, can be read by MESLST and counts in MESSEV. A pending prefix then waits for
// the next line shown.
void issue(Severity sev, CText templ) {
  std::string text = gvFillTemplate(Field::view(templ));
  ms().last = text;
  if (sev == Severity::Warn) ms().severity = std::max(ms().severity, 1);
  if (sev == Severity::Nonfatal || sev == Severity::Error || sev == Severity::Fatal)
    ms().severity = 2;
  int32_t off = ms().offLevel;
  if ((sev == Severity::Inform && off >= 1) ||
      ((sev == Severity::Warn || sev == Severity::Nonfatal) && off >= 2))
    return;
  text.insert(0, ms().prefix);
  ms().prefix.clear();
  std::size_t pos = 0;
  // "a/&b" gives two lines, and a text ending in "/&" gives an empty last one. The split follows
  // the fill, so "/&" inside a placeholder value breaks the line too.
  for (;;) {
    std::size_t brk = text.find("/&", pos);
    gvEmitLine(sev, text.substr(pos, brk == std::string::npos ? std::string::npos : brk - pos));
    if (brk == std::string::npos) break;
    pos = brk + 2;
  }
}
}  // namespace

void MESRTN(CText routine) {
  auto& t = ms().trail;
  t.push_back(Field::str(routine));
  // Keeps the 16 latest names, dropping the oldest.
  if (t.size() > 16) t.erase(t.begin());
}
void MESINT(int32_t value) { ms().queue.push_back(std::to_string(value)); }
void MESCHR(CText text, int32_t n) {
  std::size_t len = Field::len(text);
  // A positive n takes that many characters with their trailing blanks, never more than the field
  // has; otherwise trailing blanks are dropped.
  if (n > 0) len = std::min<std::size_t>(static_cast<std::size_t>(n), text.size());
  ms().queue.emplace_back(text.data(), len);
}
void MESDBL(double value, int32_t decimals) { ms().queue.push_back(formatFixed(value, decimals)); }
void MESRL(float value) { ms().queue.push_back(formatFixed(value, std::max(gvMessageDecimals(), 0))); }
void MESCLR() {
  ms().queue.clear();
  ms().last.clear();
}
void MESLST(Text text, int32_t& length) {
  Field::set(text, ms().last);
  // The length is what fitted into the field, not the full length of the message.
  length = static_cast<int32_t>(std::min(ms().last.size(), text.size()));
}
// The text is not filled as a template and the off level does not hide it. It uses up the MESSTR
// prefix but leaves the kept message and the severity alone.
void MESLIN(CText text, int32_t count) {
  std::size_t n = count > 0 ? std::min(text.size(), static_cast<std::size_t>(count)) : Field::len(text);
  std::string line = ms().prefix + std::string(text.data(), n);
  ms().prefix.clear();
  gvEmitLine(Severity::Report, line);
}
// Filling empties the queue as issuing does, but no line is written and the text for MESLST stays.
void MESSUB(CText templ, Text out) { Field::set(out, gvFillTemplate(Field::view(templ))); }
void MESFUL(CText templ, Text out) { MESSUB(templ, out); }
void MESOFF(int32_t level) { ms().offLevel = level; }
void MESON() { ms().offLevel = 0; }
int32_t VALMES() { return ms().offLevel; }
namespace {
// Null until a query is set; code 3 of VALMES then answers 0.
bool (*messageWindowQuery)() = nullptr;
}  // namespace
void gvSetMessageWindowQuery(bool (*windowed)()) { messageWindowQuery = windowed; }

int32_t VALMES(int32_t code) {
  switch (code) {
    case 3: return messageWindowQuery && messageWindowQuery() ? 1 : 0;
    case 1: return gvMessageDecimals();
    case 2: return ms().offLevel == 0 ? 1 : 0;
    case 4: return ms().offLevel;
    case 9: return gvWatchActive() ? 1 : -1;
    default: return 0;
  }
}
void MESSEV(int32_t& severity) { severity = ms().severity; }
void MESSET(int32_t severity) { ms().severity = severity; }
void MESINI() {
  ms().queue.clear();
  ms().offLevel = 0;
  ms().severity = 0;
}
void MESSTR(CText text, int32_t length) {
  std::size_t n = length > 0 ? std::min(text.size(), static_cast<std::size_t>(length)) : Field::len(text);
  ms().prefix.assign(text.data(), n);
}
void MESFSH() {
  // Nothing buffered, nothing to flush: the statement loop asks after every statement.
  if (__fpending(stdout) > 0) std::fflush(stdout);
}

// Placeholders are %n% or %n,width%, n being the 1-based place in the queue; a positive width pads
// on the left, a negative one on the right. With "7" and "ab" queued, "%2,-4%%1%" gives "ab  7". A
// number with no value gives an empty text, padded if a width is given.
std::string gvFillTemplate(std::string_view templ) {
  auto& q = ms().queue;
  std::string out;
  for (std::size_t i = 0; i < templ.size();) {
    if (templ[i] == '%') {
      std::size_t close = templ.find('%', i + 1);
      if (close != std::string_view::npos && close > i + 1) {
        std::string_view inner = templ.substr(i + 1, close - i - 1);
        std::size_t comma = inner.find(',');
        std::string_view num = inner.substr(0, comma);
        bool digits = !num.empty() && num.find_first_not_of("0123456789") == std::string_view::npos;
        int width = 0;
        bool widthOk = true;
        if (comma != std::string_view::npos) {
          std::string w(inner.substr(comma + 1));
          char* end = nullptr;
          width = static_cast<int>(std::strtol(w.c_str(), &end, 10));
          widthOk = !w.empty() && end && *end == '\0';
        }
        // At most three digits, so std::stoi cannot overflow.
        if (digits && widthOk && num.size() < 4) {
          std::size_t k = static_cast<std::size_t>(std::stoi(std::string(num)));
          std::string v = (k >= 1 && k <= q.size()) ? q[k - 1] : std::string();
          std::size_t w = static_cast<std::size_t>(width < 0 ? -width : width);
          if (w > 0 && v.size() < w) {
            if (width < 0)
              v.append(w - v.size(), ' ');
            else
              v.insert(0, w - v.size(), ' ');
          }
          out += v;
          // Going on after the closing sign means that a "%" inside the value is not read as a
          // placeholder.
          i = close + 1;
          continue;
        }
      }
    }
    // A "%" that opens no placeholder is copied alone and the scan resumes right after it, so in
    // "50% of %1%" the second sign can still open one.
    out += templ[i++];
  }
  // Values left unused go too, or they would shift the numbering of the next message.
  q.clear();
  return out;
}

const std::vector<std::string>& gvRoutineTrail() { return ms().trail; }

// The caller gets the former sink and must keep it to put it back; an empty one stands for the
// terminal.
LineSink gvSetLineSink(LineSink sink) { return std::exchange(ms().sink, std::move(sink)); }

void gvEmitLine(Severity sev, const std::string& line) {
  if (ms().sink) {
    ms().sink(sev, line);
    return;
  }
  gvTerminalLine(sev, line);
}

namespace {
// A text that starts with a severity word of its own ("WARNING Cannot open AAT", "Error
// reading DXF file") gets no second one in front: one severity word a line.
bool startsWithSeverity(const std::string& line) {
  std::size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  std::size_t end = at;
  while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end]))) ++end;
  std::string word = line.substr(at, end - at);
  for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Whole words only: "Errors: 3" counts as having its own, "Warnings" does not.
  return word == "WARNING" || word == "ERROR" || word == "ERRORS" || word == "FATAL";
}
}  // namespace

std::string gvLineText(Severity sev, const std::string& line) {
  const char* prefix = "";
  switch (sev) {
    case Severity::Warn: prefix = "Warning: "; break;
    case Severity::Nonfatal:
    case Severity::Error: prefix = "Error: "; break;
    case Severity::Fatal: prefix = "Fatal: "; break;
    default: break;
  }
  if (*prefix && startsWithSeverity(line)) prefix = "";
  return prefix + line;
}

void gvTerminalLine(Severity sev, const std::string& line) {
  std::printf("%s\n", gvLineText(sev, line).c_str());
  // Flushed at each line, since stdout may hold lines back when it is not a terminal.
  std::fflush(stdout);
}

namespace {
std::string& heldReason() {
  static std::string reason;
  return reason;
}
}  // namespace

void gvHoldReason(const std::string& reason) { heldReason() = reason; }
// Taking the reason empties it, so each one is handed out once.
std::string gvTakeReason() { return std::exchange(heldReason(), std::string()); }

void INFORM(CText templ) { issue(Severity::Inform, templ); }
void WARN(CText templ) { issue(Severity::Warn, templ); }
void NONFTL(CText templ) { issue(Severity::Nonfatal, templ); }
// Unlike NONFTL, which has the same "Error: " prefix, this cannot be hidden by the off level and
// goes on to gvEndCommand.
void ERROR(CText templ) {
  issue(Severity::Error, templ);
  gvEndCommand(2);
}
void FATAL(CText templ) {
  issue(Severity::Fatal, templ);
  gvEndCommand(3);
}

void mesrtnC(const char* routine) { MESRTN(Field::of(routine)); }
void mesintC(int32_t value) { MESINT(value); }
void meschrC(const char* text) {
  if (text) ms().queue.emplace_back(text);
  else ms().queue.emplace_back();
}
void mesdblC(double value, int32_t decimals) { MESDBL(value, decimals); }
void mesrlC(float value, int32_t decimals) { ms().queue.push_back(formatFixed(value, decimals)); }
void messubC(const char* templ, char* out, int32_t outlen) {
  // Returning before the fill leaves the queued values in place.
  if (!out || outlen <= 0) return;
  std::string s = gvFillTemplate(templ ? templ : "");
  std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(outlen - 1));
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}
void informC(const char* templ) { INFORM(Field::of(templ)); }
void warnC(const char* templ) { WARN(Field::of(templ)); }
void nonftlC(const char* templ) { NONFTL(Field::of(templ)); }
void errorC(const char* templ) { ERROR(Field::of(templ)); }
namespace {
// Off at first: fatalC then goes through FATAL and so to gvEndCommand. When on, it only issues the
// message and returns to its caller.
bool& fatalReturns() {
  static bool on = false;
  return on;
}
}  // namespace
void gvSetFatalReturns(bool on) { fatalReturns() = on; }
void fatalC(const char* templ) {
  if (!fatalReturns()) FATAL(Field::of(templ));
  issue(Severity::Fatal, Field::of(templ));
}
