// Counted loops run from the parsed record forms give what the statement loop gives: each file
// of the table runs twice, with the form runs switched off and on, and the delivered lines,
// messages, variables, and after every delivered line the line number, read position, read
// clock, input line, line buffer and token, must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "tests/support/gavtest.h"
#include "zml/zml/directives.h"
#include "zml/zml/fastloop.h"
#include "zml/zml/filecache.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"
#include "zml/zml/testutil.h"

namespace {
using Lines = std::vector<std::string>;

// The state a later statement or message could read, after a delivered line.
std::string state() {
  // Both ways of running a loop must leave these values alike, since a run that gave the right
  // lines could still leave a wrong line number for the next message or a wrong read position for
  // the next record.
  const auto& c = zmlcmn();
  const auto& s = srcrec();
  const auto& k = kfltab();
  std::string o = "fillin " + std::to_string(s.i.fillin) + " filcnu " + std::to_string(s.i.filcnu) + " numlin " +
                  std::to_string(s.i.numlin) + " leninp " + std::to_string(s.i.leninp) + " length " +
                  std::to_string(c.ints.lineLength) + " token " + std::to_string(c.ints.tokenLength) + "/" +
                  std::to_string(c.ints.tokenStatus) + "/" + std::to_string(c.ints.tokenPos) + " args " +
                  std::to_string(c.ints.argsPending) + " reads " + std::to_string(k.reads);
  // Unit numbers count from 1, as KOPEN hands them out, so the number is checked against the range
  // before it serves as an index. For other sources the unit part is left out of the string.
  if (s.i.filtyp == 2 && s.i.fillun >= 1 && s.i.fillun <= FileCache::kUnits) {
    // `next` is the number of the record to be read next and `pos` the read position. After a
    // KSEEK to record 5 they are 5 and 4, but a KSKIP with a negative count moves `next` alone, so
    // both are compared.
    const auto& u = k.unit[static_cast<std::size_t>(s.i.fillun - 1)];
    o += " unit " + std::to_string(u.next) + "/" + std::to_string(u.pos);
    // `touched` is the read clock as last stamped on the slot. The cache evicts the idle slot with
    // the lowest stamp, so a loop run that left another stamp would later push out a different
    // file.
    if (u.slot >= 1) o += " touched " + std::to_string(k.slot[static_cast<std::size_t>(u.slot - 1)].touched);
  }
  return o;
}
// Takes all n characters with no trimming, so blanks and old text left behind the current length
// are compared as well.
std::string field(const char* p, std::size_t n) { return std::string(p, n); }

// "@" in a line of a file stands for the test's directory.
struct Case {
  const char* name;
  Lines file;
  Lines variables;  // read at every delivered line
  // The first test checks this flag in both directions against the count of statements run from
  // the forms. The case lists of the later tests are compared for equal output without looking at
  // it.
  bool fast;        // the form runs take part
  // Lines queued ahead of the &run, so a case can have variables set by typed input before its
  // file starts.
  Lines typed = {};
  Lines others = {};  // more files: name, then its lines up to an empty name
};
std::string placed(std::string line, const std::string& dir) {
  // The search goes on behind the inserted directory, so an '@' in the directory's own name is not
  // replaced again, which would never end. With the directory /tmp/a, "@/w.wat" becomes
  // "/tmp/a/w.wat" and the search resumes at position 6.
  for (std::size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at + dir.size()))
    line.replace(at, 1, dir);
  return line;
}
Lines placed(const Lines& lines, const std::string& dir) {
  Lines out;
  for (const auto& l : lines) out.push_back(placed(l, dir));
  return out;
}
// A handler standing in for &SETVAR, so that the statement loop must call it.
void countingSet(int32_t& status) {
  static int calls = 0;
  ++calls;
  // Reports success without storing a value, so a later reference to the variable finds it
  // undefined. The replaced-handler test looks for that message as proof that this function was
  // called.
  status = 0;
}

