// Loops, routines, labels and severity routines run from ZML files through the statement
// pipeline, and the file cache's units, slots and routine index.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "tests/support/gavtest.h"
#include "zml/zml/filecache.h"
#include "zml/zml/flow.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/symbols.h"
#include "zml/zml/testutil.h"

namespace {
using Lines = std::vector<std::string>;

// The interpreter is set up first and the typed lines are queued last, so every test begins from
// the same state. The default queue holds a single "end".
void start(Lines typed = {"end"}) {
  zmlTestStart();
  ZMLINI();
  gvLineQueue(std::move(typed));
}
std::string var(const char* name) { return zmlVar(name); }
// Runs the file's lines from a fresh interpreter and gives what they deliver.
Lines run(const TempDir& d, const std::string& name, const Lines& lines, MessageCapture& cap) {
  // The file is written before the interpreter starts afresh, so variables and open blocks of an
  // earlier run do not reach this one. Clearing cap once the file is open means that a later
  // cap.has sees only messages of this run's delivery, not those of set-up or of a previous run.
  std::string f = d.file(name);
  writeLines(f, lines);
  start();
  int32_t st = 0;
  srcRunFile(Field::of(f), st);
  EXPECT_EQ(st, 0);
  cap.clear();
  return zmlDeliverUntilEnd(200);
}
}  // namespace

// The limit is tested before each pass, the first included: 3 &to 1 delivers nothing with the
// default step of 1, but runs three times with &by -1. A fractional step reaches its limit
// exactly: 1, 1.5, 2.
TEST(DoLoops, CountedRangesAndTheirIndex) {
  TempDir d;
  MessageCapture cap;
  EXPECT_EQ(run(d, "count.zml",
                {"&do i = 1 &to 3", "  &if %i% = 1 &then FIRST %i%", "  &else AGAIN %i%", "&end",
                 "&sv .after %i%", "&do j = 3 &to 1", "  NEVER", "&end", "&do k = 3 &to 1 &by -1", "  DOWN %k%",
                 "&end", "&do m = 1 &to 2 &by 0.5", "  HALF %m%", "&end"},
                cap),
            (Lines{" FIRST 1", " AGAIN 2", " AGAIN 3", "  DOWN 3", "  DOWN 2", "  DOWN 1", "  HALF 1",
                   "  HALF 1.5", "  HALF 2"}))
      << cap.text();
  // The index is stepped before the limit test that ends the loop, so after 1 &to 3 it stands at
  // 4, not at 3.
  EXPECT_EQ(var(".after"), "4");
  // A blockKind of 0 shows that each loop closed its own frame; a frame left behind would upset
  // the &END of a later block.
  EXPECT_EQ(zmlcmn().ints.blockKind, 0);

  // An increment of 0 could not reach the limit, so the &DO is refused. As errors are ignored
  // here, the file goes on and BODY comes out once, as a plain line and not as a loop body.
  EXPECT_EQ(run(d, "zero.zml", {"&severity &error &ignore", "&do i = 1 &to 3 &by 0", "BODY", "&end"}, cap), (Lines{"BODY"}));
  EXPECT_TRUE(cap.has("Zero increment invalid"));
  EXPECT_TRUE(cap.has("&DO - use HELP for more information")) << cap.text();
}

