// NITF 2.0 structure: the file header with its six segment tables and header data, segment
// offsets, image and data extension subheaders and mask tables. Every count and length read
// from the file is checked against what the file still holds before anything is allocated.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gavlib/imginf/bytes.h"
#include "gavlib/imginf/imginf.h"

namespace {
// Field reader: a short read makes every later read fail.
struct Reader {
  std::FILE* f;
  // Once false it stays false and raw reads nothing more, so a run of fields can be read without a
  // check after each and ok tested once at the end.
  bool ok = true;

  bool raw(char* p, std::size_t n) {
    if (ok && std::fread(p, 1, n, f) != n) ok = false;
    return ok;
  }
  template <std::size_t N>
  void text(std::array<char, N>& t) {
    raw(t.data(), N - 1);
    t[N - 1] = '\0';
  }
  void ch(char& c) { raw(&c, 1); }
  // The decimal value of a w-character field: blanks skipped, stops at the first non-digit.
  long long num(std::size_t w) {
    // Zeroed so that the text ends after w characters, which needs w below 16. A field of blanks
    // gives 0 just as a failed read does; only ok tells them apart.
    char b[16] = {};
    if (w >= sizeof b || !raw(b, w)) return 0;
    return std::atoll(b);
  }
  int16_t i16(std::size_t w) { return int16_t(num(w)); }
  int32_t i32(std::size_t w) {
    // Fields of ten or twelve digits can pass 32 bits, so the value is clamped: 9999999999 becomes
    // 2147483647.
    long long v = num(w);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
  }
  // Measures the rest of the file by going to its end, then returns, since the next read continues
  // from the old position. A failure gives -1, which makes bytes refuse even a length of 0.
  long long remaining() {
    long at = std::ftell(f);
    if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(f);
    std::fseek(f, at, SEEK_SET);
    return end - at;
  }
  // n bytes into a new buffer; refused when the file cannot hold them.
  void bytes(std::vector<unsigned char>& v, long long n) {
    if (!ok) return;
    if (n < 0 || n > remaining()) {
      ok = false;
      return;
    }
    try {
      v.assign(std::size_t(n), 0);
    } catch (const std::bad_alloc&) {
      ok = false;
      return;
    }
    raw(reinterpret_cast<char*>(v.data()), std::size_t(n));
  }
};

bool is999998(const char* s) {
  const char* want = "999998";
  for (int i = 0; i < 6; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != want[i]) return false;
  return true;
}

// Widths of the subheader length and data length of each kind's table.
constexpr int kLengthWidths[6][2] = {{6, 10}, {4, 6}, {4, 3}, {4, 5}, {4, 9}, {4, 7}};

void resetHeader(NitfFileHeader& h) {
  std::FILE* f = h.file;
  h = NitfFileHeader{};
  h.file = f;
  nitfBlank(h.fhdr), nitfBlank(h.stype), nitfBlank(h.ostaid), nitfBlank(h.fdt), nitfBlank(h.ftitle);
  nitfBlank(h.fscode), nitfBlank(h.fsctlh), nitfBlank(h.fsrel), nitfBlank(h.fscaut), nitfBlank(h.fsctln);
  nitfBlank(h.fsdwng), nitfBlank(h.fsdevt), nitfBlank(h.oname), nitfBlank(h.ophone);
}

// kind runs from 1 to 6 and picks the row of widths. A table is a three-digit count and then one
// pair of lengths per segment, so two images take 3 + 2 * (6 + 10) = 35 bytes.
int32_t readSegmentTable(Reader& r, NitfSegmentTable& t, int kind) {
  t = NitfSegmentTable{};
  int16_t count = r.i16(3);
  if (!r.ok || count < 0) return -1;
  if (count == 0) return 0;
  try {
    t.subheaderLength.resize(std::size_t(count));
    t.dataLength.resize(std::size_t(count));
  } catch (const std::bad_alloc&) {
    t = NitfSegmentTable{};
    return -1;
  }
  // Set only after both vectors have their size, because nitfSegmentOffset indexes them up to
  // count without a check of its own.
  t.count = count;
  for (int16_t i = 0; i < count; ++i) {
    t.subheaderLength[std::size_t(i)] = r.i32(std::size_t(kLengthWidths[kind - 1][0]));
    t.dataLength[std::size_t(i)] = r.i32(std::size_t(kLengthWidths[kind - 1][1]));
  }
  return r.ok ? 0 : -1;
}
}  // namespace