// Everything that must agree goes into one flat list, so that comparing two runs is a comparison
// entry by entry. The statement count stands apart because it is meant to differ between the two
// ways.
struct Outcome {
  Lines out;
  int64_t fastStatements = 0;
};
// Runs one case from a fresh start: writes its files, queues the typed lines, then reads delivered
// lines through ZMLRDX and records the state after each. Both ways use the same directory and file
// name, so texts that carry the path agree too.
Outcome runCase(const Case& k, const std::string& dir, bool fast, bool replaced = false) {
  std::string path = dir + "/loop.zml";
  writeLines(path, placed(k.file, dir));
  // Each round starts at a file name, and the inner loop moves n on to the empty entry that closes
  // the file. For inner.zml the name is entry 0 and the empty one entry 6, so the outer increment
  // ends at 7, the size of the list. A last file without the empty entry ends at the size as well.
  for (std::size_t n = 0; n < k.others.size(); ++n) {
    std::string name = k.others[n];
    Lines lines;
    while (++n < k.others.size() && !k.others[n].empty()) lines.push_back(placed(k.others[n], dir));
    writeLines(dir + "/" + name, lines);
  }
  // The watch file of the run before must go, so that the bytes read at the end come from this
  // run. Removing a file that is not there is no error.
  std::filesystem::remove(dir + "/w.wat");
  zmlTestStart();
  ZMLINI();
  if (replaced) zmlSetHandler(25, countingSet);
  Lines typed = placed(k.typed, dir);
  typed.push_back("&run " + path);
  // This line comes back from ZMLRDX after the file is done and stops the reading loop. A case
  // must therefore not deliver a line that is exactly "end", or the rest of its output would go
  // uncompared.
  typed.push_back("end");
  gvLineQueue(std::move(typed));
  zmlFastLoopSwitch(fast);
  // The counter keeps running from one run to the next, so a run's share is the difference between
  // its values before and after.
  int64_t before = zmlFastLoopStatements();
  Outcome r;
  {
    MessageCapture cap;
    // The bound ends a run whose "end" line never arrives, for example when a loop in the file
    // does not stop. What was gathered up to then is still compared.
    for (int n = 0; n < 400; ++n) {
      Chars<1024> l;
      int32_t request = 0;
      ZMLRDX(l, request);
      if (l.str() == "end") break;
      r.out.push_back("line " + l.str());
      r.out.push_back(state());
      const auto& c = zmlcmn();
      // The whole 1024-character buffer is taken, not just the current line length, so a form run
      // must also leave the same text behind the line's end as the statement loop does.
      r.out.push_back(field(c.text.line.c.data(), 1024));
      r.out.push_back(field(srcrec().t.inplin.data(), 1024));
      r.out.push_back(field(c.text.token.c.data(), c.text.token.c.size()));
      for (const auto& v : k.variables) r.out.push_back(v + "=" + zmlVar(v.c_str()));
    }
    // The state and the variables are read once more after the last delivered line. A loop that
    // ends its file, with no line after it, can be judged only by what it leaves here.
    r.out.push_back("--- at the end");
    r.out.push_back(state());
    for (const auto& v : k.variables) r.out.push_back(v + "=" + zmlVar(v.c_str()));
    r.out.push_back("--- messages");
    for (const auto& m : cap.lines()) r.out.push_back(m.second);
  }
  r.out.push_back("--- watch file");
  r.out.push_back(fileBytes(dir + "/w.wat"));
  r.fastStatements = zmlFastLoopStatements() - before;
  // The switch is global, so it is put back on for whatever runs next.
  zmlFastLoopSwitch(true);
  return r;
}

