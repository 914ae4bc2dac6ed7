// The scrambler is its own inverse for every kind; encoded files carry their kind in the header
// and are recognised by extension and first record.
#include "zml/encsys/encsys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gvbase/resets.h"
#include "platform/gvbase/units.h"
#include "base/afile/afile.h"
#include "tests/support/gavtest.h"

namespace {
std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(Scrambler, EveryKindDecodesWhatItEncoded) {
  struct Case {
    int32_t kind;
    std::string plain;
    int32_t encodedLength;
  } cases[] = {
      {1, "&sv a 1", 8},
      {2, "&sv a 1", 10},
      {3, "1234567", 10},          // a record of 7 fills to 10 and comes back as 7
      {3, "", 0},
      {3, "&if %x% = 'a b' &then &type \"yes\" ~", 35},
      {3, "caf\xc3\xa9\ttab", 10},  // bytes outside the printable set pass unchanged
      {2, "abcde", 5},
  };
  for (const auto& c : cases) {
    Chars<1030> f(c.plain);
    int32_t n = static_cast<int32_t>(c.plain.size());
    ENCENC(c.kind, f, n);
    EXPECT_EQ(n, c.encodedLength) << c.plain;
    std::string enc(f.data(), static_cast<std::size_t>(n));
    if (c.kind == 3 && c.plain.size() > 3) {
      EXPECT_EQ(enc.find(c.plain.substr(0, 4)), std::string::npos) << enc;
    }
    EXPECT_EQ(enc.find('\n'), std::string::npos);
    ENCDEC(c.kind, f, n);
    EXPECT_EQ(std::string(f.data(), static_cast<std::size_t>(n)), c.plain) << "kind " << c.kind;
  }
}

TEST(Scrambler, TrailingBlanksLostOnTheWayDoNotMatter) {
  std::string enc = encEncodeLine(3, "ab");  // "ab" and three blanks of fill
  ASSERT_EQ(enc.size(), 5u);
  std::string cut = enc;
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  encDecodeLine(3, cut);
  EXPECT_EQ(cut, "ab");
}

TEST(Scrambler, AnUnknownKindIsFatal) {
  Chars<16> f("abc");
  int32_t n = 3;
  MessageCapture cap;
  EXPECT_NE(endCode([&] { ENCENC(4, f, n); }), -1);
  EXPECT_NE(endCode([&] { ENCDEC(0, f, n); }), -1);
  EXPECT_TRUE(cap.has("Invalid ENCTYP (ENCENC)"));
  EXPECT_TRUE(cap.has("Invalid ENCTYP (ENCDEC)"));
}

class EncodedFiles : public ::testing::Test {
 protected:
  void SetUp() override { gvResetProcessState(); }
  void TearDown() override { gvResetProcessState(); }
  TempDir dir_;
};

TEST_F(EncodedFiles, WrittenReadAndRecognised) {
  std::string plain = dir_.file("layers.zml"), enc = dir_.file("layers.ezf");
  writeLines(plain, {"&args a b", "&type %a%   ", "", "ROADS ARCS"});
  int32_t st = -9;
  ENCFIL(Field::of(plain), Field::of(enc), Field::of("my header"), st);
  ASSERT_EQ(st, 0);
  auto lines = readLines(enc);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(fileBytes(enc).find("ROADS"), std::string::npos);

  Chars<128> head;
  ENCRHD(Field::of(enc), head, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(head.str(), "my header");

  int32_t kind = -1;
  ENCOPN(Field::of(enc), 1, 0, kind, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(kind, 3);
  // The plain extension is plain without a look at the file, even for a file that is not there.
  ENCOPN(Field::of(dir_.file("absent.zml")), 1, 0, kind, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(kind, 0);
  // For menus the encoded extension is ".emf".
  ENCOPN(Field::of(enc), 2, 0, kind, st);
  EXPECT_EQ(kind, 0);

  // Open on a unit: after the header the records decode to the plain ones.
  int32_t unit = 0;
  AOPEN(unit, Field::of(enc), st);
  ASSERT_EQ(st, 0);
  ENCOPN(Field::of(enc), 0, unit, kind, st);
  ASSERT_EQ(st, 0);
  std::vector<std::string> got;
  for (std::string r; gvUnitRead(unit, r) == 0;) {
    encDecodeLine(kind, r);
    got.push_back(r);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"&args a b", "&type %a%", "", "ROADS ARCS"}));
  ENCRWD(unit);
  std::string first;
  ASSERT_EQ(gvUnitRead(unit, first), 0);
  encDecodeLine(kind, first);
  EXPECT_EQ(first, "&args a b");
  ACLOSE(unit);
}

TEST_F(EncodedFiles, BlankHeaderEmptyInputAndFailures) {
  std::string empty = dir_.file("empty.zml"), enc = dir_.file("empty.ezf");
  writeLines(empty, {});
  int32_t st = -9;
  ENCFIL(Field::of(empty), Field::of(enc), Field::of(""), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(readLines(enc).size(), 1u);
  Chars<128> head;
  ENCRHD(Field::of(enc), head, st);
  EXPECT_EQ(head.str().rfind(empty + " ", 0), 0u) << head.str();

  ENCFIL(Field::of(dir_.file("none.zml")), Field::of(enc), Field::of(""), st);
  EXPECT_EQ(st, -1);
  ENCFIL(Field::of(empty), Field::of(dir_.file("no/such/dir.ezf")), Field::of(""), st);
  EXPECT_EQ(st, -2);
  ENCRHD(Field::of(dir_.file("none.ezf")), head, st);
  EXPECT_EQ(st, -1);
  std::string zero = dir_.file("zero.ezf");
  std::ofstream(zero).close();
  ENCRHD(Field::of(zero), head, st);
  EXPECT_EQ(st, -2);

  int32_t kind = 0;
  ENCOPN(Field::of(zero), 1, 0, kind, st);
  EXPECT_EQ(st, -3);
  ENCOPN(Field::of(dir_.file("none.ezf")), 1, 0, kind, st);
  EXPECT_EQ(st, -3);
  // A plain file given the encoded extension: its first record holds no kind digit.
  std::string fake = dir_.file("fake.ezf");
  writeLines(fake, {"&type plain"});
  ENCOPN(Field::of(fake), 1, 0, kind, st);
  EXPECT_EQ(st, -3);
  // A header of another kind.
  std::string seven = dir_.file("seven.ezf");
  writeLines(seven, {encEncodeLine(3, "7 header")});
  ENCOPN(Field::of(seven), 1, 0, kind, st);
  EXPECT_EQ(st, -4);
}

}  // namespace
