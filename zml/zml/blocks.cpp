// Block state on the directive stack: values pushed in a fixed order per block kind, texts as
// string handles, popped in exact reverse order.
#include "zml/zml/blocks.h"

#include <bit>
#include <cstring>
#include <string>

#include "platform/gvbase/messages.h"
#include "zml/zml/records.h"
#include "zml/zml/stacks.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/zmlmsg.h"

namespace {
// Saves and brings back the live block state on a stack of 32-bit words, and parks quoted strings
// of a line in the string pool. ZMLDPS pushes the fields of the current block by kind and then
// three words common to all frames, with the kind on top; ZMLDPP reads the kind first and takes
// the rest in reverse. zmlCallDepth walks the same layout without popping, so a change to a frame
// must be made in all three. ZMLCRV replaces quoted strings by symbols and ZMLRRV puts them back.
int32_t& dirstk() { return srcrec().i.dirstk; }
void push(int32_t v) { STKPSH(dirstk(), v); }
int32_t pop() {
  int32_t v = 0;
  STKPOP(dirstk(), v);
  return v;
}
// The low half goes first, so the high half comes off first: 1.0 is pushed as 0 and then
// 0x3ff00000.
void pushDouble(double d) {
  auto bits = std::bit_cast<uint64_t>(d);
  push(static_cast<int32_t>(bits & 0xffffffffu));
  push(static_cast<int32_t>(bits >> 32));
}
double popDouble() {
  // The halves pass through unsigned types, as a negative low word would otherwise spread its sign
  // bits over the high half.
  auto hi = static_cast<uint32_t>(pop());
  auto lo = static_cast<uint32_t>(pop());
  return std::bit_cast<double>((static_cast<uint64_t>(hi) << 32) | lo);
}
// The length lies above the handle, so the reader knows whether a handle follows. An empty text
// takes one word, any other two.
template <std::size_t N>
void pushText(const Chars<N>& t, int32_t len) {
  if (len != 0) push(strcre(CText(t.c.data(), std::min<std::size_t>(N, static_cast<std::size_t>(len)))));
  push(len);
}
template <std::size_t N>
void popText(Chars<N>& t, int32_t& len) {
  len = pop();
  if (len != 0) {
    int32_t h = pop(), got = 0;
    strget(h, t, got);
    // The frame owned this string, so it is released as soon as its text is back in the field.
    strrel(h);
  } else {
    t.set("");
  }
}
}  // namespace

// Saves the current block, not the new one: the caller sets the new kind and flags afterwards.
// Apart from partDone the live fields keep their values, which is how an &ELSE still sees the
// condition of its &IF.
void ZMLDPS() {
  auto& c = zmlcmn();
  auto& i = c.ints;
  const char* name = "nothing";
  switch (i.blockKind) {
    case 5:
      push(i.returnPos);
      pushDouble(i.loopStart);
      pushDouble(i.loopEnd);
      pushDouble(i.loopIncrement);
      push(i.whileFlag);
      push(i.untilFlag);
      pushText(c.text.condition, i.conditionLength);
      pushText(c.text.listText, i.listLength);
      pushText(c.text.indexVar, i.indexVarLength);
      push(i.listPos);
      push(i.loopKind);
      name = "DO";
      break;
    case 12:
    case 7:
      push(i.ifJustRan);
      push(i.elseJustRan);
      push(i.partDone);
      push(i.conditionFalse);
      name = "IF";
      break;
    case 23:
      push(i.selectJustRan);
      // The handle itself is saved, not a copy of the text, so the string must stay alive while
      // the frame lies on the stack.
      push(i.selectValue);
      push(i.clauseJustRan);
      push(i.clausePending);
      push(i.clauseMatched);
      name = "SELECT";
      break;
    case 3:
      if (zmltrc()(kTrGen)) {
        MESINT(i.returnPos);
        MESINT(srcrec().i.qhndlr);
        zmlmsgC(kZmlTrace, "pushed rtnpos: %1% handler: %2%");
      }
      push(i.returnPos);
      push(srcrec().i.qhndlr);
      name = "CALL";
      break;
    default:
      break;
  }
  push(i.partDone);
  push(i.routineCall);
  push(i.blockKind);
  // The new block starts as not done; the old value has just been pushed.
  i.partDone = 0;
  if (zmltrc()(kTrGen)) {
    meschrC(name);
    zmlmsgC(kZmlTrace, "Pushed directive %1%");
  }
  i.changed = 1;
}

