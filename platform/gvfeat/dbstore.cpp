// The database store of TABLO tables: the tables of a directory set to a database are read
// and written whole through the feature call-backs of the database link, as a file table's
// image is read from and written to its data file. Table and column names go into statements
// quoted, values as quoted literals or through the link's insert buffers, never as SQL text.
#include "platform/gvfeat/dbstore.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <unordered_set>
#include <vector>

#include "platform/dbserver/sqlname.h"
#include "platform/gvbase/codepage.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/itemenc.h"
#include "platform/gvfeat/session.h"
#include "platform/gvfeat/store.h"
#include "platform/gvfeat/tabdir.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tablestore.h"

namespace gvfeat {

namespace {
constexpr std::size_t kConnText = 320;   // one connect text of DBICON
constexpr std::size_t kQueryText = 4098;  // the statement text DBIQOP takes

struct Connection {
  // The link's database name, and the absolute file or "postgresql:" and the connection text.
  std::string name, file;
};
constexpr const char* kPgPrefix = "postgresql:";
bool isPostgres(const std::string& target) { return target.rfind(kPgPrefix, 0) == 0; }
struct DbState {
  std::vector<Connection> open;
  bool ended = false;  // the run's end has committed or rolled back
};
DbState& dbs() {
  static DbState s;
  return s;
}
void resetDb() {
  dbs().open.clear();
  dbs().ended = false;
}
GAV_REGISTER_RESET("gvfeat database store", resetDb);

std::string quoteName(const std::string& n) { return sqlname::identifier(n); }
std::string quoteText(const std::string& v) { return sqlname::literal(v); }
using gvtext::rtrimField;

// The text of a TABLO directory's settings file, or empty.
std::string settingsText(const std::string& tablo) {
  Bytes b;
  if (!readWhole(tablo + "/" + kDbSettingsFile, b) || b.size() > 65536) return std::string();
  return std::string(b.begin(), b.end());
}

// The value of the key in a settings text, or empty.
std::string settingOf(const std::string& text, const std::string& key) {
  std::string line;
  for (std::size_t pos = 0; pos <= text.size();) {
    std::size_t nl = text.find('\n', pos);
    line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t b0 = line.find_first_not_of(" \t");
    if (b0 == std::string::npos || line[b0] == '#') continue;
    std::size_t eq = line.find('=', b0);
    if (eq == std::string::npos || rtrimField(line.substr(b0, eq - b0)) != key) continue;
    std::string v = line.substr(eq + 1);
    v.erase(0, std::min(v.size(), v.find_first_not_of(" \t")));
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
    return v;
  }
  return std::string();
}

std::string absoluteFrom(const std::string& tablo, const std::string& file) {
  std::filesystem::path p(file);
  if (p.is_relative()) p = std::filesystem::path(tablo) / p;
  std::error_code ec;
  std::filesystem::path a = std::filesystem::absolute(p, ec);
  return (ec ? p : a).lexically_normal().string();
}

// What a setting or holder line names: a file (relative to the TABLO directory unless
// absolute), or with the key "postgresql" a PostgreSQL connection text.
std::string targetOf(const std::string& tablo, const std::string& key, const std::string& value) {
  return key == "postgresql" ? kPgPrefix + value : absoluteFrom(tablo, value);
}
// Whether the run's database of that link name is a PostgreSQL one.
bool onPostgres(const std::string& name);

// The server program: $GAV_DBSERVER, else dbserver among the installation's programs (beside
// the running program in a build tree, in libexec/gav of an installation; the link adds
// ".exe"). A workspace's own files never name a program to run.
std::string serverProgram() {
  if (const char* e = std::getenv("GAV_DBSERVER"); e && *e) return e;
  std::string p = gvExpandName("dbserver.exe", -26);
  if (p.ends_with(".exe")) p.resize(p.size() - 4);
  return p;
}

// PostgreSQL's name of the encoding of the session's code page (the native ISO8859_1 while
// none is set); a page it has no name for goes as the native one, whose bytes all round-trip.
std::string pgEncoding() {
  Chars<9> cp;
  GETCPG(2, cp);
  std::string n;
  for (char c : cp.str())
    if (std::isalnum(static_cast<unsigned char>(c))) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const std::pair<const char*, const char*> kNames[] = {
      {"UTF8", "UTF8"},       {"SJIS", "SJIS"},       {"SHIFTJIS", "SJIS"},  {"CP932", "SJIS"},
      {"EUCJP", "EUC_JP"},    {"EUCKR", "EUC_KR"},    {"EUCCN", "EUC_CN"},   {"GB2312", "EUC_CN"},
      {"BIG5", "BIG5"},       {"CP950", "BIG5"},      {"CP936", "GBK"},      {"CP949", "UHC"},
      {"ISO88592", "LATIN2"}, {"ISO88595", "ISO_8859_5"}, {"ISO88597", "ISO_8859_7"},
      {"ISO885915", "LATIN9"}, {"CP1250", "WIN1250"}, {"CP1251", "WIN1251"}, {"CP1252", "WIN1252"}};
  for (const auto& [page, pg] : kNames)
    if (n == page) return pg;
  return "LATIN1";
}

void put320(std::string& texts, const std::string& t) {
  std::string f = t.substr(0, kConnText);
  f.resize(kConnText, ' ');
  texts += f;
}

// Where a value of a connection text ends, as the connection parser reads it: a quoted value at
// its closing quote, any other at the first blank; a backslash keeps the next character in it.
std::size_t connValueEnd(const std::string& text, std::size_t v) {
  if (v == std::string::npos) return text.size();
  bool quoted = text[v] == '\'';
  std::size_t i = quoted ? v + 1 : v;
  for (; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (quoted ? text[i] == '\'' : (text[i] == ' ' || text[i] == '\t')) return quoted ? i + 1 : i;
  }
  return text.size();
}

// A database that cannot be reached stops the run with one message that names the setting's
// connection and the server's reason (the link's own message names the database by the
// link's name, which the user never wrote).
[[noreturn]] void unreachable(const std::string& target, const std::string& name,
                              const std::vector<std::pair<Severity, std::string>>& said) {
  std::string reason;
  for (const auto& [sev, line] : said) reason += (reason.empty() ? "" : " ") + line;
  const std::string prefix = "Cannot connect to PostgreSQL database " + name + ": ";
  if (reason.rfind(prefix, 0) == 0) reason.erase(0, prefix.size());
  std::string flat;
  for (char c : reason) {
    bool blank = c == '\n' || c == '\t' || c == '\r' || c == ' ';
    if (blank && (flat.empty() || flat.back() == ' ')) continue;
    flat += blank ? ' ' : c;
  }
  while (!flat.empty() && flat.back() == ' ') flat.pop_back();
  // A password in the setting (which the server refuses) is not shown.
  std::string shown = isPostgres(target) ? "postgresql=" + target.substr(std::strlen(kPgPrefix)) : target;
  for (std::size_t at = 0; (at = shown.find("password", at)) != std::string::npos;) {
    std::size_t eq = shown.find_first_not_of(" \t", at + 8);
    at += 8;
    if (eq == std::string::npos || shown[eq] != '=') continue;
    std::size_t v = shown.find_first_not_of(" \t", eq + 1);
    shown.replace(eq + 1, connValueEnd(shown, v) - (eq + 1), "********");
  }
  if (std::size_t scheme = shown.find("://"); scheme != std::string::npos) {
    std::size_t atSign = shown.find('@', scheme), colon = shown.find(':', scheme + 3);
    if (atSign != std::string::npos && colon != std::string::npos && colon < atSign)
      shown.replace(colon + 1, atSign - colon - 1, "********");
  }
  MESRTN(Field::of("TABLO"));
  MESCHR(Field::of(shown));
  MESCHR(Field::of(flat.empty() ? std::string("no reason given") : flat));
  ERROR("Cannot reach the database of the TABLO setting %1%: %2%");
}

// The link's name of the database of a file, connected on first use (the server starts then
// and ends with the command). Empty with the reason when it cannot be connected, which stops
// the run unless `orStop` is false.
std::string connect(const std::string& file, std::string& why, bool orStop = true) {
  auto& s = dbs();
  for (const auto& c : s.open)
    if (c.file == file) return c.name;
  if (s.ended) {
    why = "the run's database work has ended";
    return std::string();
  }
  auto connectCb = CALL_GetFeat<kFeatDbConnect>();
  auto control = CALL_GetFeat<kFeatDbControl>();
  if (!connectCb || !control) {
    why = "the database link is not available";
    return std::string();
  }
  bool pg = isPostgres(file);
  std::string conninfo = pg ? file.substr(std::strlen(kPgPrefix)) : std::string();
  if (pg ? conninfo.size() + 9 > kConnText : file.size() + 5 > kConnText) {
    why = pg ? "the PostgreSQL connection text is too long" : "the database file name is too long";
    return std::string();
  }
  // A plain name from the file's own name, made unique among this run's databases.
  std::string stem = pg ? std::string("pg") : std::filesystem::path(file).stem().string(), base;
  for (char c : stem) {
    unsigned char u = static_cast<unsigned char>(c);
    base += std::isalnum(u) ? static_cast<char>(std::tolower(u)) : '_';
  }
  if (base.empty() || !std::isalpha(static_cast<unsigned char>(base[0]))) base = "db" + base;
  base = base.substr(0, 24);
  std::string name = base;
  for (int n = 2; std::any_of(s.open.begin(), s.open.end(), [&](const Connection& c) { return c.name == name; }); ++n)
    name = base + std::to_string(n);
  std::string texts;
  put320(texts, name);
  put320(texts, serverProgram());
  int32_t count = 3, st = -1;
  if (pg) {
    // The connection text goes to the server whole; a password comes from PostgreSQL's own
    // password file or environment, never from a setting.
    put320(texts, "backend=postgresql");
    put320(texts, "conninfo=" + conninfo);
    put320(texts, "encoding=" + pgEncoding());
    count = 5;
  } else {
    put320(texts, "file=" + file);
  }
  std::vector<std::pair<Severity, std::string>> said;
  LineSink shown = gvSetLineSink([&](Severity sev, const std::string& line) { said.emplace_back(sev, line); });
  connectCb(Field::of(texts), count, st);
  gvSetLineSink(shown);
  if (st != 0 && orStop) unreachable(file, name, said);
  for (const auto& [sev, line] : said) gvEmitLine(sev, line);
  if (st != 0) {
    why = pg ? std::string("the PostgreSQL database of the setting cannot be connected") : "database " + file + " cannot be connected";
    return std::string();
  }
  // A disconnect that the run's end did not precede (a lost command) keeps nothing.
  int32_t type = 1, option = 1;
  control(Field::of(name), type, option, st);
  s.open.push_back({name, file});
  return name;
}

bool onPostgres(const std::string& name) {
  for (const auto& c : dbs().open)
    if (c.name == name) return isPostgres(c.file);
  return false;
}

// One statement that returns no rows; false when it failed (its message shown by the link).
bool run(const std::string& db, const std::string& sql) {
  auto open = CALL_GetFeat<kFeatDbQueryOpen>();
  auto close = CALL_GetFeat<kFeatDbQueryClose>();
  if (!open || !close) return false;
  int32_t id = -1, count = 0, st = -1;
  open(id, Field::of(db), Field::of(sql), count, st);
  if (st != 0) return false;
  close(id);
  return true;
}

// The rows of a query, column values as the receiving items describe them.
struct Receiver {
  int32_t type = kTblChar, width = 1024, decimals = -1;
};
class Query {
 public:
  Query(const std::string& db, const std::string& sql) {
    open_ = CALL_GetFeat<kFeatDbQueryOpen>();
    next_ = CALL_GetFeat<kFeatDbQueryNext>();
    value_ = CALL_GetFeat<kFeatDbQueryValue>();
    close_ = CALL_GetFeat<kFeatDbQueryClose>();
    if (!open_ || !next_ || !value_ || !close_) return;
    int32_t st = -1;
    open_(id_, Field::of(db), Field::of(sql), count_, st);
    ok_ = st == 0;
  }
  ~Query() {
    if (ok_) close_(id_);
  }
  bool ok() const { return ok_; }
  // 1 a row, 0 the end, -1 a failure.
  int next() {
    if (!ok_) return -1;
    int32_t st = 0;
    next_(id_, st);
    return st == 0 ? 1 : st == 100 ? 0 : -1;
  }
  double number(int32_t column, const Receiver& r = Receiver()) {
    text(column, r);
    return number_;
  }
  std::string text(int32_t column, const Receiver& r = Receiver()) {
    std::array<int32_t, 5> item{column, r.width, r.type, r.decimals, r.width};
    buf_.assign(static_cast<std::size_t>(std::max(r.width, 1)), ' ');
    value_(id_, column, item, number_, Text(buf_.data(), buf_.size()));
    return rtrimField(std::string(buf_.begin(), buf_.end()));
  }

