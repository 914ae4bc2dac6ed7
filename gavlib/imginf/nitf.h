// NITF 2.0 files: the file header with its segment tables, image and data extension
// subheaders, mask tables, the writer, and rows of image segment 0 (uncompressed or JPEG).
// Part of the image library; included by imginf.h. Routines answer 0 or -1.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// A text field of width W: W characters as stored plus a NUL.
template <std::size_t W>
using NitfText = std::array<char, W + 1>;

// Fills a text field with blanks and terminates it.
template <std::size_t N>
void nitfBlank(std::array<char, N>& t) {
  t.fill(' ');
  t[N - 1] = '\0';
}
// Sets a text field as NITF stores it: left-justified, blank-padded (or cut) to the width.
template <std::size_t N>
void nitfSetText(std::array<char, N>& t, const std::string& s) {
  nitfBlank(t);
  s.copy(t.data(), std::min(s.size(), N - 1));
}

enum NitfSegmentKind : int32_t { kNitfImage = 1, kNitfSymbol, kNitfLabel, kNitfText, kNitfDes, kNitfRes };

struct NitfSegmentTable {
  int16_t count = 0;
  std::vector<int32_t> subheaderLength, dataLength;
};

struct NitfFileHeader {
  std::FILE* file = nullptr;
  NitfText<9> fhdr;
  int16_t clevel = 0;
  NitfText<4> stype;
  NitfText<10> ostaid;
  NitfText<14> fdt;
  NitfText<80> ftitle;
  char fsclas = ' ';
  NitfText<40> fscode, fsctlh, fsrel;
  NitfText<20> fscaut, fsctln;
  NitfText<6> fsdwng;
  NitfText<40> fsdevt;
  int32_t fscop = 0, fscpys = 0;
  char encryp = ' ';
  NitfText<27> oname;
  NitfText<18> ophone;
  int32_t fl = 0, hl = 0;
  std::array<NitfSegmentTable, 6> tables;  // index kind - 1
  int32_t udhdl = 0, udhofl = 0;
  std::vector<unsigned char> udhd;
  int32_t xhdl = 0;
  std::vector<unsigned char> xhd;
};

struct NitfBand {
  NitfText<2> irepband;
  NitfText<6> isubcat;
  char ifc = 'N';
  NitfText<3> imflt;
  int16_t nluts = 0;
  int32_t nelut = 0;
  std::vector<unsigned char> lutd;  // nluts x nelut bytes, LUT 1 first
};

struct NitfImageSubheader {
  NitfText<2> im;
  NitfText<10> iid;
  NitfText<14> idatim;
  NitfText<17> tgtid;
  NitfText<80> ititle;
  char isclas = ' ';
  NitfText<40> iscode, isctlh, isrel;
  NitfText<20> iscaut, isctln;
  NitfText<6> isdwng;
  NitfText<40> isdevt;
  char encryp = ' ';
  NitfText<42> isorce;
  int32_t nrows = 0, ncols = 0;
  NitfText<3> pvtype;
  NitfText<8> irep, icat;
  int16_t abpp = 0;
  char pjust = ' ', icords = ' ';
  NitfText<60> igeolo;
  int16_t nicom = 0;
  std::array<NitfText<80>, 9> icom;
  NitfText<2> ic;
  NitfText<4> comrat;
  int16_t nbands = 0;
  std::array<NitfBand, 9> bands;
  int16_t isync = 0;
  char imode = ' ';
  int32_t nbpr = 0, nbpc = 0, nppbh = 0, nppbv = 0;
  int16_t nbpp = 0;
  int16_t idlvl = 0, ialvl = 0;
  NitfText<10> iloc;
  NitfText<4> imag;
  int32_t udidl = 0, udofl = 0;
  std::vector<unsigned char> udid;
  int32_t ixshdl = 0, ixsofl = 0;
  std::vector<unsigned char> ixshd;
};

struct NitfDesSubheader {
  NitfText<2> de;
  NitfText<25> destag;
  int16_t desver = 0;
  char desclas = ' ';
  NitfText<40> descode, desctlh, desrel;
  NitfText<20> descaut, desctln;
  NitfText<6> desdwng;
  NitfText<40> desdevt;
  NitfText<6> desoflw;
  int16_t desitem = 0;
  int32_t desshl = 0;
  std::vector<unsigned char> desshf;
  std::vector<unsigned char> data;
};

