#include "platform/gvbase/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/gvbase/units.h"

namespace {

std::string written(std::string_view format, std::vector<FormatOut> values) {
  std::vector<std::string> recs;
  int32_t st = gvFormatRecords(format, values, recs);
  if (st != kFmtOk) return "status " + std::to_string(st);
  std::string out;
  for (std::size_t k = 0; k < recs.size(); ++k) out += (k ? "|" : "") + recs[k];
  return out;
}

}  // namespace

TEST(Format, WritesFieldsRightJustifiedWithOverflowAndReuse) {
  const double pts[] = {1.5, 2.25, 1000.0, -0.0004, 3.0, 4.0};
  struct Case {
    const char* format;
    std::vector<FormatOut> values;
    const char* want;  // records joined by '|'
  } cases[] = {
      {"(I5,I6,I4)", {3, 0, 0}, "    3     0   0"},
      {"(I5)", {-42}, "  -42"},
      {"(I3)", {1234}, "***"},
      {"(I2)", {-10}, "**"},
      {"(I6.3)", {7}, "   007"},
      {"(I6.0)", {0}, "      "},
      {"(F5.2)", {0.0}, " 0.00"},
      {"(F7.3)", {12.3456}, " 12.346"},
      {"(F7.3)", {-1.5}, " -1.500"},
      {"(F4.3)", {0.5}, ".500"},         // the leading zero goes when the field is narrow
      {"(F5.3)", {-0.5}, "-.500"},
      {"(F7.3)", {1000.0}, "*******"},  // a table coordinate too large for its field
      {"(F6.3)", {100.0}, "******"},
      {"(F7.3)", {-0.0004}, "  0.000"},  // rounds to zero: no minus sign
      {"(F5.0)", {12.0}, "  12."},
      {"(F10.2)", {1e300}, "**********"},
      {"(E12.4)", {1234.56}, "  0.1235E+04"},
      {"(E10.3)", {-0.000123}, "-0.123E-03"},
      {"(E9.3)", {-0.000123}, "-.123E-03"},
      {"(E12.3E3)", {1.0e-5}, "  0.100E-004"},
      {"(E10.3)", {1.0e150}, " 0.100+151"},  // three exponent digits drop the letter
      {"(E8.3)", {0.0}, ".000E+00"},
      {"(D18.11)", {6378206.4}, " 0.63782064000D+07"},
      {"(3D24.15)", {1.0, -2.0, 0.1},
       "   0.100000000000000D+01  -0.200000000000000D+01   0.100000000000000D+00"},
      {"(A)", {"ROADS"}, "ROADS"},
      {"(A2)", {"LC"}, "LC"},
      {"(A4)", {"LC"}, "  LC"},
      {"(A2)", {"ABCD"}, "AB"},
      {"(3X,A)", {"x"}, "   x"},
      {"(I2,3X)", {5}, " 5"},  // skipped columns at the end are not written
      {"(6X,10F7.3)", {std::span<const double>(pts, 6)},
       "        1.500  2.250*******  0.000  3.000  4.000"},
      {"(2F4.1)", {std::span<const double>(pts, 6)}, " 1.5 2.2|**** 0.0| 3.0 4.0"},
      {"(I3/I3)", {1, 2}, "  1|  2"},
      {"(I3,2/I3)", {1, 2}, "  1||  2"},
      {"(2(I2,A1))", {1, "a", 2, "b"}, " 1a 2b"},
      {"(I1,2(I2))", {1, 2, 3, 4, 5}, "1 2 3| 4 5"},  // reuse from the last top-level group
      {"(I1,2(I2,I1))", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "1 23 45| 67 89"},  // the group's repeat is reused
      {"(I5)", {}, ""},
      {"(4I6,D18.11,4I6,2I3)", {1, 2, 3, 4, 5.0, 6, 7, 8, 9, 10, 11},
       "     1     2     3     4 0.50000000000D+01     6     7     8     9 10 11"},
      {"(12I6)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
       "     1     2     3     4     5     6     7     8     9    10    11    12|    13"},
      {"(6X,4F6.2,I3,I1,A)", {1.0, 2.0, 3.0, 45.0, 2, 1, "MAIN ST"},
       "        1.00  2.00  3.00 45.00  21MAIN ST"},
      {"(I6,I4,3I5,F5.2,A2,F10.2,6F7.3)", {1, 1, 4, 0, 0, 0.0, "LC", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
       "     1   1    4    0    0 0.00LC      0.00  0.000  0.000  0.000  0.000  0.000  0.000"},
      // Bad formats and items of the wrong kind are refused.
      {"I5", {1}, "status -2"},
      {"(I5", {1}, "status -2"},
      {"(Q5)", {1}, "status -2"},
      {"(F5)", {1.0}, "status -2"},
      {"(I5)", {1.0}, "status -2"},
      {"(F5.1)", {1}, "status -2"},
      {"(A)", {1}, "status -2"},
      {"(3X)", {1}, "status -2"},  // no data descriptor to take the value
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.format, c.values), c.want) << c.format;

  int64_t before = gvFormatOverflows();
  EXPECT_EQ(written("(2F7.3)", {1.0, 999.9999}), "  1.000*******");
  EXPECT_EQ(gvFormatOverflows(), before + 1);
}

