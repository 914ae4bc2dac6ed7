// Helpers shared by the files of dlgconvert only: attribute pair items of TABLO tables and the
// pairs of one record.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gvbase/field.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/units.h"

#include "platform/gvfeat/tablo.h"

using DlgPairItems = std::vector<std::array<TblItem, 2>>;

// An attribute source of one feature class: the table, its pair items and, for a code table,
// the record of each key value (read once, in place of a scratch file of keys).
struct AttrSource {
  int32_t h = 0;
  DlgPairItems items;
  bool codeTable = false;
  std::unordered_map<int32_t, int32_t> recordOfKey;
  AttrSource() = default;
  AttrSource(const AttrSource&) = delete;
  AttrSource& operator=(const AttrSource&) = delete;
  ~AttrSource();
  int32_t record(int32_t featureNumber, int32_t userId) const {
    if (!codeTable) return featureNumber;
    auto it = recordOfKey.find(userId);
    return it == recordOfKey.end() ? 0 : it->second;
  }
};
// Opens the attributes of a feature class (1 polygons, 2 arcs, 3 points): the feature table
// when it has pairs, else the code table (".PCODE", ".ACODE", ".XCODE"), with the writer's
// warnings, which name the coverage; h stays 0 when neither is usable.
void openAttributes(CText cover, int32_t cls, const char* tableWord, const char* codeSuffix,
                    const char* classWord, AttrSource& a);

// The pair items of an open table: consecutive MAJORk and MINORk from k = 1; their count.
int32_t dlgPairItems(int32_t h, DlgPairItems& items);
// The pairs of a record, major and minor in turn; majors of -99999 are absent pairs.
std::vector<int32_t> dlgRecordPairs(int32_t h, int32_t rec, const DlgPairItems& items);

// ---- DLG to coverage ----

// The fixed-length record reader of a DLG file (one channel): records of 80 or 144 characters,
// with or without line ends, blank-padded; a longer line is split into records.
struct DlgChannel;
// Opens the channel: 0; -1 the file cannot be opened; -2 the first line shows the other format.
void DLG_OPENC(int32_t& channel, CText name, int32_t reclen, int32_t& status);
// The next record into `record` (the record length, blank-padded): 0; -1 end of file; -2 error.
void DLG_READC(int32_t channel, std::string& record, int32_t& status);
void DLG_CLOSEC(int32_t& channel);
void DLG_INITC();
// Records read so far on the open channel.
int32_t dlgRecordsRead();
// True when the last record ended at the end of the file, without its line end, before the
// given number of columns: the file was cut inside a record whose fields reach that far.
bool dlgRecordCut(int32_t columns);

// One pair record of the scratch: feature number, major, minor, kind (lines: 1 degenerate, 2).
struct DlgPairRecord {
  int32_t number, major, minor, kind;
};
// The state of one DLG-to-coverage run, shared by the header, feature and table steps.
struct DlgCovState {
  int32_t format = 0;        // 1 standard
  double xshift = 0, yshift = 0;
  std::array<double, 4> A{1, 0, 0, 0};
  int32_t nodes = 0, areas = 0, lines = 0;
  std::array<double, 4> coverBox{}, pointBox{}, nodeBox{};
  int32_t arcs = 0, labels = 0;          // handles of the coverage's arcs and labels
  int32_t pointLabels = 0, nodeLabels = 0;  // handles of the point and node coverages' labels
  bool pointCover = false, nodeCover = false;
  int32_t channel = 0;
  std::vector<DlgPairRecord> nodePairs, areaPairs, linePairs;
  // Highest pair count of one feature: nodes, areas, lines, degenerate lines.
  std::array<int32_t, 4> maxPairs{};
  struct Tic {
    int32_t id;
    double x, y;
  };
  std::vector<Tic> tics;
  double resolution = 0;
};
DlgCovState& dlgcov();

// Header of the DLG file into the state, the category chosen and the reader placed at its first
// feature record; the projection file written on the unit. 0; -1 end of file at the first record;
// -2 end of file later; -3 an unreadable header.
void HEADER(int32_t format, CText category, int32_t prjUnit, int32_t& status);
// The readers of the selected category's nodes, areas and lines; LINES: 0, or -1 after an early
// end of file. A damaged record ends the command after the run's coverages are removed.
void NODES(int32_t format);
void AREAS(int32_t format, int32_t areaOption);
void LINES(int32_t format, int32_t& status);
// The code tables of the pairs and the tic and boundary tables of the written coverages.
void ATTRBT(CText cover, CText pointCover, CText nodeCover);
// The projection file of the DLG header: 0; -1 reference system outside 0..20; -2 units outside
// 0..6.
void PRJWDL(int32_t unit, int32_t refsys, int32_t& zone, int32_t units, std::span<double> P,
            double xshift, double yshift, int32_t hdatum, int32_t vdatum, double resolution,
            int32_t& status);
// The DLG's DDDMMMSSS.ss to DDDMMSS.ss; `in` is left holding its absolute value.
void DMSUNP(double& in, double& out);
// Removes what the run created and ends the command with the message (ERROR).
[[noreturn]] void dlgAbandon(const char* message);

// ---- Coverage to DLG: field widths ----
// A value too wide for its DLG field would be written as asterisks and the file could not be
// read back. These probe a value with the field's edit descriptor ("I5", "F12.2"); the first
// value that does not fit is kept for the caller's message, which dlgTooWide hands over (true)
// and clears.
bool dlgFits(const char* field, const char* edit, int32_t v);
bool dlgFits(const char* field, const char* edit, double v);
bool dlgFitsAll(const char* field, const char* edit, std::span<const int32_t> v);
bool dlgFitsAll(const char* field, const char* edit, std::span<const double> v);
bool dlgTooWide(std::string& field, std::string& value);

// The records of one element, formatted once before anything is written: when a field came out
// as asterisks the caller runs its dlgFits checks (which name the value) before writing.
class DlgRecords {
 public:
  DlgRecords() : before_(gvFormatOverflows()) {}
  void add(std::string_view format, FormatOutList values) {
    gvFormatRecords(format, std::span<const FormatOut>(values.begin(), values.size()), records_);
  }
  bool overflowed() const { return gvFormatOverflows() != before_; }
  void write(int32_t unit) const {
    for (const std::string& r : records_) gvUnitWrite(unit, r);
  }

 private:
  int64_t before_;
  std::vector<std::string> records_;
};