// The index of a counted loop is written anew on every pass, its text carried digit by digit
// where the loop counts up by one: every pass's text must be the number as written afresh.
TEST(DoLoops, EveryPassWritesItsIndexAsANumber) {
  TempDir d;
  MessageCapture cap;
  // The cases sit where the digit-by-digit carry can go wrong: 9 to 10, 999 to 1000, and from -1
  // through 0. A start typed as 0098 keeps its zeros on the first pass only, then 99 follows.
  // Setting i to x inside the body does not disturb the count, since the loop keeps its own value.
  // In the last case both loops use i: the inner one leaves 101 for the W line, and the outer one
  // still makes its two passes.
  struct Case {
    Lines file;
    Lines delivered;
  } cases[] = {
      {{"&do i = 8 &to 11", "V %i%", "&end", "&sv .after %i%"}, {"V 8", "V 9", "V 10", "V 11"}},
      {{"&do i = 0098 &to 101", "V %i%", "&end"}, {"V 0098", "V 99", "V 100", "V 101"}},
      {{"&do i = 999 &to 1001", "V %i%", "&end"}, {"V 999", "V 1000", "V 1001"}},
      {{"&do i = -2 &to 1", "V %i%", "&end"}, {"V -2", "V -1", "V 0", "V 1"}},
      {{"&do i = 9 &to 11", "V %i%", "&sv i x", "&end"}, {"V 9", "V 10", "V 11"}},
      {{"&do i = 18 &to 31 &by 4", "V %i%", "&end"}, {"V 18", "V 22", "V 26", "V 30"}},
      {{"&do i = 9 &to 10", "&do j = 9 &to 10", "V %i% %j%", "&end", "&end"},
       {"V 9 9", "V 9 10", "V 10 9", "V 10 10"}},
      {{"&do i = 9 &to 10", "&do i = 99 &to 100", "V %i%", "&end", "W %i%", "&end"},
       {"V 99", "V 100", "W 101", "V 99", "V 100", "W 101"}},
  };
  for (const auto& k : cases) {
    // All cases share one file name, so the &do line is what tells a failing case apart.
    SCOPED_TRACE(k.file[0]);
    EXPECT_EQ(run(d, "index.zml", k.file, cap), k.delivered) << cap.text();
  }
  // With an empty body nothing is delivered between the passes, yet the index must still be
  // carried from 99 through 100 to 101.
  EXPECT_EQ(run(d, "after.zml", {"&do i = 99 &to 100", "&end", "&sv .after %i%"}, cap), Lines{});
  EXPECT_EQ(var(".after"), "101");
}

TEST(DoLoops, ConditionsListsAndRepeats) {
  TempDir d;
  MessageCapture cap;
  // &while is tested before a pass, so 0 > 0 skips the body; &until is tested after it, so .TRUE.
  // still gives one pass. An empty &list gives none. A quoted list item stays text, so [calc 2 *
  // 3] is not evaluated, while %x% is replaced by 2. &repeat doubles 1, 2, 4, 8 and stops when 16
  // fails the &while. The last loop ends after q and does not reach r.
  EXPECT_EQ(run(d, "cond.zml",
                {"&sv n 0", "&do &while %n% > 0", "  NEVER", "&end", "&do &until .TRUE.", "  ONCE", "&end",
                 "&do v &list", "  NONE", "&end", "&sv x [calc 1 + 1]", "&do v &list a '[calc 2 * 3]' %x% c",
                 "  ITEM %v%", "&end", "&sv .last %v%", "&do n = 1 &repeat [calc %n% * 2] &while %n% < 10",
                 "  POW %n%", "&end", "&do w &list p q r &until %w% = q", "  UNTIL %w%", "&end"},
                cap),
            (Lines{"  ONCE", "  ITEM a", "  ITEM '[calc 2 * 3]'", "  ITEM 2", "  ITEM c", "  POW 1", "  POW 2", "  POW 4",
                   "  POW 8", "  UNTIL p", "  UNTIL q"}))
      << cap.text();
  // A list loop has no step past its end: the variable keeps the last item, unlike the index of a
  // counted loop.
  EXPECT_EQ(var(".last"), "c");

  // The &repeat expression is not needed until the first &end, so the pass with the initial value
  // 1 is delivered before abc is found not to be a number. Errors are not ignored in this file, so
  // it stops there and AFTER is missing.
  EXPECT_EQ(run(d, "nan.zml", {"&do n = 1 &repeat abc", "  R %n%", "&end", "AFTER"}, cap), (Lines{"  R 1"}));
  // Either wording is accepted; what matters is that the &REPEAT expression is reported.
  EXPECT_TRUE(cap.has("&REPEAT expression value is not a number") || cap.has("Error evaluating &REPEAT expression"))
      << cap.text();
}

