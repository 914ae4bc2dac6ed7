// Rows of NITF image segment 0 against what GDAL exports from the same files, for uncompressed
// images of 1, 8 and 12 bits in every interleave mode and for JPEG blocks made with libjpeg.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "gavlib/imginf/imginf.h"
#include "gavlib/imginf/tooltest.h"
#include "tests/nitf/jpegblock.h"
#include "tests/support/gavtest.h"

namespace {
using imginftest::have;
using imginftest::capture;

// Drives both the subheader and the packed data, so the two agree. The nbpr by nbpc grid of nppbh
// by nppbv blocks may reach past rows and cols: a 5 x 7 image in 2 x 2 blocks 4 wide and 3 high
// fills 6 x 8 pixels, the excess being padding.
struct Layout {
  int rows, cols, bands, nbpp;
  char imode;
  int nbpr, nbpc, nppbh, nppbv;
  // The defaults let an initialiser for an uncompressed MONO image stop after nppbv; a C3 layout
  // must also give COMRAT, because the decoder refuses a blank one.
  std::string ic = "NC", irep = "MONO", comrat = "    ";
};

// Starts from a cleared header, so fields not set here keep what nitfClearImageHeader gives them.
// Nothing is checked: a layout whose blocks do not cover the image would be written as it stands.
NitfImageSubheader subheader(const Layout& l) {
  NitfImageSubheader s;
  nitfClearImageHeader(&s);
  nitfSetText(s.im, "IM");
  nitfSetText(s.iid, "IMAGE1");
  nitfSetText(s.idatim, "20261226120000");
  s.isclas = 'U';
  s.encryp = '0';
  s.nrows = l.rows;
  s.ncols = l.cols;
  nitfSetText(s.pvtype, l.nbpp == 1 ? "B" : "INT");
  nitfSetText(s.irep, l.irep);
  nitfSetText(s.icat, "VIS");
  s.abpp = int16_t(l.nbpp);
  s.pjust = 'R';
  s.icords = 'G';
  nitfSetText(s.igeolo, "450000N0100000E450000N0110000E440000N0110000E440000N0100000E");
  nitfSetText(s.ic, l.ic);
  nitfSetText(s.comrat, l.comrat);
  s.nbands = int16_t(l.bands);
  const char* reps[3] = {"R", "G", "B"};
  // reps has three entries and is indexed for three-band layouts alone; with another band count
  // each band is marked M.
  for (int b = 0; b < l.bands; ++b) nitfSetText(s.bands[std::size_t(b)].irepband, l.bands == 3 ? reps[b] : "M");
  s.imode = l.imode;
  s.nbpr = l.nbpr, s.nbpc = l.nbpc, s.nppbh = l.nppbh, s.nppbv = l.nppbv;
  s.nbpp = int16_t(l.nbpp);
  s.idlvl = 1;
  nitfSetText(s.iloc, "0000000000");
  nitfSetText(s.imag, "1.0");
  return s;
}

// Writes a one-image NITF 2.0 file with the project's writer.
void writeNitf(const std::string& path, const NitfImageSubheader& s, const std::string& data) {
  // The header lengths are known once the headers have been written, so both are written twice:
  // first to measure, then with the real values. A failed ASSERT leaves just this function, and
  // the caller notices at its own check of Image::ok.
  NitfFileHeader h;
  ASSERT_EQ(nitfReadFile(path.c_str(), "wb+", &h), 0);
  nitfSetText(h.fhdr, "NITF02.00");
  h.clevel = 3;
  nitfSetText(h.stype, "BF01");
  nitfSetText(h.ostaid, "GAVTEST");
  nitfSetText(h.fdt, "20261226120000");
  nitfSetText(h.ftitle, "written by the project");
  h.fsclas = 'U';
  h.encryp = '0';
  h.tables[0].count = 1;
  // A placeholder for the first pass; the real length is filled in after the image subheader has
  // been measured.
  h.tables[0].subheaderLength = {0};
  h.tables[0].dataLength = {int32_t(data.size())};
  ASSERT_EQ(nitfWriteFileHeader(&h), 0);
  // The file position after the file header is the header's length, which also makes it the offset
  // of the image subheader.
  h.hl = int32_t(std::ftell(h.file));
  ASSERT_EQ(nitfWriteImageHeader(0, &h, &s), 0);
  h.tables[0].subheaderLength = {int32_t(std::ftell(h.file) - h.hl)};
  // The file length is the sum of file header, image subheader and data, so both lengths have to
  // be measured before this line.
  h.fl = h.hl + h.tables[0].subheaderLength[0] + int32_t(data.size());
  // The second pass must take as many bytes as the first, or the measured lengths no longer hold.
  // The data then goes where the second nitfWriteImageHeader leaves the file position.
  ASSERT_EQ(nitfWriteFileHeader(&h), 0);
  ASSERT_EQ(nitfWriteImageHeader(0, &h, &s), 0);
  std::fwrite(data.data(), 1, data.size(), h.file);
  ASSERT_EQ(nitfCloseFile(&h), 0);
}

using Value = std::function<uint32_t(int band, int row, int col)>;

// The image data: every sample at its place by the interleave mode, NBPP bits, first bit first.
std::string pack(const Layout& l, const Value& v) {
  // Sizes are widened to 64 bits before they are multiplied, so the sample and bit numbers below
  // are not computed in int.
  uint64_t bh = uint64_t(l.nppbh), bv = uint64_t(l.nppbv), nb = uint64_t(l.bands);
  // Counts whole blocks, padding included, and not just the rows and columns of the image.
  uint64_t total = uint64_t(l.nbpr) * uint64_t(l.nbpc) * bh * bv * nb;
  // Rounded up to a whole byte: two 6 x 3 blocks of 12-bit samples are 36 samples, 432 bits, 54
  // bytes. The zero fill matters because the loop below sets one bits and never clears any.
  std::vector<unsigned char> bits((total * uint64_t(l.nbpp) + 7) / 8, 0);
  for (int by = 0; by < l.nbpc; ++by)
    for (int bx = 0; bx < l.nbpr; ++bx)
      for (int b = 0; b < l.bands; ++b)
        for (uint64_t y = 0; y < bv; ++y)
          for (uint64_t x = 0; x < bh; ++x) {
            // n numbers the blocks left to right, then top to bottom; s becomes the position of
            // the sample in the whole data, counted in samples.
            uint64_t n = uint64_t(by) * uint64_t(l.nbpr) + uint64_t(bx), s;
            // B keeps the bands of a block together, P the bands of a pixel, and the last branch
            // writes one band of the whole image after another. With three bands in 2 x 2 blocks
            // of 4 x 3, the first sample of band 2 in block 1 is number (1*3+2)*12 = 60 for B,
            // 12*3+2 = 38 for P and (2*4+1)*12 = 108 for S.
            if (l.imode == 'B') s = (n * nb + uint64_t(b)) * bh * bv + y * bh + x;
            else if (l.imode == 'P') s = (n * bh * bv + y * bh + x) * nb + uint64_t(b);
            else s = (uint64_t(b) * uint64_t(l.nbpr) * uint64_t(l.nbpc) + n) * bh * bv + y * bh + x;
            int row = by * l.nppbv + int(y), col = bx * l.nppbh + int(x);
            // Padding pixels are zero, and v is called for positions inside the image alone, so it
            // needs no range check.
            uint32_t val = row < l.rows && col < l.cols ? v(b, row, col) : 0;
            for (int k = 0; k < l.nbpp; ++k) {
              uint64_t bit = s * uint64_t(l.nbpp) + uint64_t(k);
              // The highest bit of a sample goes first, into the highest free bit of the byte:
              // 12-bit samples 0x012 and 0x345 become the bytes 01 23 45.
              if ((val >> (l.nbpp - 1 - k)) & 1) bits[bit / 8] = static_cast<unsigned char>(bits[bit / 8] | (0x80 >> (bit % 8)));
            }
          }
  return std::string(bits.begin(), bits.end());
}

// Opens a file for reading and holds its headers for one scope. Callers must check ok before they
// read rows, since the constructor reports a failure in no other way.
struct Image {
  NitfFileHeader h;
  NitfImageSubheader s;
  bool ok = false;
  explicit Image(const std::string& path) {
    ok = nitfReadFile(path.c_str(), "rb", &h) == 0 && nitfReadImageHeader(0, &h, &s) == 0;
  }
  ~Image() {
    // The order counts: the decoder reads through h.file, and nitfJpegEnd looks at the subheader's
    // IC, so the decoder goes first and the file is closed last.
    nitfJpegEnd(&s);
    nitfFreeImageHeader(&s);
    nitfCloseFile(&h);
  }
  // Sample (plane, col) of a band-plane row.
  static uint32_t at(const std::vector<unsigned char>& row, int nbpp, int cols, int plane, int col) {
    // Samples up to 8 bits take a byte each and larger ones two bytes in the machine's order. In a
    // 5-column row, plane 2, column 3 is sample 13, which is bytes 26 and 27 for 12-bit data.
    if (nbpp <= 8) return row[std::size_t(plane * cols + col)];
    uint16_t v;
    std::memcpy(&v, row.data() + 2 * std::size_t(plane * cols + col), 2);
    return v;
  }
};

// GDAL's export of the file: band-sequential samples (bytes, or 16-bit for more than 8 bits).
std::vector<uint32_t> gdalSamples(const TempDir& t, const std::string& path, int bits) {
  std::string raw = t.file("gdal.raw");
  // The output name is fixed, so an export made earlier in the same directory is removed before
  // the next one.
  std::remove(raw.c_str());
  // A failed export gives an empty vector. The uncompressed test catches that by checking the
  // size, while the JPEG test then leaves out the comparison.
  if (std::system(("gdal_translate -q -of ENVI -co INTERLEAVE=BSQ " + path + " " + raw + " >/dev/null 2>&1").c_str()) != 0)
    return {};
  std::string b = fileBytes(raw);
  std::vector<uint32_t> v;
  if (bits <= 8) {
    for (unsigned char c : b) v.push_back(c);
  } else {
    // ENVI's header says in which order GDAL wrote the 16-bit samples.
    bool big = fileBytes(t.file("gdal.hdr")).find("byte order = 1") != std::string::npos;
    // Bytes are taken in pairs, and an odd last byte would be ignored. In big order the pair 01 23
    // gives lo = 0x23 and hi = 0x01, so 0x0123.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
      uint32_t lo = uint8_t(b[i + (big ? 1 : 0)]), hi = uint8_t(b[i + (big ? 0 : 1)]);
      v.push_back(lo | (hi << 8));
    }
  }
  return v;
}
}  // namespace

