// Form list sources: option readers and dating routines (see listsrc.h).
#include "zml/funsys/listsrc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "gavlib/mllsys/mllsys.h"
#include "gavlib/vxlib/vxlib.h"
#include "platform/gvbase/directories.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/libnames.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/tokens.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "zml/funsys/choices.h"
#include "zml/funsys/funsys.h"
#include "zml/funsys/getsupport.h"
#include "zml/zml/filecache.h"
#include "zml/zml/records.h"
#include "zml/zml/zmlmsg.h"

using getsup::blank;
using getsup::lower;
using getsup::trimmed;
using getsup::upper;

namespace {
// Splits the option string into at most `limit` words of 128 characters and hands them to the
// parser; a tokeniser failure is returned at once.
template <class Request, class Parser>
void readOptions(const std::string& options, int32_t limit, bool noComma, Parser parse, Request& r,
                 int32_t& status) {
  // Only the first 1024 characters of the options are read.
  std::string line = options.substr(0, 1024);
  std::vector<LineToken> tokens;
  int32_t st = 0;
  // Of the readers below, only FUNSSY asks for the tokeniser variant without commas.
  if (noComma) CHRTKN_NOCOMMA(Field::of(line), limit, tokens, st);
  else CHRTKN(Field::of(line), limit, tokens, st);
  if (st != 0) return void(status = st);
  std::vector<std::string> args;
  args.reserve(tokens.size());
  // The parser gets copies cut to 128 characters. It is not called at all after a tokeniser
  // failure, so the request then keeps what it held.
  for (const LineToken& t : tokens) args.push_back(t.text.substr(0, 128));
  parse(args, r, status);
}
// Presets the answer for no date. The dating routines call this first, so that a plain return on a
// bad or incomplete request already reports date 0 and status -1.
void notDated(int32_t& date, int32_t& status) {
  date = 0;
  status = -1;
}
std::string str(CText t) { return trimmed(Field::view(t)); }
// An empty string is passed on as a single blank, so the called routine gets a blank field instead
// of one of zero length.
CText textOf(const std::string& s) { return Field::of(s.empty() ? std::string_view(" ") : std::string_view(s)); }

// The date of a stamp: 1 to 2^31 - 1.
int32_t dateOfStamp(const FileDate& d) {
  // The remainder runs from 0 to 2147483646, so adding 1 still fits int32_t and cannot give 0,
  // which stands for no date. The remainder does not keep order: two unequal dates show that
  // something changed, not which stamp is later.
  return static_cast<int32_t>(fileDateHash(d) % static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) + 1;
}
// The date of a file or directory: status 0, or -1 (date 0) when it has no stamp.
void stampOf(const std::string& path, int32_t& date, int32_t& status) {
  FileDate d;
  // Starts as failed, so that an empty path, which is not looked up, ends up undated too.
  int32_t st = -1;
  if (!path.empty()) KFLSDR(Field::of(path), d, st);
  date = st == 0 ? dateOfStamp(d) : 0;
  status = st == 0 ? 0 : -1;
}
// The trace line of a dating routine: status, date and, where the template names it, the file.
void traceDate(const char* templ, int32_t status, int32_t date, const std::string* file = nullptr) {
  // The order of these calls fixes the numbering in the templates: status is %1%, date %2% and the
  // file %3%.
  MESINT(status);
  MESINT(date);
  if (file) MESCHR(textOf(*file));
  zmlTrace(kTrMenu, kZmlTrace, templ);
}
// Gives the message and then sets the code. It leaves the date alone, so after notDated a failure
// still reports date 0.
void nonfatal(const char* text, int32_t code, int32_t& status) {
  NONFTL(Field::of(text));
  status = code;
}
// The data file of a table (TBLLOC): empty when there is none.
std::string dataFileOf(CText table, CText dir, CText user) {
  Chars<1024> file;
  int32_t st = 0;
  TBLLOC(table, dir, user, file, st);
  return st == 0 ? str(file) : std::string();
}
// The stamp of a table's data file as FUNDUI and FUNDLB take it, with their trace line.
void dateDataFile(const char* templ, const std::string& file, int32_t& date, int32_t& status) {
  stampOf(file, date, status);
  traceDate(templ, status, date, &file);
}
// The stamp of a TABLO directory's directory file (TBLBD0).
void dateTabloDir(const char* templ, CText dir, CText user, int32_t& date, int32_t& status) {
  Chars<1024> file;
  TBLBD0(dir, user, file);
  std::string f = str(file);
  stampOf(f, date, status);
  traceDate(templ, status, date, &f);
}
// The TABLO directory, user and table-name prefix of a data set's tables.
struct TabloOf {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  // The prefix is what FUNDUI builds a table name from; FUNDIT needs only the directory and user.
  explicit TabloOf(const std::string& dataset) { TBLGAV(Field::of(dataset), dir, user, prefix); }
};
// A TABLO path split into its directory, user and table (TBLPTH); status 0 when it could be.
struct TabloPath {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> table;
  int32_t status = 0;
  explicit TabloPath(const std::string& path) { TBLPTH(textOf(path), dir, user, table, status); }
};
// Classes 7 and 8 (sections, routes) are named by their class text.
bool needsClassText(int32_t code, const std::string& text) { return (code == 7 || code == 8) && blank(text); }
}  // namespace