 private:
  FeatCbDbOpen open_ = nullptr;
  FeatCbDbNext next_ = nullptr;
  FeatCbDbQueryValue value_ = nullptr;
  FeatCbDbClose close_ = nullptr;
  int32_t id_ = -1, count_ = 0;
  bool ok_ = false;
  double number_ = 0;
  std::vector<char> buf_;
};

// A load of rows into a table through the link's insert buffers (22-24, 27-30): the columns
// are named, each row's values given as numbers or texts, nulls by leaving a value out.
struct LoadColumn {
  std::string name;
  int32_t type, width, decimals;  // the TABLO item the values come from
};
class Load {
 public:
  Load(const std::string& db, const std::string& table, const std::vector<LoadColumn>& cols) : cols_(cols) {
    auto begin = CALL_GetFeat<kFeatDbTableBegin>();
    auto column = CALL_GetFeat<kFeatDbTableColumn>();
    auto end = CALL_GetFeat<kFeatDbTableEnd>();
    auto prepare = CALL_GetFeat<kFeatDbInsertPrepare>();
    value_ = CALL_GetFeat<kFeatDbInsertValue>();
    row_ = CALL_GetFeat<kFeatDbInsertRow>();
    finish_ = CALL_GetFeat<kFeatDbLoadEnd>();
    if (!begin || !column || !end || !prepare || !value_ || !row_ || !finish_) return;
    begin(Field::of(table));
    for (const auto& c : cols)
      column(Field::of(c.name), c.type, c.width, c.decimals, Field::of(c.name), Field::of(""), Field::of(""));
    end(Field::of(""));
    int32_t st = -1;
    prepare(id_, Field::of(db), st);
    ok_ = st == 0;
  }
  ~Load() {
    if (ok_ && !ended_) finish();
  }
  bool ok() const { return ok_; }
  void number(int32_t c, double v) {
    const LoadColumn& lc = cols_[static_cast<std::size_t>(c)];
    std::array<int32_t, 5> item{c, lc.width, lc.type, lc.decimals, lc.width};
    value_(id_, c + 1, item, v, Field::of(""));
  }
  void text(int32_t c, const std::string& t) {
    const LoadColumn& lc = cols_[static_cast<std::size_t>(c)];
    std::array<int32_t, 5> item{c, lc.width, kTblChar, -1, lc.width};
    value_(id_, c + 1, item, 0.0, Field::of(t));
  }
  bool endRow() {
    int32_t st = 0;
    row_(id_, st);
    if (st != 0) failed_ = true;
    return st == 0;
  }
  // The rest of the rows sent; the transaction stays the run's.
  bool finish() {
    ended_ = true;
    int32_t st = 0;
    finish_(id_, st);
    return ok_ && !failed_ && st == 0;
  }