TEST(Format, ReadsFieldsWithImpliedDecimalsAndBlankRules) {
  struct Case {
    const char* format;
    const char* record;
    double want;
    int32_t status;
  } cases[] = {
      {"(F8.3)", "  12.5  ", 12.5, kFmtOk},
      {"(F8.3)", "   12345", 12.345, kFmtOk},  // no point: last 3 digits are decimals
      {"(F8.3)", "  -12345", -12.345, kFmtOk},
      {"(F8.3)", "12 345  ", 12.345, kFmtOk},  // blanks are ignored
      {"(F8.3)", "        ", 0.0, kFmtOk},
      {"(F8.3)", "", 0.0, kFmtOk},  // a short record reads as blanks
      {"(F8.3)", " 1.5E2  ", 150.0, kFmtOk},
      {"(F8.3)", " 1.5D-1 ", 0.15, kFmtOk},
      {"(F8.3)", "  15+2  ", 1.5, kFmtOk},  // exponent without its letter; 15 is 0.015
      {"(F8.0)", "     123", 123.0, kFmtOk},
      {"(D24.15)", "   0.100000000000000D+01", 1.0, kFmtOk},
      {"(E12.4)", "  0.1235E+04", 1235.0, kFmtOk},
      {"(F8.3)", "  12.x  ", 0.0, kFmtData},
      {"(F8.3)", "  - ", 0.0, kFmtData},
      {"(F8.3)", "  1.5E  ", 0.0, kFmtData},
      {"(10X,F5.1)", "0123456789 12.5", 12.5, kFmtOk},
      {"(47X,F3.0)", "99999999999999999999999999999999999999999999999 12", 12.0, kFmtOk},
      {"(F10.3)", " - 1.5E 2 ", -150.0, kFmtOk},  // blanks inside the sign and exponent too
      {"(F10.3)", " 1.5E- 2  ", 0.015, kFmtOk},
      {"(F8.3)", "\t12.5\t  ", 12.5, kFmtOk},
      {"(F8.3)", " 1.5E+  ", 0.0, kFmtData},
      {"(F8.3)", " 1.5E2x ", 0.0, kFmtData},
      {"(F8.3)", " 1.2.3  ", 0.0, kFmtData},
      {"(F8.3)", " 1.5E999", HUGE_VAL, kFmtOk},  // out of range: strtod's infinity
      // A field wider than most, its digits spread over it.
      {"(F80.2)", "                                  1   2   3   4   5   6   7   8   9   0  .  2  5",
       1234567890.25, kFmtOk},
  };
  for (const auto& c : cases) {
    double v = -99.0;
    int32_t st = gvFormatReadText(c.record, c.format, {v});
    EXPECT_EQ(st, c.status) << c.format << " [" << c.record << "]";
    if (st == kFmtOk) {
      EXPECT_DOUBLE_EQ(v, c.want) << c.format << " [" << c.record << "]";
    }
  }

  struct IntCase {
    const char* format;
    const char* record;
    int32_t want;
    int32_t status;
  } ints[] = {
      {"(I5)", "   42", 42, kFmtOk},     {"(I5)", "  -42", -42, kFmtOk},
      {"(I5)", "4 2  ", 42, kFmtOk},     {"(I5)", "", 0, kFmtOk},
      {"(I5)", " 4.2 ", 0, kFmtData},    {"(I5)", "  abc", 0, kFmtData},
      {"(I5)", "  +  ", 0, kFmtData},    {"(I12)", "  9999999999", 0, kFmtData},
      {"(I12)", " -2147483648", INT32_MIN, kFmtOk},
      {"(10X,I5,10X,I5)", "          ", 0, kFmtOk},
      {"(I6)", " -  42", -42, kFmtOk},   {"(I11)", " 2147483647", INT32_MAX, kFmtOk},
      {"(I11)", " 2147483648", 0, kFmtData}, {"(I5)", "\t 7\t ", 7, kFmtOk},
      {"(I5)", "  -  ", 0, kFmtData},
  };
  for (const auto& c : ints) {
    int32_t v = -99;
    int32_t st = gvFormatReadText(c.record, c.format, {v});
    EXPECT_EQ(st, c.status) << c.format << " [" << c.record << "]";
    if (st == kFmtOk) {
      EXPECT_EQ(v, c.want) << c.format << " [" << c.record << "]";
    }
  }
}

