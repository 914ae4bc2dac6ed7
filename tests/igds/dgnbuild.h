// Design-file builder for tests: design files, seed files and cell libraries from a compact
// description in code. It encodes every word itself (no use of the element layer under test);
// coordinates are design units (UORs), words are written low byte first.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dgnfix {

using Words = std::vector<uint16_t>;

struct Pt {
  double x = 0, y = 0, z = 0;
};

// The units and origin of a design file header (type 9).
struct Units {
  uint32_t subPerMaster = 10;   // bytes 1112
  uint32_t uorPerSub = 100;     // bytes 1116
  std::string masterName = "MU";
  std::string subName = "SU";
  double originX = 0, originY = 0, originZ = 0;  // UORs, VAX D-floating at 1240, 1248, 1256
  uint32_t textSizeA = 0, textSizeB = 0;         // bytes 1172, 1176
  uint16_t nextGraphicGroup = 0;                 // bytes 1188
  uint16_t nextTextNode = 0;                     // bytes 1286
};

// One element. Body words start at word 19; linkage words are appended after the body.
struct Element {
  int type = 0;
  int level = 1;
  bool deleted = false;
  bool complexBit = false;
  uint16_t ggroup = 0;
  int eclass = 0;
  int props = 0;  // properties byte (bits 8-15 of word 17); the linkage bit is added for links
  int colour = 0, weight = 0, style = 0;
  Words body;
  Words linkage;
  std::vector<Element> components;  // of a cell, text node, complex chain or shape
  std::optional<int32_t> range[6];  // xlow ylow zlow xhigh yhigh zhigh, else from points
  std::vector<Pt> extent;           // points the range is computed from
  std::optional<int> followOverride;     // words to follow as written (wrong counts)
  int descriptionDelta = 0;              // added to word 19 of a complex header
  std::optional<int> indexOverride;      // word 16 as written
  Words raw;                             // when not empty: the element's words exactly

  Element& lv(int l) { level = l; return *this; }
  Element& symb(int c, int w, int s) { colour = c; weight = w; style = s; return *this; }
  Element& group(uint16_t g) { ggroup = g; return *this; }
  Element& cls(int c) { eclass = c; return *this; }
  Element& properties(int p) { props = p; return *this; }
  Element& del() { deleted = true; return *this; }
  Element& link(const Words& w) { linkage.insert(linkage.end(), w.begin(), w.end()); return *this; }
  Element& follow(int wtf) { followOverride = wtf; return *this; }
  Element& overstate(int words) { descriptionDelta = words; return *this; }
  Element& setRange(int32_t xl, int32_t yl, int32_t zl, int32_t xh, int32_t yh, int32_t zh);
};

// 32-bit value as two words, high word first.
void put32(Words& w, int32_t v);
// A double as four VAX D-floating words.
void putVax(Words& w, double v);
// Radix-50 words of a name (3 characters to a word).
Words rad50(const std::string& name, std::size_t words);
// Text characters two to a word, the first in the low byte.
Words chars(const std::string& text);

// Builds the elements of one design file, seed file or cell library.
class DesignFile {
 public:
  explicit DesignFile(bool threeD = false) : dim3_(threeD) {}
  bool threeD() const { return dim3_; }

  // Element makers; points in UORs, angles in degrees.
  Element header(const Units& u) const;
  Element line(Pt a, Pt b) const;
  Element lineString(const std::vector<Pt>& pts) const { return vertices(4, pts); }
  Element shape(const std::vector<Pt>& pts) const { return vertices(6, pts); }
  Element curve(const std::vector<Pt>& pts) const { return vertices(11, pts); }
  Element vertices(int type, const std::vector<Pt>& pts) const;
  Element arc(Pt origin, double primary, double secondary, double startDeg, double sweepDeg,
              double rotationDeg = 0) const;
  Element ellipse(Pt origin, double primary, double secondary, double rotationDeg = 0) const;
  Element text(Pt origin, const std::string& s, int32_t heightMult = 1000,
               double rotationDeg = 0, int font = 0, int just = 0) const;
  Element textNode(Pt origin, uint16_t node, std::vector<Element> texts, double rotationDeg = 0) const;
  // A cell header (type 2); levels is the 64-bit level indicator (bit 0 = level 1).
  Element cell(const std::string& name, Pt origin, std::vector<Element> parts,
               uint64_t levels = 0, double rotationDeg = 0, double scale = 1) const;
  // A cell of a cell library (type 1): the name in words 17-18, word 19 the description count.
  Element libraryCell(const std::string& name, std::vector<Element> parts) const;
  Element complexChain(std::vector<Element> parts) const { return complexHeader(12, std::move(parts)); }
  Element complexShape(std::vector<Element> parts) const { return complexHeader(14, std::move(parts)); }
  Element complexHeader(int type, std::vector<Element> parts) const;
  // An element of any type with the body words given.
  Element other(int type, Words body) const;
  // Words exactly as given (for damaged elements).
  static Element rawWords(Words w);

  DesignFile& add(Element e);
  // The non-graphic elements of a seed file: the design file header, digitizer setup (8),
  // level symbology (10) and group data (5).
  DesignFile& seed(const Units& u);
  DesignFile& endWord(bool on) { endWord_ = on; return *this; }
  // All words: the elements (components after their headers), the end word, zero padding of
  // the last 512-byte block (unless pad is false).
  Words words(bool pad = true) const;
  // Writes the words low byte first; returns the path.
  std::string write(const std::string& path, bool pad = true) const;
  // The encoded words of one element with its components.
  Words encode(const Element& e) const;
  // Word position (1-based) of each top-level element in words().
  std::vector<int32_t> positions() const;

 private:
  void putPoint(Words& w, Pt p) const;
  Words quaternion(double rotationDeg) const;
  // The rotation of an element: a quaternion in 3-D files, an angle in 2-D ones.
  void putRotation(Words& w, double rotationDeg) const;
  // The axes, rotation and origin that close an arc or ellipse body, and its extent.
  void putConic(Element& e, Pt o, double primary, double secondary, double rotationDeg) const;
  bool dim3_;
  bool endWord_ = true;
  std::vector<Element> elements_;
};

// Writes words low byte first to a file.
void writeWords(const std::string& path, const Words& w);
// The words of a file written low byte first (a last odd byte is left out).
Words readWords(const std::string& path);
// A fresh scratch directory for one test (under the system temporary directory).
std::string scratchDir(const std::string& name);

}  // namespace dgnfix
