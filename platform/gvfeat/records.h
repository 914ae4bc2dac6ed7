// Inside the feature library: the byte layout of each kind of feature record and the read and
// write steps every feature file shares. Decoders check every count against the bytes present.
#pragma once
#include <cstdlib>
#include <cstring>

#include "platform/gvfeat/features.h"
#include "platform/gvfeat/handles.h"

namespace gvfeat {

inline void putCoords(Put& p, const std::vector<double>& xy, int32_t prec) {
  for (double v : xy) p.coord(v, prec);
}
// pairs counts x,y pairs, so xy ends up with twice as many values. The result is false once the
// reader has gone bad, including through an earlier short read, so callers need not test their
// header fields on their own.
inline bool getCoords(Get& g, std::vector<double>& xy, int32_t pairs, int32_t prec) {
  std::size_t unit = prec == 1 ? 4 : 8;
  // Dividing the bytes left, rather than multiplying the count, avoids overflow and bounds the
  // resize below: with 40 bytes left in double precision, 40 / 16 allows at most 2 pairs. A
  // damaged count therefore fails before any memory is asked for.
  if (pairs < 0 || static_cast<std::size_t>(pairs) > g.left() / (2 * unit)) return g.bad = true, false;
  xy.resize(static_cast<std::size_t>(pairs) * 2);
  for (double& v : xy) v = g.coord(prec);
  return !g.bad;
}

// Bytes of a coordinate in the precision.
inline std::size_t coordBytes(int32_t prec) { return prec == 1 ? 4 : 8; }

// The hot encoders write their bytes in place: little-endian values at p, the place after them.
template <class T>
inline uint8_t* putLittle(uint8_t* p, T v) {
  // p carries no end, so the caller must have sized the buffer for every value it puts.
  gvbytes::encode(p, v, ByteOrder::Little);
  return p + sizeof(T);
}
// Returns the place after the last coordinate so that more fields can follow, as the annotation
// encoder needs. In precision 1 each value is narrowed to float and reads back with single
// precision only.
inline uint8_t* putCoordsAt(uint8_t* p, const std::vector<double>& xy, int32_t prec) {
  if (prec == 1)
    for (double v : xy) p = putLittle(p, static_cast<float>(v));
  else
    for (double v : xy) p = putLittle(p, v);
  return p;
}

inline void encode(Bytes& b, const ArcRecord& r, int32_t prec) {
  // 24 is the six 4-byte words ahead of the coordinates. An arc of 3 vertices takes 24 + 6 * 4 =
  // 48 bytes in single precision and 24 + 6 * 8 = 72 in double. The size must match what is put
  // below exactly.
  b.resize(24 + r.xy.size() * coordBytes(prec));
  uint8_t* p = b.data();
  for (int32_t v : {r.id, r.from, r.to, r.left, r.right, r.npts()}) p = putLittle(p, v);
  putCoordsAt(p, r.xy, prec);
}
inline bool decode(const Bytes& b, int32_t prec, ArcRecord& r) {
  Get g(b);
  r.id = g.i32(), r.from = g.i32(), r.to = g.i32(), r.left = g.i32(), r.right = g.i32();
  int32_t n = g.i32();
  // Bytes left over after the last vertex make the record malformed, just as missing ones do.
  return getCoords(g, r.xy, n, prec) && g.left() == 0;
}

inline void encode(Bytes& b, const LabelRecord& r, int32_t prec) {
  // Two ids, one coordinate pair and a box of four doubles: 48 bytes in single precision, 56 in
  // double. The box does not follow the file's precision, and decode reads it as doubles too.
  b.resize(8 + 2 * coordBytes(prec) + 32);
  uint8_t* p = b.data();
  p = putLittle(p, r.id), p = putLittle(p, r.poly);
  if (prec == 1) p = putLittle(p, static_cast<float>(r.x)), p = putLittle(p, static_cast<float>(r.y));
  else p = putLittle(p, r.x), p = putLittle(p, r.y);
  for (double v : r.box) p = putLittle(p, v);
}
inline bool decode(const Bytes& b, int32_t prec, LabelRecord& r) {
  Get g(b);
  r.id = g.i32(), r.poly = g.i32(), r.x = g.coord(prec), r.y = g.coord(prec);
  for (double& v : r.box) v = g.f64();
  return !g.bad && g.left() == 0;
}

inline void encode(Bytes& b, const TicRecord& r, int32_t prec) {
  b.clear();
  Put p{b};
  // The id comes last here, unlike in the arc, label and link records; decode depends on the same
  // order.
  p.coord(r.x, prec), p.coord(r.y, prec), p.i32(r.id);
}
inline bool decode(const Bytes& b, int32_t prec, TicRecord& r) {
  Get g(b);
  r.x = g.coord(prec), r.y = g.coord(prec), r.id = g.i32();
  return !g.bad && g.left() == 0;
}

// The id is followed by four coordinates: 20 bytes in single precision, 36 in double.
inline void encode(Bytes& b, const LinkRecord& r, int32_t prec) {
  b.clear();
  Put p{b};
  p.i32(r.id);
  for (double v : {r.fx, r.fy, r.tx, r.ty}) p.coord(v, prec);
}
inline bool decode(const Bytes& b, int32_t prec, LinkRecord& r) {
  Get g(b);
  r.id = g.i32(), r.fx = g.coord(prec), r.fy = g.coord(prec), r.tx = g.coord(prec), r.ty = g.coord(prec);
  return !g.bad && g.left() == 0;
}

inline void encode(Bytes& b, const AnnoRecord& r, int32_t prec) {
  // 24 covers five words and the text length; 12 covers the three words around the coordinate
  // lists (place count, narrow, arrow pair count). A field added below must be added to this sum
  // as well, since the puts check no bounds.
  b.resize(24 + r.text.size() + sizeof r.size + 12 + (r.place.size() + r.arrows.size()) * coordBytes(prec));
  uint8_t* p = b.data();
  for (int32_t v : {r.id, r.level, r.symbol, r.position, r.kind}) p = putLittle(p, v);
  p = putLittle(p, static_cast<int32_t>(r.text.size()));
  if (!r.text.empty()) std::memcpy(p, r.text.data(), r.text.size());
  // The text is stored without padding, so what follows may start at any offset: a text of 5 bytes
  // puts the first size value at byte 29.
  p += r.text.size();
  for (double v : r.size) p = putLittle(p, v);
  p = putLittle(p, r.nplace());
  p = putCoordsAt(p, r.place, prec);
  p = putLittle(p, r.narrow);
  p = putLittle(p, static_cast<int32_t>(r.arrows.size() / 2));
  putCoordsAt(p, r.arrows, prec);
}
inline bool decode(const Bytes& b, int32_t prec, AnnoRecord& r) {
  Get g(b);
  r.id = g.i32(), r.level = g.i32(), r.symbol = g.i32(), r.position = g.i32(), r.kind = g.i32();
  r.text = g.str();
  for (double& v : r.size) v = g.f64();
  if (!getCoords(g, r.place, g.i32(), prec)) return false;
  r.narrow = g.i32();
  int32_t na = g.i32();
  if (!getCoords(g, r.arrows, na, prec)) return false;
  // narrow may be negative, but its magnitude must equal the stored pair count: -3 with 3 pairs
  // passes, -3 with 2 is damage. Widening to 64 bits first keeps abs defined for the smallest
  // 32-bit value.
  return !g.bad && g.left() == 0 && std::abs(static_cast<int64_t>(r.narrow)) == na;
}

// A whole polygon as stored: box, entry count, entries.
struct PalFull {
  std::array<double, 4> box{};
  std::vector<PalEntry> entries;
};
// The unused precision parameter gives every encode the same shape, which lets writeAt call any of
// them. The box is stored as doubles in either precision.
inline void encode(Bytes& b, const PalFull& r, int32_t) {
  b.clear();
  Put p{b};
  for (double v : r.box) p.f64(v);
  p.i32(static_cast<int32_t>(r.entries.size()));
  for (const auto& e : r.entries)
    for (int32_t v : e) p.i32(v);
}
inline bool decode(const Bytes& b, int32_t, PalFull& r) {
  Get g(b);
  for (double& v : r.box) v = g.f64();
  int32_t n = g.count(12);
  // The count is judged before the resize, so a damaged one never sizes the vector. Each entry
  // takes 12 bytes.
  if (g.bad) return false;
  r.entries.resize(static_cast<std::size_t>(n));
  for (auto& e : r.entries)
    for (int32_t& v : e) v = g.i32();
  return !g.bad && g.left() == 0;
}

inline void encode(Bytes& b, const CntRecord& r, int32_t) {
  b.clear();
  Put p{b};
  p.f64(r.x), p.f64(r.y);
  p.i32(static_cast<int32_t>(r.labels.size()));
  for (int32_t v : r.labels) p.i32(v);
}
inline bool decode(const Bytes& b, int32_t, CntRecord& r) {
  Get g(b);
  r.x = g.f64(), r.y = g.f64();
  int32_t n = g.count(4);
  // A record may hold at most 100 labels; a count of 101 is read as damage even when all its bytes
  // are present.
  if (g.bad || n > 100) return false;
  r.labels.resize(static_cast<std::size_t>(n));
  for (int32_t& v : r.labels) v = g.i32();
  return !g.bad && g.left() == 0;
}

inline void encode(Bytes& b, const RxpRecord& r, int32_t) {
  b.clear();
  Put p{b};
  p.i32(r.region), p.i32(r.poly);
}
inline bool decode(const Bytes& b, int32_t, RxpRecord& r) {
  Get g(b);
  r.region = g.i32(), r.poly = g.i32();
  return !g.bad && g.left() == 0;
}

// The shared steps. Reads: 0; -1 end or no such record; -2 bad handle or a damaged record.
template <class R>
void readAt(const char* routine, int32_t h, int32_t recno, R& rec, int32_t& status) {
  Open* o = handleOf(h);
  if (!o) {
    status = -2;
    return;
  }
  // The test for recno below 1 comes first, so the cast never sees a negative number. Record
  // numbers start at 1, the stored list at 0.
  if (recno < 1 || static_cast<std::size_t>(recno) > o->f.recs.size()) {
    status = -1;
    return;
  }
  // A failed decode may already have filled part of rec, so callers may use it only when status is
  // 0.
  if (!decode(o->f.recs[static_cast<std::size_t>(recno - 1)], o->f.precision, rec)) {
    reportDamage(routine, o->f.path, "record " + std::to_string(recno) + " is malformed");
    status = -2;
    return;
  }
  status = 0;
}
template <class R>
void readNext(const char* routine, int32_t h, int32_t& recno, R& rec, int32_t& status) {
  Open* o = handleOf(h);
  if (!o) {
    status = -2;
    return;
  }
  // The cursor holds how many records have been read in sequence, so a cursor of 0 leads to record
  // 1.
  int32_t n = static_cast<int32_t>(o->cursor) + 1;
  readAt(routine, h, n, rec, status);
  // Only a good read moves on. At the end each further call gives -1 again, a damaged record is
  // met again by the next call, and recno keeps its old value in both cases.
  if (status == 0) {
    recno = n;
    o->cursor++;
  }
}
// Writes at a record number: 1 to count replaces, count + 1 appends. 0; -1 read-only or a
// number beyond count + 1; -2 bad handle.
template <class R>
void writeAt(int32_t h, int32_t recno, const R& rec, int32_t& status) {
  Open* o = handleOf(h);
  if (!o) {
    status = -2;
    return;
  }
  std::size_t n = o->f.recs.size();
  if (!o->write || recno < 1 || static_cast<std::size_t>(recno) > n + 1) {
    status = -1;
    return;
  }
  // One buffer for every record written: its capacity is kept from record to record.
  static thread_local Bytes b;
  // Each encode resizes or clears the buffer first, so nothing of the previous, perhaps longer,
  // record stays behind in it.
  encode(b, rec, o->f.precision);
  if (static_cast<std::size_t>(recno) == n + 1) o->f.recs.push_back(b);
  else o->f.recs.set(static_cast<std::size_t>(recno - 1), b);
  o->dirty = true;
  status = 0;
}
// The record number doubles as the result: numbers start at 1, so 0 tells the caller that the
// handle was bad or the file is read-only.
template <class R>
void append(int32_t h, int32_t& recno, const R& rec) {
  Open* o = handleOf(h);
  if (!o) {
    recno = 0;
    return;
  }
  int32_t n = static_cast<int32_t>(o->f.recs.size()) + 1;
  int32_t st = 0;
  writeAt(h, n, rec, st);
  recno = st == 0 ? n : 0;
}
inline void recordCount(int32_t h, int32_t& count) {
  Open* o = handleOf(h);
  // A bad handle gives 0, the same as an empty file.
  count = o ? static_cast<int32_t>(o->f.recs.size()) : 0;
}

}  // namespace gvfeat
