// Fuzzes the line readers of command input: the base tokeniser (CHRTKN, CHRUNQ, CHRSAN, CHRSDI),
// the line interpreter (LINTRP over lines, DINTRP over a given line) and the formatted-record
// reader, and the command-file channel. Input: a format, a newline, then records (one per line).
#include <string>
#include <vector>

#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/tokens.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {
std::vector<std::string> gLines;
std::size_t gNext = 0;
void reader(Text line, int32_t& status) {
  if (gNext >= gLines.size()) {
    status = 1;
    return;
  }
  Field::set(line, gLines[gNext++]);
  status = 0;
}

void tokens(const std::string& l) {
  std::vector<LineToken> t;
  int32_t st = 0;
  for (int32_t max : {50, -50, 3}) {
    CHRTKN(Field::of(l), max, t, st);
    for (const auto& k : t) {
      Chars<40> out;
      int32_t len = 0;
      CHRUNQ(Field::of(k.text), out, len);
      double v = 0;
      CHRSAN(Field::of(k.text), 0, 1, 0, v, st);
      CHRSAN(Field::of(k.text), static_cast<int32_t>(k.text.size()) + 3, 2, 0, v, st);
      CHRSDI(Field::of(k.text), 0, v, st);
    }
    CHRTKN_NOCOMMA(Field::of(l), max, t, st);
  }
  Chars<80> w;
  int32_t kind = 0, len = 0, iv = 0;
  double dv = 0;
  DINLIN(Field::of(l));
  for (int i = 0; i < 2000; ++i) {
    DINTRP(kind, w, len, iv, dv);
    if (kind == kTokEndOfLine || kind == kTokReadFailed) break;
  }
  Chars<1024> rest;
  DINLIN(Field::of(l));
  DINTRP(kind, w, len, iv, dv);
  DINRST(rest, len, st);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  gLines.clear();
  gNext = 0;
  std::size_t p = 0;
  while (p <= in.size()) {
    std::size_t e = in.find('\n', p);
    if (e == std::string::npos) e = in.size();
    gLines.push_back(in.substr(p, e - p));
    p = e + 1;
  }
  fuzz::run([&] {
    for (const auto& l : gLines) tokens(l);
    // The interpreter reading its lines from the input.
    lntReset();
    lntSetLineReader(reader);
    Chars<80> w;
    int32_t kind = 0, len = 0, iv = 0;
    double dv = 0;
    for (int i = 0; i < 20000; ++i) {
      LINTRP(1, kind, w, len, iv, dv);
      if (kind == kTokReadFailed) break;
    }
    lntSetLineReader(nullptr);
    lntReset();
  });
  // The same bytes as a command file: LINTRP and LINRST take their lines from it.
  fuzz::writeFile("cmd.txt", data, size);
  fuzz::run([] {
    lntReset();
    int32_t st = 0;
    LNTOPN(Field::of("cmd.txt"), st);
    if (st != 0) return;
    Chars<80> w;
    Chars<1024> rest;
    int32_t kind = 0, len = 0, iv = 0;
    double dv = 0;
    for (int i = 0; i < 20000; ++i) {
      LINTRP(i % 3 == 0 ? 0 : 1, kind, w, len, iv, dv);
      if (kind == kTokReadFailed) break;
      if (i % 5 == 4) LINRST(1, rest, len, st);
    }
  });
  fuzz::run([] { LNTCLS(); lntReset(); });
  // The first line as a format, the others as its records.
  if (!gLines.empty()) {
    int32_t i1 = 0;
    float r1 = 0;
    double d1 = 0;
    Chars<20> a;
    std::string s;
    std::vector<int32_t> iv(6);
    std::vector<double> dv(8);
    std::vector<std::string> recs(gLines.begin() + 1, gLines.end());
    std::vector<FormatIn> vals{i1, r1, d1, Text(a), s, iv, dv};
    std::size_t used = 0;
    fuzz::run([&] {
      gvFormatParse(gLines[0], recs, vals, used);
      if (!recs.empty()) gvFormatReadText(recs[0], gLines[0], {i1, d1, Text(a)});
      std::string out;
      gvFormatString(out, gLines[0], {i1, d1, std::string_view("TEXT"), iv, dv});
    });
  }
  return 0;
}