// Packs a known formula in each layout, writes it, reads it back row by row and compares every
// selected sample with the formula, then with GDAL where that comparison applies.
TEST(NitfImageData, UncompressedRowsEqualGdal) {
  struct Case {
    const char* what;
    Layout l;
    BandSelection sel;
  };
  // n tells how many entries of b count, so the zeros after it in a one-band selection are filler
  // and do not select band 0.
  auto sel = [](std::array<int32_t, 3> b, int32_t n) {
    BandSelection s;
    s.band = b;
    s.count = n;
    return s;
  };
  // Several grids are larger than their image, so padding has to be dropped: 7 x 9 in 2 x 2 blocks
  // 5 wide and 4 high fills 8 x 10, and 1000 columns in two blocks of 512 leave 24 unused.
  const Case cases[] = {
      {"8-bit one block", {4, 6, 1, 8, 'B', 1, 1, 6, 4}, sel({0, 0, 0}, 1)},
      {"8-bit P selection 2 1 0", {5, 7, 3, 8, 'P', 1, 1, 7, 5, "NC", "RGB"}, sel({2, 1, 0}, 3)},
      {"8-bit B band 2 alone", {5, 7, 3, 8, 'B', 2, 2, 4, 3, "NC", "RGB"}, sel({2, 0, 0}, 1)},
      {"8-bit S 2x2 blocks", {7, 9, 3, 8, 'S', 2, 2, 5, 4, "NC", "RGB"}, sel({0, 1, 2}, 3)},
      {"12-bit two block columns", {3, 11, 1, 12, 'B', 2, 1, 6, 3}, sel({0, 0, 0}, 1)},
      {"12-bit P", {3, 5, 3, 12, 'P', 1, 1, 5, 3, "NC", "RGB"}, sel({2, 1, 0}, 3)},
      {"1-bit", {5, 13, 1, 1, 'B', 1, 1, 13, 5}, sel({0, 0, 0}, 1)},
      {"1000 columns in blocks of 512", {3, 1000, 1, 8, 'B', 2, 1, 512, 3}, sel({0, 0, 0}, 1)},
  };
  bool gdal = have("gdal_translate");
  for (const Case& c : cases) {
    TempDir t;
    const Layout& l = c.l;
    // Keeps the formula within NBPP bits, since pack would drop higher bits and the comparison
    // would then fail: 0xfff for 12 bits, 1 for one bit.
    uint32_t mask = (1u << l.nbpp) - 1;
    // Differs between neighbouring bands, rows and columns, so a swapped index shows up: band 2,
    // row 4, column 6 gives 74 + 44 + 18 + 0 = 136.
    Value v = [&](int b, int r, int col) { return uint32_t(b * 37 + r * 11 + col * 3 + (col >> 3)) & mask; };
    std::string p = t.file("u.ntf");
    writeNitf(p, subheader(l), pack(l, v));
    Image img(p);
    ASSERT_TRUE(img.ok) << c.what;
    // GDAL's 12-bit unpacking of several pixel-interleaved bands follows another layout; such
    // rows are checked against the packed values only.
    bool compare = gdal && !(l.nbpp == 12 && l.bands > 1);
    std::vector<uint32_t> g = compare ? gdalSamples(t, p, l.nbpp) : std::vector<uint32_t>{};
    if (compare) {
      ASSERT_EQ(g.size(), std::size_t(l.rows * l.cols * l.bands)) << c.what;
    }
    // Room for three planes whatever the selection, at two bytes a sample above 8 bits.
    std::vector<unsigned char> row(3 * std::size_t(l.cols) * (l.nbpp > 8 ? 2 : 1));
    for (int r = 0; r < l.rows; ++r) {
      ASSERT_EQ(nitfReadRow(&img.h, &img.s, c.sel, r, row), 0) << c.what << " row " << r;
      // i is the plane in the returned row and b the image band it came from: with the selection 2
      // 1 0, plane 0 must hold band 2.
      for (int i = 0; i < c.sel.count; ++i)
        for (int col = 0; col < l.cols; ++col) {
          int b = c.sel.band[std::size_t(i)];
          uint32_t got = Image::at(row, l.nbpp, l.cols, i, col);
          ASSERT_EQ(got, v(b, r, col)) << c.what << " band " << b << " row " << r << " col " << col;
          if (compare) {
            // GDAL unpacks a 12-bit sample with the nibbles of its low byte first (0x012 reads
            // 0x201); the samples here are packed first bit first, so its values are rotated back.
            uint32_t want = g[std::size_t((b * l.rows + r) * l.cols + col)];
            // Moves the top nibble back to the bottom: 0x201 gives 0x2 | 0x2010 = 0x2012, and the
            // mask leaves 0x012.
            if (l.nbpp == 12) want = ((want >> 8) | (want << 4)) & 0xfff;
            ASSERT_EQ(got, want) << c.what << " (GDAL)";
          }
        }
    }
  }
  // Placed after the loop so that the comparison with the packed values still runs when GDAL is
  // absent; an earlier skip would lose it.
  if (!gdal) GTEST_SKIP() << "gdal-bin (gdal_translate) is not installed; rows checked against the packed values only";
}

