// The DLG header of both formats, the category chosen by its first four characters, and the
// skip over the feature records of the categories before it. Counts read from the file are
// checked before they size anything; a header that does not read gives a status, not a guess.
#include <cmath>
#include <string>

#include "app/dlgconvert/internal.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"

namespace {
// HEADER decodes the header records of either format, settles which category to convert, writes
// the projection file, moves the tics to ground coordinates and leaves the channel at the first
// feature record of that category. Decoded values are gathered in HeaderValues, while the
// transformation, the tics and the chosen counts go to the shared DlgCovState, where the node,
// area and line readers find them. The channel must be open and the shifts set before the call.
// Records that are missing or do not decode come back as a status with a held reason; values the
// conversion cannot accept end the command through dlgAbandon.
struct Category {
  std::string name;
  int32_t nodes = 0, areas = 0, lines = 0;
};

// Reading the header: the first failure sets the status and its message.
class HeaderReader {
 public:
  // The statuses are -1 for a file that ends before its first record, -2 for one that ends later
  // and -3 for a failed read. They are only stored here; the caller passes them on through fail().
  bool next(std::string& rec) {
    int32_t st = 0;
    DLG_READC(dlgcov().channel, rec, st);
    if (st == 0) return true;
    bool atFirst = dlgRecordsRead() == 0;
    if (st == -1) {
      status_ = atFirst ? -1 : -2;
      message_ = atFirst ? "Premature E-O-F in DLG or undelimited file." : "Premature E-O-F in DLG";
    } else {
      status_ = -3;
      message_ = atFirst ? "Invalid DLG file format specified." : "Error in reading DLG header";
    }
    return false;
  }
  // Consumes one record per call, even when decoding fails, so the order of the calls in the two
  // header functions is the record layout of the format.
  bool read(std::string_view format, FormatInList values) {
    std::string rec;
    if (!next(rec)) return false;
    if (gvFormatReadText(rec, format, values) != kFmtOk) return bad();
    return true;
  }
  // A record cut by the end of the file before the columns its counts need.
  bool cut(int32_t columns) {
    // True means failure, the opposite of read(), hence the "!read(...) || cut(...)" tests. It
    // looks at the record read last and must directly follow that read.
    if (!dlgRecordCut(columns)) return false;
    status_ = -2;
    message_ = "Premature E-O-F in DLG";
    return true;
  }
  bool bad() {
    status_ = -3;
    // The failing record has already been counted here, so the first line shows as 1, while next()
    // tests for 0 because its read brought nothing.
    message_ = dlgRecordsRead() <= 1 ? "Invalid DLG file format specified." : "Error in reading DLG header";
    return false;
  }
  // Call only after next(), read(), cut() or bad() has recorded a failure; otherwise it would
  // return 0, which HEADER takes as success. The reason held here is picked up by DLGCOV for its
  // final error message.
  int32_t fail() {
    MESRTN(Field::of("HEADER"));
    INFORM(Field::of(message_));
    // What the message means for the file, for the command's last line.
    int32_t line = dlgRecordsRead();
    if (status_ == -1) gvHoldReason("it is empty");
    else if (status_ == -2) gvHoldReason("it is cut short: it ends in its header at line " + std::to_string(line));
    else if (line <= 1) gvHoldReason("it is not a DLG file: its first line is not a DLG header line");
    else gvHoldReason("it is damaged: line " + std::to_string(line) + " of its header cannot be read");
    return status_;
  }