// Reads from the start in strict field order, as each field's place depends on those before it. On
// failure the file stays open; nitfReadFile is the one that closes it.
int32_t nitfReadFileHeader(NitfFileHeader* hp) {
  if (!hp || !hp->file || std::fseek(hp->file, 0, SEEK_SET) != 0) return -1;
  NitfFileHeader& h = *hp;
  Reader r{h.file};
  r.text(h.fhdr);
  if (!r.ok || std::memcmp(h.fhdr.data(), "NITF02.00", 9) != 0) return -1;
  h.clevel = r.i16(2);
  r.text(h.stype), r.text(h.ostaid), r.text(h.fdt), r.text(h.ftitle);
  r.ch(h.fsclas);
  r.text(h.fscode), r.text(h.fsctlh), r.text(h.fsrel), r.text(h.fscaut), r.text(h.fsctln), r.text(h.fsdwng);
  // fsdevt is in the file only when fsdwng holds 999998; reading it in other cases would shift
  // every later field.
  if (r.ok && is999998(h.fsdwng.data())) r.text(h.fsdevt);
  else h.fsdevt.fill('\0');
  h.fscop = r.i32(5);
  h.fscpys = r.i32(5);
  r.ch(h.encryp);
  r.text(h.oname), r.text(h.ophone);
  h.fl = r.i32(12);
  h.hl = r.i32(6);
  if (!r.ok) return -1;
  for (int k = 1; k <= 6; ++k)
    if (readSegmentTable(r, h.tables[std::size_t(k - 1)], k) < 0) return -1;
  h.udhdl = r.i32(5);
  if (!r.ok || h.udhdl < 0) return -1;
  if (h.udhdl != 0) {
    // udhdl counts the three digits of udhofl as well as the data, so 1 and 2 are impossible; 10
    // means three digits and then 7 bytes of udhd.
    if (h.udhdl < 3) return -1;
    h.udhofl = r.i32(3);
    r.bytes(h.udhd, h.udhdl - 3);
    if (!r.ok) {
      h.udhdl = 0;
      return -1;
    }
  }
  h.xhdl = r.i32(5);
  if (!r.ok || h.xhdl < 0) return -1;
  // No number is split off here: xhd takes all xhdl bytes, and nitfWriteExtHeader writes them back
  // the same way.
  if (h.xhdl > 0) {
    r.bytes(h.xhd, h.xhdl);
    if (!r.ok) {
      h.xhdl = 0;
      return -1;
    }
  }
  return 0;
}

// Only the exact mode "rb" parses the header; with another mode the file is opened and the record
// stays blank for the caller to fill. A failed parse closes the file again.
int32_t nitfReadFile(const char* path, const char* mode, NitfFileHeader* h) {
  if (!path || !*path || !mode || !*mode || !h) return -1;
  h->file = nullptr;
  resetHeader(*h);
  h->file = std::fopen(path, mode);
  if (!h->file) return -1;
  if (std::strcmp(mode, "rb") == 0 && nitfReadFileHeader(h) < 0) {
    nitfCloseFile(h);
    return -1;
  }
  return 0;
}

// A record without an open file counts as success, so a second call returns 0. The tables and
// header data are emptied even when fclose fails, but numbers such as hl and udhdl keep their
// values.
int32_t nitfCloseFile(NitfFileHeader* h) {
  if (!h) return -1;
  if (!h->file) return 0;
  int rc = std::fclose(h->file);
  h->file = nullptr;
  for (auto& t : h->tables) t = NitfSegmentTable{};
  h->udhd.clear();
  h->xhd.clear();
  return rc == 0 ? 0 : -1;
}