// Walks the directive stack from the top, frame by frame, in the layout ZMLDPS pushes.
int32_t zmlCallDepth() {
  // The current block is held in the live fields and not on the stack, so it is counted
  // separately.
  int32_t depth = zmlcmn().ints.blockKind == 3 ? 1 : 0;
  const int32_t h = dirstk();
  if (h == 0) return depth;
  int32_t cur = 0, v = 0;
  STKSCN(h, 0, cur);
  // Once the scan position is 0 each further step does nothing, so a skip past the bottom ends the
  // walk.
  auto next = [&] {
    if (cur == 0) return false;
    STKNXT(h, cur, v);
    return true;
  };
  auto skip = [&](int n) {
    while (n-- > 0 && next()) {
    }
  };
  // Each turn must use up exactly one frame, or a data word would be read as the next kind. A loop
  // frame without texts has 17 words: 3 common, 2 for kind and position, 3 lengths and 9 more.
  while (next()) {
    int32_t kind = v;
    skip(2);  // routine flag, part done
    switch (kind) {
      case 5:
        skip(2);  // loop kind, list position
        for (int t = 0; t < 3; ++t)  // index name, list, condition: a length, a handle when not 0
          if (next() && v != 0) skip(1);
        skip(2 + 6 + 1);  // until, while, three doubles, return line
        break;
      case 12:
      case 7: skip(4); break;
      case 23: skip(5); break;
      case 3:
        ++depth;
        skip(2);
        break;
      default: break;
    }
  }
  return depth;
}

void ZMLDPP() {
  auto& c = zmlcmn();
  auto& i = c.ints;
  // Without a stack there is no outer block, and kind 0 marks that.
  if (dirstk() == 0) {
    i.blockKind = i.partDone = i.routineCall = 0;
  } else {
    i.blockKind = pop();
    i.routineCall = pop();
    i.partDone = pop();
    switch (i.blockKind) {
      case 5:
        i.loopKind = pop();
        i.listPos = pop();
        popText(c.text.indexVar, i.indexVarLength);
        popText(c.text.listText, i.listLength);
        popText(c.text.condition, i.conditionLength);
        i.untilFlag = pop();
        i.whileFlag = pop();
        i.loopIncrement = popDouble();
        i.loopEnd = popDouble();
        i.loopStart = popDouble();
        i.returnPos = pop();
        break;
      case 12:
      case 7:
        i.conditionFalse = pop();
        // This kind stores partDone twice, in its own part and in the common words; both hold the
        // same value.
        i.partDone = pop();
        i.elseJustRan = pop();
        i.ifJustRan = pop();
        break;
      case 23:
        i.clauseMatched = pop();
        i.clausePending = pop();
        i.clauseJustRan = pop();
        i.selectValue = pop();
        i.selectJustRan = pop();
        break;
      case 3:
        srcrec().i.qhndlr = pop();
        i.returnPos = pop();
        break;
      default:
        break;
    }
  }
  if (zmltrc()(kTrGen)) {
    MESINT(i.blockKind);
    zmlmsgC(kZmlTrace, "Popped to current directive %1%");
  }
  i.changed = 1;
}

