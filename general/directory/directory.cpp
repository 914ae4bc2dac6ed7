/*
 * Prints listings on the paged output, one routine for each group of kinds. DIRFEA splits a name
 * ending in a star into a place and a pattern, then picks the routine by kind. The routines check
 * or look up their subject before P23INI starts the paging, and end it with P23END even when the
 * user quits. Lines written here go through put, whose false result means that no more may be
 * written. Quitting is not an error and leaves the status alone.
 */
#include "general/directory/directory.h"

#include <string>
#include <vector>

#include "gavlib/lintrp/lintrp.h"
#include "gavlib/vxlib/vxlib.h"
#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/chrsort.h"
#include "platform/gvbase/featclass.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/report.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/dirmat.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvgridio/grids.h"

namespace {

constexpr int32_t kBatch = 200, kPathWidth = 128, kFormatWidth = 32;

// Writes a line; false when the user quit the paging.
bool put(const std::string& line) {
  int32_t st = 0;
  // Lines are cut at 80 characters and lose their trailing blanks. An empty line is still written,
  // with length 1.
  std::string l = line.substr(0, 80);
  while (!l.empty() && l.back() == ' ') l.pop_back();
  P23WRT(Field::of(l), l.empty() ? 1 : static_cast<int32_t>(l.size()), st);
  return st == 0;
}

// Gives the part after the last slash, or the whole path if there is none, cut to 32 characters.
std::string filePart(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string f = slash == std::string::npos ? path : path.substr(slash + 1);
  return f.substr(0, 32);
}

struct DataKind {
  const char* heading;
  const char* plural;
  bool workspace;
};

// Reads one batch of the kind's listing.
void batch(int32_t kind, const std::string& place, int32_t& k, std::vector<char>& names, int32_t& found,
           int32_t& status) {
  // Names lie in one flat buffer of 200 x 128 = 25600 characters. It is blanked before each batch
  // so that no name of the previous batch remains.
  names.assign(static_cast<std::size_t>(kBatch) * kPathWidth, ' ');
  CText p = Field::of(place);
  switch (kind) {
    case 1: WRKCOV(p, kBatch, k, names, kPathWidth, found, status); break;
    case 2: WRKTIN(p, kBatch, k, names, kPathWidth, found, status); break;
    case 3: WRKGRD(p, kBatch, k, names, kPathWidth, found, status); break;
    case 6: WRKSTK(p, kBatch, k, names, kPathWidth, found, status); break;
    default: {
      // The image listing also returns a format for each name. The buffer is needed for the call
      // and its content is dropped.
      std::vector<char> formats(static_cast<std::size_t>(kBatch) * kFormatWidth, ' ');
      WRKIMG(p, kBatch, k, names, kPathWidth, formats, kFormatWidth, found, status);
    }
  }
}

int32_t dataSets(int32_t kind, const std::string& place, const std::string& pattern) {
  // Indexed by kind. The empty rows 0, 4 and 5 belong to kinds that DIRFEA does not send here.
  static const DataKind kinds[8] = {{},
                                    {" Available Coverages", "coverages", true},
                                    {" Available TINs", "TINs", false},
                                    {" Available GRIDs", "grids", true},
                                    {},
                                    {},
                                    {" Available STACKs", "stacks", true},
                                    {" Available IMAGEs", "images", false}};
  const DataKind& dk = kinds[kind];
  int32_t ok = 0;
  if (dk.workspace) {
    WRKEXI(Field::of(place), ok);
  } else {
    int32_t st = 0;
    // DEXIST answers 0 for an existing directory, while WRKEXI answers non-zero for an existing
    // workspace, so the result is turned round here.
    DEXIST(Field::of(place), st);
    ok = st == 0;
  }
  if (!ok) {
    meschrC(place.c_str());
    nonftlC(kind == 1 || kind == 3 ? "Workspace %1% does not exist" : "Directory %1% does not exist");
    return -1;
  }
  P23INI();
  int32_t status = 0;
  if (put(" Workspace:        " + place) && put("") && put(dk.heading) && put(" -------------------")) {
    int32_t k = 1, found = 0;
    std::vector<char> names;
    for (int n = 0;; ++n) {
      batch(kind, place, k, names, found, status);
      if (n == 0 && (found == 0 || status != 0)) {
        // The bell rings only if the line was written, not after the user has quit.
        if (put("   ** NONE **")) MESBEL();
        break;
      }
      // A full first batch followed by nothing more was sorted whole: no warning then.
      if (status != 0 || (n > 0 && found == 0)) break;
      // Only the first batch can be sorted, as later names are not known yet. With 250 names the
      // first 200 come out sorted, then the warning appears, and the other 50 follow in the order
      // of the listing routine.
      if (n == 0) {
        CHRSRT(names, found, kPathWidth);
      } else if (n == 1) {
        if (!put("") || !put(std::string("WARNING - Too many ") + dk.plural + " to sort.") || !put("")) break;
      }
      std::string line;
      int col = 0;
      bool quit = false;
      for (int32_t i = 0; i < found && !quit; ++i) {
        std::string f = filePart(Field::str(CText(names).subspan(static_cast<std::size_t>(i) * kPathWidth, kPathWidth)));
        int32_t miss = 0;
        if (!pattern.empty()) CHRMWD(Field::of(pattern), Field::of(f), miss);
        // Names that do not match take no column, so the matching ones close up.
        if (miss != 0) continue;
        // Columns start at 3, 21, 39 and 57: 18 characters each, the fourth up to the line's end.
        std::string cell = col < 3 ? f.substr(0, 18) : f.substr(0, 24);
        // The fourth cell needs no padding and may have 24 characters: 2 + 3 x 18 + 24 = 80, the
        // width at which put cuts.
        if (col < 3) cell.resize(18, ' ');
        line += col == 0 ? "  " + cell : cell;
        if (++col == 4) {
          quit = !put(line);
          line.clear();
          col = 0;
        }
      }
      // The last, partly filled line of a batch is written here, so each batch starts on a new
      // line.
      if (quit || (!line.empty() && !put(line))) break;
      // A short batch is the last one. After exactly 200 names one more read is needed, and it
      // ends the loop above by finding nothing.
      if (found < kBatch) break;
    }
    // DIRFEA uses -1 for a place that does not exist. The place was found above, so a -1 from the
    // listing routine is returned as 0.
    if (status == -1) status = 0;
  }
  P23END();
  return status;
}

int32_t tables(std::string place) {
  int32_t st = 0;
  DEXIST(Field::of(place), st);
  // A plain directory gets a star for the table name so that all its tables are listed. Other
  // names already end in a table name or pattern.
  if (st == 0) place += "/*";
  Chars<128> dir, table;
  Chars<8> user;
  TBLPTH(Field::of(place), dir, user, table, st);
  if (st != 0) return st;
  P23INI();
  DIRMAT(dir, user, table, st);
  P23END();
  return st == 1 ? 0 : st;
}

// Indexed by the class number from CENTRY, with empty strings at 0 and 10, which have no name
// here.
const char* const kClassNames[12] = {"",          "POINT",   "ARC",   "POLYGON", "NODE", "TIC",
                                     "ANNOTATION", "SECTION", "ROUTE", "LINK",    "",     "REGION"};

int32_t classes(const std::string& cov, const std::string& pattern) {
  int32_t e = 0;
  CEXIST(Field::of(cov), e);
  if (!e) {
    meschrC(cov.c_str());
    nonftlC("Coverage %1% does not exist");
    return -1;
  }
  int32_t list = 0, st = 0;
  COPEN(list, Field::of(cov), 0, st);
  if (st != 0) {
    meschrC(cov.c_str());
    nonftlC("Cannot open %1% for scanning");
    return st;
  }
  P23INI();
  if (put(" Coverage:        " + cov) && put("Class         Subclass                            Attributes") &&
      put("----------    --------------------------------    ----------")) {
    for (;;) {
      int32_t cls = 0, exist = 0;
      Chars<32> sub;
      CENTRY(list, cls, sub, 32, exist);
      // A class outside 1 to 11 ends the list, and the check also keeps the index into kClassNames
      // in range.
      if (cls < 1 || cls > 11) break;
      std::string name = kClassNames[cls];
      int32_t miss = 0;
      if (!pattern.empty()) CHRMWD(Field::of(pattern), Field::of(name), miss);
      if (miss != 0) continue;
      std::string c = name, s = sub.str();
      // The widths follow the dashes of the heading: 10 for the class and 32 for the subclass,
      // with 4 blanks after each.
      c.resize(10, ' ');
      s.resize(32, ' ');
      if (!put(c + "    " + s + "    " + (exist == 1 ? "No" : "Yes"))) break;
    }
  }
  CCLOSE(list);
  P23END();
  DRFEA2(Field::of(cov));
  return 0;
}

int32_t archive(int32_t kind, const std::string& name) {
  Chars<1024> result;
  int32_t st = 0;
  // Kinds 8, 9 and 10 become 1, 2 and 3 for VXSHOW.
  VXSHOW(kind - 7, Field::of(name), result, st);
  if (st != 0) return st;
  P23INI();
  std::string head = kind == 8 ? " Vaultix databases:" : kind == 9 ? " Vaultix libraries for " + name
                                                                   : " Vaultix layers for " + name;
  if (put(head) && put("-------------------------------")) {
    DINLIN(result);
    for (;;) {
      int32_t tk = 0, len = 0, iv = 0;
      double dv = 0;
      Chars<1024> tok;
      DINTRP(tk, tok, len, iv, dv);
      if (tk == 9999) break;
      std::string t = tok.str().substr(0, static_cast<std::size_t>(std::max(len, 0)));
      // The result is one line separated by commas. Comma tokens are skipped, so "parcels,roads"
      // prints as two lines.
      if (t == ",") continue;
      if (!put(t)) break;
    }
  }
  P23END();
  return 0;
}

}  // namespace

void DRFEA2(CText) {}

void DIRFEA(CText name, const int32_t& kind, int32_t& status) {
  Chars<128> path;
  ANAME(name, path, -17);
  std::string full = path.str(), place = full, pattern;
  // For example "/data/ws/r*" gives place "/data/ws" and pattern "r*", while "r*" alone lists the
  // current directory.
  if (!full.empty() && full.back() == '*') {
    std::size_t slash = full.find_last_of('/');
    place = slash == std::string::npos ? "." : full.substr(0, slash);
    pattern = (slash == std::string::npos ? full : full.substr(slash + 1)).substr(0, 32);
  }
  switch (kind) {
    case 1: case 2: case 3: case 6: case 7: status = dataSets(kind, place, pattern); break;
    // Tables get the unsplit name because TBLPTH takes it apart itself.
    case 4: status = tables(full); break;
    case 5: status = classes(place, pattern); break;
    // The archive gets the name as the caller gave it, since it is a database or library name and
    // not a path to complete.
    case 8: case 9: case 10: status = archive(kind, Field::str(name)); break;
    default: status = 0;
  }
}
