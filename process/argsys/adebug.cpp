// ADEBUG: the debug-assignment table of argcmn edited line by line. Program names are
// compared whole, upper-cased; the table is never passed on to other commands.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gvbase/chrsort.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/tokens.h"
#include "process/argsys/argsys.h"
#include "process/argsys/adebug.h"

namespace {
// Runs an interactive editor over the debug table of argcmn, which belongs to the process and so
// keeps its entries from one call to the next. ADEBUG checks the access word, then reads a line at
// a time, and lookup turns the first word into a command that set, list or clear carries out.
// Entries fill the slots from 0 to debugCount - 1 without gaps, and set keeps names unique by
// reusing the slot of a name it finds. End of input leaves the loop just as QUIT does, but without
// the closing count.
constexpr int kLimit = 20;
constexpr const char* kWords[] = {"QUIT",     "SET", "LIST", "LISTALL", "CLEAR",   "CLEARALL",
                                  "LST",      "LSTA", "CLR", "CLRA",    "COMMANDS"};
enum Command { kQuit, kSet, kList, kListAll, kClear, kClearAll, kCommands, kNone = -1, kAmbiguous = -2 };
// Parallel to kWords, index by index, so that LST at index 6 gives kList. A new word needs an
// entry at the same place in both, and the count of 11 in lookup has to follow.
constexpr Command kMeaning[] = {kQuit, kSet,     kList,    kListAll, kClear,   kClearAll,
                                kList, kListAll, kClear,   kClearAll, kCommands};

using gvtext::upper;

void say(const std::string& line) { gvEmitLine(Severity::Report, line); }

void setPrompt(const char* p) {
  int32_t len = 0;
  ZMLPRM(Field::of(p), len);
}

// Words written in lines of at most 79 characters.
void sayWords(const std::vector<std::string>& words) {
  std::string line;
  for (const auto& w : words) {
    // The two blanks before each word count towards the 79. The full command list comes to 75
    // characters and so stays on one line.
    if (!line.empty() && line.size() + 2 + w.size() > 79) {
      say(line);
      line.clear();
    }
    line += "  " + w;
  }
  if (!line.empty()) say(line);
}

// An exact match wins at once; otherwise a prefix must fit exactly one word. LIST is therefore
// accepted although LISTALL also begins with it, LISTA gives LISTALL, and L is ambiguous between
// four words. Both failures are reported here, so the caller has nothing to add.
Command lookup(const std::string& typed) {
  std::string w = upper(typed.substr(0, 16));
  std::vector<int> hits;
  for (int i = 0; i < 11; ++i) {
    std::string k = kWords[i];
    if (k == w) return kMeaning[i];
    if (k.compare(0, w.size(), w) == 0) hits.push_back(i);
  }
  if (hits.size() == 1) return kMeaning[hits[0]];
  if (hits.empty()) {
    nonftlC("Unknown command.");
    MESBEL();
    return kNone;
  }
  nonftlC("Command not unique.  Possible matches are:");
  std::vector<std::string> names;
  for (int i : hits) names.push_back(kWords[i]);
  sayWords(names);
  return kAmbiguous;
}

void showEntry(const DebugAssignment& d, const char* verb, const char* indent) {
  say("Program " + d.program.str() + verb);
  say(std::string(indent) + ">" + d.line.str() + "<");
}

void none() { say("No debug assignments currently active"); }

void set(const std::string& line, const std::vector<LineToken>& t) {
  auto& a = argcmn();
  if (t.size() < 3) {
    say("Usage: SET <program> <activation line>");
    return;
  }
  std::string name = upper(t[1].text).substr(0, 32);
  // The activation line is cut from the typed line, not joined from tokens, so its case, blanks
  // and punctuation survive. Token positions count from 1: in "SET igds x, y" the third word
  // starts at 10 and the last ends at 13, giving 4 characters from offset 9.
  std::string activation = line.substr(static_cast<std::size_t>(t[2].start - 1),
                                       static_cast<std::size_t>(t.back().end - t[2].start + 1));
  int at = -1;
  for (int i = 0; i < a.debugCount; ++i)
    if (a.debug[static_cast<std::size_t>(i)].program.str() == name) at = i;
  if (at < 0) {
    // Only a new name is held to the limit; an existing one can still be replaced when the table
    // is full.
    if (a.debugCount >= kLimit) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "Sorry, but limit of%3d has be reached", kLimit);
      say(buf);
      return;
    }
    at = a.debugCount++;
  }
  auto& d = a.debug[static_cast<std::size_t>(at)];
  d.program.set(name);
  d.line.set(activation);
  showEntry(d, " will now be activated by", "  ");
}

