// Fuzzes the image library's readers of outside files. The first byte picks the reader, the
// rest is the file: TIFF directories and fields, NITF headers, subheaders, masks and rows
// (uncompressed and JPEG), BMP, ERDAS, Sun raster, BIL companions, GRASS cell headers and
// colour tables, JFIF headers and rows. Each must stay within the data and fail cleanly.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "gavlib/imginf/imginf.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {
// Saves the input under the file name that the chosen reader looks for and drives that reader
// inside fuzz::run. The TIFF, JFIF and NITF helpers read headers first and go on to fields or rows
// only when those succeed, pairing each successful open or read with its close or free. Widths and
// row counts from JFIF and NITF headers are capped, which bounds the memory and time one input can
// take. Seeds are made once at start-up, and each begins with the selector byte that the entry
// point takes modulo nine, so selector bytes, file names and switch cases must change together.
void tiff(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return;
  // The same bytes are read under both byte-order marks, 0x4949 for low byte first and 0x4D4D for
  // high byte first, whatever the file itself says. Both handles share f, so it is closed only
  // after the loop.
  for (uint16_t order : {uint16_t(0x4949), uint16_t(0x4D4D)}) {
    TiffHandle* h = tifOpen(f, order, 42, 0);
    if (!h) continue;
    uint16_t n = 0;
    while (TiffDirectory* d = tifReadDirectory(h, n)) {
      std::vector<unsigned char> buf(256);
      for (int32_t i = 0; i < n; ++i) {
        uint16_t tag, type;
        uint32_t count, value;
        if (!tifGetEntry(h, d, i, tag, type, count, value)) break;
        for (int mode : {0, 2, 3, 5}) tifGetField(h, d, tag, 0, buf, 16, mode);
      }
    }
    tifClose(h, 0);
  }
  std::fclose(f);
  // The queries of the description read the first directory on their own.
  ImageTransform t{};
  tiffTransform(path, t);
  int32_t depth = 0, rows = 0, cols = 0, bands = 0;
  tiffDepth(path, depth);
  tiffSize(path, rows, cols);
  tiffBands(path, bands);
  std::string name;
  tiffCompression(path, name);
  tiffColormap(path);
}

void jfif(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return;
  JfifHeader h;
  // The width sizes the row buffer, so a wider image is skipped: 4096 columns at three bytes each
  // already take 12288 bytes.
  if (jfifReadHeader(f, h) == 0 && h.width <= 4096) {
    std::rewind(f);
    for (int32_t band : {0, 1}) {
      // Reading the header, or the band before, has moved the position; each open starts from the
      // first byte again.
      std::rewind(f);
      // jfifReadRow and jfifClose take no handle, so the open image is state held by the library.
      // One band must be closed before the next is opened, and a failed open skips both rows and
      // close.
      if (jfifOpen(f, h, band) != 0) continue;
      std::vector<unsigned char> row(3 * std::size_t(h.width));
      for (int32_t r = 0; r < std::min(h.height, 64); ++r)
        if (jfifReadRow(row, r, 0, h.width) != 0) break;
      jfifClose();
    }
  }
  std::fclose(f);
}

