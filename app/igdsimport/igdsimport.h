// The igdsimport conversion: the layer table that decides which elements are taken, the
// design-file scan, element geometry, linkages with the linkage word file, the attribute tables
// and the translation of elements into coverage features. All state lives for one command.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "app/igdscore/elements.h"
#include "platform/gvbase/field.h"

// Option bits of a layer entry.
enum IgdsOption : int32_t {
  kOptSaveZ = 1, kOptItem = 2, kOptFile = 4, kOptPoint = 8, kOptSymbol = 16,
  kOptAnnoText = 32, kOptTextPoint = 64, kOptAnnoKeep = 128,
};
// Keyword codes of the layer prompt besides the option keywords (high byte AND, low byte OR).
constexpr int32_t kKwAll = 126, kKwDefault = 42, kKwEnd = 9996, kKwRest = 9997, kKwAny = 9998;
constexpr int32_t kNewEntryOptions = 0x2A;  // ITEM, POINT, ANNOTEXT

// One entry of the layer table: name, value and mask over the element key, cell name, options.
struct LayerEntry {
  Chars<16> name;
  uint32_t value = 0;
  uint32_t mask = 0x7F3FFFFF;
  Chars<6> cell;
  int32_t options = kNewEntryOptions;
};

// The layer table: up to 999 numbered entries and an optional DEFAULT entry.
struct LayerSelection {
  static constexpr int32_t kMax = 999;
  int32_t count = 0;
  int32_t hasDefault = 0;
  std::array<LayerEntry, kMax> entry{};
  LayerEntry dflt;
  int32_t unionOptions = 0;  // OR of every entry's options once the table is accepted
  void reset();
};
extern LayerSelection igdslay;

// The eight option flags: the union after GETLAY, then the matching entry's per element.
struct IgdsFlags {
  int32_t savez = 0, item = 0, file = 0, point = 0, symbol = 0, annotext = 0, textpoint = 0,
          annokeep = 0;
  void set(int32_t options);
  int32_t bits() const;
};
extern IgdsFlags igdsopt;

// The command's arguments as the translation uses them.
struct IgdsArgs {
  int32_t dim2 = 1;      // 1 a two-dimensional design file
  std::array<double, 4> box{};
  int32_t boxCross = 0;  // 1 elements crossing the box edge are taken too
  int32_t textWidth = 0;
  Chars<128> design;     // the design file, as the failure messages name it
};
extern IgdsArgs igdsarg;

// Installs the layer prompt's keywords as vocabulary 1 of the line interpreter.
void igdsVocabulary();
// Fills the layer table: 0 accepted, -1 declined, -2 the input ended (nothing can be asked).
void GETLAY(int32_t& status);
// The element key of the element in the reader's buffer (a level-0 cell takes CELLEV's level).
uint32_t igdsElementKey();
// Matches the element in the buffer against the table (first entry, else DEFAULT): the entry
// or nullptr; the layer name ("DEFAULT" for the DEFAULT entry).
const LayerEntry* igdsMatch(uint32_t key, Chars<16>& layer);
// The layer name of the DEFAULT entry's elements.
const Chars<16>& igdsDefaultLayer();
// true when the element's range passes the extraction box test.
bool igdsInBox();
// true for the element types that are translated.
bool igdsTranslated(int32_t type);

// Attribute linkage kinds and the scan's counters.
enum class LinkKind { Dmrs, Data, User, BadUser, Unknown };
// The kind of the linkage whose header word is at word n of the element; length its words.
LinkKind igdsLinkKind(int32_t n, int32_t& length);
struct IgdsScan {
  int32_t dmrs = 0, data = 0, user = 0;              // kinds seen
  int32_t unknown = 0, badArea = 0, badUser = 0;     // counters for the report
  void reset();
};
extern IgdsScan igdsscn;
// Scans the design file once for its linkage kinds; a damaged element ends the command.
void IGDSCAN(int32_t unit, int32_t& status);