// Uses bytes written out by hand instead of pack, so an error shared by pack and the reader cannot
// hide here.
TEST(NitfImageData, TwelveAndOneBitPacking) {
  TempDir t;
  // Two 12-bit samples in three bytes; eight 1-bit samples in one byte, first bit first.
  Layout twelve{1, 2, 1, 12, 'B', 1, 1, 2, 1};
  writeNitf(t.file("12.ntf"), subheader(twelve), std::string("\x01\x23\x45", 3));
  Image a(t.file("12.ntf"));
  ASSERT_TRUE(a.ok);
  std::vector<unsigned char> row(12);
  // Left at its defaults; the checks that follow hold if that selects band 0 alone.
  BandSelection one;
  ASSERT_EQ(nitfReadRow(&a.h, &a.s, one, 0, row), 0);
  EXPECT_EQ(Image::at(row, 12, 2, 0, 0), 0x012u);
  EXPECT_EQ(Image::at(row, 12, 2, 0, 1), 0x345u);
  Layout bit{1, 8, 1, 1, 'B', 1, 1, 8, 1};
  writeNitf(t.file("1.ntf"), subheader(bit), std::string("\xa5", 1));
  Image b(t.file("1.ntf"));
  ASSERT_TRUE(b.ok);
  ASSERT_EQ(nitfReadRow(&b.h, &b.s, one, 0, row), 0);
  // 0xa5 is 1010 0101 in binary; each bit comes back as a byte of its own holding 0 or 1, the
  // highest bit first.
  EXPECT_EQ(std::vector<unsigned char>(row.begin(), row.begin() + 8), (std::vector<unsigned char>{1, 0, 1, 0, 0, 1, 0, 1}));
}

