// JFIF files: header, forward-only rows with band choice, the writer, and libjpeg errors
// ending the call with a message and -1 instead of the process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "gavlib/imginf/tooltest.h"
#include "tests/support/gavtest.h"

namespace {
using imginftest::have;

// A w x h image whose pixel (c, r) is (c % 256, r % 256, 200) (flat areas keep JPEG close).
std::string colourPpm(int w, int h) {
  std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  // Colours change in steps of 16: column 100 gives red 100 / 16 * 16 = 96, and row 300 gives
  // green 288 % 256 = 32. Blue is 200 in every pixel.
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) s += char(c / 16 * 16 % 256), s += char(r / 16 * 16 % 256), s += char(200);
  return s;
}

// Owns one stdio stream for a scope. The jfif calls leave their stream open, so the closing
// happens here, and the object has to outlive the reader or writer that uses it.
struct OpenFile {
  std::FILE* f;
  explicit OpenFile(const std::string& p, const char* mode = "rb") : f(std::fopen(p.c_str(), mode)) {}
  ~OpenFile() {
    // A failed fopen leaves f null, and fclose must not be given null.
    if (f) std::fclose(f);
  }
};
}  // namespace

TEST(JfifFiles, HeaderAndRowsOfACjpegFile) {
  if (!have("cjpeg")) GTEST_SKIP() << "libjpeg-turbo-progs (cjpeg) is not installed";
  TempDir t;
  // The temporary ofstream is destroyed at the end of this statement, so the file is flushed and
  // closed before cjpeg opens it.
  std::ofstream(t.file("c.ppm"), std::ios::binary) << colourPpm(640, 480);
  ASSERT_EQ(std::system(("cjpeg -quality 95 -outfile " + t.file("c.jpg") + " " + t.file("c.ppm")).c_str()), 0);
  JfifHeader h;
  {
    // The inner scope closes this stream. The row reader below starts on a fresh one, at the
    // beginning of the file.
    OpenFile f(t.file("c.jpg"));
    ASSERT_EQ(jfifReadHeader(f.f, h), 0);
  }
  EXPECT_EQ(h.width, 640);
  EXPECT_EQ(h.height, 480);
  EXPECT_EQ(h.components, 3);
  EXPECT_EQ(h.bitsPerSample, 8);
  EXPECT_EQ(h.reserved1, 1);
  EXPECT_EQ(h.reserved2, 0);

  OpenFile f(t.file("c.jpg"));
  ASSERT_EQ(jfifOpen(f.f, h, 0), 0);
  // Room for three planes of 100 samples: red at 0, green at 100, blue at 200.
  std::vector<unsigned char> row(3 * 100);
  // Band 0: three planes of count samples; pixel (c, 10) is near (c/16*16, 0, 200).
  ASSERT_EQ(jfifReadRow(row, 10, 100, 100), 0);
  // Sample i is image column 100 + i, so the expected reds are 96, 144 and 192. The tolerance of 6
  // absorbs the JPEG loss.
  for (int i : {0, 50, 99}) {
    EXPECT_NEAR(row[std::size_t(i)], (100 + i) / 16 * 16, 6) << i;
    // Row 10 lies in the first 16 rows, where green is still 0.
    EXPECT_NEAR(row[std::size_t(100 + i)], 0, 6) << i;
    EXPECT_NEAR(row[std::size_t(200 + i)], 200, 6) << i;
  }
  EXPECT_EQ(jfifReadRow(row, 10, 0, 10), -1);  // a row is read once
  EXPECT_EQ(jfifReadRow(row, 5, 0, 10), -1);   // rows go forwards only
  // Valid rows are 0 to 479.
  EXPECT_EQ(jfifReadRow(row, 480, 0, 10), -1);
  // Columns 600 to 640 are asked for and 639 is the last one. Row 11 itself would be acceptable,
  // so only the column range can fail the call.
  EXPECT_EQ(jfifReadRow(row, 11, 600, 41), -1);  // past the width
  // Only 11 of the 480 rows have been passed, and closing early still counts as success.
  EXPECT_EQ(jfifClose(), 0);

  // Band 2 (1-based): the green component alone.
  std::rewind(f.f);
  // The stream was rewound first because decoding has to begin at the start of the JPEG data.
  ASSERT_EQ(jfifOpen(f.f, h, 2), 0);
  // The first read may jump ahead: rows 0 to 299 are passed over, and cannot be asked for
  // afterwards.
  ASSERT_EQ(jfifReadRow(row, 300, 0, 10), 0);
  EXPECT_NEAR(row[0], 288 % 256, 6);
  EXPECT_EQ(jfifClose(), 0);
  // The stream f is still open here, so the refusal comes from the reader's own state.
  EXPECT_EQ(jfifReadRow(row, 301, 0, 10), -1);  // closed
}