void nitf(const char* path) {
  NitfFileHeader h;
  if (nitfReadFile(path, "rb", &h) != 0) return;
  NitfImageSubheader s;
  if (nitfReadImageHeader(0, &h, &s) == 0) {
    NitfMaskTable m;
    if (nitfReadMaskTable(0, &h, &s, &m) == 0) nitfFreeMaskTable(&s, &m);
    // Six bytes for each column, with the column count held to 0 to 4096. A header giving -5
    // columns gets an empty buffer, and one giving 100000 gets 24576 bytes.
    std::vector<unsigned char> row(3 * 2 * std::size_t(std::min(std::max(s.ncols, 0), 4096)));
    BandSelection sel;
    // Only compression codes starting with C3 need the JPEG decoder, and its start and end calls
    // must bracket the row reads.
    bool jpeg = s.ic[0] == 'C' && s.ic[1] == '3';
    if (jpeg) nitfJpegStart(&h, &s);
    for (int32_t r = 0; r < std::min(s.nrows, 8); ++r) nitfReadRow(&h, &s, sel, r, row);
    if (jpeg) nitfJpegEnd(&s);
    nitfFreeImageHeader(&s);
  }
  NitfDesSubheader d;
  if (nitfReadDesHeader(0, &h, &d) == 0) nitfFreeDesHeader(&d);
  nitfCloseFile(&h);
}
// Reads in binary, so zero bytes and line ends survive; a file that cannot be opened gives an
// empty string.
std::string fileText(const char* path) {
  std::string out;
  if (std::FILE* f = std::fopen(path, "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

// Seeds made with the library's own writers, each behind its reader's kind byte.
void writeSeeds() {
  if (!std::getenv("GAV_FUZZ_SEEDS")) return;
  NitfFileHeader h;
  if (nitfReadFile("seed.ntf", "wb+", &h) == 0) {
    NitfImageSubheader s;
    nitfClearImageHeader(&s);
    nitfSetText(h.fhdr, "NITF02.00");
    h.tables[0].count = 1;
    // The length is not known yet. A first pass with 0 writes both headers to measure them, and a
    // second pass writes them again with the real length.
    h.tables[0].subheaderLength = {0};
    h.tables[0].dataLength = {16};
    nitfWriteFileHeader(&h);
    // The position after the file header is that header's length, and the subheader is measured
    // from it below.
    h.hl = int32_t(std::ftell(h.file));
    s.nrows = s.ncols = 4;
    s.icords = 'N';
    nitfSetText(s.ic, "NC");
    nitfSetText(s.irep, "MONO");
    s.nbands = 1;
    s.imode = 'B';
    s.nbpr = s.nbpc = 1;
    s.nppbh = s.nppbv = 4;
    s.nbpp = 8;
    nitfWriteImageHeader(0, &h, &s);
    h.tables[0].subheaderLength = {int32_t(std::ftell(h.file) - h.hl)};
    nitfWriteFileHeader(&h);
    nitfWriteImageHeader(0, &h, &s);
    // The second subheader write leaves the position at the start of the image data. Four rows of
    // four 8-bit pixels make the 16 bytes announced in dataLength.
    std::fwrite("0123456789abcdef", 1, 16, h.file);
    nitfCloseFile(&h);
    fuzz::seed("nitf", std::string(1, char(1)) + fileText("seed.ntf"));
  }
  // The same image as one JPEG block ("C3").
  if (nitfReadFile("seed3.ntf", "wb+", &h) == 0) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    // libjpeg needs the error manager in place before jpeg_create_compress, since that call can
    // already report errors.
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the output itself. mem and size are final
    // only after jpeg_finish_compress, and freeing the buffer is left to the caller.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = c.image_height = 8;
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so it has to be set before this call.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    JSAMPLE line[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    for (int y = 0; y < 8; ++y) {
      JSAMPROW rp = line;
      jpeg_write_scanlines(&c, &rp, 1);
    }
    jpeg_finish_compress(&c);
    // Copied out before the buffer is freed, because the block is used twice: alone as a JFIF seed
    // and as the image data of the NITF seed.
    std::string block(reinterpret_cast<char*>(mem), size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    fuzz::seed("jfif", std::string(1, char(8)) + block);
    NitfImageSubheader s;
    nitfClearImageHeader(&s);
    nitfSetText(h.fhdr, "NITF02.00");
    h.tables[0].count = 1;
    h.tables[0].subheaderLength = {0};
    // For compressed data the length is that of the JPEG stream, not the 64 bytes of the 8 by 8
    // pixels.
    h.tables[0].dataLength = {int32_t(block.size())};
    nitfWriteFileHeader(&h);
    h.hl = int32_t(std::ftell(h.file));
    s.nrows = s.ncols = 8;
    s.icords = 'N';
    nitfSetText(s.ic, "C3");
    nitfSetText(s.comrat, "00.0");
    nitfSetText(s.irep, "MONO");
    s.nbands = 1;
    s.imode = 'B';
    s.nbpr = s.nbpc = 1;
    s.nppbh = s.nppbv = 8;
    s.nbpp = 8;
    nitfWriteImageHeader(0, &h, &s);
    h.tables[0].subheaderLength = {int32_t(std::ftell(h.file) - h.hl)};
    nitfWriteFileHeader(&h);
    nitfWriteImageHeader(0, &h, &s);
    std::fwrite(block.data(), 1, block.size(), h.file);
    nitfCloseFile(&h);
    fuzz::seed("nitf_c3", std::string(1, char(1)) + fileText("seed3.ntf"));
  }
  if (std::FILE* f = std::fopen("seed.tif", "wb+")) {
    TiffHandle* t = tifOpen(f, 0x4949, 42, 1);
    TiffDirectory* d = tifNewDirectory(t, 8);
    // A 2 by 2 image of 8-bit samples: tags 256 and 257 are width and height, 258 the bits per
    // sample and 273 the strip offsets. The four bytes of px are its pixels.
    tifSetTag(t, d, 256, 3, 1, 2);
    tifSetTag(t, d, 257, 3, 1, 2);
    tifSetTag(t, d, 258, 3, 1, 8);
    tifSetTag(t, d, 273, 4, 1, 0);
    const unsigned char px[4] = {1, 2, 3, 4};
    tifPutField(t, d, 273, 4, 0, px, 4, 5);
    tifClose(t, 1);
    fuzz::seed("tiff", std::string(1, char(0)) + fileText("seed.tif"));
  }
  fuzz::seed("cellhd", std::string(1, char(6)) +
                           "proj: 3\nzone: 0\nnorth: 45:30N\nsouth: 10:15:30.5S\neast: 190\nwest: 0\n"
                           "rows: 2\ncols: 2\nformat: 0\ncompressed: 0\n");
  fuzz::seed("colr", std::string(1, char(7)) + "% 1 10\nshift:2\ninvert\n1:255:0:0 10:0:0:255\n%%\n3:5 4:6\n%%\n");
  fuzz::seed("colr_old", std::string(1, char(7)) + "#1\n0 0 0\n255\n10 20\n");
  // One text serves three readers, as the BIL case presents the same file as header, colour map
  // and statistics: keyword lines for the first, number lines for the others.
  fuzz::seed("bil", std::string(1, char(5)) + "BYTEORDER I\nLAYOUT BIL\nNROWS 2\nNCOLS 3\n1 0 255 # #\n2 9 9 9\n");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  writeSeeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 9;
  const char* names[] = {"f.tif", "f.ntf", "f.bmp", "f.lan", "f.ras", "f.hdr", "cellhd", "colr", "f.jpg"};
  std::string path = names[kind];
  fuzz::writeFile(path, data + 1, size - 1);
  fuzz::run([&] {
    switch (kind) {
      case 0: tiff(path.c_str()); break;
      case 1: nitf(path.c_str()); break;
      case 2: {
        int32_t bands = 0;
        bmpIdentify(path.c_str(), bands);
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
          BmpHeader h;
          bmpReadHeader(f, 0x4949, h);
          std::vector<uint32_t> words(256);
          // The words read here follow the 14-byte BMP file header and the DIB header, so a
          // dibSize of 40 gives offset 54. The remainder keeps the offset below 4110, while the
          // count is passed on as the file states it.
          rasReadWords(f, 14 + long(h.dibSize % 4096), int32_t(h.coloursUsed), words);
          std::fclose(f);
        }
        break;
      }
      case 3: {
        ErdasHeader h;
        erdasReadHeader(path.c_str(), h);
        std::array<float, 4> st{};
        erdasReadStatistics(path.c_str(), st);
        break;
      }
      case 4: {
        SunRasterHeader h;
        sunReadHeader(path.c_str(), h);
        std::string t;
        int32_t type;
        imgIdentify(path.c_str(), t, type);
        break;
      }
      case 5: {
        BilHeader h;
        bilReadHeader("f.bil", h);
        std::vector<unsigned char> r, g, b;
        int32_t lo, hi;
        // Each BIL reader finds its companion by extension beside f.bil, so the input is renamed
        // from one extension to the next. The last name is removed so that it does not remain for
        // a later input.
        std::rename("f.hdr", "f.clr");
        bilReadColorMap("f.bil", r, g, b, lo, hi);
        std::rename("f.clr", "f.stx");
        BilStatistics s;
        bilReadStats("f.bil", s);
        std::remove("f.stx");
        break;
      }
      case 8: jfif(path.c_str()); break;
      case 6:
        if (std::FILE* f = std::fopen(path.c_str(), "r")) {
          GrassCellHeader h;
          grassReadCellhd(f, h);
          std::fclose(f);
        }
        break;
      default: {
        std::filesystem::create_directories("m/colr");
        // The colour reader takes a map and a mapset name instead of a path, so the file is moved
        // to where "map" in "m" is looked up.
        std::rename("colr", "m/colr/map");
        grassSetPrefix("");
        GrassColors c;
        if (grassReadColors("map", "m", c) >= 0) {
          // Mixes small categories with a negative one and one above 16 bits. The count of 6
          // passed below must match this list and the four output arrays.
          std::vector<int32_t> cats = {0, 1, 2, 100, -5, 70000};
          std::vector<unsigned char> r(6), g(6), b(6), s(6);
          grassLookupColors(cats, r, g, b, s, 6, c);
        }
        break;
      }
    }
  });
  return 0;
}
