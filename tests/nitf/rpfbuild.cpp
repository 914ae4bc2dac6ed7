// Synthetic RPF frames, big-endian sections at the offsets the location records name.
#include "tests/nitf/rpfbuild.h"

#include <cstdint>

#include "tests/nitf/nitfbuild.h"

namespace nitffix {
namespace {

// Renders a synthetic RPF frame in memory. The data sections are made first, then header records
// are built around them that give each section's length and absolute file offset. Those offsets
// depend on the size of the headers holding them, so the layout is made twice: once with offset 0
// to measure, once with the measured start. The section order (compression, display, mask,
// spatial) must agree between the location records, the offset sum and the final concatenation.
// All numbers go out big-endian, whatever the endian indicator says.
struct Be {
  std::string s;
  Be& u8(unsigned v) {
    s += char(v & 0xFF);
    return *this;
  }
  Be& u16(unsigned v) { return u8(v >> 8).u8(v); }
  Be& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
  Be& f64(double d) {
    uint64_t b;
    __builtin_memcpy(&b, &d, 8);
    u32(uint32_t(b >> 32));
    return u32(uint32_t(b));
  }
  Be& text(const std::string& t, std::size_t w) {
    s += pad(t, w);
    return *this;
  }
};

struct Layout {
  Fields file, image;
  std::string udid;  // without locations filled: sizes only matter
  long dataStart = 0;
};

// The parts of the image data: compression, display parameters, mask, spatial data.
struct Sections {
  std::string compression, display, mask, spatial;
};

Sections sections(const RpfFixture& sp) {
  Sections out;
  Be c;
  c.u16(1).u16(4).u16(0).u32(6).u16(14);
  for (int t = 0; t < 4; ++t) c.u16(t).u32(4096).u16(4).u16(8).u32(0);
  // 4 tables x 4096 records x 4 values, one byte each, make 65536 bytes; the table varies slowest.
  for (int t = 0; t < 4; ++t)
    for (int v = 0; v < 4096; ++v)
      for (int j = 0; j < 4; ++j) c.u8(unsigned(sp.lookup(t, v, j)));
  out.compression = c.s;
  Be d;
  d.u32(1536).u32(384).u8(12);
  out.display = d.s;
  std::string spatial;
  for (int k = 0; k < 36; ++k) {
    int a = sp.masks ? 35 - k : k;  // with a mask table the subframes are stored in reverse
    Be b;
    // Two 12-bit codes share three bytes: 0xABC and 0x123 become AB C1 23. A subframe is therefore
    // 64 x 64 x 1.5 = 6144 bytes. Codes must stay within 0 to 4095, or the second spills into the
    // first one's low bits.
    for (int row = 0; row < 64; ++row)
      for (int col = 0; col < 64; col += 2) {
        unsigned x = unsigned(sp.code(a, row, col)), y = unsigned(sp.code(a, row, col + 1));
        b.u8(x >> 4).u8(((x & 15) << 4) | (y >> 8)).u8(y & 0xFF);
      }
    spatial += b.s;
  }
  out.spatial = spatial;
  if (sp.masks) {
    Be m;
    m.u16(4).u16(0).u16(sp.transparent >= 0 ? 8 : 0);
    if (sp.transparent >= 0) m.u8(unsigned(sp.transparent));
    // Offsets count from the start of the spatial data and mirror the reversed storage: subframe 0
    // is written last, at 35 x 6144 = 215040. An absent subframe still has its bytes stored, so
    // the other offsets don't shift.
    for (int a = 0; a < 36; ++a) m.u32(sp.absent.count(a) ? 0xFFFFFFFFu : uint32_t((35 - a) * 6144));
    out.mask = m.s;
  } else if (sp.transparent >= 0) {
    // Without a mask table the section carries just the transparent code, and the subframes stay
    // in natural order.
    Be m;
    m.u16(0).u16(0).u16(8).u8(unsigned(sp.transparent));
    out.mask = m.s;
  }
  return out;
}

std::string udid(const RpfFixture& sp, const Sections& s, long dataStart) {
  Be loc;
  std::vector<std::array<uint32_t, 3>> recs;
  long at = dataStart;
  recs.push_back({131, uint32_t(s.compression.size()), uint32_t(at)});
  at += long(s.compression.size());
  recs.push_back({137, uint32_t(s.display.size()), uint32_t(at)});
  at += long(s.display.size());
  // An empty mask gets no location record, so the spatial data directly follows the display
  // parameters.
  if (!s.mask.empty()) {
    recs.push_back({138, uint32_t(s.mask.size()), uint32_t(at)});
    at += long(s.mask.size());
  }
  recs.push_back({140, uint32_t(s.spatial.size()), uint32_t(at)});
  // The coverage is 12 doubles, 96 bytes, held in this record itself, so its offset is 0; its
  // length still counts in the aggregate.
  recs.push_back({130, 96, 0});
  uint32_t sum = 0;
  for (auto& r : recs) sum += r[1];
  // The 14 bytes written here come before location records of 10 bytes each.
  loc.u16(14).u32(14).u16(unsigned(recs.size())).u16(10).u32(sum + (sp.badAggregate ? 1 : 0));
  for (auto& r : recs) loc.u16(r[0]).u32(r[1]).u32(r[2]);
  for (double v : sp.coverage) loc.f64(v);
  // Colour/grey: one table of colours x 4 bytes, histogram records of 8 bytes; no converters.
  loc.u8(1).u8(0).text("", 12).u32(0).u16(17);
  loc.u16(0).u32(uint32_t(sp.colours)).u8(4).u16(8).u32(0).u32(0);
  for (int k = 0; k < sp.colours; ++k)
    for (int v : sp.colour(k)) loc.u8(unsigned(v));
  for (int k = 0; k < sp.colours; ++k) loc.u32(uint32_t(k)).u32(uint32_t(1000 + k));
  loc.u32(0).u16(18).u16(4);
  // Image description (CADRG values; a CIB reader replaces them).
  loc.u16(1).u16(36).u16(1).u16(1).u16(6).u16(6).u32(256).u32(256).u32(0).u32(0);
  std::string body = loc.s;
  return "RPFIMG" + num(static_cast<long long>(body.size()), 5) + body;
}

}  // namespace

static Layout layout(const RpfFixture& sp, const Sections& s, long dataStart) {
  Layout l;
  l.file = fileHeader();
  Be h;
  h.u8(sp.littleEndian ? 1 : 0).u16(48).text("FRAME.ON1", 12).u8(0).text("MIL-C-89038", 15).text("19941006", 8);
  h.text("U", 1).text("  ", 2).text("  ", 2).u32(0);
  // The fields in h must add up to exactly the 48 bytes announced here.
  std::string udhd = "RPFHDR00048" + h.s;
  // The length also counts the three characters of UDHOFL: 59 bytes of record give 00062.
  l.file.set("UDHDL", num(static_cast<long long>(udhd.size()) + 3, 5)).insertAfter("UDHDL", "UDHOFL", "000");
  l.file.insertAfter("UDHOFL", "UDHD", udhd);
  l.image = imageSubheader(1536, 1536);
  std::string iid = sp.iid.empty() ? (sp.product == 1 ? "CIB" : "CADRG") : sp.iid;
  l.image.set("IID", pad(iid, 10)).set("IREP", pad(sp.irep, 8)).set("IC", "C4");
  l.image.insertAfter("IC", "COMRAT", "1.33");
  // 6 x 6 blocks of 256 pixels cover the 1536 x 1536 image.
  l.image.set("NBPR", "0006").set("NBPC", "0006").set("NPPBH", "0256").set("NPPBV", "0256");
  l.image.set("IMODE", "B");
  std::string u = udid(sp, s, dataStart);
  l.image.set("UDIDL", num(static_cast<long long>(u.size()) + 3, 5)).insertAfter("UDIDL", "UDOFL", "000");
  l.image.insertAfter("UDOFL", "UDID", u);
  return l;
}

long rpfSpatialOffset(const RpfFixture& sp) {
  Sections s = sections(sp);
  Layout l = layout(sp, s, 0);
  long start = long(l.file.bytes().size() + l.image.bytes().size());
  return start + long(s.compression.size() + s.display.size() + s.mask.size());
}

std::string rpfFrame(const RpfFixture& sp) {
  Sections s = sections(sp);
  // The data start only enters as 4-byte numbers, so this probe's headers are as long as the final
  // ones.
  Layout probe = layout(sp, s, 0);
  long start = long(probe.file.bytes().size() + probe.image.bytes().size());
  Layout l = layout(sp, s, start);
  return build(l.file, l.image, s.compression + s.display + s.mask + s.spatial);
}

}  // namespace nitffix