 private:
  std::vector<LoadColumn> cols_;
  FeatCbDbInsertValue value_ = nullptr;
  FeatCbDbIdStatus row_ = nullptr, finish_ = nullptr;
  int32_t id_ = 0;
  bool ok_ = false, failed_ = false, ended_ = false;
};

// The SQL type of an item's column.
std::string sqlType(const TblItemDef& it) {
  switch (it.type) {
    case kTblDate: return "date";
    case kTblChar: return "char(" + std::to_string(it.width) + ")";
    case kTblInt: return it.width > 9 ? "bigint" : "integer";
    case kTblNum: return "decimal(" + std::to_string(std::max(it.decimals > 0 ? it.width - 1 : it.width, 1)) + "," +
                         std::to_string(std::max(it.decimals, 0)) + ")";
    case kTblBin: return it.width == 2 ? "smallint" : "integer";
    default: return it.width == 4 ? "smallfloat" : "double precision";
  }
}

// The column names of the stored items: the item names with characters other than letters,
// digits, "$", "#", "@" and "_" made "_", unique regardless of case.
std::vector<std::string> columnNames(const std::vector<TblItemDef>& items) {
  std::vector<std::string> out, seen;
  for (const auto& it : items) {
    if (it.redefined) {
      out.emplace_back();
      continue;
    }
    std::string n;
    for (char c : it.name) {
      unsigned char u = static_cast<unsigned char>(c);
      n += std::isalnum(u) || c == '$' || c == '#' || c == '@' || c == '_' ? static_cast<char>(std::toupper(u)) : '_';
    }
    if (n.empty() || std::isdigit(static_cast<unsigned char>(n[0]))) n = "C_" + n;
    n = n.substr(0, 28);
    std::string u = n;
    for (int k = 2; std::find(seen.begin(), seen.end(), u) != seen.end() || u == "ROWID"; ++k) u = n + "_" + std::to_string(k);
    seen.push_back(u);
    out.push_back(u);
  }
  return out;
}

bool charsBlank(const char* f, int32_t w) {
  for (int32_t i = 0; i < w; ++i)
    if (f[i] != ' ' && f[i] != '\0') return false;
  return true;
}

constexpr const char* kTablesDdl =
    "create table if not exists gav_tables (tbl varchar(130) primary key, holder varchar(40), reclen integer)";
constexpr const char* kItemsDdl =
    "create table if not exists gav_items (tbl varchar(130), seq integer, name varchar(32), alt1 varchar(32), "
    "alt2 varchar(32), type integer, width integer, outwidth integer, decimals integer, start integer, "
    "redefined integer, col varchar(40))";

// The store's two lists, made when absent, in the run's transaction. On SQLite the first
// write takes the file's write lock, so a second first run waits and then finds them. On
// PostgreSQL two first runs may both find them absent: the second's create waits for the
// first's commit and then conflicts with it, which leaves the lists there, made.
bool makeLists(const std::string& db) {
  for (const char* ddl : {kTablesDdl, kItemsDdl}) {
    std::string sql = ddl;
    if (onPostgres(db))
      sql = "do $gav$ begin " + sql + "; exception when duplicate_table or unique_violation then null; end $gav$";
    if (!run(db, sql)) return false;
  }
  return true;
}

// The holder of a table in a database: its external name, file and token.
struct Holder {
  std::string database, owner, table, key, file, id;  // key: "file" or "postgresql"
};
bool parseHolder(const std::string& text, Holder& h) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t nl = text.find('\n', pos);
    lines.push_back(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
    pos = nl == std::string::npos ? text.size() : nl + 1;
  }
  if (lines.size() < 3 || lines[2].rfind("id=", 0) != 0) return false;
  if (lines[1].rfind("file=", 0) == 0) h.key = "file";
  else if (lines[1].rfind("postgresql=", 0) == 0) h.key = "postgresql";
  else return false;
  std::size_t a = lines[0].find('@'), b = a == std::string::npos ? a : lines[0].find('@', a + 1);
  if (b == std::string::npos) return false;
  h.database = lines[0].substr(0, a);
  h.owner = lines[0].substr(a + 1, b - a - 1);
  h.table = lines[0].substr(b + 1);
  h.file = lines[1].substr(h.key.size() + 1);
  h.id = lines[2].substr(3);
  return !h.table.empty() && !h.file.empty() && !h.id.empty();
}
bool readHolder(const std::string& path, Holder& h) {
  Bytes b;
  if (!readWhole(path, b) || b.size() > 8192) return false;
  return parseHolder(std::string(b.begin(), b.end()), h);
}
bool externalMark(const DirEntry& e) { return e.raw[kDirExternal] == 'X' && e.raw[kDirExternal + 1] == 'X'; }

// The row ids of a table's rows in their order, kept as runs of consecutive ids (a table
// loaded in one go is one run).
class RowIds {
 public:
  void clear() { runs_.clear(), count_ = 0; }
  void push(int64_t id) {
    if (runs_.empty() || runs_.back().id + (count_ - runs_.back().index) != id) runs_.push_back({count_, id});
    ++count_;
  }
  int64_t at(int32_t i) const {
    auto k = std::upper_bound(runs_.begin(), runs_.end(), i, [](int32_t v, const Run& r) { return v < r.index; });
    return std::prev(k)->id + (i - std::prev(k)->index);
  }

