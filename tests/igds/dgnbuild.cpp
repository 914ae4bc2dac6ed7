// Encoding of the builder's elements. Ranges come from the points unless given; the words in
// description of a complex header are computed from its components (plus any overstatement).
#include "tests/igds/dgnbuild.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "platform/gvbase/bytes.h"

namespace dgnfix {
namespace {
// Builds design files in memory as 16-bit words. The factory methods fill an element's body, which
// starts at word 19, along with the points of its extent and its components; add keeps elements in
// file order, and words() encodes them one after another. encode supplies the common 18-word
// header and computes lengths, range and component totals last, so a test can override single
// values to make faulty files. A 32-bit value is stored high word first, while writeWords puts the
// low byte of each word first. The file's dimension decides whether z is stored and how rotations
// are written.
constexpr double kPi = 3.14159265358979323846;

// Rounds to the nearest integer, halves to even in the default rounding mode, and clamps before
// the cast, which would be undefined outside the range. 2.5 gives 2 and 3e9 gives 2147483647.
int32_t toInt(double v) {
  double r = std::nearbyint(v);
  r = std::clamp(r, -2147483648.0, 2147483647.0);
  return int32_t(r);
}

// Words are numbered from 1, as in the comments on the format, so word 19 is w[18]. A vector that
// is too short grows with zeros.
void setWord(Words& w, std::size_t word, uint16_t v) {
  if (w.size() < word) w.resize(word, 0);
  w[word - 1] = v;
}

void set32(Words& w, std::size_t word, int32_t v) {
  setWord(w, word, uint16_t(uint32_t(v) >> 16));
  setWord(w, word + 1, uint16_t(uint32_t(v) & 0xFFFF));
}

// The range of an element with components is the union of theirs.
void extentOf(const Element& e, std::vector<Pt>& pts) {
  pts.insert(pts.end(), e.extent.begin(), e.extent.end());
  for (const auto& c : e.components) extentOf(c, pts);
}

// The unit is 1/360000 of a degree: 90 degrees is stored as 32400000.
void putAngle(Words& w, double deg) { put32(w, toInt(deg * 360000.0)); }
}  // namespace

// Fixes all six range values in place of those from the points. encode then writes them even for z
// in a two-dimensional file, where z would otherwise stay 0.
Element& Element::setRange(int32_t xl, int32_t yl, int32_t zl, int32_t xh, int32_t yh, int32_t zh) {
  int32_t v[6] = {xl, yl, zl, xh, yh, zh};
  for (int i = 0; i < 6; ++i) range[i] = v[i];
  return *this;
}

void put32(Words& w, int32_t v) {
  w.push_back(uint16_t(uint32_t(v) >> 16));
  w.push_back(uint16_t(uint32_t(v) & 0xFFFF));
}

// VAX D format: a sign bit, 8 exponent bits biased by 128, and 55 fraction bits with the leading
// one left out. 1.0 is 0.5 * 2^1, so the exponent is 129 and the words are 0x4080, 0, 0, 0. For
// -2.5 the first word is 0xC120.
void putVax(Words& w, double v) {
  if (v == 0) {
    w.insert(w.end(), {0, 0, 0, 0});
    return;
  }
  int e = 0;
  double m = std::frexp(std::fabs(v), &e);  // m in [0.5, 1)
  int exponent = e + 128;
  // Exponent 0 is reserved in this format, so magnitudes too small or too large throw instead of
  // turning into another number.
  if (exponent < 1 || exponent > 255) throw std::range_error("value outside VAX D range");
  // 55 fraction bits below the hidden bit.
  uint64_t f = uint64_t(std::ldexp(m, 56)) & ((uint64_t(1) << 55) - 1);
  uint16_t w1 = uint16_t((v < 0 ? 0x8000 : 0) | (exponent << 7) | uint16_t(f >> 48));
  w.push_back(w1);
  w.push_back(uint16_t(f >> 32));
  w.push_back(uint16_t(f >> 16));
  w.push_back(uint16_t(f));
}

// Packs three characters into a word in base 40, with 0 for blanks, unknown characters and places
// past the end. "AB1" is 1 * 1600 + 2 * 40 + 31 = 1711, and the largest value, 63999, still fits
// 16 bits. Characters beyond 3 * words are dropped.
Words rad50(const std::string& name, std::size_t words) {
  auto code = [](char c) -> uint16_t {
    if (c >= 'A' && c <= 'Z') return uint16_t(c - 'A' + 1);
    if (c >= 'a' && c <= 'z') return uint16_t(c - 'a' + 1);
    if (c == '$') return 27;
    if (c == '.') return 28;
    if (c >= '0' && c <= '9') return uint16_t(c - '0' + 30);
    return 0;
  };
  Words out;
  for (std::size_t i = 0; i < words; ++i) {
    uint16_t v = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      std::size_t k = 3 * i + j;
      v = uint16_t(v * 40 + (k < name.size() ? code(name[k]) : 0));
    }
    out.push_back(v);
  }
  return out;
}