// A grey JPEG has one plane for every band choice, band 0 included: its rows equal the pixels
// that GDAL decodes from the same file.
TEST(JfifFiles, AGreyImageGivesOnePlaneForBandZero) {
  if (!have("cjpeg")) GTEST_SKIP() << "libjpeg-turbo-progs (cjpeg) is not installed";
  if (!have("gdal_translate")) GTEST_SKIP() << "gdal-bin (gdal_translate) is not installed";
  TempDir t;
  const int w = 90, h = 40;
  std::string pgm = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  // The ramp wraps at 256: in row 0, column 36 holds 252 and column 37 holds 3. Such jumps lose
  // precision in JPEG, so the rows are compared with GDAL's decoding and not with these values.
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) pgm += char((c * 7 + r * 3) % 256);
  std::ofstream(t.file("g.pgm"), std::ios::binary) << pgm;
  ASSERT_EQ(std::system(("cjpeg -grayscale -quality 90 -outfile " + t.file("g.jpg") + " " + t.file("g.pgm")).c_str()), 0);
  ASSERT_EQ(std::system(("gdal_translate -q -of PNM " + t.file("g.jpg") + " " + t.file("gdal.pgm")).c_str()), 0);
  std::ifstream in(t.file("gdal.pgm"), std::ios::binary);
  std::string magic;
  int gw = 0, gh = 0, maxval = 0;
  in >> magic >> gw >> gh >> maxval;
  // Exactly one whitespace byte separates the maximum value from the pixels; left unread, it would
  // shift each sample by one.
  in.get();
  ASSERT_EQ(magic, "P5");
  ASSERT_EQ(gw, w);
  ASSERT_EQ(gh, h);
  std::vector<unsigned char> gdal(std::size_t(w * h));
  in.read(reinterpret_cast<char*>(gdal.data()), std::streamsize(gdal.size()));
  ASSERT_TRUE(in);
  for (int32_t band : {0, 1}) {
    OpenFile f(t.file("g.jpg"));
    // A fresh header for each band: jfifOpen fills it without a jfifReadHeader call before it.
    JfifHeader hd;
    ASSERT_EQ(jfifOpen(f.f, hd, band), 0) << band;
    EXPECT_EQ(hd.components, 1);
    // One plane of 90 samples is enough for band 0 too, because the image has a single component.
    std::vector<unsigned char> row(static_cast<std::size_t>(w));
    for (int32_t r = 0; r < h; ++r) {
      ASSERT_EQ(jfifReadRow(row, r, 0, w), 0) << band << " row " << r;
      for (int32_t c = 0; c < w; ++c)
        ASSERT_EQ(row[std::size_t(c)], gdal[std::size_t(r * w + c)]) << band << " " << r << " " << c;
    }
    EXPECT_EQ(jfifClose(), 0);
  }
}

TEST(JfifFiles, WriterMasksValuesToBytes) {
  TempDir t;
  std::string p = t.file("w.jpg");
  {
    OpenFile f(p, "wb");
    JfifHeader h;
    h.width = 2;
    h.height = 2;
    h.components = 1;
    ASSERT_EQ(jfifCreate(f.f, h), 0);
    std::vector<int32_t> values = {256, 257};
    std::vector<unsigned char> buf(2);
    ASSERT_EQ(jfifWriteRow(values, buf, 1, 2), 0);
    // The buffer keeps the row as it was prepared for the library, so the masking shows exactly:
    // 256 becomes 0 and 257 becomes 1.
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 1);
    ASSERT_EQ(jfifWriteRow(values, buf, 1, 2), 0);
    EXPECT_EQ(jfifWriteRow(values, buf, 1, 3), -1);  // not the image's width
    // The refused row does not spoil the file: both real rows are in, so finishing succeeds.
    ASSERT_EQ(jfifWriteEnd(), 0);
  }
  JfifHeader h;
  OpenFile f(p);
  ASSERT_EQ(jfifOpen(f.f, h, 1), 0);
  EXPECT_EQ(h.components, 1);
  std::vector<unsigned char> row(2);
  ASSERT_EQ(jfifReadRow(row, 0, 0, 2), 0);
  // Read back through lossy compression, the values 0 and 1 are only known to be close.
  EXPECT_LE(row[0], 2);
  EXPECT_LE(row[1], 2);
  jfifClose();

  // Three planes become interleaved pixels; the colour-table row looks values up.
  std::string q = t.file("rgb.jpg");
  {
    OpenFile o(q, "wb");
    JfifHeader c;
    c.width = 8;
    c.height = 8;
    c.components = 3;
    ASSERT_EQ(jfifCreate(o.f, c), 0);
    std::vector<int32_t> planes(24);
    // Plane layout for a width of 8: red in 0 to 7, green in 8 to 15, blue in 16 to 23.
    for (int i = 0; i < 8; ++i) planes[std::size_t(i)] = 250, planes[std::size_t(8 + i)] = 10, planes[std::size_t(16 + i)] = 128;
    std::vector<unsigned char> buf(24);
    std::vector<unsigned char> red(256, 0), green(256, 0), blue(256, 0);
    red[3] = 10, green[3] = 250, blue[3] = 128;
    // 259 masked to 8 bits is 3, the one table entry that is not zero.
    std::vector<int32_t> index(8, 3 + 256);
    for (int r = 0; r < 4; ++r) ASSERT_EQ(jfifWriteRow(planes, buf, 1, 8), 0);
    EXPECT_EQ(buf[0], 250);
    EXPECT_EQ(buf[1], 10);
    EXPECT_EQ(buf[2], 128);
    // Four plane rows and four table rows together make up the height of 8.
    for (int r = 0; r < 4; ++r) ASSERT_EQ(jfifWriteLutRow(index, buf, 8, red, green, blue), 0);
    EXPECT_EQ(buf[0], 10);
    EXPECT_EQ(buf[1], 250);
    ASSERT_EQ(jfifWriteEnd(), 0);
  }
  OpenFile g(q);
  ASSERT_EQ(jfifOpen(g.f, h, 0), 0);
  std::vector<unsigned char> px(24);
  // Row 1 comes from the plane rows, hence 250, 10 and 128 rather than the table's colour.
  ASSERT_EQ(jfifReadRow(px, 1, 0, 8), 0);
  EXPECT_NEAR(px[0], 250, 8);
  EXPECT_NEAR(px[8], 10, 8);
  EXPECT_NEAR(px[16], 128, 8);
  jfifClose();
}