 private:
  struct Run {
    int32_t index;
    int64_t id;
  };
  std::vector<Run> runs_;
  int32_t count_ = 0;
};

// The columns of a table's stored items: their names (empty for a redefined item), the load's
// columns and the items they come from.
struct StoredColumns {
  std::vector<std::string> names;
  std::vector<LoadColumn> load;
  std::vector<std::size_t> items;
};
StoredColumns storedColumns(const TableData& t) {
  StoredColumns c;
  c.names = columnNames(t.items);
  for (std::size_t i = 0; i < t.items.size(); ++i) {
    if (c.names[i].empty()) continue;
    c.load.push_back({c.names[i], t.items[i].type, t.items[i].width, t.items[i].decimals});
    c.items.push_back(i);
  }
  // A table without items keeps its rows through a column of no value.
  if (c.load.empty()) c.load.push_back({"gav_row", kTblBin, 4, -1});
  return c;
}
bool sameItems(const std::vector<TblItemDef>& a, const std::vector<TblItemDef>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].width != b[i].width || a[i].start != b[i].start ||
        a[i].decimals != b[i].decimals || a[i].redefined != b[i].redefined)
      return false;
  return true;
}

// The value of a stored item of a row, as the load would store it: 1 a value (a number in
// `number`, a text in `text`), 0 null, -1 a field of digits that holds no number (stored as null).
class RowValues {
 public:
  explicit RowValues(const TableData& t) : t_(t), row_(static_cast<std::size_t>(std::max(t.reclen, 1))), text_(4097) {
    for (const auto& it : t.items) {
      TblItem ti;
      ti.start = it.start, ti.width = it.width, ti.type = it.type, ti.decimals = it.decimals, ti.outWidth = it.outWidth;
      info_.push_back(ti);
    }
  }
  void row(int32_t r) {
    std::size_t len = static_cast<std::size_t>(t_.reclen);
    if (len) t_.rows.read(static_cast<std::size_t>(r) * len, row_.data(), len);
  }
  int value(std::size_t item, double& number, std::string& text) {
    const TblItemDef& it = t_.items[item];
    const char* f = row_.data() + it.start - 1;
    if (it.type == kTblChar) {
      text = rtrimField(std::string(f, static_cast<std::size_t>(it.width)));
      return 1;
    }
    // A blank field of digits is a null; so is one that holds no number (the "*" of a value
    // that did not fit its item).
    if ((it.type == kTblDate || it.type == kTblInt || it.type == kTblNum) && charsBlank(f, it.width)) return 0;
    int32_t st = 0;
    std::size_t len = static_cast<std::size_t>(t_.reclen);
    TBLDEC(CText(row_.data(), len), t_.reclen, info_[item], number, Text(text_.data(), text_.size()), st);
    return st == 0 ? 1 : -1;
  }