// Looks at the palette path first, then at the reads that must be refused. The later parts change
// the subheader in memory, so one file serves several cases.
TEST(NitfImageData, PaletteErrorsAndUnsupportedCodes) {
  TempDir t;
  Layout l{2, 4, 1, 8, 'B', 1, 1, 4, 2, "NC", "RGB/LUT"};
  NitfImageSubheader s = subheader(l);
  s.bands[0].nluts = 3;
  s.bands[0].nelut = 256;
  // Three tables of 256 entries lie one after the other, so entry v of table t is at t * 256 + v.
  for (int j = 0; j < 768; ++j) s.bands[0].lutd.push_back(static_cast<unsigned char>((j * 7) & 0xff));
  // Two rows of four samples: 200 0 255 1, then 2 3 4 5.
  std::string data = {char(200), char(0), char(255), char(1), char(2), char(3), char(4), char(5)};
  std::string p = t.file("lut.ntf");
  writeNitf(p, s, data);
  {
    Image img(p);
    ASSERT_TRUE(img.ok);
    std::vector<unsigned char> row(12);
    BandSelection one;
    ASSERT_EQ(nitfReadRow(&img.h, &img.s, one, 0, row), 0);
    const auto& lut = img.s.bands[0].lutd;
    // One band is selected, yet the row comes back as three planes of four columns. Sample 200 in
    // column 0 is looked up at 200, 256 + 200 = 456 and 512 + 200 = 712, and lands at bytes 0, 4
    // and 8.
    EXPECT_EQ(row[0], lut[200]);
    EXPECT_EQ(row[4], lut[456]);
    EXPECT_EQ(row[8], lut[712]);
    EXPECT_EQ(row[2], lut[255]);
    EXPECT_EQ(row[10], lut[767]);
  }
  // A sample at or above NELUT is refused.
  s.bands[0].nelut = 100;
  // Three tables of 100 entries. Row 0 holds 200 and 255, which are out of range now, while row 1
  // still fits.
  s.bands[0].lutd.resize(300);
  writeNitf(p, s, data);
  {
    Image img(p);
    ASSERT_TRUE(img.ok);
    std::vector<unsigned char> row(12);
    BandSelection one;
    EXPECT_EQ(nitfReadRow(&img.h, &img.s, one, 0, row), -1);
    EXPECT_EQ(nitfReadRow(&img.h, &img.s, one, 1, row), 0);  // samples 2..5 are in the LUT
  }

  // Rows past the end of the file, bands outside the image, and unsupported compressions.
  Layout m{4, 4, 1, 8, 'B', 1, 1, 4, 4};
  // Ten bytes for a 4 x 4 image: rows 0 and 1 are complete, row 2 has two of its four samples, so
  // the read of row 2 must fail.
  writeNitf(p, subheader(m), std::string(10, 'x'));
  Image img(p);
  ASSERT_TRUE(img.ok);
  std::vector<unsigned char> row(12);
  BandSelection one, bad;
  // The image has one band, so band 1 is the first number outside it.
  bad.band = {1, 0, 0};
  EXPECT_EQ(nitfReadRow(&img.h, &img.s, one, 1, row), 0);
  EXPECT_EQ(nitfReadRow(&img.h, &img.s, one, 2, row), -1);
  EXPECT_EQ(nitfReadRow(&img.h, &img.s, bad, 0, row), -1);
  // Row 4 is the first one past NROWS.
  EXPECT_EQ(nitfReadRow(&img.h, &img.s, one, 4, row), -1);
  // Blocks that reach past NCOLS before the last block column fill no more than NCOLS columns.
  img.s.nbpr = 3;
  img.s.nppbh = 3;
  img.s.nppbv = 1;
  img.s.nbpc = 4;
  // Three blocks of 3 columns make 9 for a 4-column image: block 0 fills columns 0 to 2, block 1
  // adds column 3, and the rest must be dropped. The buffer has no spare byte to take an overrun.
  std::vector<unsigned char> exact(4);
  EXPECT_EQ(nitfReadRow(&img.h, &img.s, one, 0, exact), 0);
  // Puts the one-block layout back, so that the refusals below come from the compression code and
  // not from the block grid.
  img.s.nbpr = img.s.nbpc = 1;
  img.s.nppbh = img.s.nppbv = 4;
  // A null message stands for a code that must be refused in silence.
  struct { const char* ic; const char* message; } codes[] = {
      {"C1", "BI-LEVEL Compression is not supported!"}, {"C2", "ARIDPCM Compression is not supported!"},
      {"C4", "Vector Quantization Compression not supported!"}, {"M4", "Vector Quantization Compression not supported!"},
      {"C0", nullptr}, {"M3", nullptr}, {"XX", nullptr}};
  for (auto& c : codes) {
    // A new capture in each pass, so a message from the code before cannot satisfy this check.
    MessageCapture cap;
    nitfSetText(img.s.ic, c.ic);
    EXPECT_EQ(nitfReadRow(&img.h, &img.s, one, 0, row), -1) << c.ic;
    if (c.message) {
      EXPECT_TRUE(cap.has(c.message)) << c.ic;
    }
    else EXPECT_TRUE(cap.lines().empty()) << c.ic;
  }
}