void list(const std::string& name) {
  auto& a = argcmn();
  if (a.debugCount == 0) {
    nonftlC("Sorry, but no current debug assignments");
    return;
  }
  for (int i = 0; i < a.debugCount; ++i) {
    const auto& d = a.debug[static_cast<std::size_t>(i)];
    // An empty name selects all entries, which is how LISTALL calls this.
    if (name.empty() || d.program.str() == name) showEntry(d, " is activiated by", "");
  }
}

void clear(const std::string& name) {
  auto& a = argcmn();
  if (a.debugCount == 0) {
    none();
    return;
  }
  // Set only after the empty-table return, so that each way out from here passes the line that
  // puts "Debug" back.
  setPrompt("Delete <Y/N>");
  for (int i = 0; i < a.debugCount;) {
    auto& d = a.debug[static_cast<std::size_t>(i)];
    if (d.program.str() != name) {
      ++i;
      continue;
    }
    showEntry(d, " is activiated by", "");
    char answer = 0;
    // Only the first non-blank character counts, in either case. Another answer, or a blank line,
    // reads again without showing the entry again.
    while (answer != 'Y' && answer != 'N') {
      Chars<256> reply;
      int32_t st = 0;
      RDLINE(reply, st);
      if (st != 0) break;  // no more input: the entry stays
      std::string r = reply.str();
      std::size_t b = r.find_first_not_of(' ');
      answer = b == std::string::npos ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(r[b])));
    }
    if (answer != 'Y') {
      ++i;
      continue;
    }
    // Closes the gap by moving later entries down one slot. The index i stays put, because the
    // next entry to examine now sits there.
    for (int k = i; k + 1 < a.debugCount; ++k)
      a.debug[static_cast<std::size_t>(k)] = a.debug[static_cast<std::size_t>(k + 1)];
    a.debug[static_cast<std::size_t>(--a.debugCount)] = DebugAssignment();
    say("     ***** DELETED *****");
  }
  setPrompt("Debug");
}
}  // namespace

void ADEBUG(CText line) {
  std::vector<LineToken> t;
  int32_t st = 0;
  CHRTKN(line, 10, t, st);
  // Exactly two words are needed and the second is compared with its case kept; the first may be
  // anything.
  if (st != 0 || t.size() != 2 || t[1].text != gvAccessWord()) {
    nonftlC("********** PASSWORD NOT ACCEPTED **********");
    MESBEL();
    return;
  }
  auto& a = argcmn();
  setPrompt("Debug");
  for (;;) {
    Chars<256> in;
    RDLINE(in, st);
    if (st != 0) return;
    // Kept beside the tokens because set cuts the activation line out of it.
    std::string text = in.str();
    std::vector<LineToken> w;
    CHRTKN(in, 256, w, st);
    if (w.empty()) continue;
    Command c = lookup(w[0].text);
    switch (c) {
      case kQuit: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%3d assignment(s) currently set", a.debugCount);
        say(buf);
        return;
      }
      case kSet:
        set(text, w);
        break;
      case kList:
        if (w.size() != 2) say("Usage: LiST <program>");
        else list(upper(w[1].text));
        break;
      case kListAll:
        if (w.size() != 1) say("Usage: LiSTAll");
        else if (a.debugCount == 0) none();
        else list("");
        break;
      case kClear:
        if (w.size() != 2) say("Usage: CLeaR <program>");
        else clear(upper(w[1].text));
        break;
      case kClearAll:
        if (w.size() != 1) {
          say("Usage: CLeaRAll");
        } else {
          // Blanks all slots, not just those in use, so no old text remains behind the count.
          for (auto& d : a.debug) d = DebugAssignment();
          a.debugCount = 0;
          none();
        }
        break;
      case kCommands: {
        say("Current debug commands:");
        sayWords(std::vector<std::string>(std::begin(kWords), std::end(kWords)));
        break;
      }
      // Unknown and ambiguous words land here, already reported by lookup.
      default:
        break;
    }
  }
}

// A null line is treated as an empty one. The result is 0 even when the access word was refused.
int32_t adebugC(const char* line) {
  ADEBUG(Field::of(line ? line : ""));
  return 0;
}