 private:
  const TableData& t_;
  std::vector<char> row_, text_;
  std::vector<TblItem> info_;
};

// The value as an SQL literal of the item's column type ("NULL" for a null), or empty when it
// has none (a number that is not finite).
std::string literalOf(const TblItemDef& it, int got, double v, const std::string& text) {
  if (got <= 0) return "NULL";
  if (it.type == kTblChar) return quoteText(text.substr(0, text.find('\0')));
  if (!std::isfinite(v)) return std::string();
  char b[64];
  if (it.type == kTblDate) {
    long ymd = static_cast<long>(v);
    std::snprintf(b, sizeof b, "'%04ld-%02ld-%02ld'", ymd / 10000, ymd / 100 % 100, ymd % 100);
  } else if (it.type == kTblInt || it.type == kTblBin) {
    std::snprintf(b, sizeof b, "%lld", static_cast<long long>(std::trunc(v)));
  } else {
    std::snprintf(b, sizeof b, it.type == kTblNum ? "%.15g" : "%.17g", v);
  }
  return b;
}

class DbStore final : public TableStore {
 public:
  DbStore(std::string holderPath, Holder h, std::string tablo)
      : holderPath_(std::move(holderPath)), h_(std::move(h)), tablo_(std::move(tablo)) {}

  bool read(TableData& t, std::string& why) override {
    std::string db = connect(targetOf(tablo_, h_.key, h_.file), why);
    if (db.empty()) return false;
    std::string tbl = quoteText(h_.table);
    int32_t reclen = -1;
    {
      Query q(db, "select reclen, holder from gav_tables where tbl = " + tbl);
      if (q.next() == 1) {
        reclen = static_cast<int32_t>(q.number(0, {kTblBin, 4, -1}));
        if (q.text(1) != h_.id) reclen = -2;
      }
    }
    if (reclen < 0) {
      why = reclen == -2 ? "table " + h_.table + " of " + h_.file + " belongs to another TABLO directory"
                         : "no table " + h_.table + " in " + h_.file;
      return false;
    }
    t = TableData();
    t.reclen = reclen;
    {
      Query q(db, "select name, alt1, alt2, type, width, outwidth, decimals, start, redefined from gav_items where tbl = " +
                      tbl + " order by seq");
      int r;
      while ((r = q.next()) == 1) {
        TblItemDef it;
        it.name = q.text(0), it.alt1 = q.text(1), it.alt2 = q.text(2);
        Receiver n{kTblBin, 4, -1};
        it.type = static_cast<int32_t>(q.number(3, n)), it.width = static_cast<int32_t>(q.number(4, n));
        it.outWidth = static_cast<int32_t>(q.number(5, n)), it.decimals = static_cast<int32_t>(q.number(6, n));
        it.start = static_cast<int32_t>(q.number(7, n)), it.redefined = static_cast<int32_t>(q.number(8, n));
        if (!itemWidthFits(it.type, it.width) || it.start < 1 || it.start - 1 + it.width > reclen) {
          why = "item " + it.name + " has a bad type, width or start";
          return false;
        }
        t.items.push_back(it);
      }
      if (r < 0) {
        why = "the items of " + h_.table + " cannot be read";
        return false;
      }
    }
    // The rows: one column per stored item, then the row id. A null item of digits (a blank
    // field) is found by a query of its own, which names few rows or none.
    std::vector<std::string> cols = columnNames(t.items);
    std::vector<std::unordered_set<int64_t>> nulls(t.items.size());
    std::string sql = "select ";
    std::vector<int> at(t.items.size(), -1);
    int n = 0;
    for (std::size_t i = 0; i < t.items.size(); ++i) {
      if (cols[i].empty()) continue;
      sql += quoteName(cols[i]) + ", ";
      at[i] = n++;
      int32_t ty = t.items[i].type;
      if (ty != kTblDate && ty != kTblInt && ty != kTblNum) continue;
      Query nq(db, "select rowid from " + quoteName(h_.table) + " where " + quoteName(cols[i]) + " is null");
      int r;
      while ((r = nq.next()) == 1) nulls[i].insert(static_cast<int64_t>(nq.number(0, {kTblBin, 4, -1})));
      if (r < 0) {
        why = "the rows of " + h_.table + " cannot be read";
        return false;
      }
    }
    sql += "rowid from " + quoteName(h_.table) + " order by rowid";
    if (sql.size() > kQueryText) {
      why = "table " + h_.table + " has more items than one query of the link can name";
      return false;
    }
    Query q(db, sql);
    std::vector<char> row(static_cast<std::size_t>(std::max(reclen, 1)));
    std::vector<TblEncoding> enc;
    for (const auto& it : t.items) {
      TblItem ti;
      ti.start = it.start, ti.width = it.width, ti.type = it.type, ti.decimals = it.decimals, ti.outWidth = it.outWidth;
      enc.push_back(tblEncoding(ti, reclen));
    }
    int r;
    tracked_ = false;
    ids_.clear();
    while ((r = q.next()) == 1) {
      blankRow(t, row.data());
      int64_t rowid = static_cast<int64_t>(q.number(n, {kTblBin, 4, -1}));
      for (std::size_t i = 0; i < t.items.size(); ++i) {
        if (at[i] < 0) continue;
        const TblItemDef& it = t.items[i];
        if (!nulls[i].empty() && nulls[i].count(rowid)) continue;
        int32_t st = 0;
        if (it.type == kTblChar) {
          std::string v = q.text(at[i], {kTblChar, it.width, -1});
          tblEncodeText(enc[i], v, row.data(), st);
        } else {
          double v = q.number(at[i], {it.type, it.width, it.decimals});
          tblEncode(enc[i], v, CText(), 0, row.data(), st);
        }
      }
      t.rows.append(row.data(), row.size());
      t.count++;
      ids_.push(rowid);
    }
    if (r < 0) {
      why = "the rows of " + h_.table + " cannot be read";
      return false;
    }
    // From here the close can write back only the rows changed and added.
    tracked_ = true;
    readCount_ = t.count;
    readReclen_ = t.reclen;
    readItems_ = t.items;
    t.rowsTracked = true;
    t.changedRows.clear();
    return true;
  }