TEST(DoLoops, SyntaxErrorsAndTheTerminal) {
  TempDir d;
  MessageCapture cap;
  // With errors ignored, one file can hold a whole series of bad &DO lines, each giving its own
  // message. The index name has 33 characters, and the list expands three copies of a
  // 500-character value to pass the limit on the expression string.
  run(d, "bad.zml",
      {"&severity &error &ignore", "&do " + std::string(33, 'v') + " = 1 &to 2", "&do 'q' = 1 &to 2",
       "&sv a '" + std::string(500, 'a') + "'", "&do v &list first %a% %a% %a%", "&do &while", "&do i = x &to 2",
       "&do i = 1 &to 2 &by 1 junk", "&do i = 1 &what", "&do i ! 1"},
      cap);
  EXPECT_TRUE(cap.has("Index variable name too long:  " + std::string(33, 'v'))) << cap.text();
  EXPECT_TRUE(cap.has("Invalid index variable:  'q'"));
  EXPECT_TRUE(cap.has("Expression string too long:"));
  EXPECT_TRUE(cap.has("End-of-line invalid after &UNTIL and &WHILE"));
  EXPECT_TRUE(cap.has("Expecting an integer value, found:  x"));
  EXPECT_TRUE(cap.has("Invalid token after &BY increment:  junk"));
  EXPECT_TRUE(cap.has("Invalid token after index variable initial value:  &what"));
  EXPECT_TRUE(cap.has("Expecting =, := or &LIST, found:  !"));
  // A refused &DO must not open a frame. None of these lines has an &end, so a frame opened by
  // mistake would still show here.
  EXPECT_EQ(zmlcmn().ints.blockKind, 0);

  // A typed &do has no file position to loop back to and is refused, but the rest of the same line
  // still runs, which is why "inside" appears.
  start({"&do i = 1 &to 3", "&do; &type inside; &end", "end"});
  cap.clear();
  zmlDeliverUntilEnd(200);
  EXPECT_TRUE(cap.has("&DO is valid in ZML files only"));
  EXPECT_TRUE(cap.has("inside"));
}

TEST(DoLoops, AFailedConditionClosesTheLoop) {
  TempDir d;
  MessageCapture cap;
  // The inner loop's condition fails at its &END: its frame closes, so that &END does not end
  // the outer loop, which runs its two passes.
  EXPECT_EQ(run(d, "fail.zml",
                {"&severity &error &ignore", "&do o = 1 &to 2", "  &sv k 0", "  &do &until %k% = [nosuch]",
                 "    INNER %o%", "  &end", "  OUTER %o%", "&end", "&do &while [nosuch]", "  SKIPPED", "&end",
                 "LAST"},
                cap),
            (Lines{"    INNER 1", "  OUTER 1", "    INNER 2", "  OUTER 2", "LAST"}))
      << cap.text();
  EXPECT_TRUE(cap.has("Error occured while evaluating &WHILE or &UNTIL expression"));
  EXPECT_EQ(zmlcmn().ints.blockKind, 0);
}