// Decoded linkages of the current element and the linkage word file.
struct DmrsLink {
  Chars<4> header;
  int32_t entity = 0, occur = 0;
};
struct DataLink {
  Chars<4> header;
  int32_t primary = 0, secondary = 0, entity = 0, mslink = 0;
};
struct UserLink {
  Chars<4> header;
  int32_t follow = 0;
};
struct IgdsLinks {
  static constexpr int32_t kMax = 99;
  int32_t ndmrs = 0, ndata = 0, nuser = 0, nblock = 0;
  std::array<DmrsLink, kMax> dmrs{};
  std::array<DataLink, kMax> data{};
  std::array<UserLink, kMax> user{};
  std::array<Chars<24>, kMax> block{};
  int32_t unit = -1;       // the linkage word file, -1 when not open
  int32_t nextWord = 1;    // next free word of the file
  std::string name;        // its full name, empty when none was made
  void clearLists();
  void reset();
};
extern IgdsLinks igdslnk;
// Decodes the element's linkages (ITEM) and copies them to the linkage word file (FILE).
// Status 0; -1 empty or badly sized area; -2 a bad linkage met; -3 the file write failed.
void IGDSLNK(int32_t& status);
// The name of the linkage word file of a coverage.
std::string igdsLinkFileName(CText cover);
// Creates the linkage word file: 0, or the create's failure.
int32_t igdsLinkFileCreate(CText cover);
// Closes the file; with remove it is deleted again.
void igdsLinkFileClose(bool remove);
// The text of a four-word block (24 characters): values -1 stand for words beyond the
// linkage; the trailing ones are blanks.
void igdsBlockText(std::span<const int32_t, 4> values, Text text);
// The hexadecimal form of a block (20 characters).
void igdsBlockHex(std::span<const int32_t, 4> values, Text text);

// Attribute tables.
struct IgdsTables {
  int32_t acode = -1, dmrs = -1, data = -1, user = -1;  // handles, -1 when not made
  int32_t acodeRows = 0, dmrsRows = 0, dataRows = 0, userRows = 0;
  bool hasText = false, hasZ = false, hasPtr = false;
  void reset();
};
extern IgdsTables igdstbl;
// The row values of the element just translated that are not in the reader's state.
struct IgdsRow {
  Chars<16> layer;
  int32_t font = 0;
  double z = 0;
  int32_t offset = 0;
  int32_t attptr = -1;
};
extern IgdsRow igdsrow;
// Table creators: status 0, -1 on failure (after the message).
void ATTACD(CText cover, int32_t& status);
void ATTDMR(CText cover, int32_t& status);
void ATTSTD(CText cover, int32_t& status);
void ATTUSR(CText cover, int32_t& status);
// Row writers: one ACODE row (after the element's linkage rows); the linkage lists' rows.
void CODACD(int32_t id, int32_t& status);
void CODDMR(int32_t id, int32_t& status);
void CODSTD(int32_t id, int32_t& status);
void CODUSR(int32_t id, int32_t& status);
// Closes every table that was made; with eraseAcode the ACODE table is erased again.
void igdsTablesClose(CText cover, bool eraseAcode);

// Element geometry: the points of the current element in master units.
struct IgdsPoints {
  static constexpr int32_t kMax = 500;
  std::array<double, 2 * kMax> xy{};
  int32_t n = 0;
  double z = 0;
  // Complex-shape joining.
  int32_t firstPending = 0, lastSeq = 0;
  double lastX = 0, lastY = 0;
  void reset();
};
extern IgdsPoints igdspts;
// Reads the element's point count's worth of points starting after word `start`; status 0 or
// -1 when the points run past the element.
void IGDSPTS(int32_t start, int32_t count, int32_t& status);
// The points (and z with SAVEZ) from UORs to master units.
void UORMST(int32_t& status);
// Puts the point in front unless it equals the first point.
void VTXPRE(std::span<const double, 2> point, int32_t& status);
// Scale and angle (degrees) from the cell transformation t11, t12, t21, t22.
void CELROT(double t11, double t12, double t21, double t22, double& scale, double& angle);
// Annotation position 1-9 of an IGDS text justification code.
int32_t JUSTPS(int32_t just);
// The justification point of a text.
void TXTJUS(double x, double y, double& jx, double& jy, int32_t count, double angle,
            double height, int32_t position);
// Joins a component of an open complex shape to the one before it.
void igdsJoin();
// Ellipse (361 points) and arc points of the element in the buffer; status 0 or -1 when the
// element is too short.
void igdsEllipse(int32_t& status);
void igdsArc(int32_t& status);
// Densifies the current points (a curve's control points); 0, or 1 when the curve is dropped.
void igdsCurve(int32_t& status);
// Text geometry: origin point, count, font, position, angle, height.
struct IgdsText {
  int32_t count = 0, font = 0, position = 1;
  double angle = 0, height = 0;
};
void igdsTextGeometry(IgdsText& t, int32_t& status);

// The translation of one design file into a new coverage; ends the command on every failure.
void IGDSCOV(CText design, CText cover);
// The counts of the last translation (tests).
struct IgdsCounts {
  std::array<int32_t, kIgdsMaxType + 1> perType{};
  int32_t notTaken = 0, degenerate = 0, ids = 0, headers = 0;
  std::array<int32_t, kIgdsMaxType + 1> skipped{};  // elements not taken, by type
};
extern IgdsCounts igdscnt;
// Everything back to its start-up value (start of the command and tests).
void igdsReset();
