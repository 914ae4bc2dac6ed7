// NITF 2.0 writer: the file header with its segment tables and header data, and image
// subheaders at their place. Each field must come out exactly its width, or the write fails.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gavlib/imginf/imginf.h"

namespace {
struct Writer {
  std::FILE* f;
  bool ok = true;

  // One formatted field that must be exactly width characters.
  void field(std::size_t width, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
    if (!ok) return;
    char buf[128];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // n is the length before truncation, so a value too long for its field fails here instead of
    // shifting the fields after it. Widths must stay below the 128 bytes of buf.
    ok = n >= 0 && std::size_t(n) == width && std::fwrite(buf, 1, width, f) == width;
  }
  template <std::size_t N>
  void text(const std::array<char, N>& t) {
    field(N - 1, "%*s", int(N - 1), t.data());
  }
  void ch(char c) { field(1, "%c", c); }
  // Padded with zeros: 7 in a width of 3 gives 007, while 1234 comes out as four characters and
  // fails the write.
  void num(std::size_t width, long long v) { field(width, "%0*lld", int(width), v); }
  void bytes(const std::vector<unsigned char>& v, long long n) {
    if (!ok) return;
    // v may hold more than n bytes, of which the first n go out; a shorter v fails before a byte
    // is written.
    ok = n >= 0 && v.size() >= std::size_t(n) && std::fwrite(v.data(), 1, std::size_t(n), f) == std::size_t(n);
  }
};

// The same numbers as kLengthWidths in the reader, indexed by kind - 1. Both must change together,
// or written tables are read back at the wrong places.
constexpr int kWidths[6][2] = {{6, 10}, {4, 6}, {4, 3}, {4, 5}, {4, 9}, {4, 7}};
bool exactly999998(const char* s) { return std::strncmp(s, "999998", 6) == 0; }
}  // namespace

// Writes at the current file position, so the kinds have to be written in order from 1 to 6, right
// after hl. Both vectors are checked against count before the first byte goes out.
int32_t nitfWriteSegmentTable(NitfFileHeader* h, int32_t kind) {
  if (!h || !h->file || kind < 1 || kind > 6) return -1;
  const NitfSegmentTable& t = h->tables[std::size_t(kind - 1)];
  if (t.count < 0 || t.subheaderLength.size() < std::size_t(t.count) || t.dataLength.size() < std::size_t(t.count))
    return -1;
  Writer w{h->file};
  w.num(3, t.count);
  for (int16_t i = 0; i < t.count; ++i) {
    w.num(std::size_t(kWidths[kind - 1][0]), t.subheaderLength[std::size_t(i)]);
    w.num(std::size_t(kWidths[kind - 1][1]), t.dataLength[std::size_t(i)]);
  }
  return w.ok ? 0 : -1;
}

// udhdl includes the three digits of udhofl, hence the subtraction; a udhdl of 0 is written with
// nothing after it.
int32_t nitfWriteUserHeader(NitfFileHeader* h) {
  if (!h || !h->file || h->udhdl < 0) return -1;
  Writer w{h->file};
  w.num(5, h->udhdl);
  if (h->udhdl != 0) {
    if (h->udhdl < 3) return -1;
    w.num(3, h->udhofl);
    w.bytes(h->udhd, h->udhdl - 3);
  }
  return w.ok ? 0 : -1;
}

int32_t nitfWriteExtHeader(NitfFileHeader* h) {
  if (!h || !h->file || h->xhdl < 0) return -1;
  Writer w{h->file};
  w.num(5, h->xhdl);
  if (h->xhdl > 0) w.bytes(h->xhd, h->xhdl);
  return w.ok ? 0 : -1;
}