// Other tests pick cases by position: the results test uses indexes up to 14 and the
// replaced-handler test uses 0. A case put in among these shifts the expected results onto the
// wrong files, so new ones belong at the end.
const std::vector<Case>& cases() {
  static const std::vector<Case> k = {
      {"plain", {"&do i = 1 &to 5", "  &setvar x %i%", "&end", "after %i% %x%"}, {"i", "x"}, true},
      {"several statements, an empty record, = and :=, no value",
       {"&sv pre = a", "&do i = 3 &to 12 &by 3", "&sv a = %i%", "", "&setvar b := p%i%q%pre%", "&sv c", "&sv d 7",
        "&end", "after %i% %a% %b% <%c%> %d%"},
       {"i", "a", "b", "c", "d"}, true},
      {"separators, a ':' and an '=' before the value",
       {"&do i = 1 &to 3", "&sv a ,%i%", "&sv b \t%i%", "&sv c :%i%", "&sv d , = %i%", "&sv e =\t%i%", "&sv f := %i%",
        "&sv g \t:= %i%", "&sv h ,:%i%", "&sv k = ,%i%", "&sv l %i%,", "&sv m :=%i%", "&end",
        "after <%a%> <%b%> <%c%> <%d%> <%e%> <%f%> <%g%> <%h%> <%k%> <%l%> <%m%>"},
       {"a", "b", "c", "d", "e", "f", "g", "h", "k", "l", "m"}, true},
      {"negative and fractional steps",
       {"&do i = 5 &to -5 &by -2.5", "&sv x %i%", "&end", "down %i% %x%", "&do j = 0.1 &to 0.5 &by 0.1", "&sv y %j%",
        "&end", "up %j% %y%"},
       {"i", "x", "j", "y"}, true},
      {"the body overwrites its index", {"&do i = 1 &to 4", "&sv i 100", "&sv x %i%", "&end", "after %i% %x%"}, {"i", "x"}, true},
      {"crossing digit carries",
       {"&do i = 7 &to 1003 &by 1", "&sv x %i%", "&end", "after %i% %x%", "&do k = 0098 &to 101", "&end", "k %k%"},
       {"i", "x", "k"}, true},
      {"nested loops (the inner one from the forms)",
       {"&do o = 1 &to 3", "  &do i = 1 &to %o%", "    &sv y %i%", "    &sv last %o%.%i%", "  &end", "  show %o% %i% %last%",
        "&end", "after %o% %i% %y% %last%"},
       {"o", "i", "y", "last"}, true},
      {"a value with a blank is computed by the statement loop",
       {"&sv w = 'a b'", "&do i = 1 &to 3", "&sv x %i%", "&sv v %w%", "&sv n 1 + %i%", "&end", "after %x% <%v%> %n%"},
       {"x", "v", "n"}, true},
      {"values with a quote, a function, an =, a separator",
       {"&sv q = 'it''s'", "&sv f = '[calc 1 + 2]'", "&sv e = '='", "&sv s = 'a,b'", "&do i = 1 &to 2", "&sv x %i%",
        "&sv a %q%", "&sv b %f%", "&sv c %e%", "&sv d %s%", "&sv g = %s%", "&end", "after <%a%> <%b%> <%c%> <%d%> <%g%>"},
       {"a", "b", "c", "d", "g"}, true},
      {"an undefined variable stops the file on the first pass",
       {"&do i = 1 &to 3", "&sv x %i%", "&sv y %nosuch%", "&end", "never"}, {"i", "x", "y"}, true},
      {"errors ignored: every pass reports with its line",
       {"&severity &error &ignore", "&do i = 1 &to 3", "&sv x %i%", "&sv y %nosuch%", "&sv z %i%", "&end",
        "after %i% %x% %z%"},
       {"i", "x", "z"}, true},
      {"a severity routine returns into the body",
       {"&severity &error &routine oops", "&do i = 1 &to 3", "&sv x %i%", "&sv y %nosuch%", "&sv z %i%", "&end",
        "after %i% %x% %z% %hits%", "&return", "&routine oops", "&sv hits %i%:%zml$line%", "&return"},
       {"i", "x", "z", "hits"}, true},
      {"the line number read inside the body",
       {"&do i = 1 &to 3", "&sv x %i%", "&sv l %zml$line%", "&sv m %i%", "&end", "after %l% %m% %zml$line%"},
       {"l", "m"}, true},
      {"a loop in a routine called twice",
       {"&sv x 0", "&call r", "&call r", "after %i% %x%", "&return", "&routine r", "&do i = 1 &to 3", "&sv x %x%%i%", "&end",
        "in r %i% %x%", "&return"},
       {"i", "x"}, true},
      {"a continued &DO", {"&do i = 1 ~", "  &to 3", "&sv x %i%", "&end", "after %i% %x%"}, {"i", "x"}, true},
      {"a loop that never runs and an empty body",
       {"&do i = 5 &to 1", "&sv x %i%", "&end", "none %i%", "&do j = 1 &to 20000", "&end", "empty %j%"},
       {"i", "x", "j"}, true},
      {"the substitution character changed between loops",
       {"&do i = 1 &to 2", "&sv x %i%", "&end", "&setchar &substitution #", "&do i = 1 &to 2", "&sv x #i#", "&sv y %i%",
        "&end", "after #i# #x# #y#", "&setchar &substitution %"},
       {"i", "x", "y"}, true},
      {"echo on: no form runs", {"&echo &on", "&do i = 1 &to 2", "&sv x %i%", "&end", "&echo &off", "after %x%"}, {"x"}, false},
      {"&WHILE and &UNTIL loops: no form runs",
       {"&do i = 1 &to 5 &while %i% < 3", "&sv x %i%", "&end", "while %i% %x%", "&do j = 1 &to 5 &until %j% = 2",
        "&sv y %j%", "&end", "until %j% %y%"},
       {"i", "x", "j", "y"}, false},
      {"a name made by a reference", {"&do i = 1 &to 2", "&sv %i%x 5", "&sv x%i% 1", "&end", "after %1x% %x1%"}, {"1x", "x1"}, false},
      {"comments (the cache keeps records without them)", {"&do i = 1 &to 2", "&sv x %i% /* comment", "&end /* done", "after %x%"}, {"x"}, true},
      {"a program variable", {"&do i = 1 &to 2", "&sv :program 1", "&end", "after"}, {}, false},
      {"a quoted value", {"&do i = 1 &to 2", "&sv y 'q'", "&end", "after %y%"}, {"y"}, false},
      {"a separated &DO", {"&do i = 1 &to 2; &sv z %i%; &end", "after %z%"}, {"z"}, false},
      {"a watch file recording the commands",
       {"&watch @/w.wat &commands", "&do i = 1 &to 3", "&sv x %i%", "&end", "after %x%", "&watch &off"}, {"x"}, true},
      {"abbreviations on", {"&abbreviations &on", "&do i = 1 &to 2", "&sv x %i%", "&end", "&abbreviations &off", "after %x%"},
       {"x"}, false},
      {"tracing on", {"&trace& gen on", "&do i = 1 &to 2", "&sv x %i%", "&end", "&trace& gen off", "after %x%"}, {"x"}, false},
      {"a &DATA block in the body",
       {"&do i = 1 &to 2", "&data cat >> @/data.txt", "line %i%", "&end", "&sv x %i%", "&end", "after %x%"}, {"x"}, false},
      {"&GOTO and &RETURN out of a body",
       {"&do i = 1 &to 5", "&sv x %i%", "&goto out", "&end", "&label out", "&call r", "after %i% %x% %y%", "&return",
        "&routine r", "&do j = 1 &to 5", "&sv y %j%", "&return", "&end", "&return"},
       {"i", "x", "y"}, false},
      {"an index that crosses 1e15 and goes on as a fraction",
       {"&do i = 999999999999998 &to 1000000000000003", "&sv x %i%", "&end", "after %i% %x%"}, {"i", "x"}, true},
      {"a loop whose body runs another file", {"&do i = 1 &to 2", "&run @/inner.zml %i%", "&end", "after %i% %.x% %.y%"},
       {"i", ".x", ".y"}, true, {}, {"inner.zml", "&args a", "&do k = 1 &to 3", "&sv .y %a%.%k%", "&end", "&sv .x %k%", ""}},
      {"a loop run from a typed line of another file's loop",
       {"&do j = 1 &to 2", "&sv z %j%", "&end", "after %j% %z%"}, {"j", "z"}, true, {"&sv j 0"}},
      {"a zero step and a step away from the end",
       {"&severity &error &ignore", "&do i = 1 &to 3 &by 0", "&sv x %i%", "&end", "zero %i%", "&do j = 1 &to 3 &by -1", "&sv y %j%",
        "&end", "away %j%"},
       {"i", "j"}, false},
      {"the loop ends the file", {"&sv .n 0", "&do i = 1 &to 4", "&sv .n %i%", "&end"}, {".n"}, true, {}, {}},
      {"a long body",
       {"&do i = 1 &to 3", "&sv a1 %i%", "&sv a2 %a1%", "&sv a3 %a2%", "&sv a4 %a3%", "&sv a5 %a4%", "&sv a6 %a5%", "&sv a7 %a6%",
        "&sv a8 %a7%", "&sv a9 %a8%%a1%", "&sv b1 %a1%%a2%%a3%%a4%%a5%%a6%%a7%%a8%", "&end", "after %a9% %b1%"},
       {"a9", "b1"}, true},
      {"an &END with something after it", {"&severity &error &ignore", "&do i = 1 &to 2", "&sv x %i%", "&end junk", "after %x%"},
       {"x"}, false},
  };
  return k;
}
}  // namespace