// Adds to hl the lengths of all segments of the earlier kinds and of the first n of this kind.
// With hl 400 and a first image of 439 + 1000 bytes, image 1 starts at 1839.
int64_t nitfSegmentOffset(int32_t kind, int32_t n, const NitfFileHeader* h) {
  if (!h || n < 0 || kind < 0 || kind > 6) return -1;
  if (kind == 0) return 0;
  int64_t off = h->hl;
  for (int k = 1; k <= kind; ++k) {
    const NitfSegmentTable& t = h->tables[std::size_t(k - 1)];
    // n is clipped to the count of the wanted kind, so n equal to count gives the position just
    // after its last segment.
    int32_t upto = k < kind ? t.count : std::min<int32_t>(n, t.count);
    for (int32_t i = 0; i < upto; ++i) off += int64_t(t.subheaderLength[std::size_t(i)]) + t.dataLength[std::size_t(i)];
  }
  return off;
}

void nitfClearImageHeader(NitfImageSubheader* s) {
  if (!s) return;
  *s = NitfImageSubheader{};
  nitfBlank(s->im), nitfBlank(s->iid), nitfBlank(s->idatim), nitfBlank(s->tgtid), nitfBlank(s->ititle);
  nitfBlank(s->iscode), nitfBlank(s->isctlh), nitfBlank(s->isrel), nitfBlank(s->iscaut), nitfBlank(s->isctln);
  nitfBlank(s->isdwng), nitfBlank(s->isdevt), nitfBlank(s->isorce), nitfBlank(s->pvtype), nitfBlank(s->irep);
  nitfBlank(s->icat), nitfBlank(s->igeolo), nitfBlank(s->ic), nitfBlank(s->comrat), nitfBlank(s->iloc);
  nitfBlank(s->imag);
  for (auto& c : s->icom) nitfBlank(c);
  for (auto& b : s->bands) {
    nitfBlank(b.irepband), nitfBlank(b.isubcat), nitfBlank(b.imflt);
    b.ifc = 'N';
  }
}

void nitfFreeImageHeader(NitfImageSubheader* s) {
  if (!s) return;
  for (auto& b : s->bands) b.lutd.clear();
  s->udid.clear();
  s->ixshd.clear();
}

// NM, M0, M3 and M4, in either case, mean that a mask table stands at the start of the image data.
int32_t nitfIsMasked(const NitfImageSubheader* s) {
  if (!s) return 0;
  char a = char(std::toupper(static_cast<unsigned char>(s->ic[0]))), b = char(std::toupper(static_cast<unsigned char>(s->ic[1])));
  return (a == 'N' && b == 'M') || (a == 'M' && (b == '0' || b == '3' || b == '4')) ? 1 : 0;
}

