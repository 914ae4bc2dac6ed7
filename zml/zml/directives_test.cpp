// Directive dispatch, the hidden trace directive, the fault protocol at the dispatcher, and
// the line tokenizer.
#include <gtest/gtest.h>

#include "tests/support/gavtest.h"
#include "zml/zml/directives.h"
#include "zml/zml/symbols.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/stacks.h"
#include "zml/zml/testutil.h"
#include "zml/zml/tokens.h"

namespace {
// Drives the dispatcher with whole statements: run puts the text into zmlcmn(), lets TOKNXT cut
// the first word and returns the status of ZMLDIR, which starts at 9 so that an unwritten status
// shows. Each Directives test calls start first for a fresh interpreter. Results are read from the
// captured messages, the trace switches and the fault block, and the tokenizer is tested on its
// own with lines and positions.
int32_t run(const std::string& statement) {
  auto& c = zmlcmn();
  c.text.line.set(statement);
  c.ints.lineLength = static_cast<int32_t>(statement.size());
  int32_t pos = 1, len = 0, st = 0;
  TOKNXT(c.text.line, c.ints.lineLength, pos, c.text.token, len, st);
  c.ints.tokenLength = len;
  c.ints.tokenPos = pos;
  int32_t status = 9;
  ZMLDIR(status);
  return status;
}
void start() {
  zmlTestStart();
  ZMLINI();
}
// Keeps the text of each captured message and drops the first half of the pair.
std::vector<std::string> texts(const MessageCapture& cap) {
  std::vector<std::string> t;
  for (auto& l : cap.lines()) t.push_back(l.second);
  return t;
}
}  // namespace

TEST(Directives, NamesReachTheirHandlers) {
  start();
  for (const char* s : {"&sv x = 1", "&SV x = 1", "&s x = 1", "&set x = 1", "&SetVar x = 1"})
    EXPECT_EQ(run(s), 0) << s;
  for (const char* s : {"&lv", "&listvar", "&LL", "&lp", "&getpoint", "&pushpoint"}) run(s);
  EXPECT_TRUE(zmlHandlerCalls().empty());  // the point directives have their own handlers
  Chars<32> x;
  int32_t len = 0, found = 0;
  symget(Field::of("x"), x, len, found);
  EXPECT_EQ(x.str(), "1");
  zmlHandlerCalls().clear();
  MessageCapture cap;
  EXPECT_EQ(run("&help"), 0);
  EXPECT_EQ(run("&os"), 0);
  EXPECT_TRUE(zmlHandlerCalls().empty());
  // Two directives ran but only one message came, and it names &HELP, so &os gave none.
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_NE(cap.lines()[0].second.find("&HELP"), std::string::npos);
}

TEST(Directives, UnknownAndAmbiguous) {
  start();
  MessageCapture cap;
  EXPECT_EQ(run("&nosuch a"), -1);
  EXPECT_EQ(run("&T"), -1);
  // Both failures return -1, though the lookup gives 0 for the unknown word and -1 for the
  // ambiguous one; only the text tells them apart. The comparison is exact, including the two
  // blanks after the first colon.
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"ZML ERROR - Unrecognized directive :  &nosuch",
                                                  "ZML ERROR - Ambiguous directive: &T"}));
}

TEST(Directives, ArgumentsPendingFlag) {
  start();
  auto& i = zmlcmn().ints;
  i.argsPending = 1;
  // Shows both sides of kKeepsArgs: &severity leaves the pending arguments in place, &type drops
  // them.
  run("&severity &error &fail");
  EXPECT_EQ(i.argsPending, 1);
  run("&type x");
  EXPECT_EQ(i.argsPending, 0);
}

TEST(Directives, HiddenTraceDirective) {
  start();
  MessageCapture cap;
  EXPECT_EQ(run("&TRACE&"), 0);
  EXPECT_EQ(zmltrc().on[kTrGen], 1);
  EXPECT_EQ(cap.lines().size(), 9u);
  EXPECT_EQ(cap.lines()[0].second, "***    gen .TRUE.");
  // A second bare use switches the general trace off again, which the check of kTrGen below relies
  // on. The capture is cleared afterwards because this statement was itself still traced.
  run("&trace&");
  cap.clear();
  run("&TRACE& src on");
  EXPECT_EQ(zmltrc().on[kTrSrc], 1);
  EXPECT_EQ(zmltrc().on[kTrGen], 0);
  EXPECT_EQ(cap.lines().size(), 9u);
  cap.clear();
  // After DUMP the list of switches is left out, so the first and last captured lines both belong
  // to the dump.
  run("&TRACE& src dump");
  EXPECT_EQ(cap.lines().front().second.substr(0, 23), "***    -> source state ");
  EXPECT_EQ(cap.lines().back().second, "***    <- ------");
  run("&TRACE& src off");
  // gen has no state word: it counts as on when src follows, and src counts as on when the line
  // ends.
  run("&TRACE& gen src");
  EXPECT_EQ(zmltrc().on[kTrGen], 1);
  EXPECT_EQ(zmltrc().on[kTrSrc], 1);
  cap.clear();
  run("&TRACE& bogus");
  EXPECT_TRUE(cap.has("***    ZML directive &TRACE& bogus"));  // the general trace is on
  EXPECT_TRUE(cap.has("Usage: &TRACE& gen str src sym stk fun thr menu iac all on|off|dump"));
  cap.clear();
  run("&KFILE&");
  EXPECT_TRUE(cap.has("ZML file caching (KFILE) is now OFF"));
}