// Writes from the start of the file. fl, hl and the segment lengths go out as the record holds
// them and are not worked out here; hl has to equal the bytes written, because nitfSegmentOffset
// places the first segment by it.
int32_t nitfWriteFileHeader(NitfFileHeader* h) {
  if (!h || !h->file || std::fseek(h->file, 0, SEEK_SET) != 0) return -1;
  Writer w{h->file};
  w.text(h->fhdr);
  w.num(2, h->clevel);
  w.text(h->stype), w.text(h->ostaid), w.text(h->fdt), w.text(h->ftitle);
  w.ch(h->fsclas);
  w.text(h->fscode), w.text(h->fsctlh), w.text(h->fsrel), w.text(h->fscaut), w.text(h->fsctln), w.text(h->fsdwng);
  if (exactly999998(h->fsdwng.data())) w.text(h->fsdevt);
  w.num(5, h->fscop), w.num(5, h->fscpys);
  w.ch(h->encryp);
  w.text(h->oname), w.text(h->ophone);
  w.num(12, h->fl), w.num(6, h->hl);
  // Needed before the tables: each function called below makes its own Writer whose flag starts
  // true, so an earlier failure would go unnoticed.
  if (!w.ok) return -1;
  for (int k = 1; k <= 6; ++k)
    if (nitfWriteSegmentTable(h, k) < 0) return -1;
  if (nitfWriteUserHeader(h) < 0 || nitfWriteExtHeader(h) < 0) return -1;
  return 0;
}

// The place comes from the segment tables, so hl and the lengths of the earlier images must be set
// first. The bytes written are not compared with subheaderLength; the caller keeps the two equal.
int32_t nitfWriteImageHeader(int32_t n, NitfFileHeader* h, const NitfImageSubheader* s) {
  if (!h || !s || !h->file || n < 0 || n >= h->tables[0].count) return -1;
  int64_t off = nitfSegmentOffset(kNitfImage, n, h);
  if (off < 0 || off > LONG_MAX || std::fseek(h->file, long(off), SEEK_SET) != 0) return -1;
  Writer w{h->file};
  w.text(s->im), w.text(s->iid), w.text(s->idatim), w.text(s->tgtid), w.text(s->ititle);
  w.ch(s->isclas);
  w.text(s->iscode), w.text(s->isctlh), w.text(s->isrel), w.text(s->iscaut), w.text(s->isctln), w.text(s->isdwng);
  if (exactly999998(s->isdwng.data())) w.text(s->isdevt);
  w.ch(s->encryp);
  w.text(s->isorce);
  w.num(8, s->nrows), w.num(8, s->ncols);
  w.text(s->pvtype), w.text(s->irep), w.text(s->icat);
  w.num(2, s->abpp);
  w.ch(s->pjust), w.ch(s->icords);
  if (s->icords != 'N') w.text(s->igeolo);
  // This and the later range checks return after part of the subheader has gone out, so -1 can
  // leave an incomplete one in the file.
  if (s->nicom < 0 || s->nicom > 9) return -1;
  w.num(1, s->nicom);
  for (int i = 0; i < s->nicom; ++i) w.text(s->icom[std::size_t(i)]);
  w.text(s->ic);
  if (std::strncmp(s->ic.data(), "NC", 2) != 0 && std::strncmp(s->ic.data(), "NM", 2) != 0) w.text(s->comrat);
  if (s->nbands < 0 || s->nbands > 9) return -1;
  w.num(1, s->nbands);
  for (int i = 0; i < s->nbands; ++i) {
    const NitfBand& b = s->bands[std::size_t(i)];
    w.text(b.irepband), w.text(b.isubcat);
    w.ch(b.ifc);
    w.text(b.imflt);
    if (b.nluts < 0 || b.nluts > 4) return -1;
    w.num(1, b.nluts);
    if (b.nluts > 0) {
      if (b.nelut < 1 || b.nelut > 65536) return -1;
      w.num(5, b.nelut);
      w.bytes(b.lutd, static_cast<long long>(b.nluts) * b.nelut);
    }
  }
  w.num(1, s->isync);
  w.ch(s->imode);
  w.num(4, s->nbpr), w.num(4, s->nbpc), w.num(4, s->nppbh), w.num(4, s->nppbv);
  w.num(2, s->nbpp);
  w.num(3, s->idlvl), w.num(3, s->ialvl);
  w.text(s->iloc), w.text(s->imag);
  w.num(5, s->udidl);
  if (s->udidl > 0) {
    if (s->udidl < 3) return -1;
    w.num(3, s->udofl);
    w.bytes(s->udid, s->udidl - 3);
  }
  w.num(5, s->ixshdl);
  if (s->ixshdl != 0) {
    if (s->ixshdl < 3) return -1;
    w.num(3, s->ixsofl);
    w.bytes(s->ixshd, s->ixshdl - 3);
  }
  return w.ok ? 0 : -1;
}