  bool write(const TableData& t) override {
    if (int w = writeChanges(t); w != 0) return w > 0;
    tracked_ = false;
    std::string why;
    std::string db = connect(targetOf(tablo_, h_.key, h_.file), why);
    if (db.empty()) return failWrite(why);
    std::string tbl = quoteText(h_.table);
    if (!makeLists(db)) return failWrite("the table list cannot be made");
    {
      Query q(db, "select holder from gav_tables where tbl = " + tbl);
      int r = q.next();
      if (r < 0) return failWrite("the table list cannot be read");
      if (r == 1 && q.text(0) != h_.id) return failWrite("table " + h_.table + " belongs to another TABLO directory");
    }
    StoredColumns sc = storedColumns(t);
    const std::vector<std::string>& cols = sc.names;
    std::string create = "create table " + quoteName(h_.table) + " (";
    for (std::size_t c = 0; c < sc.items.size(); ++c)
      create += (c ? ", " : "") + quoteName(cols[sc.items[c]]) + " " + sqlType(t.items[sc.items[c]]);
    if (sc.items.empty()) create += "gav_row integer";
    // PostgreSQL has no row id of its own that lasts: the rows keep their order by one, which
    // also names them to the link (indexed, so a row is found by it at any size).
    if (onPostgres(db)) create += ", rowid bigint generated always as identity primary key";
    create += ")";
    if (create.size() > kQueryText) return failWrite("more items than one statement of the link can name");
    if (!run(db, "delete from gav_items where tbl = " + tbl) || !run(db, "delete from gav_tables where tbl = " + tbl) ||
        !run(db, "drop table if exists " + quoteName(h_.table)) || !run(db, create))
      return failWrite("the table cannot be defined");
    {
      Load l(db, "gav_tables",
             {{"tbl", kTblChar, 130, -1}, {"holder", kTblChar, 40, -1}, {"reclen", kTblBin, 4, -1}});
      if (!l.ok()) return failWrite("the table list cannot be written");
      l.text(0, h_.table);
      l.text(1, h_.id);
      l.number(2, t.reclen);
      if (!l.endRow() || !l.finish()) return failWrite("the table list cannot be written");
    }
    {
      Load l(db, "gav_items",
             {{"tbl", kTblChar, 130, -1}, {"seq", kTblBin, 4, -1}, {"name", kTblChar, 32, -1},
              {"alt1", kTblChar, 32, -1}, {"alt2", kTblChar, 32, -1}, {"type", kTblBin, 4, -1},
              {"width", kTblBin, 4, -1}, {"outwidth", kTblBin, 4, -1}, {"decimals", kTblBin, 4, -1},
              {"start", kTblBin, 4, -1}, {"redefined", kTblBin, 4, -1}, {"col", kTblChar, 40, -1}});
      if (!l.ok()) return failWrite("the items cannot be written");
      int32_t seq = 0;
      for (std::size_t i = 0; i < t.items.size(); ++i) {
        const TblItemDef& it = t.items[i];
        l.text(0, h_.table);
        l.number(1, ++seq);
        l.text(2, it.name);
        l.text(3, it.alt1);
        l.text(4, it.alt2);
        l.number(5, it.type);
        l.number(6, it.width);
        l.number(7, it.outWidth);
        l.number(8, it.decimals);
        l.number(9, it.start);
        l.number(10, it.redefined);
        l.text(11, cols[i]);
        if (!l.endRow()) break;
      }
      if (!l.finish()) return failWrite("the items cannot be written");
    }
    std::string noNumber;
    if (!loadRows(db, t, sc, 0, noNumber)) return failWrite("the rows cannot be written");
    warnNoNumber(noNumber);
    return true;
  }