TEST(Routines, CallsReturnsAndLabels) {
  TempDir d;
  MessageCapture cap;
  // The leading &goto jumps over the routine early, because running into a &ROUTINE line is an
  // error. In later, the &return at i = 2 leaves from inside a loop, so only LOOP 1 appears and
  // the loop's frame has to close with the routine. The ~ joins the routine name from the next
  // line to its &call, and deep calls early to show that returns nest.
  EXPECT_EQ(run(d, "calls.zml",
                {"&goto start", "&routine early", "  EARLY", "&return", "&label start", "&call later", "AFTER1", "&call ~", "  early", "AFTER2",
                 "&goto skip", "SKIPPED", "&label skip", "&call deep", "AFTER3", "&return", "&routine later",
                 "  &do i = 1 &to 3", "    &if %i% = 2 &then &return", "    LOOP %i%", "  &end", "  NOT REACHED",
                 "&routine deep", "  &call early", "  DEEP", "&return"},
                cap),
            (Lines{"    LOOP 1", "AFTER1", "  EARLY", "AFTER2", "  EARLY", "  DEEP", "AFTER3"}))
      << cap.text();
  EXPECT_EQ(srcrec().i.srcdep, 1);
  EXPECT_EQ(zmlcmn().ints.blockKind, 0);

  // Falling into the routine r raises an error, but as errors are ignored the lines after it run
  // and INSIDE is delivered. The failed &goto and &call leave the position alone, so the lines
  // after them are still read. Names are reported in upper case whatever their case in the file.
  EXPECT_EQ(run(d, "fall.zml", {"&severity &error &ignore", "FIRST", "&routine r", "INSIDE", "&goto nowhere", "&label",
                                "&call nothing", "&return"},
                cap),
            (Lines{"FIRST", "INSIDE"}));
  EXPECT_TRUE(cap.has("&ROUTINE directive encountered.  &ROUTINEs may only be executed by being &CALLed"));
  EXPECT_TRUE(cap.has("Cannot find label NOWHERE"));
  EXPECT_TRUE(cap.has("&LABEL <label>"));
  EXPECT_TRUE(cap.has("Cannot find routine NOTHING"));

  // These directives move around in a file or mark a place in one, so each is refused when typed
  // at the terminal.
  start({"&goto x", "&label x", "&call y", "end"});
  cap.clear();
  zmlDeliverUntilEnd(200);
  EXPECT_TRUE(cap.has("&GOTO is valid in ZML files only"));
  EXPECT_TRUE(cap.has("&LABEL is valid in ZML files only"));
  EXPECT_TRUE(cap.has("&CALL is valid in ZML files only"));
}

TEST(Routines, ReturnWithAConditionEndsTheFile) {
  TempDir d;
  // A &return that carries a condition ends the whole file and not just the routine. A plain
  // &return in r would go back to the line after the &call and deliver NOT REACHED.
  std::string inner = d.file("inner.zml");
  writeLines(inner, {"&call r", "NOT REACHED", "&routine r", "&return &warning from the routine"});
  MessageCapture cap;
  // The warning reaches the calling file, whose warning routine handles it.
  EXPECT_EQ(run(d, "outer.zml",
                {"&severity &warning &routine onwarn", "&run " + inner, "BACK", "&return", "&routine onwarn",
                 "  HANDLED", "&return"},
                cap),
            (Lines{"  HANDLED", "BACK"}))
      << cap.text();
  EXPECT_TRUE(cap.has("from the routine"));

  // The handler is looked up only when the error occurs, so the &severity line itself passes. With
  // no such routine the file ends and delivers nothing, just as it does under &fail.
  EXPECT_EQ(run(d, "sev.zml", {"&severity &error &routine missing", "&nosuch", "NOT REACHED"}, cap), Lines{});
  EXPECT_TRUE(cap.has("Cannot find routine MISSING when executing &SEVERITY handler for condition ERROR"));
  EXPECT_EQ(run(d, "failing.zml", {"&severity &error &fail", "&nosuch", "NOT REACHED"}, cap), Lines{});
  EXPECT_TRUE(cap.has("Stopping execution of ZML file due to ERROR condition"));
}

namespace {
// Opens a file that must be accepted. A refusal is recorded with the path but does not stop the
// test, so the later checks still run on the unit returned. Tests that expect a refusal call KOPEN
// themselves.
int32_t open(const std::string& path, int32_t parent = 0) {
  int32_t unit = 0, enc = 0, st = 0;
  KOPEN(unit, parent, Field::of(path), enc, st);
  EXPECT_EQ(st, 0) << path;
  return unit;
}
// An empty record and the end of the file both come back as an empty string; only st tells them
// apart, 0 for a record and 1 for the end.
std::string read(int32_t unit, int32_t& st) {
  Chars<1024> t;
  int32_t len = 0;
  KREAD(unit, t, len, st);
  return std::string(t.data(), static_cast<std::size_t>(len));
}
// Counts the set bits of the map, whose block numbers start at 1. The result covers the whole
// cache and not one file, so an exact count needs a cache that holds nothing else.
int32_t blocksInUse() {
  int32_t n = 0;
  for (int32_t b = 1; b <= FileCache::kBlocks; ++b) n += kfltab().freeMap.test(b) ? 1 : 0;
  return n;
}
}  // namespace