struct NitfMaskTable {
  uint32_t imdatoff = 0;
  uint16_t bmrlnth = 0, tmrlnth = 0, tpxcdlnth = 0;
  std::vector<unsigned char> padCode;
  std::vector<std::vector<uint32_t>> blockOffsets;  // per band, NBPR x NBPC
  std::vector<std::vector<uint32_t>> padOffsets;
};

// ---- Reading ----
int32_t nitfReadFile(const char* path, const char* mode, NitfFileHeader* header);
int32_t nitfCloseFile(NitfFileHeader* header);
int32_t nitfReadFileHeader(NitfFileHeader* header);
// Byte offset of the subheader of segment n of a kind (0 for kind 0, -1 for bad arguments).
int64_t nitfSegmentOffset(int32_t kind, int32_t n, const NitfFileHeader* header);
int32_t nitfReadImageHeader(int32_t n, NitfFileHeader* header, NitfImageSubheader* sub);
void nitfFreeImageHeader(NitfImageSubheader* sub);
void nitfClearImageHeader(NitfImageSubheader* sub);
int32_t nitfIsMasked(const NitfImageSubheader* sub);
int32_t nitfReadDesHeader(int32_t n, NitfFileHeader* header, NitfDesSubheader* des);
void nitfFreeDesHeader(NitfDesSubheader* des);
void nitfClearDesHeader(NitfDesSubheader* des);
int32_t nitfReadMaskTable(int32_t n, NitfFileHeader* header, const NitfImageSubheader* sub, NitfMaskTable* mask);
void nitfFreeMaskTable(const NitfImageSubheader* sub, NitfMaskTable* mask);
void nitfClearMaskTable(NitfMaskTable* mask);

// ---- Writing ----
int32_t nitfWriteFileHeader(NitfFileHeader* header);
int32_t nitfWriteSegmentTable(NitfFileHeader* header, int32_t kind);
int32_t nitfWriteUserHeader(NitfFileHeader* header);
int32_t nitfWriteExtHeader(NitfFileHeader* header);
int32_t nitfWriteImageHeader(int32_t n, NitfFileHeader* header, const NitfImageSubheader* sub);

// ---- Image data of segment 0 ----

// Bands delivered: count (1 or 3) 0-based band numbers.
struct BandSelection {
  std::array<int32_t, 3> band{};
  int32_t count = 1;
};

// One row into count planes of NCOLS samples (bytes, or native 16-bit integers above 8 bits);
// the buffer holds room for three planes. 0 or -1.
int32_t nitfReadRow(NitfFileHeader* header, NitfImageSubheader* sub, const BandSelection& sel, int32_t row,
                    std::span<unsigned char> buffer);
int32_t nitfReadUncompressedRow(NitfFileHeader* header, NitfImageSubheader* sub, const BandSelection& sel,
                                int32_t row, std::span<unsigned char> buffer);
// JPEG ("C3") decoding of the image's blocks, one stream per block, in block order.
int32_t nitfJpegStart(NitfFileHeader* header, NitfImageSubheader* sub);
int32_t nitfJpegNextBlock(NitfFileHeader* header, NitfImageSubheader* sub);
int32_t nitfJpegRow(NitfFileHeader* header, NitfImageSubheader* sub, const BandSelection& sel, int32_t scanline,
                    std::span<unsigned char> buffer);
int32_t nitfReadJpegRow(NitfFileHeader* header, NitfImageSubheader* sub, const BandSelection& sel,
                        int32_t scanline, std::span<unsigned char> buffer);
void nitfJpegEnd(NitfImageSubheader* sub);
// The raw copy of a multi-block JPEG image, band-interleaved by line, and its rows.
int32_t nitfWriteRawCopy(NitfFileHeader* header, NitfImageSubheader* sub, int32_t nbands, int32_t ncols,
                         const char* path);
int32_t nitfReadRawRow(NitfFileHeader* header, NitfImageSubheader* sub, std::FILE* raw, int32_t row, int32_t ncols,
                       const BandSelection& sel, std::span<unsigned char> buffer);
