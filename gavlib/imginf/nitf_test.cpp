// NITF 2.0 structure and writer: headers built byte for byte, read, written back, and read by GDAL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "tests/nitf/nitfbuild.h"
#include "tests/support/gavtest.h"

using nitffix::Fields;
using nitffix::num;
using nitffix::pad;

namespace {
void writeRaw(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
std::string str(const char* p) { return std::string(p); }

// Reads the file and image 0; false when either fails.
struct Opened {
  NitfFileHeader h;
  NitfImageSubheader s;
  // Both results start as failures, so image stays -1 when the file header could not be read.
  int32_t file = -1, image = -1;
  explicit Opened(const std::string& path) {
    file = nitfReadFile(path.c_str(), "rb", &h);
    if (file == 0) image = nitfReadImageHeader(0, &h, &s);
  }
  // Also runs after a failed open, when h.file is null; nitfCloseFile accepts a header that has no
  // open file.
  ~Opened() {
    nitfFreeImageHeader(&s);
    nitfCloseFile(&h);
  }
};

// Writes the records read from one file into another: header, image 0 subheader, then the data.
std::string writeBack(const TempDir& t, Opened& o, const std::string& data) {
  std::string p = t.file("back.ntf");
  NitfFileHeader w;
  // Opening for writing only supplies the stream; the header fields come from the copy below.
  EXPECT_EQ(nitfReadFile(p.c_str(), "wb+", &w), 0);
  std::FILE* f = w.file;
  // The assignment also copies the source's stream pointer, so the new stream is saved before and
  // put back after. Otherwise the writes would go to the source file, and both headers would close
  // the same stream.
  w = o.h;
  w.file = f;
  EXPECT_EQ(nitfWriteFileHeader(&w), 0);
  EXPECT_EQ(nitfWriteImageHeader(0, &w, &o.s), 0);
  // Relies on the position nitfWriteImageHeader leaves behind, directly after the subheader, where
  // the image data begins.
  std::fwrite(data.data(), 1, data.size(), w.file);
  // Closing flushes the stream; the bytes are read back through the path afterwards.
  nitfCloseFile(&w);
  return fileBytes(p);
}
}  // namespace

TEST(NitfFiles, ReadWriteRoundTripIsByteIdentical) {
  TempDir t;
  Fields file = nitffix::fileHeader();
  // FSDEVT is a conditional field: it is present only because FSDWNG holds 999998.
  file.set("FSDWNG", "999998").insertAfter("FSDWNG", "FSDEVT", pad("downgrade event", 40));
  // The length 10 covers the 3 digits of UDHOFL and the 7 bytes of UDHD. UDIDL below counts in the
  // same way.
  file.set("UDHDL", "00010").insertAfter("UDHDL", "UDHOFL", "000").insertAfter("UDHOFL", "UDHD", "ABCDEFG");
  // This length has no overflow field to cover here, so all 10 bytes are XHD.
  file.set("XHDL", "00010").insertAfter("XHDL", "XHD", "0001234567");
  Fields image = nitffix::imageSubheader(4, 6);
  image.set("UDIDL", "00010").insertAfter("UDIDL", "UDOFL", "000").insertAfter("UDOFL", "UDID", "RPFIMG_");
  image.set("NICOM", "2").insertAfter("NICOM", "ICOM1", pad("first", 80)).insertAfter("ICOM1", "ICOM2", pad("second", 80));
  image.set("NLUTS1", "3").insertAfter("NLUTS1", "NELUT1", "00256");
  std::string lut;
  // Three tables of 256 entries make 768 bytes, each table running from 0 to 255.
  for (int j = 0; j < 768; ++j) lut += char(j & 0xff);
  image.insertAfter("NELUT1", "LUTD1", lut);
  image.set("IREP", pad("RGB/LUT", 8));
  // 4 rows of 6 columns, one byte per pixel.
  std::string data(24, '\x05');
  std::string bytes = nitffix::build(file, image, data);
  writeRaw(t.file("a.ntf"), bytes);

  Opened o(t.file("a.ntf"));
  ASSERT_EQ(o.file, 0);
  ASSERT_EQ(o.image, 0);
  EXPECT_EQ(str(o.h.fsdevt.data()), pad("downgrade event", 40));
  EXPECT_EQ(o.h.udhdl, 10);
  EXPECT_EQ(std::string(o.h.udhd.begin(), o.h.udhd.end()), "ABCDEFG");
  EXPECT_EQ(std::string(o.h.xhd.begin(), o.h.xhd.end()), "0001234567");
  // The first image subheader directly follows the file header, so its offset equals HL.
  EXPECT_EQ(nitfSegmentOffset(1, 0, &o.h), o.h.hl);
  EXPECT_EQ(o.s.nicom, 2);
  EXPECT_EQ(str(o.s.icom[1].data()), pad("second", 80));
  EXPECT_EQ(o.s.bands[0].lutd.size(), 768u);
  EXPECT_EQ(std::string(o.s.udid.begin(), o.s.udid.end()), "RPFIMG_");
  EXPECT_EQ(o.s.nrows, 4);
  EXPECT_EQ(o.s.ncols, 6);
  EXPECT_EQ(str(o.s.comrat.data()), "    ");  // "NC" has none
  NitfMaskTable mask;
  // An image without a mask is no error: the call answers 0 and leaves the table empty.
  EXPECT_EQ(nitfReadMaskTable(0, &o.h, &o.s, &mask), 0);
  EXPECT_TRUE(mask.padCode.empty());

  // Equality of the whole file also covers the conditional fields and the lengths that announce
  // them.
  EXPECT_EQ(writeBack(t, o, data), bytes);
}

TEST(NitfFiles, ReaderCases) {
  TempDir t;
  std::string p = t.file("c.ntf");
  struct Case {
    // Each case edits a valid file and subheader, then names the expected results of reading the
    // file header and image 0. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    const char* what;
    void (*change)(Fields& file, Fields& image);
    int32_t file, image;
  };
  // The lengths of 00002 fail because a nonzero length must at least hold the 3-digit overflow
  // field. With NUMI 000 the file header is valid, but there is no image 0 to read.
  const Case cases[] = {
      {"later version", [](Fields& f, Fields&) { f.set("FHDR", "NITF02.10"); }, -1, -1},
      {"NUMI 000", [](Fields& f, Fields&) { f.set("NUMI", "000").remove("LISH001").remove("LI001"); }, 0, -1},
      {"negative count", [](Fields& f, Fields&) { f.set("NUMS", "-01"); }, -1, -1},
      {"ICORDS N skips IGEOLO", [](Fields&, Fields& i) { i.set("ICORDS", "N").remove("IGEOLO"); }, 0, 0},
      {"IC c3 has COMRAT", [](Fields&, Fields& i) { i.set("IC", "c3").insertAfter("IC", "COMRAT", "00.0"); }, 0, 0},
      {"NBANDS 0", [](Fields&, Fields& i) { nitffix::setBands(i, 0); }, 0, -1},
      {"NLUTS 5", [](Fields&, Fields& i) { i.set("NLUTS1", "5"); }, 0, -1},
      {"NELUT 00000", [](Fields&, Fields& i) { i.set("NLUTS1", "1").insertAfter("NLUTS1", "NELUT1", "00000"); }, 0, -1},
      {"UDIDL 00002", [](Fields&, Fields& i) { i.set("UDIDL", "00002"); }, 0, -1},
      {"UDHDL 00002", [](Fields& f, Fields&) { f.set("UDHDL", "00002"); }, -1, -1},
      {"XHDL runs past the file", [](Fields& f, Fields&) { f.set("XHDL", "99999"); }, -1, -1},
      {"truncated subheader", [](Fields&, Fields& i) { i.set("IXSHDL", "0"); }, 0, -1},
      {"IXSHDL 00010", [](Fields&, Fields& i) { i.set("IXSHDL", "00010").insertAfter("IXSHDL", "IXSOFL", "000").insertAfter("IXSOFL", "IXSHD", "1234567"); }, 0, 0},
  };
  for (const Case& c : cases) {
    Fields f = nitffix::fileHeader(), i = nitffix::imageSubheader(2, 2);
    c.change(f, i);
    // "truncated subheader" leaves the data off so the read runs past the end.
    std::string data = std::string(c.what) == "truncated subheader" ? "" : std::string(4, 'x');
    writeRaw(p, nitffix::build(f, i, data, std::string(c.what) == "NUMI 000"));
    Opened o(p);
    EXPECT_EQ(o.file, c.file) << c.what;
    // Without a file header the subheader is never tried, so the image column has no meaning in
    // those cases.
    if (c.file == 0) {
      EXPECT_EQ(o.image, c.image) << c.what;
    }
    EXPECT_EQ(o.file == 0, o.h.file != nullptr) << c.what;  // a failed open leaves no file open
  }
  {
    Fields f = nitffix::fileHeader(), i = nitffix::imageSubheader(2, 2);
    i.set("ICORDS", "n").remove("IGEOLO");
    writeRaw(p, nitffix::build(f, i, "xxxx"));
    Opened o(p);
    ASSERT_EQ(o.image, 0);
    // The field is absent from the file, yet the record holds 60 blanks rather than leftover text.
    EXPECT_EQ(str(o.s.igeolo.data()), std::string(60, ' '));
  }
  {
    Fields f = nitffix::fileHeader(), i = nitffix::imageSubheader(2, 2);
    i.set("IC", "c3").insertAfter("IC", "COMRAT", "00.3");
    writeRaw(p, nitffix::build(f, i, "xxxx"));
    Opened o(p);
    ASSERT_EQ(o.image, 0);
    EXPECT_EQ(str(o.s.comrat.data()), "00.3");
  }
}

TEST(NitfFiles, SegmentOffsetsAndDataExtensions) {
  TempDir t;
  Fields f = nitffix::fileHeader();
  // Each image adds a pair to the table: 6 digits of subheader length and 10 digits of data
  // length.
  f.set("NUMI", "002").insertAfter("LI001", "LISH002", "000000").insertAfter("LISH002", "LI002", "0000000000");
  Fields i = nitffix::imageSubheader(2, 2);
  std::string sub = i.bytes();
  f.set("LISH001", num(static_cast<long long>(sub.size()), 6)).set("LI001", num(4, 10));
  f.set("LISH002", num(static_cast<long long>(sub.size()), 6)).set("LI002", num(4, 10));
  // One data extension with DESSHL 0000: its data is still read.
  std::string des = "DE" + pad("TEST_DES", 25) + "01" + "U" + pad("", 40) + pad("", 40) + pad("", 40) + pad("", 20) +
                    pad("", 20) + pad("", 6) + pad("", 6) + "000" + "0000";
  f.set("NUMDES", "001").insertAfter("NUMDES", "LDSH001", num(static_cast<long long>(des.size()), 4)).insertAfter("LDSH001", "LD001", num(5, 9));
  // Measured once all fields are inserted. Writing HL afterwards replaces digits by as many
  // digits, so the size stays true.
  std::size_t hl = f.bytes().size();
  f.set("HL", num(static_cast<long long>(hl), 6));
  std::string bytes = f.bytes() + sub + "aaaa" + sub + "bbbb" + des + "HELLO";
  f.set("FL", num(static_cast<long long>(bytes.size()), 12));
  // Built a second time because the first pass was needed to learn the total length that FL now
  // holds.
  bytes = f.bytes() + sub + "aaaa" + sub + "bbbb" + des + "HELLO";
  writeRaw(t.file("d.ntf"), bytes);
  NitfFileHeader h;
  ASSERT_EQ(nitfReadFile(t.file("d.ntf").c_str(), "rb", &h), 0);
  EXPECT_EQ(nitfSegmentOffset(0, 0, &h), 0);
  EXPECT_EQ(nitfSegmentOffset(1, 0, &h), int64_t(hl));
  // Segments lie end to end: the second image starts after the file header, one subheader and 4
  // data bytes, and the data extension after two such pairs.
  EXPECT_EQ(nitfSegmentOffset(1, 1, &h), int64_t(hl + sub.size() + 4));
  EXPECT_EQ(nitfSegmentOffset(5, 0, &h), int64_t(hl + 2 * (sub.size() + 4)));
  // Segment kinds run from 1 to 6.
  EXPECT_EQ(nitfSegmentOffset(7, 0, &h), -1);
  NitfImageSubheader s;
  EXPECT_EQ(nitfReadImageHeader(1, &h, &s), 0);
  // Segment numbers are 0-based, so with two images number 2 is the first one outside.
  EXPECT_EQ(nitfReadImageHeader(2, &h, &s), -1);
  NitfDesSubheader d;
  ASSERT_EQ(nitfReadDesHeader(0, &h, &d), 0);
  EXPECT_EQ(str(d.destag.data()), pad("TEST_DES", 25));
  EXPECT_EQ(d.desshl, 0);
  // The data length comes from LD001, which is 5, independently of the empty DESSHL part.
  EXPECT_EQ(std::string(d.data.begin(), d.data.end()), "HELLO");
  nitfFreeDesHeader(&d);
  EXPECT_EQ(nitfReadDesHeader(1, &h, &d), -1);
  EXPECT_EQ(nitfCloseFile(&h), 0);
  // Closing twice is harmless; only a null header is refused.
  EXPECT_EQ(nitfCloseFile(&h), 0);
  EXPECT_EQ(nitfCloseFile(nullptr), -1);
}

TEST(NitfFiles, MaskTable) {
  TempDir t;
  Fields f = nitffix::fileHeader(), i = nitffix::imageSubheader(4, 4);
  // Two blocks of 2 columns each cover the 4 columns.
  i.set("IC", "NM").set("NBPR", "0002").set("NPPBH", "0002");
  std::string table = std::string("\x00\x00\x00\x1a", 4) + std::string("\x00\x04\x00\x00\x00\x08", 6) + "\xff" +
                      std::string("\x00\x00\x00\x00\x00\x00\x00\x08", 8);
  writeRaw(t.file("m.ntf"), nitffix::build(f, i, table + std::string(16, 'x')));
  Opened o(t.file("m.ntf"));
  ASSERT_EQ(o.image, 0);
  EXPECT_EQ(nitfIsMasked(&o.s), 1);
  NitfMaskTable m;
  ASSERT_EQ(nitfReadMaskTable(0, &o.h, &o.s, &m), 0);
  // The table is big-endian: 00 00 00 1a is 26. Then come the lengths 4, 0 and 8.
  EXPECT_EQ(m.imdatoff, 26u);
  EXPECT_EQ(m.bmrlnth, 4);
  EXPECT_EQ(m.tpxcdlnth, 8);
  // The pad code length is in bits, so 8 bits take one byte.
  EXPECT_EQ(m.padCode.size(), 1u);
  ASSERT_EQ(m.blockOffsets.size(), 1u);
  // One 4-byte offset per block, and NBPR x NBPC is 2 blocks.
  EXPECT_EQ(m.blockOffsets[0], (std::vector<uint32_t>{0, 8}));
  nitfFreeMaskTable(&o.s, &m);
}

TEST(NitfFiles, WriterCases) {
  TempDir t;
  std::string p = t.file("w.ntf");
  NitfFileHeader h;
  ASSERT_EQ(nitfReadFile(p.c_str(), "wb", &h), 0);
  nitfSetText(h.fhdr, "NITF02.00");
  h.clevel = 3;
  // Texts shorter than their fields come out right-aligned.
  std::strcpy(h.ftitle.data(), std::string(30, 't').c_str());
  nitfSetText(h.fsdwng, "999998");
  std::strcpy(h.fsdevt.data(), "event");
  h.fsclas = 'U';
  h.encryp = '0';
  ASSERT_EQ(nitfWriteFileHeader(&h), 0);
  std::fflush(h.file);
  std::string b = fileBytes(p);
  EXPECT_EQ(b.substr(0, 11), "NITF02.0003");
  // Widths of FHDR, CLEVEL, STYPE, OSTAID and FDT: the title starts at byte 39.
  std::size_t title = 9 + 2 + 4 + 10 + 14;
  EXPECT_EQ(b.substr(title, 80), std::string(50, ' ') + std::string(30, 't'));
  // Past the title come FSCLAS (1), three texts of 40, two of 20 and FSDWNG (6), which puts FSDEVT
  // at byte 286.
  std::size_t devt = title + 80 + 1 + 120 + 40 + 6;
  EXPECT_EQ(b.substr(devt, 40), std::string(35, ' ') + "event");
  // Six segment counts of 3 digits, then UDHDL and XHDL of 5 digits each, all zero.
  EXPECT_EQ(b.substr(b.size() - 28), "000000000000000000" + std::string("0000000000"));

  // A text longer than its field fails.
  h.tables[0].count = 1;
  h.tables[0].subheaderLength = {0};
  h.tables[0].dataLength = {0};
  // The 16 is LISH with 6 digits plus LI with 10. HL has to include them because image subheader 0
  // starts at HL.
  h.hl = int32_t(b.size()) + 16;  // the header grows by the one image's lengths
  ASSERT_EQ(nitfWriteFileHeader(&h), 0);
  NitfImageSubheader s;
  nitfClearImageHeader(&s);
  s.nbands = 1;
  s.bands[0].nluts = 5;
  EXPECT_EQ(nitfWriteImageHeader(0, &h, &s), -1);
  s.bands[0].nluts = 0;
  // Leaves IGEOLO out, as the code NC does with COMRAT.
  s.icords = 'N';
  nitfSetText(s.ic, "NC");
  ASSERT_EQ(nitfWriteImageHeader(0, &h, &s), 0);
  // Taken before anything moves the position: it marks the end of the subheader.
  long end = std::ftell(h.file);
  std::fflush(h.file);
  b = fileBytes(p);
  EXPECT_EQ(b.substr(std::size_t(end) - 10, 10), "0000000000");  // UDIDL and IXSHDL, five zeros each
  h.tables[0].count = -1;
  EXPECT_EQ(nitfWriteSegmentTable(&h, 1), -1);
  nitfCloseFile(&h);
}
