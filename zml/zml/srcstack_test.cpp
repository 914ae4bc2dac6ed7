// The source stack: running a file over the terminal, closing and reopening at the read
// position, a file lost in between, and the thread and source listing.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/watch.h"
#include "tests/support/gavtest.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/stacks.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/testutil.h"
#include "zml/zml/threads.h"

namespace {
struct Read {
  int32_t status;
  std::string line;
};
// One raw line, counted as the statement reader counts it.
Read next() {
  Chars<1024> l;
  int32_t len = 0, st = 0;
  SRCRDL(l, len, st);
  // SRCROP skips by fillin, so the reopening tests depend on this count. The end of a source,
  // status 1, is not counted.
  if (st == 0) ++srcrec().i.fillin;
  return {st, std::string(l.data(), static_cast<std::size_t>(len))};
}
std::string get(const char* name) {
  Chars<256> v;
  int32_t len = 0, found = 0;
  symget(Field::of(name), v, len, found);
  // The marker tells an undefined symbol from one that is defined but empty.
  return found ? std::string(v.data(), static_cast<std::size_t>(len)) : "<undefined>";
}
void start() {
  zmlTestStart();
  SRCINI();
}
}  // namespace

TEST(Sources, FileOverTheTerminalReturnsToIt) {
  TempDir d;
  start();
  symset(Field::of("t"), Field::of("term"));
  std::string f = d.file("run.zml");
  writeLines(f, {"first", "second"});
  int32_t st = 0;
  srcRunFile(Field::of(f), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(srcrec().i.filtyp, 2);
  EXPECT_EQ(srcrec().i.srcdep, 2);
  // The file has a scope of its own: the terminal's symbol is hidden here and visible again after
  // the return, while the one set inside is gone.
  EXPECT_EQ(get("t"), "<undefined>");
  symset(Field::of("inner"), Field::of("x"));
  EXPECT_EQ(next().line, "first");
  EXPECT_EQ(next().line, "second");
  Read end = next();
  // The end of the file delivers a return command as text with status 1. It does not pop the
  // source, so the test calls SRCRTN itself.
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.line, "&RETURN");
  SRCRTN();
  EXPECT_EQ(srcrec().i.filtyp, 1);
  EXPECT_EQ(srcrec().i.srcdep, 1);
  EXPECT_EQ(srcrec().t.filnam.str(), "tty");
  EXPECT_EQ(get("t"), "term");
  EXPECT_EQ(get("inner"), "<undefined>");
}

TEST(Sources, ClosedFileReopensAtItsNextRecord) {
  TempDir d;
  start();
  std::string f = d.file("run.zml");
  writeLines(f, {"l1", "l2", "l3", "l4", "l5"});
  int32_t st = 0;
  srcRunFile(Field::of(f), st);
  EXPECT_EQ(next().line, "l1");
  EXPECT_EQ(next().line, "l2");
  // Two lines are counted at this point, so the reopened file skips two and goes on with l3.
  SRCCA();
  EXPECT_EQ(srcrec().i.fillun, -1);
  SRCROP();
  EXPECT_EQ(next().line, "l3");
  // The terminal pushed over the file closes it; returning reopens it at its position.
  SRCTTY();
  EXPECT_EQ(srcrec().i.filtyp, 1);
  gvLineQueue({"typed"});
  EXPECT_EQ(next().line, "typed");
  SRCRTN();
  EXPECT_EQ(srcrec().i.filtyp, 2);
  // Three lines had been counted when the terminal was pushed, and the line typed there was
  // counted in the terminal's own record.
  EXPECT_EQ(next().line, "l4");
}

TEST(Sources, RemovedFileResetsInputToTheTerminal) {
  TempDir d;
  start();
  std::string f = d.file("gone.zml");
  writeLines(f, {"l1", "l2"});
  int32_t st = 0;
  srcRunFile(Field::of(f), st);
  next();
  // The file has to be closed first: with a unit still open SRCROP returns at once and would not
  // notice the removal.
  SRCCA();
  std::filesystem::remove(f);
  MessageCapture cap;
  SRCROP();
  EXPECT_TRUE(cap.has("Unable to reopen ZML file " + f));
  EXPECT_TRUE(cap.has("ZML WARNING - Resetting ZML input source to &TTY"));
  EXPECT_EQ(srcrec().i.filtyp, 1);
  // Depth 1 and a single thread show that the old stack was discarded and not just popped by one
  // level.
  EXPECT_EQ(srcrec().i.srcdep, 1);
  EXPECT_EQ(thrtab().numthr, 1);
  gvLineQueue({"hello"});
  EXPECT_EQ(next().line, "hello");
}