// The first character goes into the low byte, so "AB" is 0x4241 and reads in order once the file
// is written low byte first. An odd length leaves the last high byte 0.
Words chars(const std::string& text) {
  Words out((text.size() + 1) / 2, 0);
  for (std::size_t i = 0; i < text.size(); ++i)
    out[i / 2] = static_cast<uint16_t>(out[i / 2] | (uint8_t(text[i]) << (i % 2 ? 8 : 0)));
  return out;
}

void DesignFile::putPoint(Words& w, Pt p) const {
  put32(w, toInt(p.x));
  put32(w, toInt(p.y));
  if (dim3_) put32(w, toInt(p.z));
}

Words DesignFile::quaternion(double rotationDeg) const {
  // Rotation about the view axis: w = cos(t/2), z = -sin(t/2), stored w, x, y, z.
  double t = rotationDeg * kPi / 180.0;
  double w = std::cos(t / 2), z = -std::sin(t / 2);
  // A quaternion and its negative mean the same rotation, so the sign is chosen to keep w from
  // being negative. At 270 degrees w and z both go from -0.7071 to 0.7071.
  if (w < 0) {
    w = -w;
    z = -z;
  }
  Words out;
  // The factor 2^31 - 1 maps 1.0 to the largest 32-bit integer; for 90 degrees w is stored as
  // 1518500249.
  for (double q : {w, 0.0, 0.0, z}) put32(out, toInt(q * 2147483647.0));
  return out;
}

Element DesignFile::header(const Units& u) const {
  Element e;
  e.type = 9;
  e.level = 8;
  // The header is written as raw words, which encode returns untouched, so the type and level set
  // above do not reach the file; w[0] below repeats them.
  Words& w = e.raw;
  w.assign(768, 0);
  w[0] = uint16_t((9 << 8) | (dim3_ ? 0xC8 : 0x08));
  // Words that follow the first two: 768 - 2.
  w[1] = 766;
  if (dim3_) w[607] |= 0x40;  // byte 1214, bit 6: the file is three-dimensional
  // Turns an even byte offset into the word number that setWord expects, so byte 1108 is word 555.
  auto at = [](int byte) { return std::size_t(byte / 2 + 1); };
  set32(w, at(1108), 1);
  set32(w, at(1112), int32_t(u.subPerMaster));
  set32(w, at(1116), int32_t(u.uorPerSub));
  // Each unit name has room for one word, hence two characters; an empty name is stored as 0.
  Words mn = chars(u.masterName.substr(0, 2)), sn = chars(u.subName.substr(0, 2));
  setWord(w, at(1120), mn.empty() ? 0 : mn[0]);
  setWord(w, at(1122), sn.empty() ? 0 : sn[0]);
  set32(w, at(1172), int32_t(u.textSizeA));
  set32(w, at(1176), int32_t(u.textSizeB));
  setWord(w, at(1188), u.nextGraphicGroup);
  Words o;
  putVax(o, u.originX);
  putVax(o, u.originY);
  putVax(o, u.originZ);
  for (std::size_t i = 0; i < o.size(); ++i) setWord(w, at(1240) + i, o[i]);
  setWord(w, at(1286), u.nextTextNode);
  return e;
}

Element DesignFile::line(Pt a, Pt b) const {
  Element e;
  e.type = 3;
  putPoint(e.body, a);
  putPoint(e.body, b);
  e.extent = {a, b};
  return e;
}

Element DesignFile::vertices(int type, const std::vector<Pt>& pts) const {
  Element e;
  e.type = type;
  e.body.push_back(uint16_t(pts.size()));
  for (const auto& p : pts) putPoint(e.body, p);
  e.extent = pts;
  return e;
}

// Takes eight words in a three-dimensional file and two in a two-dimensional one, so the fields
// after it shift with the dimension.
void DesignFile::putRotation(Words& w, double rotationDeg) const {
  if (dim3_) {
    Words q = quaternion(rotationDeg);
    w.insert(w.end(), q.begin(), q.end());
  } else {
    putAngle(w, rotationDeg);
  }
}