TEST(Format, ReadsTextsIntoFieldsAndStrings) {
  Chars<6> f6;
  Chars<20> f20;
  std::string s;
  ASSERT_EQ(gvFormatReadText("ROADSMAINSTREETSOFTHETOWN", "(A20)", {f20.span()}), kFmtOk);
  EXPECT_EQ(f20.str(), "ROADSMAINSTREETSOFTH");
  ASSERT_EQ(gvFormatReadText("ROADSMAIN", "(A)", {f6.span()}), kFmtOk);
  EXPECT_EQ(f6.str(), "ROADSM");
  ASSERT_EQ(gvFormatReadText("ROADSMAIN", "(A9)", {f6.span()}), kFmtOk);
  EXPECT_EQ(f6.str(), "DSMAIN");  // a narrower item keeps the rightmost columns
  ASSERT_EQ(gvFormatReadText("AB", "(A4)", {f6.span()}), kFmtOk);
  EXPECT_EQ(f6.str(), "AB");
  ASSERT_EQ(gvFormatReadText("  header line  ", "(A)", {s}), kFmtOk);
  EXPECT_EQ(s, "  header line  ");
  int32_t n = 0;
  ASSERT_EQ(gvFormatReadText("    3LAYER", "(I5,A)", {n, s}), kFmtOk);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(s, "LAYER");
  EXPECT_EQ(gvFormatReadText("1", "(A)", {n}), kFmtBadFormat);
  EXPECT_EQ(gvFormatReadText("1", "(I1)", {s}), kFmtBadFormat);
}