// These readers differ only in request type, parser and the word limit given to the tokeniser. A
// new one has to pair a parser with the request type it fills, or the template does not compile.
void FUNSUN(const std::string& o, UniqueRequest& r, int32_t& s) { readOptions(o, 13, false, FUNAUN, r, s); }
void FUNSCV(const std::string& o, DataSetRequest& r, int32_t& s) { readOptions(o, 8, false, FUNACV, r, s); }
void FUNSTN(const std::string& o, DataSetRequest& r, int32_t& s) { readOptions(o, 8, false, FUNATN, r, s); }
void FUNSGR(const std::string& o, DataSetRequest& r, int32_t& s) { readOptions(o, 8, false, FUNAGR, r, s); }
void FUNSSK(const std::string& o, DataSetRequest& r, int32_t& s) { readOptions(o, 8, false, FUNASK, r, s); }
void FUNSIM(const std::string& o, DataSetRequest& r, int32_t& s) { readOptions(o, 8, false, FUNAIM, r, s); }
void FUNSFL(const std::string& o, FileRequest& r, int32_t& s) { readOptions(o, 13, false, FUNAFL, r, s); }
void FUNSLB(const std::string& o, LibraryRequest& r, int32_t& s) { readOptions(o, 13, false, FUNALB, r, s); }
void FUNSDB(const std::string& o, DatabaseRequest& r, int32_t& s) { readOptions(o, 13, false, FUNADB, r, s); }
void FUNSLAYERS(const std::string& o, LayerRequest& r, int32_t& s) { readOptions(o, 8, false, FUNALAYERS, r, s); }
void FUNSSY(const std::string& o, SymbolRequest& r, int32_t& s) { readOptions(o, 7, true, FUNASY, r, s); }
void FLDITM(const std::string& o, ItemRequest& r, int32_t& s) { readOptions(o, 13, false, FUNAIT, r, s); }

// Parses the options of a choice list through getchoiceC and hands back its counts, placement,
// flags, prompt and variable. The outputs are reset first, so a tokeniser failure leaves an empty
// list with longest at 1.
void fmChoiceList(const std::string& options, int32_t length, int32_t& count, int32_t& longest,
                  std::array<int32_t, 4>& placement, int32_t& flags, std::string& prompt, std::string& variable,
                  int32_t key1, int32_t key2, int32_t& status) {
  count = 0;
  longest = 1;
  flags = 0;
  placement.fill(0);
  prompt.clear();
  variable.clear();
  // A length of zero or less reads nothing, and one beyond the end of options is cut to its size.
  std::size_t n = length > 0 ? std::min(options.size(), static_cast<std::size_t>(length)) : 0;
  std::string line = options.substr(0, n);
  // A text of n characters holds at most (n + 1) / 2 words.
  std::vector<LineToken> tokens;
  int32_t st = 0;
  // Five characters such as "a b c" give a limit of 3, which is the most words they can hold. For
  // an empty line the formula gives 0, so the limit is raised to 1.
  CHRTKN(Field::of(line), std::max<int32_t>(1, (static_cast<int32_t>(n) + 1) / 2), tokens, st);
  if (st != 0) return void(status = st);
  // The words as NUL-terminated texts: the tokens outlive the call.
  std::vector<const char*> argv;
  argv.reserve(tokens.size());
  for (const LineToken& t : tokens) argv.push_back(t.text.c_str());
  // Filled with zeros, so the prompt reads as an empty text if the call writes none.
  std::array<char, 1025> promptText{};
  status = getchoiceC(static_cast<int>(argv.size()), argv.data(), &count, &longest, placement.data(), &flags,
                      promptText.data(), static_cast<int32_t>(promptText.size()), key1, key2);
  if (status != 0) return;
  prompt = promptText.data();
  Chars<129> var;
  // The variable is fetched under the same two keys that getchoiceC was given, and only after that
  // call has succeeded.
  GETVALVAR(key1, key2, var, 129);
  variable = str(var);
}

