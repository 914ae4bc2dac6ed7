// The terminal's command-line history: a ring of the last 50 commands, numbered from 1 without
// bound, and the "^" requests that list, redo, edit or search them.
#include <array>
#include <string>

#include "platform/gvbase/lineedit.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/sources.h"

namespace {
constexpr int32_t kRing = 50;
// Command number n lies in slot (n - 1) % 50, and the newest number is oldest + stored - 1.
// record() changes the counters together to keep this true.
struct History {
  std::array<Chars<256>, kRing> ring;
  int32_t newest = 0;  // ring position of the newest entry, 0 while empty
  int32_t oldest = 1;  // number of the oldest command
  int32_t stored = 0;
};
History& hist() {
  static History h;
  return h;
}
// Numbering starts again from 1 with an empty ring.
void historyReset() { hist() = History(); }

// The caller must pass a number from oldest to newestNumber(); an older number would silently give
// the later command that now fills its slot.
std::string entryOf(int32_t number) {
  return hist().ring[static_cast<std::size_t>((number - 1) % kRing)].str();
}
// Gives 0 while the ring is empty, so loops from oldest, then 1, do not run.
int32_t newestNumber() { return hist().oldest + hist().stored - 1; }

void record(const std::string& line) {
  auto& h = hist();
  if (h.stored < kRing) {
    ++h.stored;
  } else {
    // When the ring is full, the oldest command gives way. Command 51 makes oldest 2 and goes into
    // slot 0, where command 1 was.
    ++h.oldest;
  }
  h.newest = h.newest % kRing + 1;
  h.ring[static_cast<std::size_t>(h.newest - 1)].set(std::string_view(line).substr(0, 256));
}
void show(const std::string& text) {
  meschrC(text.c_str());
  // The text is passed as an argument, so a % within a command is not read as part of the message
  // format.
  informC("%1%");
}
std::string edited(const std::string& command, const std::string& edit) {
  Chars<kZmlLine> f(command);
  int32_t st = 0;
  CHREDT(f, Field::of(edit), st);
  // An edit that CHREDT rejects leaves the command unchanged, and it is then redone as it was.
  return st == 0 ? f.str() : command;
}
// The line becomes the command: shown, and recorded unless `skipSame` and it equals the newest.
int32_t deliver(Text line, int32_t& length, const std::string& command, bool skipSame) {
  Chars<kZmlLine> built(command);
  Field::set(line, built.view());
  length = static_cast<int32_t>(Field::len(line));
  show(std::string(line.data(), static_cast<std::size_t>(length)));
  std::string now(line.data(), static_cast<std::size_t>(length));
  if (!(skipSame && hist().stored > 0 && now == entryOf(newestNumber()))) record(now);
  return 0;
}
const char* const kHelp[] = {
    "Command line history options:",
    " ",
    "        ^?       - list commands",
    "        ^/       - display this help message",
    "        ^^{:c}   - redo last command, apply optional edit \"c\" first",
    "        ^^string - redo last command, append string",
    "        ^n{:c}   - redo command number \"n\", apply optional edit \"c\" first",
    "        ^string  - redo the command that starts with string",
    " ",
    "Editing operations:",
    " ",
    "        C/old/new/[G] (change)      A string      (append)",
    "        M/old/new/[G] (modify)      O string      (overlay)",
    "                                    R string      (replace)}",
};
}  // namespace
GAV_REGISTER_RESET("command history", historyReset);

// Returns 1 after a listing or the help text, otherwise 0. On 0 the line holds a plain or redone
// command, or is left as typed when the request finds nothing.
int32_t SRCHST(Text line, int32_t& length) {
  auto& h = hist();
  std::string l(line.data(), static_cast<std::size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(line.size()))));
  if (l.empty()) return 0;
  if (l[0] != '^') {
    record(l);
    return 0;
  }
  if (l.size() >= 2 && l[1] == '^') {
    if (h.stored == 0) {
      informC("No last command to execute");
      return 0;
    }
    std::string last = entryOf(newestNumber());
    // With ROADS as the last command, "^^ ARCS" gives "ROADS ARCS", and "^^" alone repeats it. A
    // colon directly after "^^" makes the rest an edit.
    std::string cmd = l.size() >= 3 && l[2] == ':' ? edited(last, l.substr(3)) : last + l.substr(2);
    return deliver(line, length, cmd, true);
  }
  if (l.size() >= 2 && l[1] == '?') {
    MESINT(h.stored);
    informC("Last %1% commands:");
    for (int32_t n = h.oldest; n <= newestNumber(); ++n) {
      MESINT(n);
      meschrC(entryOf(n).c_str());
      informC("(%1%) %2%");
    }
    return 1;
  }
  if (l.size() >= 2 && l[1] == '/') {
    for (const char* t : kHelp) show(t);
    return 1;
  }
  std::size_t colon = l.find(':');
  // For "^12:C/a/b/" the colon is at index 3, so the part is "12" and the edit is "C/a/b/".
  std::string part = l.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
  std::string edit = colon == std::string::npos ? std::string() : l.substr(colon + 1);
  int32_t n = 0, st = 0;
  DECINT(Field::of(part), n, st);
  std::string cmd;
  // A part that reads as an integer is taken as a command number, so a command cannot be sought by
  // a prefix made up of digits alone.
  if (st == 0) {
    if (h.stored == 0 || n < h.oldest || n > newestNumber()) {
      MESINT(n);
      MESINT(h.oldest);
      MESINT(newestNumber());
      informC("%1% Not within valid range %2%,%3%");
      return 0;
    }
    cmd = entryOf(n);
  } else {
    std::string prefix(Field::view(Field::of(part)));
    bool found = false;
    // The search runs on to the newest command without stopping at a match, so the latest one that
    // fits wins.
    for (int32_t k = h.oldest; k <= newestNumber(); ++k) {
      std::string e = entryOf(k);
      if (e.compare(0, prefix.size(), prefix) == 0) {
        cmd = e;
        found = true;
      }
    }
    if (!found) return 0;
  }
  if (colon != std::string::npos) cmd = edited(cmd, edit);
  // Unlike "^^", a command redone by number or prefix is recorded even when it equals the newest
  // entry.
  return deliver(line, length, cmd, false);
}