TEST(FastLoops, EveryFileGivesWhatTheStatementLoopGives) {
  TempDir d;
  std::string dir = d.file("x");
  // Cuts the separator and the "x" off the path, which leaves the bare directory. runCase puts its
  // own "/" before each file name.
  dir.resize(dir.size() - 2);
  for (const auto& k : cases()) {
    Outcome general = runCase(k, dir, false);
    Outcome fast = runCase(k, dir, true);
    // With the switch off nothing may run from the forms; otherwise the comparison below would set
    // the forms against themselves.
    EXPECT_EQ(general.fastStatements, 0) << k.name;
    // A case marked false must count exactly zero, and one marked true at least one. Without this
    // check a form run that no longer started would still pass, since the statement loop would do
    // all the work.
    EXPECT_EQ(fast.fastStatements > 0, k.fast) << k.name;
    // The sizes must agree before the loop below indexes both lists with the same n. A failure
    // here leaves the test, so the cases after this one are not run.
    ASSERT_EQ(fast.out.size(), general.out.size()) << k.name;
    for (std::size_t n = 0; n < fast.out.size(); ++n) EXPECT_EQ(fast.out[n], general.out[n]) << k.name << " at " << n;
  }
}

// The results themselves for a few of the files, so that both ways cannot be wrong together.
TEST(FastLoops, TheLoopsGiveTheirResults) {
  TempDir d;
  struct Want {
    std::size_t index;
    Lines lines;
  };
  // The index ends one step past its last pass: 3 to 12 by 3 leaves 15, and 5 to -5 by -2.5 leaves
  // -7.5. In case 4 the body sets i to 100 on each pass, yet the loop still makes its passes from
  // 1 to 4 and leaves 5, while x keeps the 100.
  const std::vector<Want> wants = {
      {0, {"after 6 5"}},
      {1, {"after 15 12 p12qa < > 7"}},
      {2, {"after <,3> <\t3> <:3> <3> <\t3> <3> <3> <,:3> <,3> <3,> <:=3>"}},
      {3, {"down -7.5 -5", "up 0.6 0.5"}},
      {4, {"after 5 100"}},
      {5, {"after 1004 1003", "k 102"}},
      {6, {"  show 1 2 1.1", "  show 2 3 2.2", "  show 3 4 3.3", "after 4 4 3 3.3"}},
      {7, {"after 3 <'a b'> 4"}},
      {10, {"after 4 3 3"}},
      {14, {"after 4 3"}},
  };
  for (const auto& w : wants) {
    const Case& k = cases()[w.index];
    std::string dir = d.file("x");
    dir.resize(dir.size() - 2);
    // One run with the forms is enough, because the first test already holds the same files to the
    // statement loop's output.
    Outcome fast = runCase(k, dir, true);
    Lines got;
    // Picks the delivered lines out of the flat list and drops their five-character mark. Blanks
    // that lead the line itself stay, which is why the expected "  show" lines begin with two.
    for (const auto& l : fast.out)
      if (l.rfind("line ", 0) == 0) got.push_back(l.substr(5));
    EXPECT_EQ(got, w.lines) << k.name;
  }
}

