// DIMCOV: a DIME file to a new coverage. The records pass through the external sort so that
// records repeating the end coordinates of another become neighbours and share its arc; every
// kept record is stored whole in <prefix>.ACODE under the user id of its arc.
#include <algorithm>
#include <string>
#include <vector>

#include "app/dimeconvert/dimeconvert.h"
#include "base/afile/afile.h"
#include "platform/gvbase/extsort.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/failpath.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textclean.h"
#include "platform/gvbase/units.h"
#include "platform/gvfeat/coverage.h"

namespace {

constexpr int32_t kInMemory = 252;  // sort records held in memory

// DIMRED: the next line of the DIME file, blank-padded to 300 characters, into a sort record;
// end 1 at the end or a read error. A short line is a record whose blank columns were left
// off, except the last one when the file ends inside it without a line end: the file was cut
// there, and that record ends the input and the run.
void DIMRED(int32_t&, std::span<int32_t> record, int32_t& end) {
  DimeState& s = dimcmn();
  std::string_view text;
  if (gvUnitReadView(s.unit, text) != 0) {
    end = 1;
    return;
  }
  ++s.read;
  if (text.size() < static_cast<std::size_t>(kDimeLength) && gvUnitLastUnended(s.unit)) {
    s.cutAt = s.read;
    s.cutHolds = static_cast<int32_t>(text.size());
    end = 1;
    return;
  }
  Chars<kDimeLength> line(text.substr(0, kDimeLength));
  CHRSTR(line, kDimeLength, record);
  end = 0;
}

// DIMWRT: one record in sorted order; a new coordinate key gives a new arc, a repeated one
// shares the arc before it and is marked "9" in column 29.
void DIMWRT(int32_t&, std::span<const int32_t> record) {
  DimeState& s = dimcmn();
  if (s.cutAt != 0) return;  // the run fails: nothing of the file is written
  DimeRecord r;
  STRCH(record, kDimeLength, r.c);
  CHRNUL(r.c, kDimeLength);
  bool geo = s.geographic == 1;
  std::string_view key = dimeKey(r, geo);
  Chars<kDimeKeyWidth> padded(key);
  if (s.arcs > 0 && Field::equal(padded, s.previous)) {
    r.c[28] = '9';
  } else {
    int32_t n[4] = {0, 0, 0, 0};
    if (gvFormatReadText(key, geo ? "(I6,I7,I6,I7)" : "(4I7)", {n[0], n[1], n[2], n[3]}) != kFmtOk) {
      // A damaged key places no arc, like a zero coordinate, but the user learns of it.
      MESCHR(Field::of(key), static_cast<int32_t>(key.size()));
      WARN("DIME record dropped, its coordinates are not numbers: %1%");
      return;
    }
    if (n[0] == 0 || n[1] == 0 || n[2] == 0 || n[3] == 0) return;
    double xy[4];
    if (geo) {
      xy[0] = -n[1] / 10000.0, xy[1] = n[0] / 10000.0;
      xy[2] = -n[3] / 10000.0, xy[3] = n[2] / 10000.0;
    } else {
      xy[0] = n[1], xy[1] = n[0], xy[2] = n[3], xy[3] = n[2];
    }
    s.previous = padded;
    ++s.arcs;
    PUTLIN(s.arcs, 2, xy);
  }
  std::vector<char> row(static_cast<std::size_t>(s.rowLength), ' ');
  int32_t st = 0;
  TBLENC(s.key, static_cast<double>(s.arcs), "", 0, s.rowLength, row, st);
  std::copy(r.c.begin(), r.c.end(), row.begin() + s.textAt);
  ++s.rows;
  TBLPUT(s.acode, s.rows, row, st);
}

// The coverage this run made: the failure path (a signal, an error met in the libraries, a file
// that cannot be written at the end) removes it.
Chars<128> g_made;
void undoCoverage() {
  if (g_made.len() == 0) return;
  DimeState& s = dimcmn();
  if (s.acode) TBLCLS(s.acode);
  s.acode = 0;
  COVCLS(g_made);
  int32_t st = 0;
  CDELET(g_made, st);
  g_made = Chars<128>();
}

// A failure after the coverage was made: nothing of this run stays behind.
[[noreturn]] void dropAndStop(CText cover, const char* message) {
  g_made = Chars<128>();
  DimeState& s = dimcmn();
  if (s.acode) TBLCLS(s.acode);
  s.acode = 0;
  ACLOSE(s.unit);
  s.unit = -1;
  COVCLS(cover);
  int32_t st = 0;
  CDELET(cover, st);
  ERROR(Field::of(message));
}

}  // namespace