namespace {
bool hasComrat(const NitfText<2>& ic) {
  char a = char(std::toupper(static_cast<unsigned char>(ic[0]))), b = ic[1];
  return (a == 'C' && b >= '0' && b <= '4') || (a == 'M' && (b == '0' || b == '3' || b == '4'));
}

// Reads one subheader from the current position. Counts are range-checked before they steer a loop
// or an array index; other fields rely on the flag kept in Reader.
bool readImage(Reader& r, NitfImageSubheader& s) {
  r.text(s.im), r.text(s.iid), r.text(s.idatim), r.text(s.tgtid), r.text(s.ititle);
  r.ch(s.isclas);
  r.text(s.iscode), r.text(s.isctlh), r.text(s.isrel), r.text(s.iscaut), r.text(s.isctln), r.text(s.isdwng);
  if (r.ok && is999998(s.isdwng.data())) r.text(s.isdevt);
  else s.isdevt.fill('\0');
  r.ch(s.encryp);
  r.text(s.isorce);
  s.nrows = r.i32(8);
  s.ncols = r.i32(8);
  r.text(s.pvtype), r.text(s.irep), r.text(s.icat);
  s.abpp = r.i16(2);
  r.ch(s.pjust), r.ch(s.icords);
  if (s.icords != 'N' && s.icords != 'n') r.text(s.igeolo);
  s.nicom = r.i16(1);
  if (!r.ok || s.nicom < 0 || s.nicom > 9) return false;
  for (int i = 0; i < s.nicom; ++i) r.text(s.icom[std::size_t(i)]);
  r.text(s.ic);
  if (r.ok && hasComrat(s.ic)) r.text(s.comrat);
  s.nbands = r.i16(1);
  if (!r.ok || s.nbands < 1 || s.nbands > 9) return false;
  for (int i = 0; i < s.nbands; ++i) {
    NitfBand& b = s.bands[std::size_t(i)];
    r.text(b.irepband), r.text(b.isubcat);
    r.ch(b.ifc);
    r.text(b.imflt);
    b.nluts = r.i16(1);
    if (!r.ok || b.nluts < 0 || b.nluts > 4) return false;
    if (b.nluts > 0) {
      b.nelut = r.i32(5);
      if (!r.ok || b.nelut < 1 || b.nelut > 65536) return false;
      r.bytes(b.lutd, static_cast<long long>(b.nluts) * b.nelut);
    }
  }
  s.isync = r.i16(1);
  r.ch(s.imode);
  s.nbpr = r.i32(4), s.nbpc = r.i32(4), s.nppbh = r.i32(4), s.nppbv = r.i32(4);
  s.nbpp = r.i16(2);
  s.idlvl = r.i16(3), s.ialvl = r.i16(3);
  r.text(s.iloc), r.text(s.imag);
  s.udidl = r.i32(5);
  // The length includes the three digits that follow it, so it is 0 or at least 3; 13 leaves 10
  // bytes for udid. ixshdl below works alike.
  if (!r.ok || s.udidl < 0 || s.udidl > 99999 || s.udidl == 1 || s.udidl == 2) return false;
  if (s.udidl) {
    s.udofl = r.i32(3);
    r.bytes(s.udid, s.udidl - 3);
  }
  s.ixshdl = r.i32(5);
  if (!r.ok || s.ixshdl < 0 || s.ixshdl > 99999 || s.ixshdl == 1 || s.ixshdl == 2) return false;
  if (s.ixshdl) {
    s.ixsofl = r.i32(3);
    r.bytes(s.ixshd, s.ixshdl - 3);
  }
  return r.ok;
}
}  // namespace

int32_t nitfReadImageHeader(int32_t n, NitfFileHeader* h, NitfImageSubheader* s) {
  // Comes before the argument check, as it accepts a null s; a rejected n then leaves s blank
  // instead of holding an earlier image.
  nitfClearImageHeader(s);
  if (!h || !s || !h->file || n < 0 || n >= h->tables[0].count) return -1;
  int64_t off = nitfSegmentOffset(kNitfImage, n, h);
  // fseek takes a long, which has 32 bits on some platforms, so a larger offset is refused rather
  // than cut.
  if (off < 0 || off > LONG_MAX || std::fseek(h->file, long(off), SEEK_SET) != 0) return -1;
  Reader r{h->file};
  if (!readImage(r, *s)) {
    nitfFreeImageHeader(s);
    return -1;
  }
  return 0;
}

void nitfClearDesHeader(NitfDesSubheader* d) {
  if (!d) return;
  d->desver = d->desitem = 0;
  d->desshl = 0;
  d->desshf.clear();
  d->data.clear();
}
void nitfFreeDesHeader(NitfDesSubheader* d) {
  if (!d) return;
  d->desshf.clear();
  d->data.clear();
}