TEST(JfifFiles, LibraryErrorsFailTheCall) {
  TempDir t;
  MessageCapture cap;
  JfifHeader h;
  // Not a JPEG at all.
  std::ofstream(t.file("no.jpg"), std::ios::binary) << "not a jpeg file at all";
  {
    OpenFile f(t.file("no.jpg"));
    EXPECT_EQ(jfifReadHeader(f.f, h), -1);
  }
  EXPECT_TRUE(cap.has("Not a JPEG file")) << cap.text();
  // A JPEG cut after its header: the header reads, the rows fail with libjpeg's message.
  std::string full;
  {
    OpenFile o(t.file("whole.jpg"), "wb");
    JfifHeader w;
    w.width = 64;
    w.height = 64;
    w.components = 3;
    ASSERT_EQ(jfifCreate(o.f, w), 0);
    std::vector<int32_t> planes(3 * 64);
    // The rising values are masked when written: element 7 is 259 and becomes 3.
    for (std::size_t i = 0; i < planes.size(); ++i) planes[i] = int32_t(i * 37);
    std::vector<unsigned char> buf(3 * 64);
    for (int r = 0; r < 64; ++r) ASSERT_EQ(jfifWriteRow(planes, buf, 1, 64), 0);
    ASSERT_EQ(jfifWriteEnd(), 0);
  }
  full = fileBytes(t.file("whole.jpg"));
  std::ofstream(t.file("cut.jpg"), std::ios::binary) << full.substr(0, full.size() / 2);
  cap.clear();
  OpenFile f(t.file("cut.jpg"));
  ASSERT_EQ(jfifOpen(f.f, h, 0), 0);
  std::vector<unsigned char> row(3 * 64);
  int32_t last = 0;
  // Stops at the first failing row; which row that is depends on where the cut falls.
  for (int r = 0; r < 64 && last == 0; ++r) last = jfifReadRow(row, r, 0, 64);
  EXPECT_EQ(last, -1);
  EXPECT_TRUE(cap.has("Premature end of JPEG file")) << cap.text();
  // After a library error the reader delivers no further rows, yet closing it still returns 0.
  EXPECT_EQ(jfifReadRow(row, 63, 0, 64), -1);
  EXPECT_EQ(jfifClose(), 0);

  // A writer whose output cannot be written fails with the library's message.
  OpenFile full2("/dev/full", "wb");
  if (full2.f) {
    cap.clear();
    JfifHeader w;
    w.width = 256;
    w.height = 256;
    w.components = 3;
    ASSERT_EQ(jfifCreate(full2.f, w), 0);
    std::vector<int32_t> planes(3 * 256, 77);
    std::vector<unsigned char> buf(3 * 256);
    int32_t r = 0;
    for (int i = 0; i < 256 && r == 0; ++i) r = jfifWriteRow(planes, buf, 1, 256);
    // Output is buffered, so the error may surface in a row or only in the final flush; either one
    // counts.
    if (r == 0) r = jfifWriteEnd();
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(cap.has("Output file write error")) << cap.text();
  }
}