namespace {
int resumed = 0;
// The first call raises the fault, the second finds it set, clears it and counts. 110 has to be
// the resume state in the row of code 53, because ZMLDIR finds the handler again through that
// state.
void suspendingFlush(int32_t& status) {
  auto& f = fltstk();
  if (!f.fault) {
    f.fault = 1;
    f.request = 4;
    f.resume = 110;
    f.subState = 1;
  } else {
    f.fault = 0;
    ++resumed;
  }
  status = 0;
}
}  // namespace

TEST(Directives, SuspendingHandlerGoesThroughTheFaultProtocol) {
  start();
  zmlSetHandler(53, suspendingFlush);
  run("&FLUSHPOINTS");
  auto& f = fltstk();
  EXPECT_EQ(f.fault, 1);
  EXPECT_EQ(f.request, 4);
  // endDirective has put kDirective in place of the handler's 110 and pushed the sub-state 1 and
  // then 110, which makes the two stack entries.
  EXPECT_EQ(f.resume, 105);
  EXPECT_EQ(STKSIZ(f.control), 2);
  int32_t st = 9;
  ZMLDIR(st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(f.fault, 0);
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(f.control, 0);
  f.fault = 1;
  // Any resume state other than kDirective is refused while a fault is pending, before anything is
  // popped.
  f.resume = 101;
  MessageCapture cap;
  EXPECT_EQ(endCode([&] { ZMLDIR(st); }), 0);
  EXPECT_TRUE(cap.has("bad fault return"));
}

TEST(Tokenizer, WordsQuotesMarksAndCommas) {
  Chars<16> tok;
  int32_t pos = 1, len = 0, st = 0;
  // Positions count from 1. The word "a" stands at 3 and leaves pos at 4; the comma only
  // separates, so "b" at 5 leaves pos at 6, one past the end, and the next call answers 1.
  const std::string l = "  a,b";
  TOKNXT(Field::of(l), 5, pos, tok, len, st);
  EXPECT_EQ(st, 2);
  EXPECT_EQ(tok.str(), "a");
  EXPECT_EQ(pos, 4);
  TOKNXT(Field::of(l), 5, pos, tok, len, st);
  EXPECT_EQ(tok.str(), "b");
  EXPECT_EQ(pos, 6);
  TOKNXT(Field::of(l), 5, pos, tok, len, st);
  EXPECT_EQ(st, 1);
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  };
  // Quoted text keeps its quotes, and a doubled quote inside it does not end it. A quote that is
  // not closed runs on to the blank, the marks \1 and \2 are tokens by themselves, and two commas
  // in a row give no empty token.
  const Case cases[] = {
      {"'a b' c", {"'a b'", "c"}},
      {"it''s 'x''y'", {"it", "''", "s", "'x''y'"}},
      {"don't stop", {"don", "'t", "stop"}},
      {"f\1g\2,,h", {"f", "\1", "g", "\2", "h"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    pos = 1;
    std::string s = c.line;
    for (;;) {
      TOKNXT(Field::of(s), static_cast<int32_t>(s.size()), pos, tok, len, st);
      if (st != 2) break;
      got.emplace_back(tok.data(), static_cast<std::size_t>(len));
    }
    EXPECT_EQ(got, c.tokens) << c.line;
  }
  Chars<2> small;
  pos = 1;
  // Four characters do not fit a field of two: status 5, which ZMLTRC answers with its usage
  // message.
  TOKNXT(Field::of("long"), 4, pos, small, len, st);
  EXPECT_EQ(st, 5);
  TokenRecord rec;
  // With these switches the quotes are removed and the doubled one inside becomes a single quote.
  tokscn("'a''b' c", rec, false, true);
  EXPECT_EQ(rec.text, "a'b c");
  TokenRecord open;
  tokscn("\1", open, true, false);
  EXPECT_EQ(open.error, -102);
}

TEST(Directives, EchoedBeforeTheHandlerUnlessItEchoesItself) {
  start();
  // Any mode but 1 lets runEntry echo. Two statements must give exactly two lines, so a directive
  // that echoes itself is not echoed a second time.
  zmlcmn().ints.echoMode = 2;
  MessageCapture cap;
  run("&zmlpath /");
  run("&sv x = 1");
  std::vector<std::string> t;
  for (auto& l : cap.lines()) t.push_back(l.second);
  EXPECT_EQ(t, (std::vector<std::string>{"(thread0001, tty/0) &zmlpath /", "(thread0001, tty/0) &sv x = 1"}));
}