TEST(NitfFiles, GdalReadsTheWrittenFiles) {
  if (!have("gdalinfo")) GTEST_SKIP() << "gdal-bin (gdalinfo) is not installed";
  TempDir t;
  Layout l{5, 7, 3, 8, 'P', 1, 1, 7, 5, "NC", "RGB"};
  std::string p = t.file("g.ntf");
  writeNitf(p, subheader(l), pack(l, [](int b, int r, int c) { return uint32_t(b + r + c); }));
  std::string info = capture("gdalinfo " + p + " 2>&1");
  // gdalinfo prints columns before rows, the reverse of the order in Layout.
  EXPECT_NE(info.find("Size is 7, 5"), std::string::npos) << info;
  EXPECT_NE(info.find("Band 3"), std::string::npos) << info;
  EXPECT_NE(info.find("NITF_IREP=RGB"), std::string::npos) << info;
  EXPECT_NE(info.find("NITF_IC=NC"), std::string::npos) << info;
  EXPECT_NE(info.find("NITF_IGEOLO=450000N0100000E450000N0110000E440000N0110000E440000N0100000E"), std::string::npos) << info;
  EXPECT_NE(info.find("NITF_FTITLE=written by the project"), std::string::npos) << info;
}

TEST(NitfFiles, LaterVersionFromGdalIsRefused) {
  if (!have("gdal_translate")) GTEST_SKIP() << "gdal-bin (gdal_translate) is not installed";
  TempDir t;
  // The stream is a temporary and closes at the end of this statement, so the 16 pixels are on
  // disk before gdal_translate opens the file.
  std::ofstream(t.file("s.pgm"), std::ios::binary) << "P5\n4 4\n255\n" << std::string(16, 'a');
  ASSERT_EQ(std::system(("gdal_translate -q -of NITF " + t.file("s.pgm") + " " + t.file("v21.ntf")).c_str()), 0);
  // Makes sure GDAL really wrote version 02.10; otherwise the refusal below would prove nothing
  // about versions.
  EXPECT_EQ(fileBytes(t.file("v21.ntf")).substr(0, 9), "NITF02.10");
  NitfFileHeader h;
  EXPECT_EQ(nitfReadFile(t.file("v21.ntf").c_str(), "rb", &h), -1);
  // A refused file must not leave an open handle behind.
  EXPECT_EQ(h.file, nullptr);
}