namespace {
// The parking of ZMLCRV on a line that holds a quote.
[[gnu::noinline]] void parkQuotes(Text line, int32_t& n, const int32_t& allow, int32_t& status) {
  std::string l(line.data(), static_cast<std::size_t>(std::min<int32_t>(n, static_cast<int32_t>(line.size()))));
  for (;;) {
    std::size_t open = l.find('\'');
    if (open == std::string::npos) break;
    std::size_t close = open + 1;
    for (;; ++close) {
      close = l.find('\'', close);
      if (close == std::string::npos) break;
      if (close + 1 < l.size() && l[close + 1] == '\'') {
        ++close;
        continue;
      }
      break;
    }
    if (close == std::string::npos) {
      // With allow 1 an unclosed quote stays in the line without an error. Strings before it are
      // still parked in both cases.
      if (allow == 1) break;
      zmlmsgC(kZmlError, "Unclosed quoted string");
      status = -1;
      break;
    }
    Chars<16> sym;
    int32_t symLen = 0, h = 0;
    symmrs(sym, symLen, h);
    if (h == 0) {
      zmlmsgC(kZmlError, "Error storing quoted string");
      status = -1;
      break;
    }
    strput(h, CText(l.data() + open, close - open + 1));
    l.replace(open, close - open + 1, std::string(sym.data(), 8));
  }
  // Strings shorter than 8 characters make the line longer. If the result does not fit, the line
  // and its length stay as they were.
  if (l.size() > line.size()) {
    zmlmsgC(kZmlError, "Error storing quoted string");
    status = -1;
    return;
  }
  Field::set(line, l);
  n = static_cast<int32_t>(l.size());
}
// The restoring of ZMLRRV on a line that holds a reserved symbol's mark.
[[gnu::noinline]] void restoreParked(Text line, int32_t& n, const int32_t& release, int32_t& status) {
  std::string l(line.data(), static_cast<std::size_t>(std::min<int32_t>(n, static_cast<int32_t>(line.size()))));
  std::size_t k = 0;
  for (;;) {
    std::size_t at = l.find("$$$", k);
    if (at == std::string::npos || at + 8 > l.size()) break;
    int32_t h = 0;
    symrsv(CText(l.data() + at, 8), 8, h);
    // The "$$$" belongs to no reserved symbol, so the search goes on one character further.
    if (h == 0) {
      k = at + 1;
      continue;
    }
    std::string sym = l.substr(at, 8);
    std::string text = strtext(h);
    // A symbol may occur more than once in the line; its string is released with the last
    // occurrence.
    if (release == 1 && l.find(sym, at + 8) == std::string::npos) strrel(h);
    l.replace(at, 8, text);
    // The search resumes after the inserted text, so a "$$$" inside a restored string is left as
    // it is.
    k = at + (text.empty() ? 0 : text.size());
  }
  if (l.size() > line.size()) {
    zmlmsgC(kZmlError, "Error restoring quoted string");
    status = -1;
    return;
  }
  Field::set(line, l);
  n = static_cast<int32_t>(l.size());
}
}  // namespace

// Most lines hold no quote and no parked string: those are answered without a stack frame.
void ZMLCRV(Text line, int32_t& n, const int32_t& allow, int32_t& status) {
  // The status is cleared here because parkQuotes writes it only on an error.
  status = 0;
  if (n <= 0) return;
  if (std::memchr(line.data(), '\'', std::min<std::size_t>(static_cast<std::size_t>(n), line.size())) == nullptr) return;
  parkQuotes(line, n, allow, status);
}

// Release 1 frees the strings put back; any other value keeps them for another copy of the line
// that holds the same symbols.
void ZMLRRV(Text line, int32_t& n, const int32_t& release, int32_t& status) {
  status = 0;
  if (n <= 0) return;
  std::string_view l(line.data(), std::min<std::size_t>(static_cast<std::size_t>(n), line.size()));
  if (std::memchr(l.data(), '$', l.size()) == nullptr || l.find("$$$") == std::string_view::npos) return;
  restoreParked(line, n, release, status);
}
