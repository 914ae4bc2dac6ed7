// The element layer of igdsexport: the run's one static block (element buffer, symbology,
// vertices, units, conversion table, counters), the header, range and VAX encoders, the
// design-file routines, the vertex writers, the seed transfer and the conversion keywords.
// Element words are numbered from 1 as in the file; every writer's status -42 means a
// coordinate fell outside the design file's 32-bit range and nothing more of it was written.
#pragma once
#include <array>
#include <utility>
#include <vector>
#include <cstdint>
#include <span>
#include <string>

#include "app/igdscore/elements.h"
#include "platform/gvbase/field.h"
#include "platform/gvbase/spill.h"
#include "platform/gvfeat/tablo.h"

constexpr int32_t kMaxVertices = 500;   // the coverage's limit for one arc
constexpr int32_t kClassCount = 7;      // ANNO TIC POINT POLY 2-ARC N-ARC CURVE
constexpr int32_t kKindCount = 10;      // TEXT .. COMPLEXSHAPE
constexpr int32_t kOutOfRange = -42;    // a writer's status for a coordinate that does not fit

// Feature classes in their fixed order (index + 1 is the class number).
enum FeatureClass : int32_t { kAnno = 1, kTic, kPoint, kPoly, kArc2, kArcN, kCurve };
// The element type of each class when the keywords do not name one.
constexpr std::array<int32_t, kClassCount> kDefaultElementTypes{
    kIgdsText, kIgdsLine, kIgdsLine, kIgdsComplexChain, kIgdsLine, kIgdsLineString, kIgdsArc};

// The current output element: word n is w[n - 1]; native order while it is built.
struct ElementBuffer {
  std::array<uint16_t, kIgdsMaxWords> w{};
  uint16_t& operator()(int32_t n) { return w[static_cast<std::size_t>(n - 1)]; }
  uint16_t operator()(int32_t n) const { return w[static_cast<std::size_t>(n - 1)]; }
};

// Symbology of the current feature, read by ENCHDR.
struct ElementState {
  int32_t type = 0;   // IGDS type; 20 (complex curve) is written as 12
  int32_t level = 1;  // 1..63
  int32_t ggroup = 0;
  int32_t eclass = 0;
  Chars<8> props{"00000000"};  // character 1 is bit 15 of word 17, character 8 bit 8
  int32_t colour = 0, style = 0, weight = 0;
  double z = 0;  // master units, 3-D output only
};

// The range of the current element: design units unless a routine says master units.
struct RangeBox {
  double xlow = 0, ylow = 0, xhigh = 0, yhigh = 0, zlow = 0, zhigh = 0;
};

// The vertices of the current feature in master units.
struct VertexList {
  std::array<double, kMaxVertices> x{}, y{};
  int32_t n = 0;
};

// Units and origin of the output design file, from the seed's design file header.
struct UnitState {
  double orgx = 0, orgy = 0, orgz = 0;  // design units
  double suPerMu = 1.0, puPerSu = 1.0;  // never 0
  bool set = false;                     // a design file header has been read
  double upm() const { return suPerMu * puPerSu; }
};

// Everything the element layer shares with the rest of igdsexport.
struct ExportBlock {
  ElementBuffer eb;
  ElementState es;
  RangeBox rng;
  VertexList vl;
  UnitState units;
  // Output design file: word-file unit and the next word to write (1-based).
  int32_t outUnit = -1;
  int32_t outPos = 1;
  int32_t curType = 0;  // type of the element last read by IGDRDE, -1 at the end word
  // Run options of the driver.
  bool dim3 = false;
  bool cpxNarc = false;      // N-ARC defaults to COMPLEXSTRING
  bool propMapMode = false;  // symbology mode 1
  bool acodeMode = false;    // symbology mode 2 (or 3 replaced)
  bool sourceMode = false;   // symbology mode 3
  bool cellLib = false;      // a cell library is present
  bool propMap = false;      // a property map is present
  bool cogo = false;         // the coverage's arcs carry the curve items
  bool convOn = true;        // coordinate conversion (always on)
  // Element type per feature class (index class - 1), -1 when the class is not converted.
  std::array<int32_t, kClassCount> conv{-1, -1, -1, -1, -1, -1, -1};
  // Placed elements per element kind (index kind - 1).
  std::array<int32_t, kKindCount> counters{};
  // From the seed header: text node counter (next number - 1) and default text sizes A, B.
  int32_t textNode = 0;
  double textSizeA = 0, textSizeB = 0;
  // Set by the driver before ENCCPX: words in the complex element and its component count.
  int32_t cpxWords = 0, cpxCount = 0;
  // Appends the feature's linkage words after words 1..length in ACODE and SOURCE mode
  // (length grows by added). Installed by the linkage module; none means no linkage.
  void (*alkrd)(int32_t& length, int32_t& added, int32_t& status) = nullptr;