TEST(Sources, TerminalEndDeliversTheEndOfInputText) {
  start();
  gvLineQueue({});
  MessageCapture cap;
  Read r = next();
  // Unlike a file, the exhausted terminal gives status 0 and a command to run.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.line, "QUIT");
  EXPECT_TRUE(cap.has("QUIT"));
}

TEST(Sources, CommandCacheSource) {
  start();
  SRCCSH();
  EXPECT_EQ(srcrec().i.filtyp, 30);
  int32_t st = 0;
  SRCWRC(Field::of("one"), 3, st);
  EXPECT_EQ(next().line, "one");
  Read end = next();
  EXPECT_EQ(end.status, 1);
  // The last line has been read and the cache is empty, so this call pops back to the terminal.
  src_flush_cache_if_empty();
  EXPECT_EQ(srcrec().i.filtyp, 1);
}

TEST(Sources, ListingShowsTheTerminalFirst) {
  TempDir d;
  start();
  std::string f = d.file("run.zml");
  writeLines(f, {"l1"});
  int32_t st = 0;
  srcRunFile(Field::of(f), st);
  next();
  MessageCapture cap;
  SRCTRC();
  std::vector<std::string> t;
  for (auto& l : cap.lines()) t.push_back(l.second);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0], "");
  // The two blanks at the end are the one in the heading's text and the one passed in place of
  // "(modal)".
  EXPECT_EQ(t[1], "* Thread thread0001  ");
  EXPECT_EQ(t[2], "Unit    -1   Line     0   Terminal         tty");
  // The unit number can vary, so the five columns after this prefix are left out of the
  // comparison. The next part starts at 10 and is 33 long, which puts the name at 43.
  EXPECT_EQ(t[3].substr(0, 5), "Unit ");
  // The file is read through the cache: its line is marked.
  EXPECT_EQ(t[3].substr(10, 33), "   Line     1   ZML File        *");
  EXPECT_EQ(t[3].substr(43), f);
  EXPECT_EQ(srcrec().i.filtyp, 2);  // the record is as before
  EXPECT_EQ(next().status, 1);
}

TEST(Sources, WatchFileAsASource) {
  TempDir d;
  start();
  std::string f = d.file("S.wat");
  writeLines(f, {"|> arcs <|", "Warning: noise", "|><|", "|>* 1 2 *<|"});
  int32_t st = 0;
  SRCWAT(Field::of(d.file("nosuch.wat")), st);
  // The failed open pushed nothing, so the single SRCRTN at the end is enough to reach the
  // terminal.
  EXPECT_EQ(st, -1);
  SRCWAT(Field::of(f), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(srcrec().i.filtyp, 3);
  // The noise line between the entries is passed over, the empty entry arrives as "~", and the
  // starred entry is not delivered before the end.
  EXPECT_EQ(next().line, "arcs");
  EXPECT_EQ(next().line, "~");
  EXPECT_EQ(next().status, 1);
  SRCRTN();
  EXPECT_EQ(srcrec().i.filtyp, 1);
}

TEST(Sources, ScriptedTerminalWithHistoryAndWatchEcho) {
  TempDir d;
  start();
  ASSERT_EQ(gvWatchOpen(d.file("rec.wat"), false), 0);
  // Four queued lines satisfy three reads, because the listing request uses one up without being
  // delivered.
  gvLineQueue({"arcs roads", "^?", "^^ -x", ""});
  MessageCapture cap;
  EXPECT_EQ(next().line, "arcs roads");
  EXPECT_EQ(next().line, "arcs roads -x");  // ^? lists and reads again
  EXPECT_EQ(next().line, "");
  gvWatchClose();
  // The echo holds the line after the history substitution, not the "^^ -x" that was typed.
  EXPECT_EQ(fileBytes(d.file("rec.wat")), "|> arcs roads <|\n|> arcs roads -x <|\n|><|\n");
  EXPECT_TRUE(cap.has("(1) arcs roads"));
}

TEST(Sources, QuotedStringsAreParkedOnDelivery) {
  start();
  gvLineQueue({"&type 'a b' c"});
  Read r = next();
  // The sum is 6 characters for "&type ", 8 for the handle text and 2 for " c". The parked string
  // keeps its quotes.
  ASSERT_EQ(r.line.size(), 16u);
  EXPECT_EQ(r.line.substr(0, 9), "&type $$$");
  int32_t h = 0;
  symrsv(Field::of(r.line.substr(6, 8)), 8, h);
  EXPECT_EQ(strtext(h), "'a b'");
}