TEST(Format, ReadOverSeveralRecordsReusesTheFormat) {
  // Ten border numbers over lines of five points; the rest of a line after the list is skipped.
  std::vector<std::string> recs = {"   1.000   2.000   3.000   4.000   5.000   6.000   7.000   8.000   9.000  10.000",
                                   "  11.000  12.000  99.000", "next"};
  std::vector<double> v(12);
  std::size_t used = 0;
  ASSERT_EQ(gvFormatParse("(10F8.3)", recs, std::vector<FormatIn>{std::span<double>(v)}, used), kFmtOk);
  EXPECT_EQ(used, 2u);
  for (int k = 0; k < 12; ++k) EXPECT_DOUBLE_EQ(v[static_cast<std::size_t>(k)], k + 1.0);

  // Control point: two lines per point through "/" and columns beyond the record.
  std::vector<std::string> cp = {"       12345678 2.00000" + std::string(31, ' ') + "   500000.12345678",
                                  std::string(54, ' ') + "  4000000.50000000"};
  double tx = 0, ty = 0, mx = 0, my = 0;
  ASSERT_EQ(gvFormatParse("(7X,2F8.3,31X,F19.8/54X,F19.8)", cp,
                          std::vector<FormatIn>{tx, ty, mx, my}, used),
            kFmtOk);
  EXPECT_DOUBLE_EQ(tx, 12345.678);
  EXPECT_DOUBLE_EQ(ty, 2.0);
  EXPECT_DOUBLE_EQ(mx, 500000.12345678);
  EXPECT_DOUBLE_EQ(my, 4000000.5);

  // Reading reuses the last top-level group on each further record.
  std::vector<std::string> grouped = {"9 1 2", " 3 4", " 5"};
  std::vector<int32_t> gv(5);
  ASSERT_EQ(gvFormatParse("(I1,2(I2))", grouped, std::vector<FormatIn>{std::span<int32_t>(gv)}, used), kFmtOk);
  EXPECT_EQ(gv, (std::vector<int32_t>{9, 1, 2, 3, 4}));
  EXPECT_EQ(used, 2u);

  // Running out of records is the end of file, not a silent zero.
  std::vector<std::string> one = {"    1    2"};
  std::vector<int32_t> iv(3);
  EXPECT_EQ(gvFormatParse("(2I5)", one, std::vector<FormatIn>{std::span<int32_t>(iv)}, used), kFmtEnd);
  EXPECT_EQ(gvFormatParse("(I5)", {}, std::vector<FormatIn>{iv[0]}, used), kFmtEnd);
  int32_t a = 0;
  EXPECT_EQ(gvFormatReadText("1 2", "(I1/I1)", {a, a}), kFmtEnd);
}

TEST(Format, InternalWriteIntoAField) {
  Chars<10> f;
  ASSERT_EQ(gvFormatWriteText(f, "(I5)", {42}), kFmtOk);
  EXPECT_EQ(std::string(f.data(), 10), "   42     ");
  EXPECT_EQ(gvFormatWriteText(f, "(I11)", {42}), kFmtData);
  EXPECT_EQ(gvFormatWriteText(f, "(I2/I2)", {1, 2}), kFmtData);
  std::string s;
  ASSERT_EQ(gvFormatString(s, "(2I3)", {1, 2, 3}), kFmtOk);
  EXPECT_EQ(s, "  1  2\n  3");
}

// F fields round the exact binary value as printf's %.*f does: halfway-looking decimals, values
// near a field's width and a spread of magnitudes, written again and again (formats are kept
// parsed between calls).
TEST(Format, FixedFieldsRoundAsPrintfDoes) {
  std::vector<double> values = {0.125, 0.375, 2.675, 1.005, -1.005, 0.5, 1.5, 2.5, -2.5, 999.995,
                                9999.995, 99999999.995, 1e-9, -1e-9, 123456.789, 0.0449999999};
  uint64_t seed = 12345;
  for (int k = 0; k < 2000; ++k) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    double mant = static_cast<double>(seed >> 11) / static_cast<double>(1ull << 53);
    values.push_back((k % 2 ? -1 : 1) * mant * std::pow(10.0, k % 12 - 4));
  }
  for (int d : {0, 2, 3, 6}) {
    std::string format = "(F40." + std::to_string(d) + ")";
    for (double v : values) {
      char want[80];
      std::snprintf(want, sizeof want, "%.*f", d, v);
      std::string w = want;
      if (d == 0) w += '.';
      if (w[0] == '-' && w.find_first_of("123456789") == std::string::npos) w.erase(0, 1);
      w.insert(0, 40 - w.size(), ' ');
      ASSERT_EQ(written(format, {v}), w) << v << " " << format;
    }
  }
}