// A handler put in the place of &SETVAR is called for every statement: no form run.
TEST(FastLoops, AReplacedHandlerIsCalledForEveryStatement) {
  TempDir d;
  std::string dir = d.file("x");
  dir.resize(dir.size() - 2);
  const Case& k = cases()[0];
  Outcome general = runCase(k, dir, false, true);
  Outcome fast = runCase(k, dir, true, true);
  // The switch is on and the file is one that otherwise runs from the forms, so a count of zero
  // means the replaced handler alone kept them out. A form run would store the value itself and
  // pass the handler by.
  EXPECT_EQ(fast.fastStatements, 0);
  EXPECT_EQ(fast.out, general.out);
  // The stand-in set nothing.
  EXPECT_NE(std::find(fast.out.begin(), fast.out.end(), "ZML ERROR   - Undefined variable: x"), fast.out.end());
}

// A statement that meets the string pool's limit inside a loop gives the fatal message with the
// statement read, its line number and position, as the statement loop gives it.
TEST(FastLoops, TheStringPoolsLimitIsMetWithTheStatementRead) {
  TempDir d;
  std::string path = d.file("full.zml");
  Lines file = {"&do i = 1 &to 3", "&sv x %i%"};
  // Forty different names, all new on the first pass, need more handles than the pool has left.
  // The limit is therefore met in the middle of the body, at a statement whose line number and
  // position can be compared.
  for (int n = 0; n < 40; ++n) file.push_back("&sv new" + std::to_string(n) + " %i%");
  file.insert(file.end(), {"&end", "after %i%"});
  writeLines(path, file);
  auto run = [&](bool fast, int64_t& statements) {
    zmlTestStart();
    ZMLINI();
    // All but a few handles of a pool that cannot grow past 100000 entries taken, so that the
    // loop's new variables reach that size.
    strpool().growthLimit = 100000;
    // Handles are taken until the number handed out reaches 99979. That leaves about 21 below the
    // limit, enough for the loop to start but fewer than its forty new names.
    int32_t h = 0;
    do strnew(h);
    while (h < 100000 - 21);
    gvLineQueue({"&run " + path, "end"});
    zmlFastLoopSwitch(fast);
    int64_t before = zmlFastLoopStatements();
    MessageCapture cap;
    std::string out;
    // The state is gathered after endCode returns, so it shows what the fatal message left behind.
    // The lines delivered before it are already in `out`, which the lambda fills by reference.
    int code = endCode([&] {
      for (int n = 0; n < 10; ++n) {
        Chars<1024> l;
        int32_t request = 0;
        ZMLRDX(l, request);
        out += "line " + l.str() + "\n";
      }
    });
    const auto& c = zmlcmn();
    out += "code " + std::to_string(code) + "\n" + state() + "\n" + field(c.text.line.c.data(), 1024) + "\n" +
           field(srcrec().t.inplin.data(), 1024) + "\n" + field(c.text.token.c.data(), c.text.token.c.size()) +
           "\nlast condition at " + std::to_string(zmllast().line) + " x=" + zmlVar("x") + "\n";
    for (const auto& m : cap.lines()) out += m.second + "\n";
    // The count is taken before the switch is put back, and goes out through the parameter because
    // the returned text must be the same for both ways.
    statements = zmlFastLoopStatements() - before;
    zmlFastLoopSwitch(true);
    return out;
  };
  int64_t none = 0, some = 0;
  std::string general = run(false, none), fast = run(true, some);
  EXPECT_EQ(none, 0);
  // Some statements must have run from the forms before the limit was met, or the two texts would
  // be equal just because both came from the statement loop.
  EXPECT_GT(some, 0);
  // Makes sure that the limit was really reached. Two runs that both finished the loop would also
  // give equal texts and prove nothing about the message.
  EXPECT_NE(general.find("Not enough memory for string pool"), std::string::npos) << general;
  EXPECT_EQ(fast, general);
}