void DIMCOV(CText dimefile, CText cover, const int32_t& mode) {
  DimeState& s = dimcmn();
  s.reset();
  s.geographic = mode == 1 ? 1 : 0;
  int32_t st = 0;
  AOPEN(s.unit, dimefile, st);
  if (st != 0) {
    // The name as the opener expands it, and why it cannot be read.
    std::string name = gvExpandName(Field::view(dimefile), -17);
    MESCHR(Field::of(name));
    MESCHR(Field::of(gvOpenFailure(name)));
    ERROR("Cannot open DIME file %1%/&%2%");
  }

  // A new coverage only: arcs appended to an existing one would take ids its arcs already have.
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cover, dir, user, prefix);
  Chars<48> acodeName(prefix.str() + ".ACODE");
  int32_t exists = 0;
  CEXIST(cover, exists);
  if (exists == 0) COVCRE(cover, st);
  if (exists != 0 || st != 0) {
    ACLOSE(s.unit);
    std::string why = gvCoverageCreateFailure(cover);
    MESCHR(Field::of(why));
    ERROR(Field::of(why.empty() ? "ERROR Cannot create coverage" : "ERROR Cannot create coverage/&%1%."));
  }
  g_made = Chars<128>(Field::view(cover));
  gvOnFailure(&undoCoverage);

  int32_t tmpl = 0, reclen = 0;
  dimeOpenTemplate(tmpl, reclen, st);
  if (st != 0 || reclen != kDimeLength) {
    if (st == 0) TBLCLS(tmpl);
    dropAndStop(cover, "ERROR Cannot open template for ACODE");
  }
  TBLGAV(cover, dir, user, prefix);
  TBLDEF(acodeName, dir, user, tmpl, s.acode, st);
  TBLCLS(tmpl);
  if (st != 0) {
    s.acode = 0;
    dropAndStop(cover, "ERROR Cannot open ACODE");
  }
  Chars<16> keyName(prefix.str() + "-ID");
  TBLADI(s.acode, 0, keyName, "", "$RECNO", kTblBin, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0, st);
  // The row is laid out as the table's items say: the key where it stands, the record beside it.
  TBLEXI(s.acode, keyName, s.key, exists);
  s.rowLength = TBLINF(s.acode, 2);
  s.textAt = s.key.start == 1 ? s.key.width : 0;
  if (exists == 0 || s.rowLength < s.textAt + kDimeLength ||
      (s.textAt == 0 && s.key.start <= kDimeLength))
    dropAndStop(cover, "ERROR Cannot open ACODE");

  s.previous.set("GREETINGS FROM VELDMOOR CA");
  INFORM("/&Reading DIME records...");
  std::vector<int32_t> index(kInMemory), area(static_cast<std::size_t>(kInMemory) * kDimeWords),
      work1(kDimeWords), work2(kDimeWords);
  int32_t s1 = 0, s2 = 0;
  SRTFIL(kDimeWords, kInMemory, index, area, work1, work2, DIMRED, DIMCMP, DIMWRT, s1, s2);
  if (s.cutAt != 0) {
    // A record cut short would give an arc with cut coordinates, or none: no coverage at all.
    MESCHR(dimefile);
    MESINT(s.cutAt);
    MESINT(s.cutHolds);
    dropAndStop(cover, "ERROR DIME file cut short; no coverage was made/&%1% is cut short: its record %2% holds only %3% of the 300 characters of a DIME record");
  }
  if (s1 != 0) dropAndStop(cover, "ERROR Cannot sort the DIME records");
  // A file without one record that holds an arc (empty, or every record dropped) is not a DIME
  // data set: an empty coverage would read as a complete one.
  if (s.arcs == 0) {
    MESINT(s.read);
    INFORM("/&%1%  DIME records were read");
    // What the file holds instead, for the last line.
    MESCHR(dimefile);
    if (s.read == 0) dropAndStop(cover, "ERROR No DIME record holds an arc; no coverage was made/&%1%: The file is empty");
    MESINT(s.read);
    dropAndStop(cover, "ERROR No DIME record holds an arc; no coverage was made/&%1%: none of its %2% records holds the coordinates of an arc");
  }

  TBLCLS(s.acode);
  s.acode = 0;
  ACLOSE(s.unit);
  s.unit = -1;
  COVCLS(cover);
  EXTCOV(cover, 4, st);
  if (st != 0) NONFTL("Error writing BND and TIC files");
  MESINT(s.read);
  INFORM("/&%1%  DIME records were read");
  MESINT(s.arcs);
  INFORM("%1%  ARC records were written");
  MESINT(s.rows);
  INFORM("%1%  ACODE records were written/&");
}