// F fields read the value strtod gives the same digits, beyond the double's range too.
TEST(Format, RealFieldsReadAsStrtodDoes) {
  const char* texts[] = {"0.1", "2.675", "-1.005", "123456789012345678901234567890", "1.7976931348623157E308",
                         "1.8E308", "-1.8D308", "4.9E-324", "2.4E-324", "1E-400", "0.30000000000000004",
                         "9007199254740993", "-0.0"};
  for (const char* t : texts) {
    std::string c(t);
    for (char& ch : c)
      if (ch == 'D') ch = 'E';
    double want = std::strtod(c.c_str(), nullptr), got = 7;
    ASSERT_EQ(gvFormatReadText(t, "(F40.0)", {got}), kFmtOk) << t;
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t << " " << got << " " << want;
  }
}

// A format refused part way through the list leaves the caller's records as they were.
TEST(Format, RefusedFormatKeepsTheRecordsAlreadyListed) {
  std::vector<std::string> recs = {"kept"};
  std::vector<FormatOut> values = {1, 2, 3.0};
  EXPECT_EQ(gvFormatRecords("(I2/I2/I2)", values, recs), kFmtBadFormat);
  EXPECT_EQ(recs, std::vector<std::string>{"kept"});
  EXPECT_EQ(gvFormatRecords("(I2/I2/F4.1)", values, recs), kFmtOk);
  EXPECT_EQ(recs, (std::vector<std::string>{"kept", " 1", " 2", " 3.0"}));
}

// Records written one after another on a unit open for update land in order over those after the
// one read, and every write after a read or a rewind takes up the stream where the records are.
TEST(Format, UnitWritesAfterReadsOnAnUpdatedFile) {
  std::string path = (std::filesystem::temp_directory_path() / "gav_format_update.txt").string();
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("one\ntwo\nthree\n", f);
    std::fclose(f);
  }
  int32_t unit = 0, st = 0;
  LUNGET(unit, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(gvUnitOpen(unit, path, UnitOpen::Append), 0);
  ASSERT_EQ(gvFormatWrite(unit, "(A)", {"four"}), kFmtOk);
  gvUnitRewind(unit);
  std::string rec;
  ASSERT_EQ(gvUnitRead(unit, rec), 0);
  EXPECT_EQ(rec, "one");
  for (const char* r : {"ONE", "TWO", "SIX"}) ASSERT_EQ(gvFormatWrite(unit, "(A)", {r}), kFmtOk);
  gvUnitRewind(unit);
  ASSERT_EQ(gvFormatWrite(unit, "(A)", {"000"}), kFmtOk);
  gvUnitClose(unit);
  LUNGIV(unit);
  std::FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[64] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "000\nONE\nTWO\nSIX\nur\n");  // over "two", "three", "four"
  std::remove(path.c_str());
}

TEST(Format, UnitReadAndWriteRoundTrip) {
  std::string path = (std::filesystem::temp_directory_path() / "gav_format_test.txt").string();
  int32_t unit = 0, st = 0;
  LUNGET(unit, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(gvUnitOpen(unit, path, UnitOpen::New), 0);
  const double pts[] = {0.5, 0.25, 1.75, 2.0, 3.125, 4.5};
  ASSERT_EQ(gvFormatWrite(unit, "(I5)", {3}), kFmtOk);
  ASSERT_EQ(gvFormatWrite(unit, "(4F8.3)", {std::vector<double>(pts, pts + 6)}), kFmtOk);
  gvUnitClose(unit);

  ASSERT_EQ(gvUnitOpen(unit, path, UnitOpen::Old), 0);
  int32_t n = 0;
  ASSERT_EQ(gvFormatRead(unit, "(I5)", {n}), kFmtOk);
  EXPECT_EQ(n, 3);
  std::vector<double> back(6);
  ASSERT_EQ(gvFormatRead(unit, "(4F8.3)", {back}), kFmtOk);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(back[k], pts[k]);
  EXPECT_EQ(gvFormatRead(unit, "(I5)", {n}), kFmtEnd);
  gvUnitClose(unit);
  EXPECT_EQ(gvFormatRead(unit, "(I5)", {n}), kFmtData);  // unit no longer open
  EXPECT_EQ(gvFormatWrite(unit, "(I5)", {n}), kFmtData);
  LUNGIV(unit);
  std::remove(path.c_str());
}