 private:
  int32_t status_ = 0;
  std::string message_;
};

bool nonNegative(std::initializer_list<int32_t> counts) {
  for (int32_t c : counts)
    if (c < 0) return false;
  return true;
}

void checkLevel(int32_t level, const char* level2, const char* invalid) {
  if (level == 3) return;
  if (level == 2) {
    INFORM(Field::of(level2));
    return;
  }
  // Supplies the %1% of the message, so it has to come before dlgAbandon.
  MESINT(level);
  dlgAbandon(invalid);
}

// The next record of a part being skipped; the end of the file or a failed read abandons.
void skipRead(std::string& rec) {
  int32_t st = 0;
  DLG_READC(dlgcov().channel, rec, st);
  if (st == -1) {
    MESRTN(Field::of("SKIP"));
    dlgAbandon("Premature E-O-F in DLG");
  }
  if (st != 0) dlgAbandon("Error in reading DLG header");
}

// Reads `count` records of a feature's list that holds `perRecord` values to a record.
bool skipRecords(int64_t values, int64_t perRecord) {
  // Rounds up to whole records: 13 values at 12 to a record give 24 / 12 = 2, and 0 values give 11
  // / 12 = 0. The 64-bit type keeps the addition from overflowing for a large count.
  int64_t records = (values + perRecord - 1) / perRecord;
  std::string rec;
  for (int64_t i = 0; i < records; ++i) {
    skipRead(rec);
  }
  return true;
}

// The feature records of one category that is not converted.
void skipCategory(int32_t format, const Category& c) {
  // Nodes, areas and lines follow each other in this order within a category, so the array order
  // is the reading order.
  struct Kind {
    char letter;
    int32_t count;
  } kinds[] = {{'N', c.nodes}, {'A', c.areas}, {'L', c.lines}};
  for (const Kind& k : kinds) {
    for (int32_t i = 0; i < k.count; ++i) {
      std::string rec;
      skipRead(rec);
      // Stricter than the readers of the chosen category, which pass over records of another kind.
      // Here a wrong letter means the counts and the records no longer agree, and going on would
      // leave the channel at the wrong place.
      if (rec[0] != k.letter) dlgAbandon("Wrong record type encountered.");
      // Every count format starts with the record's type letter (A1): the columns follow it.
      std::array<int32_t, 4> n{};
      Chars<1> type;
      int32_t fs = kFmtOk;
      if (format == 1) {
        if (k.letter == 'L') {
          // In the standard format the two counts stand in columns 33 to 44: vertices and
          // attribute pairs, both twelve pairs to a record of 144 columns.
          fs = gvFormatReadText(rec, "(A1,31X,2I6)", {Text(type), n[0], n[1]});
          if (fs == kFmtOk && nonNegative({n[0], n[1]})) {
            skipRecords(n[0], 12);
            skipRecords(n[1], 12);
          }
        } else {
          fs = gvFormatReadText(rec, "(A1,19X,I6)", {Text(type), n[0]});
          if (fs == kFmtOk && nonNegative({n[0]})) skipRecords(n[0], 12);
        }
      } else if (k.letter == 'N') {
        // The areas and lines lists hold twelve six-column values to a record; attribute pairs
        // take twelve columns, so six fit.
        fs = gvFormatReadText(rec, "(A1,29X,2I6,6X,I6)", {Text(type), n[0], n[1], n[2]});
        if (fs == kFmtOk && nonNegative({n[0], n[1], n[2]})) {
          skipRecords(n[0], 12);
          skipRecords(n[1], 12);
          skipRecords(n[2], 6);
        }
      } else if (k.letter == 'A') {
        fs = gvFormatReadText(rec, "(A1,29X,4I6)", {Text(type), n[0], n[1], n[2], n[3]});
        if (fs == kFmtOk && nonNegative({n[0], n[1], n[2], n[3]})) {
          skipRecords(n[0], 12);
          skipRecords(n[1], 12);
          // A coordinate pair takes 24 columns in this format, so three go to a record: 7 pairs
          // fill 3 records.
          skipRecords(n[2], 3);
          skipRecords(n[3], 6);
        }
      } else {
        fs = gvFormatReadText(rec, "(A1,41X,2I6)", {Text(type), n[0], n[1]});
        if (fs == kFmtOk && nonNegative({n[0], n[1]})) {
          skipRecords(n[0], 3);
          skipRecords(n[1], 6);
        }
      }
      // Counts a kind does not use are still zero and pass. A failed decode or a negative count
      // skipped no list above and ends the command here.
      if (fs != kFmtOk || !nonNegative({n[0], n[1], n[2], n[3]}))
        dlgAbandon("Error in reading DLG header");
    }
  }
}

struct HeaderValues {
  Chars<40> mapName;
  int32_t scale = 0;
  int32_t refsys = 0, zone = 0, units = 0, hdatum = 0, vdatum = 0;
  double resolution = 0;
  std::array<double, 15> P{};
  std::vector<Category> categories;
};

int32_t readOptional(HeaderReader& r, HeaderValues& v) {
  DlgCovState& s = dlgcov();
  std::string rec;
  Chars<3> section;
  int32_t level = 0, accuracy = 0, controls = 0, ncat = 0;
  if (!r.next(rec)) return r.fail();
  if (!r.read("(A40,12X,I8,3X,A3)", {Text(v.mapName), v.scale, Text(section)})) return r.fail();
  if (!r.next(rec)) return r.fail();
  if (!r.read("(4I6,D18.11,6X,3I6,2I3)", {level, v.refsys, v.zone, v.units, v.resolution,
                                          accuracy, controls, ncat, v.hdatum, v.vdatum}))
    return r.fail();
  // A count of zero is read as one category. A negative count is left alone and fails the check
  // that follows.
  if (ncat == 0) ncat = 1;
  if (!nonNegative({accuracy, controls, ncat})) {
    r.bad();
    return r.fail();
  }
  if (v.units != 2) WARN(Field::of("WARNING Ground units not meters"));
  checkLevel(level, "Reading DLG level 2 optional format...",
             "DLG optional format, do not support or invalid level %1%");
  if (v.refsys != 1) WARN(Field::of("WARNING Not UTM coordinate system"));
  // Five records of three values fill the 15 parameters; the last one, i = 4, fills P[12] to
  // P[14].
  for (int i = 0; i < 5; ++i)
    if (!r.read("(3D24.15)", {v.P[3 * i], v.P[3 * i + 1], v.P[3 * i + 2]})) return r.fail();
  if (!r.read("(4D18.11)", {s.A[0], s.A[1], s.A[2], s.A[3]})) return r.fail();
  for (int32_t i = 0; i < accuracy; ++i)
    if (!r.next(rec)) return r.fail();
  // Control points whose label is not a number, such as SW, wait here under ids 1, 2, 3 and so on,
  // up to ten. They become the tics only if no label was numeric; otherwise they are dropped, so
  // made-up ids cannot clash with real ones.
  std::vector<DlgCovState::Tic> named;
  for (int32_t i = 0; i < controls; ++i) {
    Chars<2> label;
    double x = 0, y = 0;
    if (!r.read("(A,34X,2F12.2)", {Text(label), x, y})) return r.fail();
    int32_t id = 0, st = 0;
    DECINT(label, id, st);
    if (st == 0 && label.len() > 0) {
      s.tics.push_back({id, x, y});
    } else if (named.size() < 10) {
      named.push_back({static_cast<int32_t>(named.size()) + 1, x, y});
    }
  }
  if (s.tics.empty()) s.tics = named;
  for (int32_t i = 0; i < ncat; ++i) {
    Chars<20> name;
    Category c;
    // The name and the three counts end at column 68: 20 + 3 * (10 + 6). Without the cut test, a
    // line broken off by the end of the file could pass with counts missing.
    if (!r.read("(A20,10X,I6,10X,I6,10X,I6)", {Text(name), c.nodes, c.areas, c.lines}) ||
        r.cut(68))
      return r.fail();
    if (!nonNegative({c.nodes, c.areas, c.lines})) {
      r.bad();
      return r.fail();
    }
    c.name = name.str();
    v.categories.push_back(c);
  }
  return 0;
}

int32_t readStandard(HeaderReader& r, HeaderValues& v) {
  DlgCovState& s = dlgcov();
  std::string rec;
  Chars<3> section;
  std::array<Chars<4>, 4> intervals;
  Chars<8> flags;
  int32_t level = 0, sides = 0, controls = 0, ncat = 0;
  if (!r.read("(A40,12X,I8,3X,A3,47X,3(A4,1X),A4,4X,A8)",
              {Text(v.mapName), v.scale, Text(section), Text(intervals[0]), Text(intervals[1]),
               Text(intervals[2]), Text(intervals[3]), Text(flags)}))
    return r.fail();
  // The 15 parameters are spread over three records: P[0] to P[4] here, P[5] to P[10] on the next
  // and P[11] to P[14] on the one after.
  if (!r.read("(3I6,5D24.15)", {level, v.refsys, v.zone, v.P[0], v.P[1], v.P[2], v.P[3], v.P[4]}))
    return r.fail();
  checkLevel(level, "Reading DLG level 2 standard format...",
             "DLG standard format, do not support or invalid level %1%");
  if (v.refsys != 1) WARN(Field::of("WARNING Not UTM coordinate system"));
  if (!r.read("(6D24.15)", {std::span<double>(v.P).subspan(5, 6)})) return r.fail();
  if (!r.read("(4D24.15,I6,D24.15,6X,I6,2I3)",
              {v.P[11], v.P[12], v.P[13], v.P[14], v.units, v.resolution, sides, v.hdatum,
               v.vdatum}))
    return r.fail();
  if (v.units != 2) WARN(Field::of("WARNING Ground units not meters"));
  // The layout read below is fixed at four corners, eight values split six and two over two
  // records, so another number of sides would put the later reads out of step.
  if (sides != 4) dlgAbandon("Not 4 sides to boundary");
  std::array<double, 8> boundary{};
  if (!r.read("(6D24.15)", {std::span<double>(boundary).first(6)})) return r.fail();
  if (!r.read("(2D24.15)", {std::span<double>(boundary).subspan(6, 2)})) return r.fail();
  if (!r.read("(4D24.15,I6)", {s.A[0], s.A[1], s.A[2], s.A[3], controls})) return r.fail();
  if (controls != 4) dlgAbandon("Not 4 control points");
  std::array<Chars<2>, 4> labels;
  std::array<int32_t, 8> xy{};
  if (!r.read("(4(A2,2I6))", {Text(labels[0]), xy[0], xy[1], Text(labels[1]), xy[2], xy[3],
                              Text(labels[2]), xy[4], xy[5], Text(labels[3]), xy[6], xy[7]}))
    return r.fail();
  // Tic ids are the positions 1 to 4, whatever the labels say. The coordinates are still in the
  // file's own units; HEADER transforms them later.
  for (int i = 0; i < 4; ++i) s.tics.push_back({i + 1, double(xy[2 * i]), double(xy[2 * i + 1])});
  if (!r.read("(I6)", {ncat})) return r.fail();
  if (ncat < 1) dlgAbandon("No categories");
  // Two categories share a record. With three, the second record holds only one and needs 56
  // columns, 20 + 3 * 12, instead of 112; the inner loop then leaves its empty second half out.
  for (int32_t i = 0; i < ncat; i += 2) {
    std::array<Chars<20>, 2> name;
    std::array<Category, 2> c;
    if (!r.read("(2(A20,3(6X,I6)))", {Text(name[0]), c[0].nodes, c[0].areas, c[0].lines,
                                      Text(name[1]), c[1].nodes, c[1].areas, c[1].lines}) ||
        r.cut(ncat - i >= 2 ? 112 : 56))
      return r.fail();
    for (int k = 0; k < 2 && i + k < ncat; ++k) {
      if (!nonNegative({c[k].nodes, c[k].areas, c[k].lines})) {
        r.bad();
        return r.fail();
      }
      c[k].name = name[k].str();
      v.categories.push_back(c[k]);
    }
  }
  return 0;
}
}  // namespace