// Reads the subheader and the segment's data in one pass. The data follows directly, so there is
// no second seek, and its length comes from the fifth segment table.
int32_t nitfReadDesHeader(int32_t n, NitfFileHeader* h, NitfDesSubheader* d) {
  if (!h || !d || !h->file || n < 0 || n >= h->tables[4].count) return -1;
  int64_t off = nitfSegmentOffset(kNitfDes, n, h);
  if (off < 0 || off > LONG_MAX || std::fseek(h->file, long(off), SEEK_SET) != 0) return -1;
  Reader r{h->file};
  r.text(d->de), r.text(d->destag);
  d->desver = r.i16(2);
  r.ch(d->desclas);
  r.text(d->descode), r.text(d->desctlh), r.text(d->desrel), r.text(d->descaut), r.text(d->desctln);
  r.text(d->desdwng);
  if (r.ok && is999998(d->desdwng.data())) r.text(d->desdevt);
  else d->desdevt.fill('\0');
  r.text(d->desoflw);
  d->desitem = r.i16(3);
  d->desshl = r.i32(4);
  if (r.ok && d->desshl > 0) r.bytes(d->desshf, d->desshl);
  if (r.ok) r.bytes(d->data, h->tables[4].dataLength[std::size_t(n)]);
  if (!r.ok || d->desshl < 0) {
    nitfFreeDesHeader(d);
    return -1;
  }
  return 0;
}

void nitfClearMaskTable(NitfMaskTable* m) {
  if (!m) return;
  *m = NitfMaskTable{};
}
void nitfFreeMaskTable(const NitfImageSubheader*, NitfMaskTable* m) {
  if (!m) return;
  m->padCode.clear();
  m->blockOffsets.clear();
  m->padOffsets.clear();
}

// Returns 0 for an unmasked image and leaves m as it was, so a caller that reuses m has to clear
// it first.
int32_t nitfReadMaskTable(int32_t n, NitfFileHeader* h, const NitfImageSubheader* s, NitfMaskTable* m) {
  if (!h || !m || !s || !h->file || n < 0 || n >= h->tables[0].count) return -1;
  if (!nitfIsMasked(s)) return 0;
  int64_t off = nitfSegmentOffset(kNitfImage, n, h) + h->tables[0].subheaderLength[std::size_t(n)];
  if (off < 0 || off > LONG_MAX || std::fseek(h->file, long(off), SEEK_SET) != 0) return -1;
  Reader r{h->file};
  unsigned char b[10];
  if (!r.raw(reinterpret_cast<char*>(b), 10)) return -1;
  m->imdatoff = imgbytes::u32(b, 0, true);
  m->bmrlnth = imgbytes::u16(b, 4, true);
  m->tmrlnth = imgbytes::u16(b, 6, true);
  m->tpxcdlnth = imgbytes::u16(b, 8, true);
  // tpxcdlnth counts bits and is rounded up to bytes: 0 takes none, 8 takes 1 and 12 takes 2.
  r.bytes(m->padCode, (m->tpxcdlnth + 7) / 8);
  // One four-byte offset per block: 3 by 2 blocks give 6 entries, or 24 bytes. Negative counts are
  // taken as 0.
  long long perBand = static_cast<long long>(std::max(s->nbpr, 0)) * std::max(s->nbpc, 0);
  auto offsets = [&](std::vector<std::vector<uint32_t>>& out) {
    std::vector<unsigned char> raw;
    out.assign(std::size_t(s->nbands), {});
    for (auto& band : out) {
      r.bytes(raw, perBand * 4);
      // Must precede the resize: r.bytes has refused a table larger than the rest of the file,
      // which also bounds band.
      if (!r.ok) return;
      band.resize(std::size_t(perBand));
      for (long long i = 0; i < perBand; ++i) band[std::size_t(i)] = imgbytes::u32(raw, std::size_t(4 * i), true);
    }
  };
  // A record length of 0 means that the table is absent. Any other value only says it is there, as
  // the entry size is fixed at four bytes.
  if (r.ok && m->bmrlnth) offsets(m->blockOffsets);
  if (r.ok && m->tmrlnth) offsets(m->padOffsets);
  if (!r.ok) {
    nitfFreeMaskTable(s, m);
    return -1;
  }
  return 0;
}