void DesignFile::putConic(Element& e, Pt o, double primary, double secondary,
                          double rotationDeg) const {
  putVax(e.body, primary);
  putVax(e.body, secondary);
  putRotation(e.body, rotationDeg);
  putVax(e.body, o.x);
  putVax(e.body, o.y);
  if (dim3_) putVax(e.body, o.z);
  // The square around the larger radius holds the curve at any rotation and for any sweep, though
  // it may be wider than the curve. Centre (100, 50) with radii 30 and 10 gives 70 to 130 and 20
  // to 80.
  double r = std::max(primary, secondary);
  e.extent = {{o.x - r, o.y - r, o.z}, {o.x + r, o.y + r, o.z}};
}

Element DesignFile::arc(Pt o, double primary, double secondary, double startDeg,
                        double sweepDeg, double rotationDeg) const {
  Element e;
  e.type = 16;
  putAngle(e.body, startDeg);
  // The sweep is stored as sign and magnitude, not two's complement: -90 degrees is 32400000 with
  // the top bit set, 0x81EE6280.
  uint32_t mag = uint32_t(toInt(std::fabs(sweepDeg) * 360000.0)) & 0x7FFFFFFF;
  put32(e.body, int32_t(mag | (sweepDeg < 0 ? 0x80000000u : 0)));
  putConic(e, o, primary, secondary, rotationDeg);
  return e;
}

Element DesignFile::ellipse(Pt o, double primary, double secondary, double rotationDeg) const {
  Element e;
  e.type = 15;
  putConic(e, o, primary, secondary, rotationDeg);
  return e;
}

Element DesignFile::text(Pt o, const std::string& s, int32_t heightMult, double rotationDeg,
                         int font, int just) const {
  Element e;
  e.type = 17;
  e.body.push_back(uint16_t((font & 0xFF) | ((just & 0xFF) << 8)));
  put32(e.body, heightMult);  // length multiplier
  put32(e.body, heightMult);
  putRotation(e.body, rotationDeg);
  putPoint(e.body, o);
  // The count has one byte, so a string should stay within 255 characters to match it.
  e.body.push_back(uint16_t(s.size() & 0xFF));
  Words c = chars(s);
  e.body.insert(e.body.end(), c.begin(), c.end());
  // The multiplier counts thousandths of 6 units. At 1000 a character is 6 by 6, and five of them
  // give a box 30 wide and 6 high, taken without the rotation.
  double h = heightMult * 6.0 / 1000.0;
  e.extent = {o, {o.x + h * double(s.size()), o.y + h, o.z}};
  return e;
}

Element DesignFile::textNode(Pt o, uint16_t node, std::vector<Element> texts,
                             double rotationDeg) const {
  Element e;
  e.type = 7;
  // Word 19 is a placeholder that encode fills in. The count has to be taken here, before texts is
  // moved from below.
  e.body = {0, uint16_t(texts.size()), node, 0, 1};  // words 19-23
  put32(e.body, 0);                                  // line spacing
  put32(e.body, 1000);                               // length and height multipliers
  put32(e.body, 1000);
  putRotation(e.body, rotationDeg);
  putPoint(e.body, o);
  e.extent = {o};
  e.components = std::move(texts);
  return e;
}

Element DesignFile::cell(const std::string& name, Pt o, std::vector<Element> parts,
                         uint64_t levels, double rotationDeg, double scale) const {
  Element e;
  e.type = 2;
  e.body.push_back(0);  // word 19: filled in by encode
  Words n = rad50(name, 2);
  e.body.insert(e.body.end(), n.begin(), n.end());
  e.body.push_back(1);  // word 22: class bit map
  // The level mask goes out with its lowest 16 bits first, unlike the 32-bit values, which put the
  // high word first.
  for (int i = 0; i < 4; ++i) e.body.push_back(uint16_t(levels >> (16 * i)));
  std::vector<Pt> pts;
  for (const auto& c : parts) extentOf(c, pts);
  double xl = 0, yl = 0, zl = 0, xh = 0, yh = 0, zh = 0;
  // The first point sets all limits, so zeros do not leak into a range lying wholly on one side of
  // the origin. Without any points the range stays 0.
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Pt& p = pts[i];
    xl = i ? std::min(xl, p.x) : p.x;
    yl = i ? std::min(yl, p.y) : p.y;
    zl = i ? std::min(zl, p.z) : p.z;
    xh = i ? std::max(xh, p.x) : p.x;
    yh = i ? std::max(yh, p.y) : p.y;
    zh = i ? std::max(zh, p.z) : p.z;
  }
  put32(e.body, toInt(xl));  // range diagonal
  put32(e.body, toInt(yl));
  if (dim3_) put32(e.body, toInt(zl));
  put32(e.body, toInt(xh));
  put32(e.body, toInt(yh));
  if (dim3_) put32(e.body, toInt(zh));
  double t = rotationDeg * kPi / 180.0, c = std::cos(t) * scale, s = std::sin(t) * scale;
  // Matrix entries are whole multiples of this step, so 1.0 is stored as 214748, and scales above
  // about 10000 are clamped by toInt.
  constexpr double kUnit = 4.656612873077393e-06;
  if (dim3_) {
    for (double m : {c, -s, 0.0, s, c, 0.0, 0.0, 0.0, scale}) put32(e.body, toInt(m / kUnit));
  } else {
    for (double m : {c, -s, s, c}) put32(e.body, toInt(m / kUnit));
  }
  putPoint(e.body, o);
  e.components = std::move(parts);
  return e;
}