void HEADER(int32_t format, CText category, int32_t prjUnit, int32_t& status) {
  DlgCovState& s = dlgcov();
  HeaderReader r;
  HeaderValues v;
  s.tics.clear();
  status = format == 1 ? readStandard(r, v) : readOptional(r, v);
  if (status != 0) return;
  Chars<20> wanted;
  wanted.set(Field::view(category));
  CHRFCS(wanted);
  std::string key(wanted.view().substr(0, std::min<std::size_t>(4, wanted.len())));
  // A blank category name keeps this default and takes the first category in the file.
  std::size_t chosen = 0;
  if (key.find_first_not_of(' ') != std::string::npos) {
    // Both sides are brought to exactly four characters, so a key of "HY" becomes "HY" and two
    // blanks and does not match a name starting with HYPS.
    key.resize(4, ' ');
    // One past the end marks "not found". It must not get beyond the test below, as it would index
    // outside the vector.
    chosen = v.categories.size();
    for (std::size_t i = 0; i < v.categories.size(); ++i) {
      std::string name = v.categories[i].name;
      name.resize(4, ' ');
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (name == key) {
        chosen = i;
        // When two names share their first four characters, the earlier category wins.
        break;
      }
    }
    if (chosen == v.categories.size()) {
      MESCHR(wanted);
      dlgAbandon("Category %1% not found in DLG file.");
    }
  }
  const Category& c = v.categories[chosen];
  s.nodes = c.nodes;
  s.areas = c.areas;
  s.lines = c.lines;
  s.resolution = v.resolution;
  MESCHR(Field::of(c.name));
  MESCHR(v.mapName);
  INFORM(Field::of("/&Converting Category %1% from Map %2%."));
  MESINT(v.scale);
  MESDBL(v.resolution, 3);
  INFORM(Field::of("Scale is %1%, Resolution is %2%./&"));
  int32_t st = 0;
  PRJWDL(prjUnit, v.refsys, v.zone, v.units, v.P, s.xshift, s.yshift, v.hdatum, v.vdatum,
         v.resolution, st);
  // A failed projection write is only a warning; the status returned to DLGCOV stays 0 and the
  // conversion goes on.
  if (st != 0) WARN(Field::of("Unable to write projection file."));
  // Tics that are zero throughout stay zero, because DLGCOV recognises them by that and builds
  // tics from the coverage's box instead. Transforming them would give the offset and hide this.
  bool allZero = true;
  for (const auto& t : s.tics)
    if (t.x != 0 || t.y != 0) allZero = false;
  if (!allZero) {
    for (auto& t : s.tics) {
      // Both values are copied first, since t.x is overwritten before t.y is worked out from the
      // old x. With A = 2, 0, 100, 200 and no shift, the tic 10, 5 becomes 120, 210. The same
      // formula is applied to the features, so tics and features stay aligned.
      double x = t.x, y = t.y;
      t.x = s.A[0] * x + s.A[1] * y + s.A[2] + s.xshift;
      t.y = s.A[0] * y - s.A[1] * x + s.A[3] + s.yshift;
    }
  }
  // Feature records follow the header in category order, so those of the earlier categories must
  // be consumed before NODES starts reading. The first category has nothing to skip.
  for (std::size_t i = 0; i < chosen; ++i) skipCategory(format, v.categories[i]);
  status = 0;
}