// Resolves a TIN name against a directory and replaces name with the path found. On status -1 the
// name is left as it came in.
void FUNVTN(std::string& name, const std::string& directory, int32_t& status) {
  status = -1;
  std::string n = trimmed(name);
  if (n.empty()) return;
  Chars<1024> joined;
  EJOIN(joined, textOf(trimmed(directory)), Field::of(n));
  std::string path = str(joined);
  if (!FUNEXI(path, " ", 30, 1)) return;
  // The name in upper case where a TIN of that name exists; a file system that tells case
  // apart may hold it only as found.
  std::string dir = gvPathDir(path);
  // Only the file part is raised to upper case; the directory keeps its case. A path /work/hill is
  // tried as /work/HILL.
  std::string up = dir.empty() ? upper(gvPathFile(path)) : gvPathJoin(dir, upper(gvPathFile(path)));
  // When the name is already in upper case the second existence test is skipped, as it would
  // repeat the first.
  name = up != path && FUNEXI(up, " ", 30, 1) ? up : path;
  status = 0;
}

// Mean of a set of dates, 0 for an empty set. The sum is kept as a double in units of a million,
// since adding int32_t values could overflow: 2000000000 twice sums to 4000.0, and the mean comes
// back as 2000000000.
int32_t meanOfDates(const std::vector<int32_t>& dates) {
  if (dates.empty()) return 0;
  double sum = 0;
  for (int32_t d : dates) sum += static_cast<double>(d) / 1000000.0;
  double mean = std::round(sum / static_cast<double>(dates.size()) * 1000000.0);
  // Clamped before the cast, because converting a double outside the int32_t range is undefined.
  return static_cast<int32_t>(std::clamp(mean, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// Dates a file or directory by its own stamp. stampOf sets both outputs on every path, so no
// preset is needed, and a blank name is traced as undated too.
void FUNDCI(const std::string& name, int32_t& date, int32_t& status) {
  std::string n = trimmed(name);
  stampOf(n, date, status);
  traceDate("FUNDCI, status %1%, date %2%, directory %3%", status, date, &n);
}

// Dates a TABLO directory by the stamp of its directory file, not of the directory itself. FUNDFL
// uses it for its table lists.
void FUNDIN(const std::string& directory, const std::string& user, int32_t& date, int32_t& status) {
  notDated(date, status);
  dateTabloDir("FUNDIN, status %1%, date %2%, tablo directory %3%", textOf(trimmed(directory)),
               textOf(trimmed(user)), date, status);
}

void FUNDFI(const std::string& directory, int32_t& date, int32_t& status) {
  notDated(date, status);
  std::string d = trimmed(directory);
  if (d.empty()) return;
  int32_t st = 0;
  // A missing directory is left undated without a trace line; only one that exists goes on to be
  // stamped.
  DEXIST(Field::of(d), st);
  if (st != 0) return;
  stampOf(d, date, status);
  traceDate("FUNDFI, status %1%, date %2%, directory %3%", status, date, &d);
}

// Dates the source of a choice list: the file after -file or the table's data file after -tablo.
// Another keyword, or no words at all, leaves it undated.
void FUNDCH(const std::string& options, int32_t& date, int32_t& status) {
  notDated(date, status);
  std::vector<LineToken> tokens;
  int32_t st = 0;
  // The keyword and its argument are all that matter here, so two words are asked for. Whether to
  // go on is judged by the tokens returned, not by st.
  CHRTKN(Field::of(options.substr(0, 1024)), 2, tokens, st);
  if (tokens.empty()) return;
  std::string first = lower(tokens[0].text);
  std::string second = tokens.size() > 1 ? tokens[1].text.substr(0, 128) : std::string();
  if (first == "-file") {
    // The file the choice list reads: its own component lower-cased, else as expanded, else as
    // typed, the first that exists.
    std::string typed = blank(second) ? std::string("*") : second;
    std::string expanded = gvExpandName(typed, -17);
    std::string folded = gvLowerName(expanded);
    std::string file = aexistC(folded.c_str()) ? folded : aexistC(expanded.c_str()) ? expanded : typed;
    FUNDCI(file, date, status);
  } else if (first == "-tablo") {
    TabloPath t(second);
    if (t.status != 0) return;
    // The table is dated by the file that holds its records, so the table path is first resolved
    // to that data file.
    std::string file = dataFileOf(t.table, t.dir, t.user);
    if (!file.empty()) FUNDCI(file, date, status);
  }
}

// Dates an item list by the TABLO directory file for the table's data set. The switch turns the
// name into a data set path according to class, and the two lines after it do the dating. Class 50
// already names a table and returns from inside the switch.
void FUNDIT(const ItemRequest& r, int32_t& date, int32_t& status) {
  notDated(date, status);
  std::string name = trimmed(r.table);
  if (name.empty()) return;
  // The data set whose TABLO directory holds the table.
  std::string dataset = name;
  switch (r.cls) {
    case 1: case 40: case 70: break;
    case 2:
      if (needsClassText(r.code, r.subclass)) return;
      break;
    case 22: {
      if (needsClassText(r.code, r.subclass)) return;
      std::string lib, layer;
      // A library layer is split into library and layer, and FUNLNM with code 1 then puts the path
      // of the layer's coverage in dataset. The class text is checked first, so an incomplete
      // request costs no library lookup.
      FUNDOT(name, lib, layer);
      int32_t st = 0;
      FUNLNM(lib, layer, 1, dataset, st);
      if (st != 0) return;
      break;
    }
    case 27: {
      Chars<256> path;
      int32_t st = 0;
      VXLYPT(Field::of(name), path, st);
      if (st != 0) return;
      // VXLYPT gives the path for the layer, which then stands in for the name as the data set.
      dataset = str(path);
      break;
    }
    case 50: {
      TabloPath t(name);
      if (t.status != 0) return;
      return dateTabloDir("FUNDIT, status %1%, date %2%, tablo directory %3%", t.dir, t.user, date, status);
    }
    default: return;
  }
  TabloOf t(dataset);
  dateTabloDir("FUNDIT, status %1%, date %2%, tablo directory %3%", t.dir, t.user, date, status);
}

// Dates a list of unique values by the data file of the one table that holds the item, where
// FUNDIT takes the directory file. The item itself is only checked for being blank; it plays no
// part in choosing the file.
void FUNDUI(const UniqueRequest& r, int32_t& date, int32_t& status) {
  notDated(date, status);
  std::string name = trimmed(r.dataset);
  if (name.empty() || blank(r.item)) return;
  std::string file;
  Chars<32> table;
  switch (r.cls) {
    case 1: {
      TabloOf t(name);
      TBLNAM(t.prefix, 11, table);
      file = dataFileOf(table, t.dir, t.user);
      break;
    }
    case 2: case 40: case 70: {
      if (r.cls == 2 && needsClassText(r.code, r.subclass)) return;
      TabloOf t(name);
      // Class 2 passes on the request's own code and class text. Classes 40 and 70 have the fixed
      // codes 103 and 102 and no class text, so what the request holds there is ignored.
      int32_t code = r.cls == 2 ? r.code : r.cls == 40 ? 103 : 102;
      TBLCOV(t.prefix, code, textOf(r.cls == 2 ? trimmed(r.subclass) : std::string()), table);
      file = dataFileOf(table, t.dir, t.user);
      break;
    }
    case 50: {
      TabloPath t(name);
      if (t.status != 0) return;
      file = dataFileOf(t.table, t.dir, t.user);
      break;
    }
    default: return;
  }
  // A table without a data file stays undated, and no trace line is written for it.
  if (file.empty()) return;
  dateDataFile("FUNDUI, status %1%, date %2%, tablo data file %3%", file, date, status);
}

// Dates a list of data sets by the stamp of the directory they are in, with * meaning the current
// directory.
void FUNDCV(const DataSetRequest& r, int32_t& date, int32_t& status) {
  notDated(date, status);
  std::string dir = trimmed(r.dir);
  if (dir.empty()) return;
  if (dir == "*") dir = ".";
  // Classes 30 and 80 need only an existing directory; the others need one that WRKEXI accepts as
  // a workspace.
  if (r.cls == 30 || r.cls == 80) {
    int32_t st = 0;
    DEXIST(Field::of(dir), st);
    if (st != 0) return;
  } else {
    int32_t ws = 0;
    WRKEXI(Field::of(dir), ws);
    // The two tests report in opposite senses: DEXIST gives 0 for a directory that exists, WRKEXI
    // gives nonzero for a workspace that does.
    if (!ws) return;
  }
  stampOf(dir, date, status);
  traceDate("FUNDCV, status %1%, date %2%, workspace %3%", status, date, &dir);
}

// Class 60 is dated by the directory its wild card points to. For other classes the wild card is
// split as a TABLO path and that directory's own directory file is dated. A blank wild card counts
// as *.
void FUNDFL(const FileRequest& r, int32_t& date, int32_t& status) {
  notDated(date, status);
  std::string spec = blank(r.wild) ? std::string("*") : trimmed(r.wild);
  if (r.cls == 60) {
    // The directory that the file list reads: the current one for a name without directory.
    std::string dir = gvPathDir(gvExpandName(spec, -17));
    return FUNDFI(dir.empty() ? std::string(".") : dir, date, status);
  }
  TabloPath t(spec);
  if (t.status == 0) FUNDIN(str(t.dir), str(t.user), date, status);
}

// Dates a library list by the data file of the table behind it: LIBRARIES for code 10, the tile
// index for 11 and the layers table for 21 to 24. The codes -2 to -5 tell the failures apart and
// are not those FUNLLB gives with the same messages.
void FUNDLB(const LibraryRequest& r, int32_t& date, int32_t& status) {
  notDated(date, status);
  const char* table = nullptr;
  const char* failure = nullptr;
  int32_t failed = 0;
  Chars<128> dir;
  switch (r.code) {
    case 10:
      // The same call as in FUNLLB, so the date comes from the LIBRARIES table that the list is
      // read from.
      MLNAME(Field::of(" "), Field::of(" "), dir, 101);
      table = "LIBRARIES", failure = "Error accessing LIBRARIES", failed = -2;
      break;
    case 11: case 21: case 22: case 23: case 24: {
      Chars<128> location;
      int32_t st = 0;
      LDREAD(textOf(upper(trimmed(r.library))), location, st);
      if (st != 0) return nonfatal("Library does not exist", -3, status);
      // The tile index and the layers table share this directory, found from the library's
      // location; only the table name differs.
      MLNAME(location, Field::of(" "), dir, 1);
      if (r.code == 11) table = "INDEX.PAT", failure = "Error accessing INDEX.PAT", failed = -4;
      else table = "LAYERS", failure = "Error accessing LAYERS", failed = -5;
      break;
    }
    default:
      MESRTN(Field::of("FUNDLB"));
      FATAL(Field::of("Invalid code (FUNDLB)"));
  }
  std::string file = dataFileOf(Field::of(table), dir, Field::of("GAV"));
  if (file.empty()) return nonfatal(failure, failed, status);
  dateDataFile("FUNDLB, status %1%, date %2%, library tablo file %3%", file, date, status);
}

namespace {
// The directory of a Vaultix database from its name's file part: empty after the message
// (status -3) when it cannot be located.
std::string databaseDir(const std::string& name, int32_t& status) {
  Chars<128> file;
  // Only the file part of the name is used, so a directory typed in front of a database name has
  // no effect on where it is looked for.
  EFILE(file, textOf(trimmed(name)));
  Chars<1024> location;
  Chars<64> node;
  int32_t number = 0;
  VXDBLK(textOf(lower(str(file))), location, node, number);
  std::string dir = str(location);
  // Starts as failed, so a number of -999 or an empty location ends in the same message as a
  // directory that does not exist.
  int32_t st = -1;
  if (number != -999 && !dir.empty()) DEXIST(Field::of(dir), st);
  if (st != 0) {
    nonfatal("Error locating Vaultix database directory", -3, status);
    return {};
  }
  return dir;
}
// The existing sub-directory of a directory: empty after the message when it is missing.
std::string subDir(const std::string& dir, const std::string& sub, const char* missing, int32_t code,
                   int32_t& status) {
  Chars<1024> out;
  ESUB(out, Field::of(dir), Field::of(sub));
  std::string path = str(out);
  int32_t st = 0;
  DEXIST(Field::of(path), st);
  if (st == 0) return path;
  nonfatal(missing, code, status);
  return {};
}
// The dates of the TABLO directory files of the workspaces in a library's table area.
void tableAreaDate(const std::string& area, int32_t& date, int32_t& status) {
  int32_t h = dopenC(area.c_str());
  // From here the date is still the preset 0, and -6 tells the caller that the area could not be
  // opened.
  if (h < 0) return nonfatal("Error opening tablotabs directory", -6, status);
  std::vector<int32_t> dates;
  std::array<char, 1024> name{};
  int32_t kind = 0;
  while (dentscC(h, name.data(), static_cast<int32_t>(name.size()), &kind) == 0) {
    if (kind != 2) continue;
    std::string ws = gvPathJoin(area, name.data());
    int32_t isWorkspace = 0;
    WRKEXI(Field::of(ws), isWorkspace);
    if (!isWorkspace) continue;
    int32_t d = 0, st = 0;
    // A workspace whose directory file has no stamp is left out of the mean instead of counting as
    // 0, which would pull the result down.
    stampOf(gvPathJoin(gvPathJoin(ws, "tablo"), "gav.dir"), d, st);
    if (st == 0) dates.push_back(d);
  }
  // Closed before the test for an empty set, so that both ways out release the handle.
  dcloseC(h);
  if (dates.empty()) return;
  // One date has to stand for all the workspaces: stamps dated 100 and 300 give 200. With no dated
  // workspace at all, the caller's preset of 0 and -1 stays.
  date = meanOfDates(dates);
  status = 0;
}
// Finds the directory or file behind a database list and dates it. Several paths return without
// touching date and status, so the caller has to run notDated first, as FUNDDB does.
void databaseDate(const DatabaseRequest& r, int32_t& date, int32_t& status) {
  switch (r.code) {
    case 12: {
      Chars<1024> home;
      GETEXE(home);
      std::string dir = subDir(str(home), "vaultix", "Error locating $GAVHOME/vaultix", -2, status);
      if (!dir.empty()) stampOf(dir, date, status);
      return;
    }
    case 13: {
      std::string dir = databaseDir(r.database, status);
      if (!dir.empty()) stampOf(dir, date, status);
      return;
    }
    case 14: {
      std::string spec = trimmed(r.database);
      // The spec is database@library. From gis@roads the database directory of gis is located,
      // then roads below it, then tablotabs below that. Without an @ the whole text is the
      // database, and the library becomes vaultix.
      std::size_t at = spec.find('@');
      std::string library = at == std::string::npos ? std::string() : trimmed(spec.substr(at + 1));
      std::string dir = databaseDir(spec.substr(0, at), status);
      if (dir.empty()) return;
      // The library is one directory below the database's: a plain name, never a path.
      library = library.empty() ? std::string("vaultix") : lower(library);
      if (!mllSafePart(library.data(), library.size()))
        return nonfatal("Error locating Vaultix library directory", -4, status);
      std::string lib = subDir(dir, library, "Error locating Vaultix library directory", -4, status);
      if (lib.empty()) return;
      std::string area = subDir(lib, "tablotabs", "Error locating tablotabs directory", -5, status);
      // subDir and databaseDir have already given their message and status when they return an
      // empty text, so the steps here just stop.
      if (!area.empty()) tableAreaDate(area, date, status);
      return;
    }
    default: {
      // 21 to 28: the layers table of a Vaultix library.
      std::string name = upper(trimmed(r.database));
      Chars<1024> location;
      int32_t st = 0;
      VXLBPT(textOf(name), location, st);
      if (st != 0) return nonfatal("Error locating Vaultix library", -8, status);
      Chars<128> dir;
      MLNAME(location, Field::of(" "), dir, 1);
      std::string file = dataFileOf(Field::of("LAYERS"), dir, Field::of("GAV"));
      if (file.empty()) return nonfatal("Error accessing LAYERS file", -9, status);
      stampOf(file, date, status);
      return;
    }
  }
}
}  // namespace

// Accepts codes 12 to 28. Those that can be dated are passed to databaseDate and traced whatever
// the outcome, so the trace also shows the negative status of a failure.
void FUNDDB(const DatabaseRequest& r, int32_t& date, int32_t& status) {
  notDated(date, status);
  if (r.code < 12 || r.code > 28) {
    MESRTN(Field::of("FUNDDB"));
    FATAL(Field::of("Invalid code (FUNDDB)"));
  }
  // 15 to 20 have no date: the form engine rebuilds lists of 17 and 18 whenever it checks them.
  if (r.code >= 15 && r.code <= 20) return;
  databaseDate(r, date, status);
  traceDate("FUNDDB, status %1%, date %2%", status, date);
}
