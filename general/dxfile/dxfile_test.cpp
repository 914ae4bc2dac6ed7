// The group reader on one drawing in its three saved forms, the edge cases of each form, damaged
// input, the block-store text pairs and the entity collector.
#include "general/dxfile/dxfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/gavtest.h"

namespace {

namespace fs = std::filesystem;

// The kind picks which member of G holds the value and how asciiForm and binaryForm write it out.
enum class V { Text, Real, Int, Chunk };
// One group as the test wants it read back. A chunk's text holds the bare data bytes; the writers
// below put the count in front, so it must not be part of the text.
struct G {
  int32_t code;
  V kind;
  std::string text;  // text value, or the bytes of a chunk's data
  double real = 0;
  int32_t ivalue = 0;
};

// One scratch directory for the whole program, removed when it ends.
fs::path tempDir() {
  // Being a function-local static, the directory is made on the first call and outlives the single
  // tests, so a name used twice replaces the earlier file.
  static TempDir dir;
  return dir.path();
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed out. Binary mode keeps CR LF, control and zero bytes exactly as given.
std::string write(const std::string& name, const std::string& bytes) {
  fs::path p = tempDir() / name;
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

// An ASCII drawing written the way CAD programs write one, independently of the library.
std::string asciiForm(const std::vector<G>& groups, const char* eol) {
  std::string out;
  char buf[64];
  for (const G& g : groups) {
    // Codes are right-aligned in three columns, so 0 becomes "  0" while 1071 simply takes four.
    std::snprintf(buf, sizeof buf, "%3d", g.code);
    out += buf;
    out += eol;
    switch (g.kind) {
      case V::Text: out += g.text; break;
      // Seventeen significant digits are enough to bring any finite double back unchanged, which
      // lets the tests compare reals with plain equality.
      case V::Real: std::snprintf(buf, sizeof buf, "%.17g", g.real); out += buf; break;
      case V::Int: std::snprintf(buf, sizeof buf, "%6d", g.ivalue); out += buf; break;
      case V::Chunk:
        // A chunk line is the byte count as two hex digits and then two digits per byte, so "ABC"
        // becomes 03414243.
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(g.text.size()));
        out += buf;
        // The loop variable is unsigned because a plain char of 0x80 or above may be negative, and
        // would then print as eight hex digits instead of two.
        for (unsigned char c : g.text) std::snprintf(buf, sizeof buf, "%02X", c), out += buf;
        break;
    }
    // The last value gets its line end too, so the text stops exactly at a group boundary and a
    // reader can report a clean end.
    out += eol;
  }
  return out;
}

// Appends the low n bytes of v, least significant first, whatever the byte order of the machine:
// 1071 (0x042F) in two bytes gives 2F 04.
void le(std::string& out, uint64_t v, int n) {
  for (int k = 0; k < n; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}

// A pre-release-13 binary drawing: one-byte codes, 255 escaping codes of 1000 and above.
std::string binaryForm(const std::vector<G>& groups) {
  // The sentinel ends in a zero byte that is pushed separately, because building a string from a
  // literal stops at its first zero. It is 22 bytes in all, which the cut positions in the damage
  // test count on.
  std::string out = "AutoCAD Binary DXF\r\n\x1a";
  out.push_back('\0');
  for (const G& g : groups) {
    // A single byte of 255 announces a two-byte code, so 255 itself has to be escaped as well.
    // Code 1000 is written FF E8 03, code 140 as the one byte 8C.
    if (g.code >= 255) {
      out.push_back(static_cast<char>(255));
      le(out, static_cast<uint16_t>(g.code), 2);
    } else {
      out.push_back(static_cast<char>(g.code));
    }
    // Codes in these ranges are written without anything after them, whatever the group holds: 100
    // falls in 80 to 139 and loses its text. The drawing's 140 and 170 lie just past the end of
    // such a range and keep their values.
    bool noValue = (g.code >= 80 && g.code <= 139) || (g.code >= 150 && g.code <= 169) ||
                   (g.code >= 180 && g.code <= 209) || (g.code >= 240 && g.code <= 999);
    if (noValue) continue;
    switch (g.kind) {
      case V::Text: out += g.text; out.push_back('\0'); break;
      // Copying the bytes into an integer gives the bit pattern without a forbidden pointer cast,
      // and le then fixes the byte order.
      case V::Real: {
        uint64_t bits;
        std::memcpy(&bits, &g.real, 8);
        le(out, bits, 8);
        break;
      }
      // The width must agree with what the reader takes for the same code, or all later groups are
      // read out of step. A negative value wraps to its two's complement first: -2 in two bytes is
      // FE FF.
      case V::Int: le(out, static_cast<uint32_t>(g.ivalue), g.code == 1071 || g.code >= 1080 ? 4 : 2); break;
      // The count is one raw byte here, not hex, so a chunk can hold at most 255 bytes.
      case V::Chunk: out.push_back(static_cast<char>(g.text.size())); out += g.text; break;
    }
  }
  return out;
}

// What one DXREAD returned. The raw field is kept beside the text because a chunk is a count byte
// followed by arbitrary bytes, which are checked by position.
struct Read {
  int32_t code = 0, ivalue = 0, status = 0;
  double real = 0;
  std::string text;
  Chars<255> raw;
};

// Returns the groups read before the first non-zero status; the failing read itself is not stored.
// If the open fails, the list is empty and fault keeps the caller's value, which is why callers
// start it at -1.
std::vector<Read> readAll(const std::string& path, int32_t* fault = nullptr) {
  std::vector<Read> out;
  int32_t ch = 0, st = 0;
  DXOPEN(ch, Field::of(path), st);
  EXPECT_EQ(st, 0) << path;
  if (st != 0) return out;
  // The bound ends the loop even if the reader should never report an end; the drawings passed
  // here are far smaller.
  for (int guard = 0; guard < 10000; ++guard) {
    Read r;
    DXREAD(ch, r.code, r.raw, r.real, r.ivalue, 255, r.status);
    if (r.status != 0) break;
    r.text = r.raw.str();
    out.push_back(r);
  }
  // The fault belongs to the channel, so it is fetched before DXCLOS gives the channel back.
  if (fault) *fault = dxfault(ch);
  DXCLOS(ch);
  return out;
}

// Covers each value kind and the places where the forms differ: a code without a binary value
// (100), escaped codes, a negative two-byte integer, a four-byte integer and a chunk. 0.1 has no
// exact binary form and so shows any loss of digits. The writing test uses the same list.
const std::vector<G> kDrawing = {
    {0, V::Text, "SECTION"},      {2, V::Text, "ENTITIES"},
    {0, V::Text, "LINE"},         {5, V::Text, "1F"},
    {100, V::Text, "AcDbEntity"}, {8, V::Text, "Roads"},
    {62, V::Int, "", 0, 3},       {10, V::Real, "", 1.5},
    {20, V::Real, "", -2.25},     {30, V::Real, "", 0.0},
    {11, V::Real, "", 1e10},      {21, V::Real, "", 0.1},
    {70, V::Int, "", 0, -2},      {140, V::Real, "", 2.5},
    {170, V::Int, "", 0, 4},      {1001, V::Text, "APPNAME"},
    {1000, V::Text, "xdata text"}, {1002, V::Text, "{"},
    {1004, V::Chunk, "ABC"},      {1010, V::Real, "", 7.5},
    {1040, V::Real, "", 0.125},   {1070, V::Int, "", 0, 12},
    {1071, V::Int, "", 0, 123456789}, {1002, V::Text, "}"},
    {0, V::Text, "ENDSEC"},       {0, V::Text, "EOF"},
};

class DxfileTest : public ::testing::Test {
 protected:
  // Runs before each test and frees all channels, so a test that left early on a failed assertion
  // cannot use up channels of the next, and the first open gets channel 1.
  void SetUp() override { DXINIT(); }
};

// The same list goes through LF, CR LF and binary bytes made without the library's writer, so an
// error shared by writer and reader cannot hide.
TEST_F(DxfileTest, OneDrawingInThreeFormsGivesTheSameGroups) {
  struct Form {
    const char* name;
    std::string bytes;
    int32_t binary, crflag;
  } forms[] = {
      {"lf.dxf", asciiForm(kDrawing, "\n"), 0, 0},
      {"crlf.dxf", asciiForm(kDrawing, "\r\n"), 0, 1},
      {"bin.dxf", binaryForm(kDrawing), 1, 0},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    std::string path = write(f.name, f.bytes);
    // Nine is not a valid result for any of these, so an output that DXEXIS leaves unset shows up.
    int32_t release = 9, binary = 9, crflag = 9, st = 9;
    DXEXIS(Field::of(path), release, binary, crflag, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(binary, f.binary);
    EXPECT_EQ(crflag, f.crflag);
    // binaryForm writes one-byte codes, the older form, hence -1; the two-byte form that reports
    // 13 is checked in a test of its own.
    EXPECT_EQ(release, f.binary ? -1 : 0);
    int32_t fault = -1;
    std::vector<Read> got = readAll(path, &fault);
    EXPECT_EQ(fault, kDxEnd);
    ASSERT_EQ(got.size(), kDrawing.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      const G& want = kDrawing[i];
      SCOPED_TRACE("group " + std::to_string(i) + " code " + std::to_string(want.code));
      EXPECT_EQ(got[i].code, want.code);
      switch (want.kind) {
        case V::Text:
          // Code 100 carries no value in the binary form.
          EXPECT_EQ(got[i].text, f.binary && want.code == 100 ? "" : want.text);
          break;
        case V::Real:
          EXPECT_EQ(got[i].real, want.real);
          // A binary real is stored as eight bytes with no text, so the text field must come back
          // blank rather than hold an earlier value.
          if (f.binary) {
            EXPECT_EQ(got[i].text, "");
          }
          break;
        case V::Int: EXPECT_EQ(got[i].ivalue, want.ivalue); break;
        case V::Chunk:
          // The chunk arrives as [count, data]. The literal is split because a hex escape swallows
          // all hex digits that follow, and A, B and C are such digits.
          EXPECT_EQ(std::string(got[i].raw.data(), 4), std::string("\x03" "ABC"));
          break;
      }
    }
  }
}

// Each case states all three outputs, so a value that leaks into the wrong one is caught. Code 62
// sets the integer and leaves the real 0. Code 1080 gives text but integer 0 in ASCII, although
// the binary form delivers it as an integer. A D exponent counts as E: 2.5D1 is 25.
TEST_F(DxfileTest, AsciiValueKinds) {
  struct Case {
    const char* code;
    const char* value;
    int32_t wantCode;
    const char* wantText;
    double wantReal;
    int32_t wantInt;
  } cases[] = {
      {" 10", "1.5", 10, "1.5", 1.5, 0},
      {" 10", "  -3.25E2  ", 10, "-3.25E2", -325.0, 0},
      {" 40", "2.5D1", 40, "2.5D1", 25.0, 0},
      {" 20", "7", 20, "7", 7.0, 0},
      {" 62", "     5", 62, "5", 0, 5},
      {"1071", "123456", 1071, "123456", 0, 123456},
      {"1080", "77", 1080, "77", 0, 0},
      {"  8", "  Layer 1", 8, "Layer 1", 0, 0},
      {"999", "a comment", 999, "a comment", 0, 0},
      {" -1", "name", -1, "name", 0, 0},
      {"        ", "SECTION", 0, "SECTION", 0, 0},  // a blank code field reads as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + "/" + c.value);
    // The tail makes the file long enough for DXEXIS, which refuses very short ones. It is not
    // part of the case, so the checks look at the first group and leave the number of groups open.
    std::string path = write("kind.dxf", std::string(c.code) + "\n" + c.value +
                                             "\n  0\nEOF\n padding to 24 bytes\n");
    std::vector<Read> got = readAll(path);
    ASSERT_GE(got.size(), 1u);
    EXPECT_EQ(got[0].code, c.wantCode);
    EXPECT_EQ(got[0].text, c.wantText);
    EXPECT_EQ(got[0].real, c.wantReal);
    EXPECT_EQ(got[0].ivalue, c.wantInt);
  }
}

// The result is the count byte followed by the data. "05AB" promises five bytes but holds one
// pair, so the count becomes 1 and the data 171 (0xAB). Lower-case digits are accepted.
TEST_F(DxfileTest, AsciiBinaryChunks) {
  struct Case {
    const char* hex;
    std::vector<unsigned char> want;
  } cases[] = {
      {"03414243", {3, 65, 66, 67}},
      {"05AB", {1, 171}},    // the count is cut to the pairs present
      {"00", {0}},
      {"02ab0", {1, 171}},   // an odd digit at the end is not a pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    std::string path = write("chunk.dxf", std::string("1004\n") + c.hex + "\n  0\nEOF\n........\n");
    std::vector<Read> got = readAll(path);
    ASSERT_GE(got.size(), 1u);
    EXPECT_EQ(got[0].code, 1004);
    // Only the expected bytes are compared. They are converted to unsigned char so that 0xAB
    // compares as 171 even where char is signed.
    EXPECT_EQ(std::vector<unsigned char>(got[0].raw.data(), got[0].raw.data() + c.want.size()),
              c.want);
  }
}

// The bytes are put together by hand to reach the widths and lengths that the shared drawing does
// not have.
TEST_F(DxfileTest, BinaryGroups) {
  std::string head = "AutoCAD Binary DXF\r\n\x1a";
  head.push_back('\0');
  std::string body;
  // 1000 is 0x03E8, low byte first after the escape. The text is a separate literal, since the e
  // of "ext" would otherwise be taken as part of the hex escape.
  body += std::string("\xff\xe8\x03", 3) + "ext" + std::string(1, '\0');  // 1000 by escape
  // The letter d is byte 0x64, that is code 100; the next byte must already be read as a new code.
  body += "d";                                                            // 100: no value
  body += std::string("\xff\x2f\x04", 3);                                 // 1071
  // -70000 does not fit in 16 bits, so reading two bytes would give a wrong number and put the
  // stream out of step.
  le(body, static_cast<uint32_t>(-70000), 4);
  body += std::string("\xff\x38\x04", 3);                                 // 1080
  le(body, 99, 4);
  body += std::string(1, '\x3e');                                         // 62, two bytes
  // The bytes FF FF have to be sign-extended to -1, not read as 65535.
  le(body, static_cast<uint16_t>(-1), 2);
  // The field takes 255 of the 300 characters. The reader must still consume the other 45 up to
  // the zero byte, because each x (120) left over would be read as a code.
  body += std::string(1, '\0') + std::string(300, 'x') + std::string(1, '\0');  // long text
  body += std::string(1, '\x08') + "L" + std::string(1, '\0');
  std::vector<Read> got = readAll(write("bin2.dxf", head + body));
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0].code, 1000);
  EXPECT_EQ(got[0].text, "ext");
  EXPECT_EQ(got[1].code, 100);
  EXPECT_EQ(got[1].text, "");
  EXPECT_EQ(got[2].code, 1071);
  EXPECT_EQ(got[2].ivalue, -70000);
  EXPECT_EQ(got[3].code, 1080);
  EXPECT_EQ(got[3].ivalue, 99);
  EXPECT_EQ(got[4].ivalue, -1);
  EXPECT_EQ(got[5].text, std::string(255, 'x'));  // cut, and the stream stays in step
  EXPECT_EQ(got[6].code, 8);
  EXPECT_EQ(got[6].text, "L");
}

TEST_F(DxfileTest, FileCheckReportsReleaseAndRefusals) {
  // The first of the three zero bytes ends the sentinel and the other two form a two-byte code 0,
  // which is how the newer form is told from one-byte codes. This is no complete drawing and is
  // only given to DXEXIS.
  std::string r13 = "AutoCAD Binary DXF\r\n\x1a";
  r13 += std::string(3, '\0');
  r13 += "SECTION";
  int32_t release = 0, binary = 0, crflag = 0, st = 0;
  DXEXIS(Field::of(write("r13.dxf", r13)), release, binary, crflag, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(binary, 1);
  EXPECT_EQ(release, 13);

  MessageCapture cap;
  // Eight bytes that would be a proper ASCII group, yet fewer than the check reads: the file opens
  // but is refused with -2 and a message.
  DXEXIS(Field::of(write("short.dxf", "  0\nEOF\n")), release, binary, crflag, st);
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(cap.has("Error reading DXF file (DXEXIS)"));

  DXEXIS(Field::of((tempDir() / "missing.dxf").string()), release, binary, crflag, st);
  EXPECT_NE(st, 0);
  int32_t ch = 0;
  DXOPEN(ch, Field::of((tempDir() / "missing.dxf").string()), st);
  EXPECT_NE(st, 0);
}

// Channels are handed out lowest first, even for ten opens of the same file. The eleventh fails
// with a message, and a channel closed in the middle is the next one offered.
TEST_F(DxfileTest, ElevenOpensRunOutOfChannels) {
  std::string path = write("many.dxf", asciiForm(kDrawing, "\n"));
  MessageCapture cap;
  std::vector<int32_t> open;
  for (int k = 0; k < 10; ++k) {
    int32_t ch = 0, st = 0;
    DXOPEN(ch, Field::of(path), st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(ch, k + 1);
    open.push_back(ch);
  }
  int32_t ch = 0, st = 0;
  DXOPEN(ch, Field::of(path), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("ERROR -- too many DXF files open."));
  // Index 3 holds channel 4, the only free one after this close.
  DXCLOS(open[3]);
  DXSLOT(ch);
  EXPECT_EQ(ch, 4);
  for (int32_t c : open) DXCLOS(c);
}

// Damaged drawings: every failure is status -1, and the fault tells a clean end from damage.
TEST_F(DxfileTest, DamagedInputStopsWithItsFault) {
  // 40 bytes: the sentinel (22), code and text with its zero (9), code and real (9). Dropping
  // three leaves five of the real's eight bytes, so one group is read first. Keeping 26 ends after
  // "SEC", before any group is complete. An extra FF is an escape without its code.
  std::string bin = binaryForm({{0, V::Text, "SECTION"}, {10, V::Real, "", 1.0}});
  // groupsBefore is the number of sound groups that must still be delivered before the stop. The
  // rows of dots only bring the ASCII files up to the length DXEXIS asks for.
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t groupsBefore;
    int32_t fault;
  } cases[] = {
      {"code not a number", "  0\nSECTION\nabc\nENTITIES\n", 1, kDxMalformed},
      {"code with a point", "  0\nSECTION\n10.5\n1.0\n........\n", 1, kDxMalformed},
      {"missing value line", "  0\nSECTION\n  2\nENTITIES\n 10", 2, kDxTruncated},
      {"real not a number", "  0\nSECTION\n 10\n1.5x\n........\n", 1, kDxMalformed},
      {"real not finite", "  0\nSECTION\n 10\n1e999\n........\n", 1, kDxMalformed},
      {"nan", "  0\nSECTION\n 10\nnan\n........\n", 1, kDxMalformed},
      {"integer too big", "  0\nSECTION\n 62\n99999999999\n........\n", 1, kDxMalformed},
      {"bad chunk digit", "  0\nSECTION\n1004\n02ZZ11\n........\n", 1, kDxMalformed},
      {"clean end", "  0\nSECTION\n  2\nENTITIES\n", 2, kDxEnd},
      {"binary cut in a real", bin.substr(0, bin.size() - 3), 1, kDxTruncated},
      {"binary cut in a text", bin.substr(0, 26), 0, kDxTruncated},
      {"binary cut after escape", bin + "\xff", 2, kDxTruncated},
      {"binary clean end", bin, 2, kDxEnd},
      {"binary nan", binaryForm({{0, V::Text, "SECTION"}, {10, V::Real, "", std::nan("")}}), 1, kDxMalformed},
      {"binary infinity", binaryForm({{0, V::Text, "SECTION"}, {20, V::Real, "", -HUGE_VAL}}), 1, kDxMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t fault = -1;
    std::vector<Read> got = readAll(write("damaged.dxf", c.bytes), &fault);
    EXPECT_EQ(got.size(), c.groupsBefore);
    EXPECT_EQ(fault, c.fault);
  }
}

// DXMWRG turns a group into a code text and a value text, and DXMRDG must give back the same code,
// real and integer. Integers are right-aligned, in six columns for code 62 and in a wider field
// for 1071. Reals come in the shortest exact form, so -0.1 stays "-0.1".
TEST_F(DxfileTest, BlockStorePairsReadBackAsTheyWereRead) {
  struct Case {
    int32_t code;
    const char* text;
    double real;
    int32_t ivalue;
    const char* wantCode;
    const char* wantValue;
  } cases[] = {
      {0, "LINE", 0, 0, "  0", "LINE"},
      {10, "", 1.5, 0, " 10", "1.5"},
      {20, "", -0.1, 0, " 20", "-0.1"},
      {140, "", 2.5, 0, "140", "2.5"},   // a real from a binary drawing has no text
      {62, "", 0, 7, " 62", "     7"},
      {1071, "", 0, -5, "1071", "         -5"},
      {1000, "text  ", 0, 0, "1000", "text"},
      {8, "", 0, 0, "  8", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Chars<80> codeText;
    Chars<256> valueText;
    Chars<255> v(c.text);
    int32_t st = -1;
    DXMWRG(c.code, v, c.real, c.ivalue, 255, codeText, valueText, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(codeText.str(), c.wantCode);
    // Compared from the raw field so that leading blanks count; what follows in the 256-character
    // field is left out.
    EXPECT_EQ(std::string(valueText.data(), std::strlen(c.wantValue)), c.wantValue);
    int32_t code = 0, ivalue = 0;
    double real = 0;
    Chars<255> back;
    DXMRDG(codeText, valueText, code, back, real, ivalue, 255, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(real, c.real);
    EXPECT_EQ(ivalue, c.ivalue);
  }
  // A chunk keeps its bytes through the pair.
  Chars<255> chunk;
  // Set byte by byte: a count of 2, then 00 and AB. A zero byte inside the data must not end the
  // chunk early.
  chunk.c[0] = 2, chunk.c[1] = '\x00', chunk.c[2] = '\xab';
  Chars<80> codeText;
  Chars<256> valueText;
  int32_t st = -1, code = 0, ivalue = 0;
  double real = 0;
  // The length of 3 is the count byte plus two data bytes, and each byte gives two hex digits.
  DXMWRG(1004, chunk, 0.0, 0, 3, codeText, valueText, st);
  EXPECT_EQ(valueText.str(), "0200AB");
  Chars<255> back;
  DXMRDG(codeText, valueText, code, back, real, ivalue, 255, st);
  EXPECT_EQ(std::string(back.data(), 3), std::string("\x02\x00\xab", 3));
}

// Writes the shared drawing with the library itself, once as ASCII and once as binary, and reads
// it back.
TEST_F(DxfileTest, WrittenDrawingsReadBack) {
  for (int32_t binary : {0, 1}) {
    SCOPED_TRACE(binary);
    std::string path = (tempDir() / (binary ? "w.bin.dxf" : "w.dxf")).string();
    int32_t ch = 0, st = 0;
    // Precision -1 asks for the shortest exact reals. A fixed number of decimals could round a
    // value, and the equality check on the reals would then fail.
    DXCREA(ch, Field::of(path), binary, -1, st);
    ASSERT_EQ(st, 0);
    for (const G& g : kDrawing) {
      Chars<255> v;
      int32_t len = 255;
      if (g.kind == V::Chunk) {
        // The binary writer takes the data bytes, the ASCII writer [n, data].
        std::string s = binary ? g.text : std::string(1, static_cast<char>(g.text.size())) + g.text;
        v.set(s);
        // For a chunk the length passed is the exact number of bytes, because blanks and zeros in
        // it are data; other groups pass the whole field width.
        len = static_cast<int32_t>(s.size());
      } else {
        v.set(g.text);
      }
      DXWRIT(ch, g.code, v, g.real, g.ivalue, len, st);
      EXPECT_EQ(st, 0) << g.code;
    }
    // The file is closed before it is read, so that nothing written is still waiting in a buffer.
    DXCLOS(ch);
    std::vector<Read> got = readAll(path);
    ASSERT_EQ(got.size(), kDrawing.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].code, kDrawing[i].code);
      EXPECT_EQ(got[i].real, kDrawing[i].real);
      EXPECT_EQ(got[i].ivalue, kDrawing[i].ivalue);
    }
  }
}

// A call to DXFRD gathers the groups up to the next code 0 and leaves that group's value behind.
// The record therefore describes the entity whose name the previous call returned.
TEST_F(DxfileTest, EntityCollector) {
  std::string path = write("ent.dxf", asciiForm({{0, V::Text, "LINE"},
                                                {8, V::Text, "roads"},
                                                {6, V::Text, "dashed"},
                                                {11, V::Real, "", 4.0},
                                                {21, V::Real, "", 5.0},
                                                {14, V::Real, "", 9.0},
                                                {38, V::Real, "", 12.0},
                                                {62, V::Int, "", 0, 2},
                                                {0, V::Text, "POINT"},
                                                {10, V::Real, "", 1.0},
                                                {0, V::Text, "EOF"}},
                                               "\n"));
  int32_t ch = 0, st = 0;
  DXOPEN(ch, Field::of(path), st);
  ASSERT_EQ(st, 0);
  DXFRD(ch, st);  // up to the first entity's name
  EXPECT_EQ(st, 0);
  EXPECT_EQ(DXFENT.group.str(), "LINE");
  DXFRD(ch, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(DXFENT.group.str(), "POINT");
  EXPECT_EQ(DXFENT.layer.str(), "ROADS");
  EXPECT_EQ(DXFENT.ltype.str(), "DASHED");
  // Codes 11 and 21 belong to the second point, so npts is 2 although the first point was never
  // given and stays 0. Code 14 lies outside 10 to 13 and neither stores its 9.0 nor raises npts.
  EXPECT_EQ(DXFENT.npts, 2);
  EXPECT_EQ(DXFENT.x[0], 0.0);
  EXPECT_EQ(DXFENT.y[0], 0.0);
  EXPECT_EQ(DXFENT.x[1], 4.0);
  EXPECT_EQ(DXFENT.y[1], 5.0);
  EXPECT_EQ(DXFENT.elev, 12.0);
  EXPECT_EQ(DXFENT.color, 2);
  // LINE has no code 51, so this is the reset value, a full circle, and not zero.
  EXPECT_EQ(DXFENT.a51, 360.0);
  DXFRD(ch, st);
  EXPECT_EQ(DXFENT.npts, 1);
  EXPECT_EQ(DXFENT.layer.str(), "");  // reset for every entity
  EXPECT_EQ(DXFENT.group.str(), "EOF");
  // EOF was an ordinary code-0 group for the collector; only the read after it meets the end of
  // the file.
  DXFRD(ch, st);
  EXPECT_EQ(st, -1);
  DXCLOS(ch);
}

}  // namespace

namespace {

// With both header corners the entities at 100 are ignored. With the minimum alone, (-1, -2) is
// widened by (3, 4) and (7, 1) to (-1, -2, 7, 4); the lone x of 50 has no y after it and does not
// count. Without header values the same two points give (3, 1, 7, 4).
TEST_F(DxfileTest, DrawingExtent) {
  struct Case {
    const char* name;
    std::vector<G> groups;
    int32_t status;
    std::array<double, 4> box;
  } cases[] = {
      {"header extents",
       {{0, V::Text, "SECTION"}, {9, V::Text, "$EXTMIN"}, {10, V::Real, "", -1}, {20, V::Real, "", -2},
        {9, V::Text, "$EXTMAX"}, {10, V::Real, "", 5}, {20, V::Real, "", 6},
        {0, V::Text, "ENTITIES"}, {10, V::Real, "", 100}, {20, V::Real, "", 100}},
       0, {-1, -2, 5, 6}},
      // Only the minimum in the header: the entities' points widen the box from it.
      {"entity points",
       {{9, V::Text, "$EXTMIN"}, {10, V::Real, "", -1}, {20, V::Real, "", -2},
        {2, V::Text, "ENTITIES"}, {0, V::Text, "LINE"}, {10, V::Real, "", 3}, {20, V::Real, "", 4},
        {11, V::Real, "", 7}, {21, V::Real, "", 1}, {10, V::Real, "", 50}, {30, V::Real, "", 60},
        {0, V::Text, "EOF"}},
       0, {-1, -2, 7, 4}},
      {"entity points alone",
       {{0, V::Text, "ENTITIES"}, {10, V::Real, "", 3}, {20, V::Real, "", 4}, {11, V::Real, "", 7},
        {21, V::Real, "", 1}, {0, V::Text, "EOF"}},
       0, {3, 1, 7, 4}},
      {"nothing", {{0, V::Text, "SECTION"}, {2, V::Text, "ENTITIES"}, {0, V::Text, "EOF"}}, -1,
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t ch = 0, st = 0;
    DXOPEN(ch, Field::of(write("box.dxf", asciiForm(c.groups, "\n"))), st);
    ASSERT_EQ(st, 0);
    std::array<double, 4> box{};
    DXBOX(ch, box, st);
    DXCLOS(ch);
    EXPECT_EQ(st, c.status);
    // When no extent is found only the status matters; the box is then not compared.
    if (c.status == 0) {
      EXPECT_EQ(box, c.box);
    }
  }
}

// Reals are read as strtod reads their C form (exponent letter e): the same double to the bit,
// or refused where it is no finite number. Hand-picked edges, then generated numbers.
TEST_F(DxfileTest, RealsReadAsStrtodReadsThem) {
  // DXMRDG parses a pair of texts by the ASCII reader's rules, so thousands of numbers can be
  // tried without writing files.
  auto read = [](const std::string& text, double& real) {
    Chars<255> value;
    int32_t code = 0, ivalue = 0, st = 0;
    DXMRDG(Field::of(" 10"), Field::of(text), code, value, real, ivalue, 255, st);
    return st == 0;
  };
  // strtod over the first 24 characters without the blanks, D taken as E; false when the
  // text is no number of the form or the value is not finite.
  auto expected = [](std::string text, double& want) {
    // Leading blanks go first and so do not count towards the 24 characters; trailing blanks are
    // removed after the cut, which may itself end on one.
    std::size_t b = text.find_first_not_of(' ');
    text = b == std::string::npos ? "" : text.substr(b);
    text = text.substr(0, 24);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // A blank value is valid and reads as 0.
    if (text.empty()) {
      want = 0;
      return true;
    }
    // strtod alone accepts too much: it knows "inf", "nan" and hexadecimal, and reads the 1 of
    // "1e". The pattern rules these out first. It is static so that it is built once for the many
    // calls.
    static const std::regex form(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([EeDd][+-]?[0-9]+)?)");
    if (!std::regex_match(text, form)) return false;
    // strtod does not know D as an exponent letter, so 2.5D-3 becomes 2.5e-3.
    for (char& c : text)
      if (c == 'D' || c == 'd') c = 'e';
    char* end = nullptr;
    want = std::strtod(text.c_str(), &end);
    // 1e309 overflows to infinity and is refused, while 1e-400 underflows to a finite value and is
    // accepted.
    return end == text.c_str() + text.size() && std::isfinite(want);
  };
  // A failed assertion returns from this lambda only, so the loops carry on and report further bad
  // texts too.
  auto check = [&](const std::string& text) {
    double got = 0, want = 0;
    bool ok = read(text, got);
    bool valid = expected(text, want);
    ASSERT_EQ(ok, valid) << "'" << text << "'";
    if (ok) {
      // Comparing the bytes tells -0.0 from 0.0, which the == operator treats as equal.
      ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
          << "'" << text << "' read " << got << ", strtod " << want;
    }
  };
  const char* edges[] = {
      "123.5", "-0.0", "0", "-0", "+.5", "5.", "0.1", "0.3", "1e22", "1e23", "-1E-22",
      "1e-23", "9007199254740992", "9007199254740993", "9007199254740993.0", "1234567890123456789",
      "12345678901234567890", "0000000000000000000001.5", "0.000000000000000000001",
      "1.7976931348623157e308", "1.7976931348623159e308", "1e309", "-1e309", "4.9e-324",
      "1e-400", "2.5D-3", "2.5d+3", "  7.25  ", "1.00000000000000000000000009", ".5e1",
      "1.5x", ".", "-", "+", "1e", "1e+", "1.2.3", "1 2", "e5", "0x10", "inf", "nan", "1,5",
      "",     "   ",
  };
  for (const char* e : edges) check(e);
  // A fixed seed gives the same numbers in each run, so a failure can be repeated.
  std::mt19937 rng(26);
  // A plain remainder is used because the results of the standard distributions differ between
  // libraries, while the generator's own sequence is fixed.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // A text can be empty, a bare sign or a lone point, so refusals are tested as well. It can reach
  // 27 characters, past the cut at 24, and an exponent of up to three digits can overflow or
  // underflow.
  for (int k = 0; k < 50000; ++k) {
    std::string t;
    if (char sign = "  -+"[pick(4)]; sign != ' ') t += sign;
    for (int d = pick(10); d > 0; --d) t += static_cast<char>('0' + pick(10));
    if (pick(4) != 0) {
      t += '.';
      for (int d = pick(12); d > 0; --d) t += static_cast<char>('0' + pick(10));
    }
    if (pick(3) == 0) {
      t += "EeDd"[pick(4)];
      if (pick(2) == 0) t += "+-"[pick(2)];
      for (int d = 1 + pick(3); d > 0; --d) t += static_cast<char>('0' + pick(10));
    }
    check(t);
  }
}

// The entity collector reads an ASCII drawing itself unless a group source is installed; read
// through DXREAD by a source it must give the same records, statuses and faults.
void throughDxread(const int32_t& source, int32_t& code, Text value, double& real,
                   int32_t& ivalue, const int32_t& length, int32_t& status) {
  DXREAD(source, code, value, real, ivalue, length, status);
}

// A snapshot of the record and the channel's state after one DXFRD, taken because the next call
// overwrites the shared DXFENT.
struct Collected {
  DxfEntity e;
  int32_t status = 0, fault = 0;
  int64_t where = 0;
};

// Collects until the first failing call, whose record, fault and position are stored too, or until
// the limit. A null source selects the collector's own reading.
std::vector<Collected> collectAll(const std::string& path, DxGroupSource source, int limit = 100) {
  std::vector<Collected> out;
  dxSetGroupSource(source);
  int32_t ch = 0, st = 0;
  DXOPEN(ch, Field::of(path), st);
  EXPECT_EQ(st, 0) << path;
  for (int k = 0; st == 0 && k < limit; ++k) {
    DXFRD(ch, st);
    Collected c;
    c.e = DXFENT;
    c.status = st;
    c.fault = dxfault(ch);
    c.where = dxwhere(ch);
    out.push_back(c);
  }
  DXCLOS(ch);
  // The source is a global setting; without this, later tests would go on reading through it.
  dxSetGroupSource(nullptr);
  return out;
}

// Text fields are compared over their full width, padding included. Members are named one by one,
// so a member added to DxfEntity is compared only once it is added here.
void expectSame(const DxfEntity& a, const DxfEntity& b) {
  EXPECT_EQ(a.group.c, b.group.c);
  EXPECT_EQ(a.text.c, b.text.c);
  EXPECT_EQ(a.name.c, b.name.c);
  EXPECT_EQ(a.layer.c, b.layer.c);
  EXPECT_EQ(a.ltype.c, b.ltype.c);
  EXPECT_EQ(a.style.c, b.style.c);
  EXPECT_EQ(a.handle.c, b.handle.c);
  // Both arrays must list the members in the same order. Comparing them as bytes tells -0.0 from
  // 0.0.
  double ra[] = {a.x[0], a.x[1], a.x[2], a.x[3], a.y[0], a.y[1], a.y[2], a.y[3], a.thick,
                 a.v40, a.v41, a.v42, a.a50, a.a51, a.elev};
  double rb[] = {b.x[0], b.x[1], b.x[2], b.x[3], b.y[0], b.y[1], b.y[2], b.y[3], b.thick,
                 b.v40, b.v41, b.v42, b.a50, b.a51, b.elev};
  EXPECT_EQ(std::memcmp(ra, rb, sizeof ra), 0);
  EXPECT_EQ(a.npts, b.npts);
  EXPECT_EQ(a.color, b.color);
  EXPECT_EQ(a.flags, b.flags);
}

TEST_F(DxfileTest, ResetGivesTheBlankRecord) {
  DxfEntity& e = DXFENT;
  for (Text f : {e.group.span(), e.text.span(), e.name.span(), e.layer.span(), e.ltype.span(),
                 e.style.span(), e.handle.span()})
    Field::set(f, std::string(300, 'q'));
  e.x = {1, 2, 3, 4};
  e.y = {5, 6, 7, 8};
  e.npts = 4;
  e.thick = e.v40 = e.v41 = e.v42 = e.a50 = e.a51 = e.elev = 9;
  // Each number now differs from its default, including a51, so a member that reset skips would
  // fail the comparison with a fresh record.
  e.color = e.flags = 10;
  e.reset();
  expectSame(e, DxfEntity{});
}

// Some hundred kilobytes of entities whose groups end at every place of the reader's blocks,
// their reals in every form (the usual ones and those too long, too exact or too odd for a
// quick reading), then `last` (a damaged group, or nothing) and the end of the drawing.
std::string acrossBlocks(const char* eol, const char* last) {
  const char* reals[] = {"0.0", "-0.0", "5.", ".25", "-.5", "1.25", "-123.456", "7",
                         "12345678901234567890", "0.00000000000000000000001", "9007199254740993",
                         "1.5E3", "+2.5", "  3.5  ", "0.1234567890123456789"};
  std::string s;
  auto group = [&](const char* code, const std::string& value) { s += code + std::string(eol) + value + eol; };
  for (int i = 0; i < 9000; ++i) {
    group("  0", i % 3 == 0 ? "POLYLINE" : "VERTEX");
    // The layer name grows by zero to twelve letters, so entities vary in length and the block
    // boundaries fall at changing places within the groups.
    group("  8", "LAYER" + std::string(static_cast<std::size_t>(i % 13), 'x'));
    for (int k = 0; k < 3; ++k) {
      // Each entity takes the next three of the fifteen texts, so the list starts again after five
      // entities.
      const char* r = reals[(static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(k)) % std::size(reals)];
      group(k == 0 ? " 10" : k == 1 ? " 20" : " 42", r);
    }
    if (i % 7 == 0) group(" 70", std::to_string(i % 65));
  }
  std::string tail(last);
  if (std::string_view(eol) != "\n") {
    // Stepping by two passes the inserted CR LF; a step of one or none would find the new LF again
    // and never finish.
    for (std::size_t at = 0; (at = tail.find('\n', at)) != std::string::npos; at += 2) tail.replace(at, 1, eol);
  }
  // The damaged group goes inside one more entity, so the fault comes after many blocks have been
  // read without trouble.
  s += "  0" + std::string(eol) + "LINE" + eol + tail;
  group("  0", "EOF");
  return s;
}

TEST_F(DxfileTest, EntityCollectorReadsTheDrawingAsDxreadGivesIt) {
  // Holds blanks around values, fields longer than their place, lower-case names to be raised, a
  // signed code, a D exponent, a blank real and an eight-digit code.
  std::string odd = "  0\nLINE\n  8\n  lower layer  \n  6\ndashed\n  7\nstyle name longer than ten\n"
                    "  5\nHANDLEHANDLEHANDLE123\n  1\n" + std::string(300, 't') + "\n  2\nna";
  // The zero byte is pushed on its own, since appending a literal would stop at it.
  odd.push_back('\0');
  odd += "me\n 10\n 1.5 \n 11\n2D3\n+21\n-.5\n 22  \n7\n 62\n  -7\n 70\n 1\n1004\n03414243\n"
         "12345678\nlong code\n999\n  comment  \n  0\nPOINT\n 10\n1\n 40\n\n  0\n  EOF  \n";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a drawing, LF", asciiForm(kDrawing, "\n")},
      {"a drawing, CR LF", asciiForm(kDrawing, "\r\n")},
      {"odd values and codes", odd},
      {"CR LF with CRs in values", "  0\r\nLINE\r\n  8\r\nL1\r\r\n  1\r\ntext\r  \r\n  0\r\nEOF\r\n"},
      {"cut inside a group", "  0\nLINE\n 10\n1.0\n 20\n"},
      {"a real that is not one", "  0\nLINE\n 10\n1.0x\n  0\nEOF\n"},
      {"a code that is not one", "  0\nLINE\n1 0\n1.0\n  0\nEOF\n"},
      {"a bad chunk", "  0\nLINE\n1004\n02ZZ\n  0\nEOF\n"},
      {"no last line end", "  0\nLINE\n  8\nL\n  0\nEOF"},
      {"empty", ""},
      {"a text cut at its field with blanks at the cut",
       "  0\nTEXT\n  1\n" + std::string(253, 'u') + "   tail\n  8\n  a" + std::string(1, '\0') +
           "  b  \n  0\nEOF\n"},
      {"entities across read blocks", acrossBlocks("\n", "")},
      {"entities across read blocks, CR LF", acrossBlocks("\r\n", "")},
      {"a code that is not one after many blocks", acrossBlocks("\n", "1 0\n1.0\n")},
      {"a real that is not one after many blocks", acrossBlocks("\n", " 10\n1.0x\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The added line ends bring even the empty case up to the length DXEXIS needs; without them
    // the open would fail.
    std::string path = write("collect.dxf", c.bytes + std::string(24, '\n'));
    // The same file is read twice, by the collector's own reader and then group by group through
    // DXREAD, whose results are the reference.
    std::vector<Collected> direct = collectAll(path, nullptr, 100000);
    std::vector<Collected> viaDxread = collectAll(path, &throughDxread, 100000);
    ASSERT_EQ(direct.size(), viaDxread.size());
    for (std::size_t k = 0; k < direct.size(); ++k) {
      SCOPED_TRACE("entity " + std::to_string(k));
      expectSame(direct[k].e, viaDxread[k].e);
      EXPECT_EQ(direct[k].status, viaDxread[k].status);
      EXPECT_EQ(direct[k].fault, viaDxread[k].fault);
      // The position must be that of the last group used, not how far a block has been read ahead.
      EXPECT_EQ(direct[k].where, viaDxread[k].where);
    }
  }
}

}  // namespace

// A drawing of a million lines reads through to its end with every group right: the reader keeps
// no per-line state.
TEST_F(DxfileTest, AMillionLineDrawingReadsEveryGroup) {
  TempDir d;
  const int groups = 500000;
  {
    // The inner block closes the stream, so the whole file is on disk before DXOPEN reads it.
    std::ofstream out(d.file("big.dxf"), std::ios::binary);
    // Two lines a group make a million lines. Even groups are reals and odd ones layers, each
    // carrying its number: group 6 is 3.5 and group 7 is "L7", so a lost or repeated group is
    // noticed at once.
    for (int i = 0; i < groups; ++i) {
      if (i % 2 == 0) out << " 10\n" << i / 2 << ".5\n";
      else out << "  8\nL" << i << "\n";
    }
  }
  int32_t ch = 0, st = 0;
  DXOPEN(ch, Field::of(d.file("big.dxf")), st);
  ASSERT_EQ(st, 0);
  int n = 0;
  for (;; ++n) {
    Read r;
    DXREAD(ch, r.code, r.raw, r.real, r.ivalue, 255, r.status);
    if (r.status != 0) break;
    // Halves are exact in binary, so plain equality is right here.
    bool right = n % 2 == 0 ? r.code == 10 && r.real == n / 2 + 0.5
                            : r.code == 8 && r.raw.view() == std::string("L").append(std::to_string(n));
    // FAIL leaves the test at the first wrong group instead of reporting every later one as well.
    if (!right) FAIL() << "group " << n << ": " << r.code << " " << r.raw.view();
  }
  // The loop stops on any failed read, so the count together with the clean-end fault proves that
  // the whole file was read.
  EXPECT_EQ(n, groups);
  EXPECT_EQ(dxfault(ch), kDxEnd);
  DXCLOS(ch);
}