// Uses the body of a placed cell; for type 1 encode copies the name from there into words 17 and
// 18.
Element DesignFile::libraryCell(const std::string& name, std::vector<Element> parts) const {
  Element e = cell(name, Pt{}, std::move(parts));
  e.type = 1;
  return e;
}

Element DesignFile::complexHeader(int type, std::vector<Element> parts) const {
  Element e;
  e.type = type;
  e.props = 0x08;
  // encode fills word 19 only for the types it lists as complex heads, 12 and 14 among them; for
  // another type it stays 0.
  e.body = {0, uint16_t(parts.size()), 0, 0, 0, 0};  // words 19-24
  e.components = std::move(parts);
  return e;
}

Element DesignFile::other(int type, Words body) const {
  Element e;
  e.type = type;
  e.body = std::move(body);
  return e;
}

Element DesignFile::rawWords(Words w) {
  Element e;
  e.raw = std::move(w);
  return e;
}

Words DesignFile::encode(const Element& e) const {
  if (!e.raw.empty()) return e.raw;
  std::vector<Words> comps;
  std::size_t compWords = 0;
  // Components are encoded before their header because it needs their total length. Each is a
  // copy, so the complex bit does not change the caller's element.
  for (Element c : e.components) {
    c.complexBit = true;
    comps.push_back(encode(c));
    compWords += comps.back().size();
  }
  Words w(18, 0);
  w.insert(w.end(), e.body.begin(), e.body.end());
  w.insert(w.end(), e.linkage.begin(), e.linkage.end());
  // Covers this element's header, body and linkage but not its components. A two-dimensional line
  // has 18 + 8 = 26 words, so word 2 holds 24.
  std::size_t length = w.size();
  w[0] = uint16_t((e.deleted ? 0x8000 : 0) | ((e.type & 0x7F) << 8) | (e.complexBit ? 0x80 : 0) |
                  (e.level & 0x3F));
  w[1] = uint16_t(e.followOverride ? *e.followOverride : int(length) - 2);
  // Range, biased by 2^31; a 2-D element keeps its z words 0.
  std::vector<Pt> pts;
  extentOf(e, pts);
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (std::size_t i = 0; i < pts.size(); ++i) {
    double v[3] = {pts[i].x, pts[i].y, pts[i].z};
    for (int k = 0; k < 3; ++k) {
      lo[k] = i ? std::min(lo[k], v[k]) : v[k];
      hi[k] = i ? std::max(hi[k], v[k]) : v[k];
    }
  }
  for (int k = 0; k < 6; ++k) {
    std::size_t word = 3 + 2 * std::size_t(k);
    bool z = k == 2 || k == 5;
    if (e.range[k]) {
      // Flipping the top bit makes signed values sort as unsigned ones: -1 becomes 0x7FFFFFFF and
      // 0 becomes 0x80000000.
      set32(w, word, int32_t(uint32_t(*e.range[k]) ^ 0x80000000u));
    } else if (z && !dim3_) {
      set32(w, word, 0);
    } else {
      double v = k < 3 ? lo[k] : hi[k - 3];
      set32(w, word, int32_t(uint32_t(toInt(v)) ^ 0x80000000u));
    }
  }
  w[14] = e.ggroup;
  // Counts from word 17 to the start of the linkage: words 17 and 18 plus the body. For a
  // two-dimensional line that is 10, and 16 + 10 is its last word, 26.
  w[15] = uint16_t(e.indexOverride ? *e.indexOverride : int(e.body.size()) + 2);
  // Property bit 0x08 tells that linkage words follow the body, so it is set whenever there are
  // some.
  int props = e.props | (e.linkage.empty() ? 0 : 0x08);
  uint16_t w17 = uint16_t(((props & 0xFF) << 8) | (e.eclass & 0x0F));
  // Colour takes the high byte, weight five bits and style the lowest three: colour 3, weight 2
  // and style 1 give 0x0311.
  uint16_t w18 = uint16_t(((e.colour & 0xFF) << 8) | ((e.weight & 0x1F) << 3) | (e.style & 7));
  bool complexHead = e.type == 1 || e.type == 2 || e.type == 7 || e.type == 12 || e.type == 14;
  // Word 19 counts the words after itself up to the end of the last component. A two-dimensional
  // cell of 46 words holding one 26-word line gets 46 - 19 + 26 = 53.
  if (complexHead && w.size() >= 19)
    w[18] = uint16_t(int(length) - 19 + int(compWords) + e.descriptionDelta);
  if (e.type == 1) {
    // A library cell keeps its name in words 17-18 and moves properties and symbology on.
    if (w.size() >= 21) {
      w[19] = w17;
      w[20] = w18;
    }
    // The name is read from e.body because its copy in w, words 20 and 21, has just been
    // overwritten.
    w[16] = e.body.size() >= 3 ? e.body[1] : 0;
    w[17] = e.body.size() >= 3 ? e.body[2] : 0;
  } else {
    w[16] = w17;
    w[17] = w18;
  }
  for (const auto& c : comps) w.insert(w.end(), c.begin(), c.end());
  return w;
}