  // Writes back only what changed since the read: the rows TBLPUT rewrote, each updated by its
  // row id, and the rows added, loaded after the others (their row ids follow, so the order
  // holds). 1 written, -1 failed (reported), 0 when the table is to be written whole (its
  // items or rows changed some other way, or so many rows changed that a new load is cheaper).
  int writeChanges(const TableData& t) {
    if (!tracked_ || !t.rowsTracked || t.reclen != readReclen_ || t.count < readCount_ ||
        !sameItems(t.items, readItems_))
      return 0;
    std::vector<int32_t> changed;
    for (int32_t r : t.changedRows)
      if (r >= 0 && r < readCount_) changed.push_back(r);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    if (changed.size() > 1000 && changed.size() > static_cast<std::size_t>(readCount_ / 16)) return 0;
    StoredColumns sc = storedColumns(t);
    // Every statement is made before any runs: one that the link cannot take leaves the table
    // to be written whole.
    std::vector<std::string> updates;
    std::string noNumber;
    if (!sc.items.empty()) {
      RowValues rv(t);
      for (int32_t r : changed) {
        rv.row(r);
        std::string sql = "update " + quoteName(h_.table) + " set ";
        for (std::size_t c = 0; c < sc.items.size(); ++c) {
          std::size_t i = sc.items[c];
          double v = 0;
          std::string text;
          int got = rv.value(i, v, text);
          if (got < 0 && noNumber.empty()) noNumber = t.items[i].name + " of record " + std::to_string(r + 1);
          std::string lit = literalOf(t.items[i], got, v, text);
          if (lit.empty()) return 0;
          sql += (c ? ", " : "") + quoteName(sc.names[i]) + " = " + lit;
        }
        sql += " where rowid = " + std::to_string(ids_.at(r));
        if (sql.size() > kQueryText) return 0;
        updates.push_back(std::move(sql));
      }
    }
    std::string why;
    std::string db = connect(targetOf(tablo_, h_.key, h_.file), why);
    if (db.empty()) return failWrite(why), -1;
    {
      Query q(db, "select holder from gav_tables where tbl = " + quoteText(h_.table));
      int r = q.next();
      if (r != 1 || q.text(0) != h_.id)
        return failWrite(r < 0 ? "the table list cannot be read"
                               : "table " + h_.table + " belongs to another TABLO directory"),
               -1;
    }
    for (const std::string& u : updates)
      if (!run(db, u)) return failWrite("the rows cannot be written"), -1;
    if (t.count > readCount_ && !loadRows(db, t, sc, readCount_, noNumber))
      return failWrite("the rows cannot be written"), -1;
    warnNoNumber(noNumber);
    tracked_ = false;  // the rows added have ids this store has not read
    return 1;
  }

  // Loads rows from..count-1 of the image into the table.
  bool loadRows(const std::string& db, const TableData& t, const StoredColumns& sc, int32_t from, std::string& noNumber) {
    Load l(db, quoteName(h_.table), sc.load);
    if (!l.ok()) return false;
    RowValues rv(t);
    for (int32_t r = from; r < t.count; ++r) {
      rv.row(r);
      for (std::size_t c = 0; c < sc.items.size(); ++c) {
        double v = 0;
        std::string text;
        int got = rv.value(sc.items[c], v, text);
        int32_t col = static_cast<int32_t>(c);
        if (got < 0 && noNumber.empty()) noNumber = t.items[sc.items[c]].name + " of record " + std::to_string(r + 1);
        if (got <= 0) continue;
        if (t.items[sc.items[c]].type == kTblChar) l.text(col, text);
        else l.number(col, v);
      }
      if (!l.endRow()) return false;
    }
    return l.finish();
  }
  // A field of digits that held no number is stored as null, which is said once for the table.
  void warnNoNumber(const std::string& noNumber) {
    if (noNumber.empty()) return;
    MESRTN(Field::of("TBLCLS"));
    MESCHR(Field::of(h_.table));
    MESCHR(Field::of(noNumber));
    WARN("Fields of digits that hold no number are stored as null in table %1% (first: item %2%)");
  }