namespace {
using nitffix::jpegBlock;
// A gentle slope of 3 per column and 2 per row, which JPEG keeps closely. The mask wraps it at
// 256: band 2 at row 27, column 29 is 40 + 87 + 54 + 100 = 281, stored as 25.
int smooth(int k, int y, int x) { return (40 + 3 * x + 2 * y + 50 * k) & 0xff; }
}  // namespace

TEST(NitfImageData, JpegOneBlockAndRawCopyOfFourBlocks) {
  bool gdal = have("gdal_translate");
  TempDir t;
  // One MONO block.
  Layout one{16, 24, 1, 8, 'B', 1, 1, 24, 16, "C3", "MONO", "00.0"};
  std::string p = t.file("j1.ntf");
  writeNitf(p, subheader(one), jpegBlock(24, 16, 1, smooth));
  {
    Image img(p);
    ASSERT_TRUE(img.ok);
    // Has to come before the first row is read: it creates the decoder and reads the header of the
    // first block's stream.
    ASSERT_EQ(nitfJpegStart(&img.h, &img.s), 0);
    std::vector<uint32_t> g = gdal ? gdalSamples(t, p, 8) : std::vector<uint32_t>{};
    std::vector<unsigned char> row(3 * 24);
    BandSelection sel;
    for (int r = 0; r < 16; ++r) {
      // The rows are asked for in rising order because the decoder moves forward only.
      ASSERT_EQ(nitfReadRow(&img.h, &img.s, sel, r, row), 0);
      for (int c = 0; c < 24; ++c) {
        EXPECT_NEAR(row[std::size_t(c)], smooth(0, r, c), 6) << r << "," << c;
        if (!g.empty()) {
          EXPECT_NEAR(row[std::size_t(c)], int(g[std::size_t(r * 24 + c)]), 2) << r << "," << c;
        }
      }
    }
  }
  // Four RGB blocks of 16 x 16 for a 28 x 30 image: read through the raw copy.
  Layout four{28, 30, 3, 8, 'B', 2, 2, 16, 16, "C3", "RGB", "00.0"};
  // The blocks are appended left to right, then top to bottom, the order in which the decoder
  // meets them. Each one samples the pattern at its place in the image, so the four join without a
  // seam.
  std::string data;
  for (int by = 0; by < 2; ++by)
    for (int bx = 0; bx < 2; ++bx)
      data += jpegBlock(16, 16, 3, [&](int k, int y, int x) { return smooth(k, by * 16 + y, bx * 16 + x); });
  std::string q = t.file("j4.ntf");
  writeNitf(q, subheader(four), data);
  Image img(q);
  ASSERT_TRUE(img.ok);
  ASSERT_EQ(nitfJpegStart(&img.h, &img.s), 0);
  std::vector<unsigned char> row(3 * 30);
  BandSelection sel;
  sel.count = 3;
  sel.band = {0, 1, 2};
  EXPECT_EQ(nitfReadRow(&img.h, &img.s, sel, 0, row), -1);  // several blocks: only through the raw copy
  std::string raw = t.file("raw.bil");
  ASSERT_EQ(nitfWriteRawCopy(&img.h, &img.s, 3, 30, raw.c_str()), 0);
  // The copy holds whole block rows, 2 * 16 = 32 lines for a 28-row image, but each line is cut to
  // the 30 image columns.
  EXPECT_EQ(fileBytes(raw).size(), std::size_t(32 * 30 * 3));
  std::FILE* rf = std::fopen(raw.c_str(), "rb");
  std::vector<uint32_t> g = gdal ? gdalSamples(t, q, 8) : std::vector<uint32_t>{};
  // Reversed order, so plane p2 of the returned row must hold band 2 - p2.
  sel.band = {2, 1, 0};
  for (int r = 0; r < 28; ++r) {
    ASSERT_EQ(nitfReadRawRow(&img.h, &img.s, rf, r, 30, sel, row), 0);
    for (int p2 = 0; p2 < 3; ++p2)
      for (int c = 0; c < 30; ++c) {
        int b = 2 - p2;
        EXPECT_NEAR(row[std::size_t(p2 * 30 + c)], smooth(b, r, c), 12) << r << "," << c;
        if (!g.empty()) {
          EXPECT_NEAR(row[std::size_t(p2 * 30 + c)], int(g[std::size_t((b * 28 + r) * 30 + c)]), 2);
        }
      }
  }
  std::fclose(rf);
  if (!gdal) GTEST_SKIP() << "gdal-bin (gdal_translate) is not installed; rows checked against the source only";
}