TEST(FileCache, RecordsBlocksAndTheRoutineIndex) {
  start();
  TempDir d;
  std::string f = d.file("cached.zml");
  writeLines(f, {std::string(33, 'x'), "", "&ROUTINE abc", "&ROUTINE ab", "&ROUTINE a", "&routine " + std::string(24, 'n'),
                 "a 'b' /* kept", "text /* note", "/* whole line"});
  int32_t u = open(f);
  EXPECT_EQ(kcacheRecords(u), 9);
  // Blocks hold 32 characters. The two records of 33 characters (the x line, and "&routine " with
  // 24 n) take 2 blocks each, and an empty record still takes 1. The last line is all comment, but
  // it stays as an empty record, so record numbers keep matching the file's lines.
  EXPECT_EQ(blocksInUse(), 2 + 1 + 1 + 1 + 1 + 2 + 1 + 1 + 1);
  int32_t st = 0;
  EXPECT_EQ(read(u, st), std::string(33, 'x'));
  EXPECT_EQ(read(u, st), "");
  EXPECT_EQ(st, 0);
  // Two records have been read, so skipping 4 passes the &ROUTINE lines, records 3 to 6, and
  // record 7 comes next.
  KSKIP(u, 4, st);
  EXPECT_EQ(read(u, st), "a 'b' /* kept");
  EXPECT_EQ(read(u, st), "text");
  EXPECT_EQ(read(u, st), "");
  // The empty record before this was the comment line, record 9; this read finds the end and
  // reports 1.
  EXPECT_EQ(read(u, st), "");
  EXPECT_EQ(st, 1);
  int32_t rec = 0;
  // The lookup takes the name in upper case although the file has abc in lower case. The answer is
  // the number of the &ROUTINE line itself, not of the line after it.
  KLOC(u, Field::of("ABC"), rec);
  EXPECT_EQ(rec, 3);
  KLOC(u, Field::of("AB"), rec);
  EXPECT_EQ(rec, 4);
  KLOC(u, Field::of("A"), rec);  // a line of 10 characters is not indexed
  EXPECT_EQ(rec, -1);
  // The name would fit the 24 characters of an index entry, but its line has 33 and is not
  // indexed. An answer of -1 therefore means "not in the index", not that the file lacks the
  // routine.
  KLOC(u, Field::of(std::string(24, 'N')), rec);
  EXPECT_EQ(rec, -1);
  KLOC(u, Field::of(std::string(25, 'N')), rec);
  EXPECT_EQ(rec, -1);
  KREWND(u);
  // Skipping all 9 records is allowed and leaves the unit at the end, where the next read gives 1.
  // Skipping 10 goes beyond it and fails.
  KSKIP(u, 9, st);
  EXPECT_EQ(st, 0);
  read(u, st);
  EXPECT_EQ(st, 1);
  KREWND(u);
  KSKIP(u, 10, st);
  EXPECT_EQ(st, -1);
  // A seek reads the record next, the first time and again after reading on (remembered).
  for (int pass = 0; pass < 2; ++pass) {
    KSEEK(u, 7, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(read(u, st), "a 'b' /* kept");
    EXPECT_EQ(read(u, st), "text");
  }
  KSEEK(u, 1, st);
  EXPECT_EQ(read(u, st), std::string(33, 'x'));
  // Seeking record n skips n - 1 records, so 10 is still valid in a file of 9 and stands at the
  // end, while 11 fails.
  KSEEK(u, 10, st);
  EXPECT_EQ(st, 0);
  read(u, st);
  EXPECT_EQ(st, 1);
  KSEEK(u, 11, st);
  EXPECT_EQ(st, -1);
  KCLOSE(u);
  // Reading a closed unit is fatal and not a status: the process end surfaces here as an
  // exception.
  EXPECT_THROW(KREAD(u, Chars<8>{}, rec, st), ProcessEnd);
  {
    // Each routine names itself when its unit is closed or out of range.
    MessageCapture cap;
    EXPECT_THROW(KSEEK(u, 2, st), ProcessEnd);
    EXPECT_TRUE(cap.has("Unit closed (KSEEK)")) << cap.text();
    EXPECT_THROW(KSEEK(0, 2, st), ProcessEnd);
    EXPECT_TRUE(cap.has("Invalid LUN (KSEEK)")) << cap.text();
  }
  // The unit opened again starts afresh.
  u = open(f);
  EXPECT_EQ(read(u, st), std::string(33, 'x'));
  KSEEK(u, 8, st);
  EXPECT_EQ(read(u, st), "text");
  KCLOSE(u);
}

TEST(FileCache, SlotsReloadsAndEviction) {
  start();
  TempDir d;
  std::string f = d.file("one.zml");
  writeLines(f, {"first"});
  int32_t a = open(f), b = open(f);
  // Two opens of an unchanged file give two units with their own positions, both reading one slot
  // and so one copy of the records.
  EXPECT_NE(a, b);
  EXPECT_EQ(kfltab().unit[static_cast<std::size_t>(a - 1)].slot, kfltab().unit[static_cast<std::size_t>(b - 1)].slot);
  // A change while units read the file: the open is refused, the readers keep their copy.
  writeLines(f, {"second", "line"});
  int32_t unit = 0, enc = 0, st = 0;
  KOPEN(unit, 0, Field::of(f), enc, st);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(read(a, st), "first");
  KCLOSE(a);
  KCLOSE(b);
  // With both readers closed nothing holds the old copy any more, so the changed stamp leads to a
  // new load, now with 2 records.
  int32_t c = open(f);
  EXPECT_EQ(kcacheRecords(c), 2);
  EXPECT_EQ(read(c, st), "second");
  KCLOSE(c);

  // Files of 1000 records of 33 characters take 2000 blocks: the third evicts the first.
  std::vector<std::string> names;
  for (int k = 0; k < 3; ++k) {
    names.push_back(d.file("big" + std::to_string(k) + ".zml"));
    std::ofstream out(names.back());
    for (int r = 0; r < 1000; ++r) out << std::string(33, static_cast<char>('a' + k)) << "\n";
  }
  // Each file is closed before the next is opened. A slot with open units could not give up its
  // blocks, and the third file needs 2000 when only 96 of the 4096 are left.
  for (const auto& n : names) KCLOSE(open(n));
  int32_t cachedBig = 0;
  for (const auto& s : kfltab().slot)
    if (s.records == 1000) ++cachedBig;
  EXPECT_EQ(cachedBig, 2);
  // A file that cannot fit at all is refused.
  std::string huge = d.file("huge.zml");
  {
    std::ofstream out(huge);
    for (int r = 0; r < 5000; ++r) out << "x\n";
  }
  // Every record takes at least one block, so 5000 records exceed the 4096 blocks even with the
  // whole cache emptied.
  KOPEN(unit, 0, Field::of(huge), enc, st);
  EXPECT_EQ(st, -2);
  // With the cache off every open is refused.
  kfltab().cachingOff = 1;
  KOPEN(unit, 0, Field::of(f), enc, st);
  EXPECT_EQ(st, -2);
}

TEST(FileCache, KfileSwitchesCachingForRunFiles) {
  TempDir d;
  std::string f = d.file("plain.zml");
  writeLines(f, {"&do i = 1 &to 2", "L %i%", "&end", "&call r", "&return", "&routine r", "R", "&return"});
  // The same file runs once with the cache off and once with it on. The loop and the &call both
  // reposition the file, so equal output shows that repositioning works either way.
  start({"&kfile&", "&run " + f, "&kfile&", "&run " + f, "end"});
  MessageCapture cap;
  EXPECT_EQ(zmlDeliverUntilEnd(200), (Lines{"L 1", "L 2", "R", "L 1", "L 2", "R"})) << cap.text();
  EXPECT_TRUE(cap.has("ZML file caching (KFILE) is now OFF"));
  EXPECT_TRUE(cap.has("ZML file caching (KFILE) is now ON"));
}