  void remove() override {
    // Within the run the table goes from the database too (with the run's transaction);
    // afterwards nothing of the run's is left there, and only the holder goes.
    std::string why;
    std::string db = dbs().ended ? std::string() : connect(targetOf(tablo_, h_.key, h_.file), why, false);
    if (!db.empty()) {
      bool mine = false;
      {
        Query q(db, "select holder from gav_tables where tbl = " + quoteText(h_.table));
        mine = q.next() == 1 && q.text(0) == h_.id;
      }
      if (mine) {
        run(db, "delete from gav_items where tbl = " + quoteText(h_.table));
        run(db, "delete from gav_tables where tbl = " + quoteText(h_.table));
        run(db, "drop table if exists " + quoteName(h_.table));
      }
    }
    removeFile(holderPath_);
  }
  std::string location() const override { return h_.database + "@" + h_.owner + "@" + h_.table; }
  std::string anchor() const override { return holderPath_; }

 private:
  bool failWrite(const std::string& why) {
    MESRTN(Field::of("TBLCLS"));
    MESCHR(Field::of(h_.table));
    MESCHR(Field::of(why));
    NONFTL("Unable to write table %1% to its database (%2%)");
    noteWriteFailure();
    return false;
  }
  std::string holderPath_;
  Holder h_;
  std::string tablo_;
  // What the read found, while the image may still be written back change by change.
  bool tracked_ = false;
  int32_t readCount_ = 0, readReclen_ = 0;
  std::vector<TblItemDef> readItems_;
  RowIds ids_;
};

bool holds(const TabloDir& d, const DirEntry& e) {
  if (!externalMark(e)) return false;
  Holder h;
  return readHolder(d.dataFile(e.number), h);
}

std::unique_ptr<TableStore> open(const TabloDir& d, const DirEntry& e, std::string& why) {
  Holder h;
  if (!readHolder(d.dataFile(e.number), h)) {
    why = "no database name in the holder";
    return nullptr;
  }
  return std::make_unique<DbStore>(d.dataFile(e.number), h, d.dir);
}

// A new table of a directory set to a database: the entry is marked external and its holder
// names a table of that database not in use.
int claim(const TabloDir& d, DirEntry& e, std::string& why) {
  std::string settings = settingsText(d.dir), key = "database", setting = settingOf(settings, key);
  if (setting.empty()) setting = settingOf(settings, key = "postgresql");
  if (setting.empty()) return 0;
  std::string db = connect(targetOf(d.dir, key, setting), why);
  if (db.empty()) return -1;
  std::string table = e.name;
  // A name is in use when the database lists it (SQLite's names ignore case). The row itself is
  // the answer: a count would arrive as an undeclared column, a text without its number.
  for (int n = 2;; ++n) {
    Query q(db, onPostgres(db) ? "select table_name from information_schema.tables where table_schema = "
                                 "current_schema() and lower(table_name) = lower(" + quoteText(table) + ")"
                               : "select name from sqlite_master where lower(name) = lower(" + quoteText(table) + ")");
    int r = q.next();
    if (r < 0) {
      why = "the tables of the database cannot be listed";
      return -1;
    }
    if (r == 0) break;
    table = e.name + "~" + std::to_string(n);
  }
  std::random_device rd;
  char id[40];
  std::snprintf(id, sizeof id, "%08x%08x%08x", rd(), rd(), static_cast<unsigned>(::getpid()));
  std::string text = db + "@main@" + table + "\n" + (key == "database" ? "file" : key) + "=" + setting + "\nid=" + id + "\n";
  if (!writeAtomic(d.dataFile(e.number), Bytes(text.begin(), text.end()))) {
    why = "its holder cannot be written";
    return -1;
  }
  e.raw[kDirExternal] = e.raw[kDirExternal + 1] = 'X';
  return 1;
}
}  // namespace

void dbStoreRegister() {
  registerTableStore({"database", holds, open, claim});
  dbs().ended = false;
}

bool dbStoreEnd(bool commit) {
  auto& s = dbs();
  bool ok = true;
  auto commitCb = CALL_GetFeat<kFeatDbCommit>();
  auto rollbackCb = CALL_GetFeat<kFeatDbRollback>();
  for (const auto& c : s.open) {
    int32_t st = -1;
    if (commit && commitCb) commitCb(Field::of(c.name), st);
    else if (rollbackCb) rollbackCb(Field::of(c.name), st);
    if (commit && st != 0) {
      MESRTN(Field::of("FEATEND"));
      MESCHR(Field::of(c.file));
      NONFTL("Unable to commit the tables of database %1%");
      noteWriteFailure();
      ok = false;
    }
  }
  // The link's end disconnects them.
  s.open.clear();
  s.ended = true;
  return ok;
}

}  // namespace gvfeat

bool gvTabloTakeStoreSetting(const std::string& from, const std::string& to) {
  std::string settings = gvfeat::settingsText(from), key = "database", setting = gvfeat::settingOf(settings, key);
  if (setting.empty()) setting = gvfeat::settingOf(settings, key = "postgresql");
  if (setting.empty()) return true;
  if (key == "database") setting = gvfeat::absoluteFrom(from, setting);
  std::string text = "# as the TABLO directory " + gvfeat::absoluteFrom(from, ".") + " keeps its tables\n" + key + "=" + setting + "\n";
  return gvfeat::writeAtomic(to + "/" + gvfeat::kDbSettingsFile, gvfeat::Bytes(text.begin(), text.end()));
}