namespace {
// Every file of the cases gives with the forms what it gives statement by statement.
void expectWhatTheStatementLoopGives(const std::vector<Case>& cases, const std::string& dir) {
  for (const auto& k : cases) {
    Outcome general = runCase(k, dir, false);
    Outcome fast = runCase(k, dir, true);
    // ASSERT_EQ leaves this helper only, not the test that called it. The caller goes on after a
    // failure, and expectFormRuns still makes its own run of the first case.
    ASSERT_EQ(fast.out.size(), general.out.size()) << k.name;
    for (std::size_t n = 0; n < fast.out.size(); ++n) EXPECT_EQ(fast.out[n], general.out[n]) << k.name << " at " << n;
  }
}
// Every case both ways; then the first with the form runs, which run more than `least`
// statements and deliver `line`.
void expectFormRuns(const std::vector<Case>& cases, const std::string& dir, int64_t least, const std::string& line) {
  expectWhatTheStatementLoopGives(cases, dir);
  // The comparison above keeps no outcome, so the first case is run again for its count and its
  // lines. The case that `least` and `line` describe must therefore stay first in its list.
  Outcome first = runCase(cases[0], dir, true);
  EXPECT_GT(first.fastStatements, least) << "the calls run from the forms";
  bool found = false;
  for (const auto& l : first.out) found = found || l == line;
  EXPECT_TRUE(found) << line;
}
}  // namespace