  void reset();
};
extern ExportBlock igx;

// --- Encoders ---------------------------------------------------------------------------
// Words 1, 15, 17 and 18 from ElementState; complex 1 sets the complex bit of word 1.
void ENCHDR(int32_t complex);
// Master units to design units in place; status 0, or -42 with the value(s) set to 0.
void UORXY(double& x, double& y, int32_t& status);
void UORZ(double& z, int32_t& status);
// The range box (design units) into words 3-14; z only in 3-D output.
void RNGENC();
// The signed 32-bit word pair value of one range value (bias 2147483648 by a sign flip).
int32_t RNGWRD(double value);
// Words 3-14 into the range box in master units (z only in 3-D output).
void RNGDEC();
// The high word of a 32-bit value into element word n, the low word into n + 1.
void igxPutPair(int32_t n, int32_t v);
// The signed 32-bit value held in element words n (high) and n + 1 (low).
int32_t igxGetPair(int32_t n);
// A double truncated to the 32-bit range, 0 when it is not finite.
int32_t igxTrunc32(double v);
// A design-unit value to the nearest whole unit (32-bit range, 0 when not finite): a master
// value times the units per master unit is a whole unit but for floating-point error.
int32_t igxNearest32(double v);
// A range in whole design units outward from the given corners, a corner within rounding
// error of a whole unit taken as that unit; z is stored as given.
RangeBox igxOutward(double xl, double yl, double xh, double yh, double z);
// The text of one item of a table record of reclen bytes; empty for a missing or unreadable item.
std::string igxItemText(CText rec, int32_t reclen, const TblItem& it);
// A double as four VAX D-floating words (machine order).
void DBLVAX(double value, std::span<uint16_t, 4> words);
// Counts one placed element of the type; an unknown type is fatal.
void INCCNT(int32_t type);

// --- Design files -------------------------------------------------------------------------
// Creates a new word file; status 0 or the word file's failure.
void IGDCRE(int32_t& unit, CText name, int32_t& status);
// Opens an existing word file (mode 1 to read); status 1 for an empty file (left open).
void IGDOPN(int32_t& unit, CText name, int32_t mode, int32_t& status);
void IGDCLS(int32_t unit);
void IGDDEL(CText name, int32_t& status);
// Reads the next element that is not deleted from position into the buffer (the rest of the
// buffer is cleared) and sets curType; -1 at the end word. Status 0, 1 for an invalid
// words-to-follow (position left behind word 2), or the read failure.
void IGDRDE(int32_t unit, int32_t& position, int32_t& status);
// Sets words 2 and 16 and writes length words at the output position; fatal on failure.
void IGDSW(int32_t unit, int32_t length, int32_t linkage, int32_t& status);
// Writes the end-of-design word.
void WRTEOD(int32_t unit);

// --- Vertex writers (status 0 or -42) -----------------------------------------------------
// One line element (type 3) per segment of the vertex list; converts the list in place.
void ENCLIN(int32_t unit, int32_t& status);
// Line strings (type 4) of at most 100 vertices, consecutive pieces sharing a vertex.
void ENCLST(int32_t unit, int32_t& status);
// Curves (type 11) of at most 96 vertices plus two end points at each end; needs 3 vertices.
void ENCCRV(int32_t unit, int32_t& status);
// The two extra end points of a curve piece at vertex v (first 1: start, 0: end), master units.
void CRVEND(const VertexList& vl, int32_t v, double& x1, double& x2, double& y1, double& y2,
            int32_t first);