namespace {
// The NITF default quantisation table 3, which the stream is encoded with.
const unsigned kTable3[64] = {8,  10, 10, 10, 10, 10, 10, 10, 10, 10, 11, 10, 11, 10, 11, 13, 11, 12, 12, 11, 13, 15,
                              13, 13, 14, 13, 13, 15, 18, 16, 15, 16, 16, 15, 16, 18, 19, 18, 19, 21, 19, 18, 19, 22,
                              23, 25, 25, 23, 22, 27, 30, 32, 30, 27, 36, 40, 40, 36, 50, 53, 50, 68, 68, 91};
// Overwrites the 64 values of the stream's first quantisation table.
void spoilQuantTable(std::string& s) {
  // Finds the table marker, FF DB. Two marker bytes, two length bytes and one byte of precision
  // and table number come before the values, hence the offset of 5.
  std::size_t at = s.find("\xff\xdb");
  ASSERT_NE(at, std::string::npos);
  for (int i = 0; i < 64; ++i) s[at + 5 + std::size_t(i)] = 1;
}
// Returns the largest difference from smooth(0, r, c) over a 16 x 16 image, or 999 when the
// decoder refuses. Byte samples differ by 255 at most, so 999 cannot be a real error.
int maxError(const std::string& path) {
  Image img(path);
  EXPECT_TRUE(img.ok);
  if (nitfJpegStart(&img.h, &img.s) != 0) return 999;
  std::vector<unsigned char> row(3 * 16);
  BandSelection sel;
  int worst = 0;
  for (int r = 0; r < 16; ++r) {
    if (nitfReadRow(&img.h, &img.s, sel, r, row) != 0) return 999;
    for (int c = 0; c < 16; ++c) worst = std::max(worst, std::abs(int(row[std::size_t(c)]) - smooth(0, r, c)));
  }
  return worst;
}
}  // namespace