// Computed values from the kept translation of each statement's expression: the numbers of the
// references change every pass, a reference turns negative, fractional or into text, or stands
// glued to other text, and every file gives what the statement loop gives.
TEST(FastLoops, ComputedValuesGiveWhatTheStatementLoopGives) {
  TempDir d;
  std::string dir = d.file("x");
  dir.resize(dir.size() - 2);
  // In the second case n goes from 3 down to -5 in eight passes, so h ends at -1.25. In the glued
  // case a last pass with i = 3 makes the texts "13 + 1" and "30 * 2", while the first pass
  // divides 6 by 0 and goes on because errors are ignored.
  const std::vector<Case> computed = {
      {"a running sum and a product", {"&sv n = 0", "&do i = 1 &to 50", "&sv n = %n% + %i%", "&sv m = %i% * 2.5", "&end",
                                       "after %n% %m%"},
       {"n", "m"}, true},
      {"a value going negative, then fractional",
       {"&sv n = 3", "&do i = 1 &to 8", "&sv n = %n% - 1", "&sv h = %n% / 4", "&end", "after %n% %h%"}, {"n", "h"}, true},
      {"logical results and a reference that turns to text",
       {"&sv w = 1", "&do i = 1 &to 4", "&sv b = %i% > 2", "&sv c = %w% + 1", "&if %i% = 2 &then &sv w = x", "&end",
        "after %b% %c%"},
       {"b", "c"}, true},
      {"glued references and a division by zero ignored",
       {"&severity &error &ignore", "&do i = 0 &to 3", "&sv g = 1%i% + 1", "&sv e = %i%0 * 2", "&sv z = 6 / %i%", "&end",
        "after %g% %e% %z%"},
       {"g", "e", "z"}, true},
      {"a text that is no expression", {"&do i = 1 &to 3", "&sv t = a %i% b", "&end", "after <%t%>"}, {"t"}, true},
  };
  expectWhatTheStatementLoopGives(computed, dir);
  Outcome sum = runCase(computed[0], dir, true);
  // Two assignments and the &END over 50 passes make 150 statements, so the bound of 100 asks for
  // more than two thirds of them to come from the forms.
  EXPECT_GT(sum.fastStatements, 100) << "the computed statements run from the forms";
  bool found = false;
  // The sum of 1 to 50 is 50 * 51 / 2 = 1275, and the last product is 50 * 2.5 = 125.
  for (const auto& l : sum.out) found = found || l == "line after 1275 125";
  EXPECT_TRUE(found);
}

// A &SETVAR whose value is one call of a quiet function or [CALC]: the arguments split as the
// evaluator splits them, failures and results the value cannot hold left to the statement loop
// (with its messages), and every file gives what the statement loop gives.
TEST(FastLoops, FunctionValuesGiveWhatTheStatementLoopGives) {
  TempDir d;
  std::string dir = d.file("x");
  dir.resize(dir.size() - 2);
  // The comma in w reaches the calls through a reference: on the first pass the text after EXTRACT
  // 2 is "x,y,1". The split must therefore work on the text with the values put in, not on the
  // statement as written.
  const std::vector<Case> calls = {
      {"the string functions",
       {"&sv s = abc", "&do i = 1 &to 12", "&sv t = %s%%i%", "&sv u = [SUBSTR %t% 2 3]", "&sv k = [INDEX %t% c]",
        "&sv l = [length %t%]", "&sv m = [CALC %l% * 2]", "&sv v = [upc %t%]", "&end", "after %t% %u% %k% %l% %m% %v%"},
       {"t", "u", "k", "l", "m", "v"}, true},
      {"words and text arguments, commas and tabs",
       {"&sv w = x,y", "&do i = 1 &to 3", "&sv e = [EXTRACT 2 %w%,%i%]", "&sv f = [EXTRACT 3 a\t%w% %i%]",
        "&sv g = [KEYWORD %i%x ax 1x 2x 3x]", "&sv h = [INDEX %w%,%i% ,]", "&end", "after %e% %f% %g% %h%"},
       {"e", "f", "g", "h"}, true},
      {"results with blanks and empty results",
       {"&do i = 1 &to 3", "&sv a = [SUBSTR 'x y' 1]", "&sv b = [SUBSTR ab%i% 9]", "&sv c = [AFTER abc x]", "&end",
        "after <%a%> <%b%> <%c%>"},
       {"a", "b", "c"}, true},
      {"failing calls report with their lines",
       {"&severity &error &ignore", "&do i = 0 &to 2", "&sv a = [SUBSTR abc %i%]", "&sv b = [CALC %i% / 0]",
        "&sv c = [CALC x%i% + 1]", "&sv d = [NOSUCH %i%]", "&sv e = [LENGTH a b c]", "&end", "after %a%"},
       {"a"}, true},
      {"calls glued to text, a nested call",
       {"&do i = 1 &to 3", "&sv a = [LENGTH [SUBSTR abc %i%]]", "&sv b = x[LENGTH %i%]", "&sv c = [LENGTH %i%] y",
        "&sv d = [MOD %i% 2]", "&end", "after %a% %b% <%c%> %d%"},
       {"a", "b", "c", "d"}, true},
  };
  // On the last pass t is abc12: three characters from place 2 are bc1, c stands at 3, the length
  // is 5 and its double 10. The body's six assignments and its &END make 84 statements over 12
  // passes, against the bound of 60.
  expectFormRuns(calls, dir, 60, "line after abc12 bc1 3 5 10 ABC12");
}