// The header of a complex chain (12, or 20) or shape (14); the range box in master units.
void ENCCPX(int32_t unit, int32_t type, int32_t& status);

// --- Seed transfer ------------------------------------------------------------------------
// Copies the seed's types 9, 8, 10 and 5 into the output from word 1; header position := the
// output position of the first type 9 (-1 none). Status 0, -1, or the open's status.
void SEDXFR(int32_t unit, CText seed, int32_t& headerPos, int32_t& status);
// Reads units, origin and text defaults from the design file header in the buffer; reports.
void MUSUPU();

// --- Conversion keywords ------------------------------------------------------------------
// Fills the conversion table from the keyword text and clears the counters; status 0 or -1.
void GETCON(CText text, int32_t& status);
// The kind number 1..10 of an element type code, -1 when it is not one.
int32_t ELMIDX(int32_t type);
// 1 when the type is -1 or allowed for the class; otherwise reports (the list too) and 0.
int32_t ELMCHK(int32_t cls, int32_t type, int32_t list);
// Names of the classes (7 characters) and of the kinds (13).
CText igxClassName(int32_t cls);
CText igxKindName(int32_t kind);

// --- Symbology and linkages ---------------------------------------------------------------
// The symbology source of the run (the .ACODE table or the property map), the linkage word
// file, and the values of the current feature that the writers and linkage routines read.
struct SymbologyState {
  int32_t table = -1, records = 0;  // open symbology table, -1 none
  TblItem id, level, ggno, eclass, props, colour, style, weight, text, fontIt, attptr, zval,
      cpxid, cpxtype, offset;
  std::string idName;  // the user-id item of the table ("<COVER>-ID"), for messages
  bool fontItem = false, attptrItem = false, zItem = false, offsetItem = false;
  std::array<int32_t, kClassCount> mapRow{-1, -1, -1, -1, -1, -1, -1};
  // .ACODE id index: a memory channel of (user id, record) pairs sorted by id, one per id
  // present; count is the highest id stored.
  int32_t idxChannel = 0, idxEntries = 0, idxCount = 0;
  // Linkage word file in use for reading (the coverage's or the temporary one).
  bool linkOpen = false;
  int32_t linkUnit = -1;
  // Linkage words built from the linkage tables, held as a linkage word file holds them (each
  // feature's count, then its words; linkPtr is a word offset into them) in memory up to the
  // spill bound and beyond it in a scratch file, and a memory channel of (user id, offset)
  // pairs sorted by id, one per id. linkUnit is -1 while they are in use.
  bool tempBuilt = false;
  SpillBytes tempWords;
  int32_t tempOffsets = 0;  // the channel, 0 none
  bool offsets = false;  // linkPtr comes from tempOffsets
  // Per feature.
  Chars<80> textItem;
  Chars<6> cellName;
  int32_t font = 1, linkPtr = -1, cpxId = 0, cpxType = 0, srcOffset = 0;
  Chars<8> cpxProps{"00000100"};
  bool srcFound = false;
  int32_t highGG = 0;
  std::array<uint16_t, kIgdsMaxWords> srcLink{};
  int32_t srcLinkN = 0;
  // Attribute tables of the feature classes, opened by the driver for IGDSPG.
  int32_t annoTable = -1, annoCount = 0, patTable = -1, patCount = 0, aatTable = -1,
          aatCount = 0;
  void reset();
};
extern SymbologyState igs;