TEST(NitfImageData, JpegTablesFromComrat) {
  TempDir t;
  // Encoded with table 3 in natural order; the stream's own table is then spoilt.
  unsigned zig[64];
  for (int i = 0; i < 64; ++i) zig[i] = kTable3[i];
  std::string block = jpegBlock(16, 16, 1, smooth, 90, zig);
  spoilQuantTable(block);
  // The fourth character of COMRAT picks the table. The same spoilt block is written three times
  // with a different digit, so any difference in the results comes from COMRAT.
  Layout l{16, 16, 1, 8, 'B', 1, 1, 16, 16, "C3", "MONO", "00.3"};
  writeNitf(t.file("t3.ntf"), subheader(l), block);
  l.comrat = "00.0";
  writeNitf(t.file("t0.ntf"), subheader(l), block);
  l.comrat = "00.7";
  writeNitf(t.file("t7.ntf"), subheader(l), block);
  EXPECT_LE(maxError(t.file("t3.ntf")), 8);   // table 3 restored
  EXPECT_GT(maxError(t.file("t0.ntf")), 20);  // the stream's (spoilt) table kept
  EXPECT_EQ(maxError(t.file("t7.ntf")), 999);  // no such table: refused
}

TEST(NitfImageData, DamagedJpegBlockFailsWithAMessage) {
  TempDir t;
  std::string block = jpegBlock(16, 16, 1, smooth);
  Layout l{16, 16, 1, 8, 'B', 1, 1, 16, 16, "C3", "MONO", "00.0"};
  BandSelection sel;
  std::vector<unsigned char> row(48);
  // One capture serves all four cases, so it is cleared before the later ones; a message left over
  // would satisfy their checks.
  MessageCapture cap;

  // A cut stream fails where its data ends, rather than deliver rows libjpeg made up; the
  // rows after it fail too.
  std::size_t sos = block.find("\xff\xda");
  ASSERT_NE(sos, std::string::npos);
  // Everything up to the start-of-scan marker is kept, along with half of what follows. The
  // headers stay whole, so nitfJpegStart succeeds and the failure comes while rows are read.
  writeNitf(t.file("cut.ntf"), subheader(l), block.substr(0, sos + (block.size() - sos) / 2));
  {
    Image cut(t.file("cut.ntf"));
    ASSERT_TRUE(cut.ok);
    ASSERT_EQ(nitfJpegStart(&cut.h, &cut.s), 0);
    int r = 0;
    while (r < 16 && nitfReadRow(&cut.h, &cut.s, sel, r, row) == 0) ++r;
    EXPECT_LT(r, 16);
    // Guards the next read so that r + 1 is still a row of the image and its failure is due to the
    // dropped decoder.
    if (r < 15) {
      EXPECT_EQ(nitfReadRow(&cut.h, &cut.s, sel, r + 1, row), -1);
    }
    EXPECT_TRUE(cap.has("JPEG decompression failed: Premature end of JPEG file")) << cap.text();
  }

  // A frame header of 12-bit precision is a fatal libjpeg error: the read fails with its reason.
  std::string bad = block;
  std::size_t sof = bad.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  // After the two marker bytes and two length bytes of FF C0 comes the sample precision, at offset
  // 4.
  bad[sof + 4] = 12;
  writeNitf(t.file("bad.ntf"), subheader(l), bad);
  Image img(t.file("bad.ntf"));
  ASSERT_TRUE(img.ok);
  cap.clear();
  // The error already shows here because nitfJpegStart reads the first block's header itself.
  EXPECT_EQ(nitfJpegStart(&img.h, &img.s), -1);
  EXPECT_TRUE(cap.has("JPEG decompression failed: Unsupported JPEG data precision 12")) << cap.text();
  EXPECT_EQ(nitfReadRow(&img.h, &img.s, sel, 0, row), -1);

  // A stream larger than its block is refused before decoding.
  writeNitf(t.file("big.ntf"), subheader(Layout{8, 8, 1, 8, 'B', 1, 1, 8, 8, "C3", "MONO", "00.0"}), block);
  // The stream is 16 x 16 and the subheader declares blocks of 8 x 8.
  Image big(t.file("big.ntf"));
  ASSERT_TRUE(big.ok);
  cap.clear();
  EXPECT_EQ(nitfJpegStart(&big.h, &big.s), -1);
  EXPECT_TRUE(cap.has("JPEG block larger than the image's block size"));

  // Garbage where the stream should start fails at once, with libjpeg's reason.
  writeNitf(t.file("junk.ntf"), subheader(l), std::string(64, 'j'));
  Image junk(t.file("junk.ntf"));
  ASSERT_TRUE(junk.ok);
  cap.clear();
  EXPECT_EQ(nitfJpegStart(&junk.h, &junk.s), -1);
  EXPECT_TRUE(cap.has("JPEG decompression failed")) << cap.text();
  // The failed start dropped the decoder, so a row read has to fail instead of returning old
  // samples.
  EXPECT_EQ(nitfReadRow(&junk.h, &junk.s, sel, 0, row), -1);
}