// Calls inside the arguments of calls: each inner result takes its place in the outer call's
// argument text, and every file gives what the statement loop gives, also where an inner result
// is empty, holds blanks or commas, fails, or stands glued to text.
TEST(FastLoops, NestedCallsGiveWhatTheStatementLoopGives) {
  TempDir d;
  std::string dir = d.file("x");
  dir.resize(dir.size() - 2);
  // In the code page case \x81 is the first byte of a two-byte Shift JIS character, and "]" can be
  // its second byte, so a bracket right after it may belong to the character instead of closing
  // the call. That file sets the code page back before its last line.
  const std::vector<Case> nested = {
      {"a calc over a length, a substring at a computed place, an index on a substring",
       {"&sv s = abc", "&do i = 1 &to 12", "&sv t = %s%%i%", "&sv m = [CALC [LENGTH %t%] * 2]",
        "&sv u = [SUBSTR %t% [CALC [LENGTH %t%] - 2] 3]", "&sv k = [INDEX [SUBSTR %t% 2 4] c]", "&end",
        "after %t% %m% %u% %k%"},
       {"t", "m", "u", "k"}, true},
      {"three deep, glued to text, a name right before its inner call",
       {"&sv t = abcabc", "&do i = 1 &to 4", "&sv a = [CALC [LENGTH [SUBSTR %t% %i%]] * [INDEX %t% c]]",
        "&sv b = [LENGTH x[LENGTH %i%%i%]y]", "&sv c = [CALC[LENGTH %i%]+1]", "&sv e = [ UPCASE [ SUBSTR %t% %i% 2 ] ]",
        "&end", "after %a% %b% %c% <%e%>"},
       {"a", "b", "c", "e"}, true},
      {"inner results empty, with blanks and with commas",
       {"&severity &error &ignore", "&sv w = a b c", "&do i = 1 &to 3", "&sv a = [EXTRACT 1 [SUBSTR ab%i% 9] x%i%]",
        "&sv b = [EXTRACT 2 [UNQUOTE %w%]]", "&sv c = [EXTRACT 2 [UNQUOTE x,%i%]]", "&sv e = [LENGTH [UNQUOTE %w%]]",
        "&sv g = [LENGTH [SUBSTR ab%i% 9]]", "&end", "after <%a%> %b% %c% %e% %g%"},
       {"a", "b", "c", "e", "g"}, true},
      {"failing inner calls report with their lines",
       {"&severity &error &ignore", "&do i = 0 &to 2", "&sv a = [LENGTH [CALC %i% / 0]]", "&sv b = [LENGTH [NOSUCH %i%]]",
        "&sv c = [SUBSTR abc [CALC x%i%]]", "&sv e = [LENGTH [SUBSTR abc %i%]", "&sv g = [LENGTH [LENGTH %i%]]]", "&end",
        "after %a% %b% %c%"},
       {"a", "b", "c"}, true},
      {"a multibyte code page, whose characters can take a delimiter in",
       {"&severity &error &ignore", "&codepage sjis", "&sv v = \x81", "&do i = 1 &to 3", "&sv a = [LENGTH %v%]",
        "&sv b = [LENGTH [SUBSTR x\x81 1]]", "&sv c = [LENGTH [SUBSTR %v%x %i%]]", "&end", "&codepage iso8859_1",
        "after %a% %b% %c%"},
       {"a", "b", "c"}, true},
      {"names and places the forms leave alone",
       {"&sv f = LENGTH", "&do i = 1 &to 3", "&sv a = [CALC [%f% %i%] + 1]", "&sv b = [LENGTH [SUBSTR abc %i%]] z",
        "&sv c = [LENGTH [,x]]", "&sv e = [LENGTH [[LENGTH x]]]", "&end", "after %a% <%b%> %c% %e%"},
       {"a", "b", "c", "e"}, true},
  };
  // On the last pass t is abc12, so m is 5 * 2 = 10, u starts at place 5 - 2 = 3 and gives c12,
  // and c is second in bc12. Five statements over 12 passes make 60, against the bound of 45.
  expectFormRuns(nested, dir, 45, "line after abc12 10 c12 2");
}