// Opens the symbology source of the run and builds the .ACODE id index: 0, -1, or the index's.
void IGDSATI(CText cover, CText propmap, int32_t& status);
// Builds the .ACODE id index from the open table: 0 or the memory channel's status.
void ACDIDX(int32_t& status);
// The .ACODE record of a user id through the index (0 when none).
int32_t igxAcodeRecord(int32_t userId);
// The symbology of one feature into ElementState and the per-feature values.
void IGDSAR(int32_t feature, int32_t& userId, int32_t cls, int32_t srcUnit, int32_t& status);
// An item of the feature's own attribute table: 0 when read, non-zero otherwise (value 0).
void IGDSPG(int32_t cls, int32_t feature, CText item, double& value, Text text, int32_t& status);
// Closes the symbology table and the linkage file.
void SYMCLS();
// Builds the linkage words of the features from .DMRS, .STDDB and .USER in ACODE mode (built 1
// when some feature has them). Status kLinkRefused stops the conversion: the records could not
// be ordered by id (a scratch file failed), so features would lose their linkages.
constexpr int32_t kLinkRefused = -5;
void ALKTMP(CText cover, int32_t& built, int32_t& status);
// Linkage words the current feature's elements carry.
int32_t ALKLEN();
// Appends the current feature's linkage words after words 1..length (length grows by added).
void ALKRD(int32_t& length, int32_t& added, int32_t& status);
// Copies the source element's linkage words into the source linkage buffer; their number.
int32_t ALKSRC();
// Frees the linkage words built from the tables and their offsets at the end of the run.
void igxLinkCleanup();
// The word offset of a user id's linkage among the linkage words built from the tables.
bool igxLinkOffset(int32_t id, int32_t& offset);

// --- Text, curves and cells ---------------------------------------------------------------
// Direction (radians, [0, 2pi)) and distance from point 1 to point 2; the point at a direction
// and distance.
void CGINV(double x1, double y1, double x2, double y2, double& direction, double& distance);
void CGFWD(double x0, double y0, double direction, double distance, double& x, double& y);
// One text element from n points (the arrays hold at least two); size may be set from the
// seed's default; compute 0 keeps the range box as the caller left it.
void ENCTXT(int32_t unit, std::span<double> x, std::span<double> y, int32_t n, CText text,
            int32_t count, double angle, double& size, int32_t compute, int32_t& status);
// One text node header for the class (words in complex and components from cpxWords/cpxCount).
void ENCNOD(int32_t unit, int32_t cls, std::span<double> x, std::span<double> y, int32_t n,
            double angle, double& size, int32_t& status);
// The parts of a circular curve with their known flags; side +1 left, -1 right.
struct CurveParts {
  double R = 0, D = 0, L = 0, C = 0, T = 0;
  bool kR = false, kD = false, kL = false, kC = false, kT = false;
  int32_t side = 1;
};
// Sets igx.cogo when the arc attribute table has the seven curve items: status 0 or -1.
void CGCHK(CText cover, int32_t& status);
// Reads the arc attribute record that the curve routines work on.
void igxCurveRecord(int32_t table, int32_t recno, int32_t& status);
void CGCHRD(double& angle, double& distance);
void CGREAD(CurveParts& c, int32_t& complete);
void CGSOLV(CurveParts& c, int32_t& complete);
// Centre of the arc from point 1 to point 2 with central angle delta: 0, or -1 when there is
// none (zero chord, full circle).
void CGCENT(double x1, double y1, double x2, double y2, double delta, double& chordRadius,
            double& xc, double& yc, int32_t& status);
// The current arc (vertex list, curve record read) as one arc element.
void IGDSWC(int32_t unit, int32_t& status);
// Places one cell at the first point from the cell source file: 0, -1 not found, -42.
void IGDSWL(int32_t unit, int32_t cellUnit, int32_t cls, std::span<double> x, std::span<double> y,
            double angle, double scale, int32_t& status);
// Finds the named cell of the library: header position and words in description; 0 or -1.
void CELFND(int32_t cellUnit, int32_t& position, int32_t& words, int32_t& status);

// --- Driver -------------------------------------------------------------------------------
// Converts the coverage into the design file: status 0, nonzero when the conversion failed.
void COVIGDS(CText cover, CText design, CText seed, CText cellLib, CText propmap, CText text,
             int32_t& status);