DesignFile& DesignFile::add(Element e) {
  elements_.push_back(std::move(e));
  return *this;
}

// The leading elements take 768, 118, 82 and 34 words, so the first element added after them
// starts at word 1003.
DesignFile& DesignFile::seed(const Units& u) {
  add(header(u));
  Element setup = other(8, Words(100, 0));
  setup.level = 8;
  add(setup);
  Element symbology = other(10, Words(64, 0));
  symbology.level = 0;
  add(symbology);
  Element group = other(5, Words(16, 0));
  group.level = 1;
  add(group);
  return *this;
}

Words DesignFile::words(bool pad) const {
  Words out;
  for (const auto& e : elements_) {
    Words w = encode(e);
    out.insert(out.end(), w.begin(), w.end());
  }
  if (endWord_) out.push_back(0xFFFF);
  // Padding fills up to a multiple of 256 words, or 512 bytes, and follows the end word. 1003
  // words become 1024.
  if (pad)
    while (out.size() % 256) out.push_back(0);
  return out;
}

// Gives the 1-based word at which each top-level element starts. Components get no entry of their
// own, but their words count towards the next position.
std::vector<int32_t> DesignFile::positions() const {
  std::vector<int32_t> p;
  int32_t at = 1;
  for (const auto& e : elements_) {
    p.push_back(at);
    at += int32_t(encode(e).size());
  }
  return p;
}

void writeWords(const std::string& path, const Words& w) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  for (uint16_t v : w) {
    char b[2];
    gvPutBytes(std::span<char>(b), 0, ByteOrder::Little, v);
    f.write(b, 2);
  }
  // A failed open or write leaves the stream in a failed state, so one test after the loop covers
  // both.
  if (!f) throw std::runtime_error("cannot write " + path);
}

// A missing file gives an empty result, and an odd last byte is dropped.
Words readWords(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  Words w;
  unsigned char b[2];
  while (f.read(reinterpret_cast<char*>(b), 2)) w.push_back(gvU16(std::span<const unsigned char, 2>(b), ByteOrder::Little));
  return w;
}

std::string DesignFile::write(const std::string& path, bool pad) const {
  writeWords(path, words(pad));
  return path;
}

std::string scratchDir(const std::string& name) {
  namespace fs = std::filesystem;
  // Every directory handed out is removed when the test program ends.
  static struct Made {
    std::vector<fs::path> dirs;
    ~Made() {
      // The error_code form keeps a failed removal from throwing out of a destructor at exit.
      std::error_code ec;
      for (const fs::path& d : dirs) fs::remove_all(d, ec);
    }
  } made;
  fs::path d = fs::temp_directory_path() /
               ("gav_" + name + "_" + std::to_string(::getpid()));
  // The process number keeps test programs running at the same time apart. Asking for the same
  // name again in one process empties that directory, so earlier files in it are lost.
  fs::remove_all(d);
  fs::create_directories(d);
  if (std::find(made.dirs.begin(), made.dirs.end(), d) == made.dirs.end()) made.dirs.push_back(d);
  return d.string();
}

}  // namespace dgnfix
