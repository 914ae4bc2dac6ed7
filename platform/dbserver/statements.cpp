// SQLite statements in the statement areas. The server keeps the layout it wrote for each
// area (column types, buffer offsets) in its own memory and never reads it back from the
// segment, which the commands can write.
#include "platform/dbserver/statements.h"

#include <cstdint>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/dbserver/area.h"
#include "platform/dbserver/protocol.h"

namespace sqltext {
std::string trimStatement(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  std::size_t e = s.find_last_not_of(" \t\r\n;");
  return e == std::string::npos || e < b ? std::string() : s.substr(b, e - b + 1);
}
// Collapses runs of blanks so that control words compare as one form.
std::string words(const std::string& s) {
  std::string out;
  for (char c : lower(trimStatement(s))) {
    bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out.push_back(blank ? ' ' : c);
  }
  return out;
}

// The position of a top-level keyword (outside quotes and parentheses), or npos.
std::size_t findTopLevel(const std::string& text, const std::string& word) {
  std::string l = lower(text);
  char quote = 0;
  int depth = 0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    char c = l[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth != 0) continue;
    if (l.compare(i, word.size(), word) == 0) {
      bool before = i == 0 || !(std::isalnum(static_cast<unsigned char>(l[i - 1])) || l[i - 1] == '_');
      std::size_t e = i + word.size();
      bool after = e >= l.size() || !(std::isalnum(static_cast<unsigned char>(l[e])) || l[e] == '_');
      if (before && after) return i;
    }
  }
  return std::string::npos;
}

// Appends a statement text to the file GAV_DBSERVER_LOG names, one line each. Statements carry
// the data and may carry secrets: a new log is readable by its owner only.
void logStatement(const std::string& text) {
  const char* path = std::getenv("GAV_DBSERVER_LOG");
  if (!path || !*path) return;
  int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (std::FILE* f = ::fdopen(fd, "a"); !f) {
    ::close(fd);
  } else {
    std::fprintf(f, "%s\n", text.c_str());
    std::fclose(f);
  }
}

// A create statement's storage clause (a quoted text after the column list) has no meaning
// for SQLite: it is dropped; the declared types stay.
std::string withoutStorageClause(const std::string& body) {
  if (words(body).rfind("create table", 0) != 0) return body;
  std::size_t close = body.rfind(')');
  if (close == std::string::npos) return body;
  std::string rest = trimStatement(body.substr(close + 1));
  if (rest.size() >= 2 && rest.front() == '\'' && rest.back() == '\'') return body.substr(0, close + 1);
  return body;
}

Control controlOf(const std::string& text) {
  std::string w = words(text);
  if (w == "[#autocommit on]") return Control::AutocommitOn;
  if (w == "[#autocommit off]") return Control::AutocommitOff;
  if (w == "[#disconnect_action commit]") return Control::DisconnectCommit;
  if (w == "[#disconnect_action rollback]") return Control::DisconnectRollback;
  if (w == "commit work" || w == "commit") return Control::Commit;
  if (w == "rollback work" || w == "rollback") return Control::Rollback;
  return w.rfind("[#", 0) == 0 ? Control::Unknown : Control::None;
}

Answer endAnswer(int dropped, bool commit) {
  if (dropped > 0)
    return Answer{999, std::to_string(dropped) + " open statement(s) closed by " + (commit ? "commit" : "rollback")};
  return Answer{0, ""};
}

bool dropForUpdate(std::string& text) {
  std::size_t fu = findTopLevel(text, "for");
  while (fu != std::string::npos) {
    if (words(text.substr(fu)).rfind("for update", 0) == 0) {
      text.resize(fu);
      return true;
    }
    std::size_t next = findTopLevel(text.substr(fu + 3), "for");
    fu = next == std::string::npos ? next : fu + 3 + next;
  }
  return false;
}
}  // namespace sqltext

using namespace sqltext;
using namespace area;

namespace {

Answer ok(const std::string& m = std::string()) { return Answer{0, m}; }
Answer failed(const std::string& m) { return Answer{-1, m}; }
Answer sqlFailed(sqlite3* db) { return failed(sqlite3_errmsg(db)); }

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A date value as yyyymmdd: ISO text "YYYY-MM-DD...", or a number as it stands.
double dateNumber(sqlite3_stmt* st, int c) {
  if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    int y = 0, m = 0, d = 0;
    if (t && std::sscanf(t, "%d-%d-%d", &y, &m, &d) == 3) return y * 10000.0 + m * 100.0 + d;
    return 0;
  }
  return sqlite3_column_double(st, c);
}
}  // namespace

ColumnType columnTypeOf(const char* declared) {
  std::string d = declared ? words(declared) : std::string();
  int a = 0, b = 0;
  std::size_t paren = d.find('(');
  std::string base = trimStatement(d.substr(0, paren));
  if (paren != std::string::npos && std::sscanf(d.c_str() + paren, "(%d , %d", &a, &b) < 1) a = 0;
  auto packed = [](int p, int s) { return static_cast<int16_t>(std::clamp(p, 1, 99) * 256 + std::clamp(s, 0, 99)); };
  if (base == "date") return {1, 8};
  if (base == "money") return {2, packed(a ? a : 16, paren != std::string::npos && d.find(',') != std::string::npos ? b : 2)};
  if (base == "decimal" || base == "numeric") return {3, packed(a ? a : 16, b)};
  if (base == "zoned") return {4, packed(a ? a : 16, b)};
  if (base == "smallfloat" || base == "real" || base == "float") return {5, 8};
  if (base == "double precision" || base == "double") return {6, 8};
  if (base == "smallint") return {7, 4};
  if (base == "integer" || base == "int") return {8, 4};
  // An integer beyond 32 bits travels in an 8-byte buffer.
  if (base == "bigint") return {8, 8};
  if (base == "char" || base == "character") return {9, static_cast<int16_t>(std::clamp(a ? a : 1, 1, 4095) + 1)};
  if (base == "varchar" || base == "character varying")
    return {10, static_cast<int16_t>(std::clamp(a ? a : 255, 1, 4095) + 1)};
  if (base == "text" || base.empty()) return {10, kLongText};
  if (base == "textblob") return {12, 133};
  if (base == "byteblob" || base == "blob") return {13, 133};
  if (base == "isodate") return {14, 11};
  if (base == "isotime") return {15, 9};
  if (base == "isodatetime") return {16, 20};
  if (base == "tinyint") return {17, 4};
  return {11, 0};
}

std::size_t quotedParameter(const std::string& text, std::size_t at, std::string* name) {
  if (at >= text.size() || text[at] != '"') return 0;
  std::string n;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != '"') {
      n += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '"') {
      n += text[++i];
    } else {
      if (n.empty()) return 0;
      if (name) *name = n;
      return i + 1;
    }
  }
  return 0;
}

namespace {
constexpr const char* kQuotedParameter = "gavq_";
}

std::string parameterName(const char* bound) {
  std::string n = bound && *bound ? std::string(bound + 1) : std::string();
  if (n.rfind(kQuotedParameter, 0) != 0) return n;
  std::string out;
  for (std::size_t i = std::strlen(kQuotedParameter); i + 1 < n.size(); i += 2)
    out += static_cast<char>(std::stoi(n.substr(i, 2), nullptr, 16));
  return out;
}

std::string sqliteText(const std::string& text) {
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    std::string quoted;
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '?' && quotedParameter(text, i + 1, &quoted) > 0) {
      // A quoted name becomes a name of identifier characters that parameterName reads back.
      out += ":";
      out += kQuotedParameter;
      char hex[3];
      for (char q : quoted) {
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(q));
        out += hex;
      }
      i = quotedParameter(text, i + 1) - 1;
      continue;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '?' && i + 1 < text.size() &&
               (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_')) {
      c = ':';
    }
    out.push_back(c);
  }
  dropForUpdate(out);
  return trimStatement(out);
}

Statements::~Statements() {
  dropAll();
  if (!blobDir_.empty()) ::rmdir(blobDir_.c_str());  // only when the cursors removed their files
}

int Statements::dropAll() {
  int n = 0;
  for (int a = 0; a < 10; ++a)
    if (slots_[static_cast<std::size_t>(a)].stmt) {
      if (!slots_[static_cast<std::size_t>(a)].ended) ++n;
      drop(a);
    }
  return n;
}

void Statements::drop(int area) {
  Slot& s = slots_[static_cast<std::size_t>(area)];
  if (s.stmt) sqlite3_finalize(s.stmt);
  s = Slot();
}

// Request 7 ends the cursor: the statement stays prepared, so that a first-block fetch opens
// it again (a cursor reset), until the area runs another statement or the transaction ends.
Answer Statements::end(int area) {
  Slot& s = slots_[static_cast<std::size_t>(area)];
  if (s.stmt) sqlite3_reset(s.stmt);
  s.ended = true;
  s.pending = false;
  s.done = false;
  return ok();
}

// Before a statement that writes: with autocommit off the run's writes go into one
// transaction, opened here for writing (a reader never holds it).
Answer Statements::beginWrite(sqlite3_stmt* st, bool always) {
  sqlite3* db = db_.handle();
  if (!sqlite3_get_autocommit(db) || (st && sqlite3_stmt_readonly(st)) || (db_.autocommit && !always)) return ok();
  if (!exec(db, "BEGIN IMMEDIATE")) return sqlFailed(db);
  return ok();
}

Answer Statements::control(const std::string& text, int area, bool& handled) {
  handled = true;
  sqlite3* db = db_.handle();
  bool inTx = !sqlite3_get_autocommit(db);
  (void)area;
  switch (Control c = controlOf(text)) {
    case Control::AutocommitOn:
      if (inTx && !exec(db, "COMMIT")) return sqlFailed(db);
      db_.autocommit = true;
      return ok();
    case Control::AutocommitOff:
      db_.autocommit = false;
      return ok();
    case Control::DisconnectCommit:
    case Control::DisconnectRollback:
      db_.commitOnDisconnect = c == Control::DisconnectCommit;
      return ok();
    case Control::Commit:
    case Control::Rollback: {
      bool commit = c == Control::Commit;
      int dropped = dropAll();
      // A commit that fails is the failure of the transaction's writes: they are rolled back
      // and the answer says so.
      if (inTx && !exec(db, commit ? "COMMIT" : "ROLLBACK")) {
        Answer a = failed(std::string(commit ? "Commit failed, the transaction is rolled back: " : "Rollback failed: ") +
                          sqlite3_errmsg(db));
        if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
        return a;
      }
      return endAnswer(dropped, commit);
    }
    case Control::Unknown: return failed("Unknown control statement " + trimStatement(text));
    case Control::None: break;
  }
  handled = false;
  return ok();
}

// The select that lists the table names of one schema (the owner; "main" is the file itself), or
// of every schema but the connection's temporary one. The owner goes in as a quoted literal.
static std::string tableListing(const std::string& owner) {
  std::string sql =
      "SELECT name FROM pragma_table_list WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
  if (owner.empty()) return sql + " AND schema <> 'temp' ORDER BY schema, name";
  std::string quoted;
  for (char c : owner) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return sql + " AND schema = '" + quoted + "' COLLATE NOCASE ORDER BY name";
}

// Refused when the table is listed in the database's vault_registry (the archive's own list of
// the tables it keeps), answered otherwise. A registry that cannot be read refuses too, so
// that a table of the archive is never taken for an ordinary one.
static Answer vaultCheck(sqlite3* db, const std::string& name) {
  if (name.empty()) return failed("VAULT needs a table name");
  sqlite3_stmt* st = nullptr;
  bool registry = false;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'vault_registry' COLLATE NOCASE",
                         -1, &st, nullptr) != SQLITE_OK)
    return sqlFailed(db);
  registry = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  if (!registry) return ok();
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM vault_registry WHERE name = ?1 COLLATE NOCASE", -1, &st, nullptr) !=
      SQLITE_OK)
    return failed(std::string("Vault registry cannot be read: ") + sqlite3_errmsg(db));
  sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc == SQLITE_ROW) return failed("Table " + name + " is registered with the archive");
  if (rc != SQLITE_DONE) return failed(std::string("Vault registry cannot be read: ") + sqlite3_errmsg(db));
  return ok();
}

Answer Statements::execute(unsigned char* seg, int area) {
  std::size_t at = csa::areaOffset(area);
  std::string text = csa::getText(seg, at + kText, kTextSize);
  logStatement(text);
  drop(area);
  clearAnswers(seg, at);
  if (!db_.handle()) return failed("Database is not open");
  bool handled = false;
  Answer c = control(text, area, handled);
  if (handled) return c;
  std::string body = trimStatement(text);
  sqlite3* db = db_.handle();
  // "table [owner]" lists table names; "VAULT name" asks whether the archive holds the table.
  std::string verb = lower(body.substr(0, body.find_first_of(" \t")));
  std::string operand = trimStatement(body.substr(verb.size()));
  if (verb == "vault") return vaultCheck(db, operand);
  bool listing = verb == "table";
  // A bracketed statement other than a control runs its inside as it stands.
  if (body.size() >= 2 && body.front() == '[' && body.back() == ']') body = body.substr(1, body.size() - 2);
  std::string sql = listing ? tableListing(operand) : sqliteText(withoutStorageClause(body));
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, &tail) != SQLITE_OK) return sqlFailed(db);
  if (!st) return ok();
  if (tail && !trimStatement(tail).empty()) {
    sqlite3_finalize(st);
    return failed("One statement at a time");
  }
  Slot& s = slots_[static_cast<std::size_t>(area)];
  int ncols = sqlite3_column_count(st);
  int nparams = sqlite3_bind_parameter_count(st);
  if (ncols == 0 && nparams == 0) {
    if (Answer b = beginWrite(st, false); b.status < 0) {
      sqlite3_finalize(st);
      return b;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return sqlFailed(db);
    return ok(std::to_string(sqlite3_changes(db)) + " row(s)");
  }
  std::string first = words(sql).substr(0, 6);
  s.kind = ncols > 0 ? (nparams > 0 ? 501 : 500)
                     : (first == "insert" ? 511 : first == "update" ? 521 : first == "delete" ? 531 : 511);
  bool updatable = false;
  if (ncols > 0 && !listing) {
    // A select of one table is updatable: its rows are named by the row id, delivered as a
    // column after the named ones.
    const char* table = sqlite3_column_table_name(st, 0);
    bool oneTable = table != nullptr;
    for (int k = 1; k < ncols && oneTable; ++k) {
      const char* t = sqlite3_column_table_name(st, k);
      oneTable = t && std::strcmp(t, table) == 0;
    }
    std::size_t from = findTopLevel(sql, "from");
    if (oneTable && from != std::string::npos && findTopLevel(sql, "join") == std::string::npos &&
        findTopLevel(sql, "union") == std::string::npos && findTopLevel(sql, "group") == std::string::npos &&
        findTopLevel(sql, "distinct") == std::string::npos) {
      std::size_t end = sql.size();
      for (const char* k : {"where", "order", "limit"}) end = std::min(end, findTopLevel(sql, k));
      std::string fromList = sql.substr(from, end == std::string::npos ? std::string::npos : end - from);
      // A column of the table's own named "rowid" would stand for the row id: such a table
      // is read only, so that updates and deletes cannot reach rows by that column's values.
      bool ownRowid = false;
      sqlite3_stmt* cols = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_table_info(?1) WHERE lower(name) = 'rowid'", -1, &cols,
                             nullptr) == SQLITE_OK) {
        sqlite3_bind_text(cols, 1, table, -1, SQLITE_TRANSIENT);
        ownRowid = sqlite3_step(cols) == SQLITE_ROW;
      }
      sqlite3_finalize(cols);
      if (!ownRowid && fromList.find(',') == std::string::npos) {
        std::string withId = sql.substr(0, from) + ", rowid " + sql.substr(from);
        sqlite3_stmt* st2 = nullptr;
        if (sqlite3_prepare_v2(db, withId.c_str(), -1, &st2, nullptr) == SQLITE_OK && st2 &&
            sqlite3_column_count(st2) == ncols + 1) {
          s.table = table;  // before the statement that owns the text is finalised
          sqlite3_finalize(st);
          st = st2;
          updatable = true;
          for (int k = 0; k < ncols; ++k) {
            const char* o = sqlite3_column_origin_name(st, k);
            s.origins.push_back(o ? o : "");
          }
        } else if (st2) {
          sqlite3_finalize(st2);
        }
      }
    }
  }
  s.stmt = st;
  s.named = ncols;
  Answer a = layout(seg, area, s, at + kText + text.size() + 1);
  if (a.status < 0) {
    drop(area);
    return a;
  }
  csa::put32(seg, at + kKind, s.kind);
  csa::put32(seg, at + kUpdatable, updatable ? 1 : 0);
  return ok();
}

Answer Statements::layout(unsigned char* seg, int area, Slot& s, std::size_t textEnd) {
  std::size_t at = csa::areaOffset(area);
  std::size_t limit = at + csa::kAreaSize;
  std::size_t pos = align8(textEnd);
  sqlite3_stmt* st = s.stmt;
  sqlite3* db = db_.handle();
  int np = sqlite3_bind_parameter_count(st);
  if (np > 0) {
    std::size_t block = pos;
    std::size_t need = 8 + kColumnSize * static_cast<std::size_t>(np) + static_cast<std::size_t>(np) * (kParamWidth + 8);
    if (block + need > limit) return failed("Statement parameters do not fit the statement area");
    std::size_t widened = 0;  // the room that parameters wider than 256 take beyond it
    csa::put16(seg, block, static_cast<int16_t>(np));
    csa::put16(seg, block + 2, static_cast<int16_t>(np));
    std::size_t p = align8(block + 8 + kColumnSize * static_cast<std::size_t>(np));
    for (int i = 0; i < np; ++i) {
      std::string name = parameterName(sqlite3_bind_parameter_name(st, i + 1));
      if (name.empty()) name = "P" + std::to_string(i + 1);
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      // A parameter named after a column of the select ("... where K = ?K") takes that
      // column's declared type; any other is a text of 256.
      ColumnType t{10, kParamWidth};
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const char* o = sqlite3_column_origin_name(st, c);
        if (o && lower(o) == lower(name)) {
          t = columnTypeOf(sqlite3_column_decltype(st, c));
          if (t.code == 11 || (t.width > kParamWidth && !paramWidens(t.code, t.width))) t = ColumnType{10, kParamWidth};
          break;
        }
      }
      std::size_t w = std::max<std::size_t>(kParamWidth, static_cast<std::size_t>(t.width));
      widened += w - kParamWidth;
      if (block + need + widened > limit) return failed("Statement parameters do not fit the statement area");
      Col col{static_cast<int16_t>(-t.code), t.width, w, p, p + w};
      std::memset(seg + p, 0, w + 2);
      csa::put16(seg, col.nul, -1);
      putColumnRecord(seg, block, i, name, col.code, col.width, col.buf, col.nul);
      s.params.push_back(col);
      p = align8(p + w + 2);
    }
    csa::put32(seg, at + kParamBlock, static_cast<int32_t>(block));
    pos = p;
    if (s.kind == 511 && words(sqlite3_sql(st)).rfind("insert", 0) == 0) {
      Answer a = insertBlock(seg, s, sqlite3_sql(st), pos, limit, at);
      if (a.status < 0) return a;
    }
  }
  int nc = sqlite3_column_count(st);
  if (nc == 0) return ok();
  std::size_t block = pos;
  std::size_t header = 8 + kColumnSize * static_cast<std::size_t>(nc);
  std::vector<Col> cols;
  std::vector<std::string> names;
  std::size_t perRow = 0;
  for (int c = 0; c < nc; ++c) {
    bool rowId = c >= s.named;
    ColumnType t = rowId ? ColumnType{8, 4} : columnTypeOf(sqlite3_column_decltype(st, c));
    if (t.code == 11) t = ColumnType{10, kLongText};
    bool nullable = !rowId;
    const char* table = sqlite3_column_table_name(st, c);
    const char* origin = sqlite3_column_origin_name(st, c);
    const char* schema = sqlite3_column_database_name(st, c);
    int notNull = 0, pk = 0, autoinc = 0;
    if (!rowId && table && origin &&
        sqlite3_table_column_metadata(db, schema, table, origin, nullptr, nullptr, &notNull, &pk, &autoinc) == SQLITE_OK)
      nullable = !notNull && !(pk && autoinc);
    std::size_t stride = (t.code == 2 || t.code == 3 || t.code == 4) ? 8 : static_cast<std::size_t>(t.width);
    cols.push_back(Col{static_cast<int16_t>(nullable ? -t.code : t.code), t.width, stride, 0, 0});
    names.push_back(rowId ? std::string("ROWID") : std::string(sqlite3_column_name(st, c)));
    perRow += stride + 2;
  }
  std::vector<int> blobCols;
  for (int c = 0; c < s.named; ++c) {
    int code = std::abs(cols[static_cast<std::size_t>(c)].code);
    if (code == 12 || code == 13) blobCols.push_back(c);
  }
  std::size_t blobBytes = blobCols.empty() ? 0 : 16 + kBlobEntry * blobCols.size();
  std::size_t reserve = header + 16 * static_cast<std::size_t>(nc) + blobBytes;
  std::size_t room = limit > block + reserve ? limit - block - reserve : 0;
  int rows = blockRows(room, perRow, db_.fetchRows);
  if (rows < 1) return failed("Statement result does not fit the statement area");
  std::size_t p = placeColumns(seg, block, cols, names, s.named, rows, false);
  s.cols = cols;
  s.rows = rows;
  csa::put32(seg, at + kResultBlock, static_cast<int32_t>(block));
  if (!blobCols.empty()) {
    // The blob block: one entry per blob column, its locator naming the server's scratch
    // directory, where request 8 delivers the current row's blob data as files.
    std::size_t b = align8(p);
    std::memset(seg + b, 0, 6 + kBlobEntry * blobCols.size());
    csa::put16(seg, b, static_cast<int16_t>(blobCols.size()));
    std::string dir = blobDirectory();
    for (std::size_t e = 0; e < blobCols.size(); ++e) {
      std::size_t en = b + 6 + kBlobEntry * e;
      int code = std::abs(cols[static_cast<std::size_t>(blobCols[e])].code);
      csa::put16(seg, en, static_cast<int16_t>(blobCols[e]));
      csa::putText(seg, en + 4, 132, dir + "\n\n" + (code == 12 ? "txb" : "byb") + "\n");
    }
    csa::put32(seg, at + kBlobBlock, static_cast<int32_t>(b));
    s.blobBlock = b;
    s.blobCols = blobCols;
    s.blobData.assign(static_cast<std::size_t>(rows), std::vector<std::string>(blobCols.size()));
  }
  return ok();
}

// The scratch directory of this server's blob files ($TMPDIR or /tmp, "gavdb.<pid>"), made
// on first use with mode 0700.
std::string Statements::blobDirectory() {
  if (blobDir_.empty()) {
    const char* t = std::getenv("TMPDIR");
    blobDir_ = std::string(t && *t ? t : "/tmp") + "/gavdb." + std::to_string(::getpid());
    ::mkdir(blobDir_.c_str(), 0700);
  }
  return blobDir_;
}

// Request 8: the blob columns of the current row are written to files named after their
// locators ("blob<n>.txb"/".byb", the first number not in use) and the names stored as the
// columns' values; 0, or 100 when no row is current.
// Writes the blob data of column entry e of row r to a new file named by the entry's locator
// ("dir\nprefix\nextension\n": prefix "blob" when empty, then the first free number) and makes
// the file name the column's value.
Answer Statements::deliverBlob(unsigned char* seg, const Slot& s, int r, std::size_t e) {
  const Col& col = s.cols[static_cast<std::size_t>(s.blobCols[e])];
  if (col.code < 0 && csa::get16(seg, col.nul + 2 * static_cast<std::size_t>(r)) < 0) return ok();
  std::string loc = csa::getText(seg, s.blobBlock + 6 + kBlobEntry * e + 4, 132);
  std::string part[3];
  std::size_t pos = 0;
  for (std::string& p : part) {
    std::size_t nl = loc.find('\n', pos);
    if (nl == std::string::npos) return failed("Invalid blob locator");
    p = loc.substr(pos, nl - pos);
    pos = nl + 1;
  }
  std::string prefix = part[1].empty() ? std::string("blob") : part[1];
  std::string name;
  for (int n = 0; n < 100000; ++n) {
    name = (part[0].empty() ? std::string() : part[0] + "/") + prefix + std::to_string(n) +
           (part[2].empty() ? std::string() : "." + part[2]);
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) break;
  }
  if (name.size() >= col.stride) return failed("Blob file name " + name + " does not fit its column");
  const std::string& data = s.blobData[static_cast<std::size_t>(r)][e];
  std::FILE* f = std::fopen(name.c_str(), "wbx");
  if (!f) return failed("Cannot create blob file " + name);
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) return failed("Cannot write blob file " + name);
  csa::putText(seg, col.buf + col.stride * static_cast<std::size_t>(r), col.stride, name);
  return Answer{0, ""};
}

Answer Statements::blob(unsigned char* seg, int area) {
  Slot& s = slots_[static_cast<std::size_t>(area)];
  if (!s.stmt || s.blobCols.empty()) return Answer{100, "No blob columns"};
  std::size_t at = csa::areaOffset(area);
  int cur = csa::get16(seg, at + kCurrentRow), held = csa::get16(seg, at + kRowsHeld);
  if (cur < 0 || cur >= held || cur >= s.rows) return Answer{100, "No current row"};
  for (std::size_t e = 0; e < s.blobCols.size(); ++e) {
    Answer a = deliverBlob(seg, s, cur, e);
    if (a.status < 0) return a;
  }
  return ok();
}

Answer Statements::bindParameters(unsigned char* seg, int, Slot& s) {
  sqlite3_clear_bindings(s.stmt);
  int i = 1;
  for (const Col& p : s.params) {
    int code = std::abs(p.code);
    if (csa::get16(seg, p.nul) < 0) {
      sqlite3_bind_null(s.stmt, i);
    } else if (code == 1) {
      double d;
      std::memcpy(&d, seg + p.buf, 8);
      long ymd = static_cast<long>(d);
      char b[64];
      std::snprintf(b, sizeof b, "%04ld-%02ld-%02ld", ymd / 10000, ymd / 100 % 100, ymd % 100);
      sqlite3_bind_text(s.stmt, i, b, -1, SQLITE_TRANSIENT);
    } else if (code >= 2 && code <= 6) {
      double d;
      std::memcpy(&d, seg + p.buf, 8);
      sqlite3_bind_double(s.stmt, i, d);
    } else if ((code == 7 || code == 8 || code == 17) && p.width == 8) {
      sqlite3_int64 x;
      std::memcpy(&x, seg + p.buf, 8);
      sqlite3_bind_int64(s.stmt, i, x);
    } else if (code == 7 || code == 8 || code == 17) {
      sqlite3_bind_int(s.stmt, i, csa::get32(seg, p.buf));
    } else {
      std::string v = csa::getText(seg, p.buf, p.stride);
      sqlite3_bind_text(s.stmt, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    ++i;
  }
  return ok();
}

Answer Statements::fetch(unsigned char* seg, int area) {
  Slot& s = slots_[static_cast<std::size_t>(area)];
  if (!s.stmt) return failed("No statement is open in area " + std::to_string(area));
  std::size_t at = csa::areaOffset(area);
  int32_t option = csa::get32(seg, at + 20);
  sqlite3* db = db_.handle();
  if (s.ended && option != -1) return failed("The cursor of area " + std::to_string(area) + " is not open");
  if (option == -1) {
    s.ended = false;
    sqlite3_reset(s.stmt);
    bindParameters(seg, area, s);
    s.pending = false;
    s.done = false;
  }
  if (sqlite3_column_count(s.stmt) == 0) {
    if (Answer b = beginWrite(s.stmt, false); b.status < 0) return b;
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(s.stmt);
    if (rc != SQLITE_DONE) return sqlFailed(db);
    return Answer{100, std::to_string(sqlite3_changes(db)) + " row(s)"};
  }
  const std::vector<Col>& cols = s.cols;
  int rows = 0;
  // A 4-byte integer column cannot hold a larger value: the fetch fails rather than deliver a
  // cut one (a cut row id would also let an update or delete reach another row).
  std::string tooBig;
  auto fill = [&](int r) {
    for (std::size_t c = 0; c < cols.size(); ++c) {
      const Col& col = cols[c];
      int ci = static_cast<int>(c);
      std::size_t v = col.buf + col.stride * static_cast<std::size_t>(r);
      std::size_t n = col.nul + 2 * static_cast<std::size_t>(r);
      bool isNull = sqlite3_column_type(s.stmt, ci) == SQLITE_NULL;
      csa::put16(seg, n, isNull ? -1 : 0);
      std::memset(seg + v, 0, col.stride);
      if (isNull) continue;
      int code = col.code < 0 ? -col.code : col.code;
      if (code == 1) {
        double d = dateNumber(s.stmt, ci);
        std::memcpy(seg + v, &d, 8);
      } else if (code >= 2 && code <= 6) {
        double d = sqlite3_column_double(s.stmt, ci);
        std::memcpy(seg + v, &d, 8);
      } else if ((code == 7 || code == 8 || code == 17) && col.stride == 8) {
        sqlite3_int64 i = sqlite3_column_int64(s.stmt, ci);
        std::memcpy(seg + v, &i, 8);
      } else if (code == 7 || code == 8 || code == 17) {
        sqlite3_int64 i = sqlite3_column_int64(s.stmt, ci);
        if (i < INT32_MIN || i > INT32_MAX) {
          if (tooBig.empty())
            tooBig = "Value " + std::to_string(i) + " of column " + std::to_string(ci + 1) +
                     (ci >= s.named ? " (row id)" : "") + " does not fit a 4-byte integer";
          continue;
        }
        csa::put32(seg, v, static_cast<int32_t>(i));
      } else if (code == 12 || code == 13) {
        // The data stays with the server until request 8 delivers it as a file.
        for (std::size_t e = 0; e < s.blobCols.size(); ++e)
          if (s.blobCols[e] == ci && static_cast<std::size_t>(r) < s.blobData.size()) {
            const char* b = static_cast<const char*>(sqlite3_column_blob(s.stmt, ci));
            s.blobData[static_cast<std::size_t>(r)][e].assign(b ? b : "", static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, ci)));
          }
      } else {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, ci));
        csa::putText(seg, v, col.stride, t ? t : "");
        // A value longer than its buffer is cut; the indicator tells the command its length.
        int len = sqlite3_column_bytes(s.stmt, ci);
        if (static_cast<std::size_t>(len) >= col.stride) csa::put16(seg, n, static_cast<int16_t>(std::min(len, 32767)));
      }
    }
  };
  if (s.pending) {
    fill(rows++);
    s.pending = false;
  }
  while (!s.done && rows < s.rows) {
    int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_ROW) {
      fill(rows++);
    } else if (rc == SQLITE_DONE) {
      s.done = true;
    } else {
      s.done = true;
      Answer a = sqlFailed(db);
      sqlite3_reset(s.stmt);
      return a;
    }
  }
  if (!tooBig.empty()) {
    s.done = true;
    s.pending = false;
    sqlite3_reset(s.stmt);
    return failed(tooBig);
  }
  if (!s.done) {
    int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_ROW)
      s.pending = true;
    else if (rc == SQLITE_DONE)
      s.done = true;
    else
      return sqlFailed(db);
  }
  // The last row delivered ends the statement's read (its snapshot of the file) at once.
  if (s.done) sqlite3_reset(s.stmt);
  csa::put16(seg, at + kCurrentRow, 0);
  csa::put16(seg, at + kRowsHeld, static_cast<int16_t>(rows));
  // A query (query flag 1 in the blob block) keeps its blob files: every row of the block gets
  // its files at once, named through the locators the query set.
  if (s.blobBlock && csa::get16(seg, s.blobBlock + 2) == 1)
    for (int r = 0; r < rows; ++r)
      for (std::size_t e = 0; e < s.blobCols.size(); ++e) {
        Answer a = deliverBlob(seg, s, r, e);
        if (a.status < 0) return a;
      }
  return Answer{s.done ? 100 : 101, std::to_string(rows) + " row(s)"};
}

// The insert block of an insert statement: one column per parameter, typed by the declared
// type of the table's column of that name (text of 256 when the table has none), with room for
// as many rows as fit the area (at most 500, or the connection's cap).
Answer Statements::insertBlock(unsigned char* seg, Slot& s, const std::string& sql, std::size_t& pos,
                               std::size_t limit, std::size_t at) {
  sqlite3* db = db_.handle();
  std::string w = words(sql);
  std::size_t into = w.find("into ");
  std::string table;
  if (into != std::string::npos) {
    // The table name: the first word after "into" in the text as given (case kept).
    std::size_t k = lower(sql).find("into");
    std::size_t b = sql.find_first_not_of(" \t\n", k + 4);
    if (b != std::string::npos && sql[b] == '"') {
      // A quoted name: up to its closing quote, doubled quotes standing for one.
      for (std::size_t i = b + 1; i < sql.size(); ++i) {
        if (sql[i] != '"') table += sql[i];
        else if (i + 1 < sql.size() && sql[i + 1] == '"') table += sql[++i];
        else break;
      }
    } else {
      std::size_t e = b == std::string::npos ? b : sql.find_first_of(" \t\n(", b);
      if (b != std::string::npos) table = sql.substr(b, e == std::string::npos ? std::string::npos : e - b);
    }
  }
  struct Decl {
    std::string type;
    bool notNull;
  };
  std::vector<std::pair<std::string, Decl>> decls;
  if (!table.empty()) {
    sqlite3_stmt* info = nullptr;
    std::string q = "SELECT name, type, \"notnull\" FROM pragma_table_info(?1)";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &info, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(info, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(info) == SQLITE_ROW) {
        const char* n = reinterpret_cast<const char*>(sqlite3_column_text(info, 0));
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
        decls.push_back({lower(n ? n : ""), Decl{t ? t : "", sqlite3_column_int(info, 2) != 0}});
      }
    }
    sqlite3_finalize(info);
  }
  int np = sqlite3_bind_parameter_count(s.stmt);
  std::vector<Col> cols;
  std::vector<std::string> names;
  std::size_t perRow = 0;
  for (int i = 0; i < np; ++i) {
    std::string name = parameterName(sqlite3_bind_parameter_name(s.stmt, i + 1));
    if (name.empty()) name = "P" + std::to_string(i + 1);
    ColumnType t{10, 256};
    bool nullable = true;
    for (const auto& d : decls)
      if (d.first == lower(name)) {
        t = columnTypeOf(d.second.type.c_str());
        nullable = !d.second.notNull;
      }
    if (t.code == 11) t = ColumnType{10, 256};
    std::size_t stride = (t.code == 2 || t.code == 3 || t.code == 4) ? 8 : static_cast<std::size_t>(t.width);
    cols.push_back(Col{static_cast<int16_t>(nullable ? -t.code : t.code), t.width, stride, 0, 0});
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    names.push_back(name);
    perRow += stride + 2;
  }
  std::size_t block = pos;
  std::size_t header = 8 + kColumnSize * static_cast<std::size_t>(np);
  std::size_t slack = 16 * static_cast<std::size_t>(np) + 8;
  std::size_t room = limit > block + header + slack ? limit - block - header - slack : 0;
  int rows = blockRows(room, perRow, db_.insertRows);
  if (rows < 1) return failed("Insert rows do not fit the statement area");
  std::size_t p = placeColumns(seg, block, cols, names, np, rows, true);
  s.ins = cols;
  s.insRows = rows;
  csa::put32(seg, at + kInsertBlock, static_cast<int32_t>(block));
  csa::put16(seg, at + kInsertCapacity, static_cast<int16_t>(rows));
  pos = p;
  return ok();
}

// Binds parameters 1..n of `into` from the values of row `row` of the columns' buffers.
Answer Statements::bindRow(unsigned char* seg, const Slot&, const std::vector<Col>& cols, std::size_t n, int row,
                           sqlite3_stmt* into) {
  // Every parameter is bound below, a null as null: no clearing needed.
  sqlite3_reset(into);
  for (std::size_t c = 0; c < n && c < cols.size(); ++c) {
    const Col& col = cols[c];
    int i = static_cast<int>(c) + 1;
    std::size_t v = col.buf + col.stride * static_cast<std::size_t>(row);
    std::size_t nul = col.nul + 2 * static_cast<std::size_t>(row);
    if (col.code < 0 && csa::get16(seg, nul) < 0) {
      sqlite3_bind_null(into, i);
      continue;
    }
    int code = col.code < 0 ? -col.code : col.code;
    if (code == 1) {
      double d;
      std::memcpy(&d, seg + v, 8);
      long ymd = static_cast<long>(d);
      char b[64];
      int len = std::snprintf(b, sizeof b, "%04ld-%02ld-%02ld", ymd / 10000, ymd / 100 % 100, ymd % 100);
      sqlite3_bind_text(into, i, b, len, SQLITE_TRANSIENT);
    } else if (code >= 2 && code <= 6) {
      double d;
      std::memcpy(&d, seg + v, 8);
      sqlite3_bind_double(into, i, d);
    } else if (code == 9 || code == 10 || code >= 14) {
      // The text stays in the buffer while the row is inserted: it is bound where it lies.
      const char* t = reinterpret_cast<const char*>(seg + v);
      sqlite3_bind_text(into, i, t, static_cast<int>(strnlen(t, col.stride)), SQLITE_STATIC);
    } else if ((code == 7 || code == 8 || code == 17) && col.stride == 8) {
      sqlite3_int64 x;
      std::memcpy(&x, seg + v, 8);
      sqlite3_bind_int64(into, i, x);
    } else if (code == 7 || code == 8 || code == 17) {
      sqlite3_bind_int(into, i, csa::get32(seg, v));
    } else if (code == 12 || code == 13) {
      // A blob value is the name of the file that holds its data; without a file it stays null
      // (an update then keeps the stored value).
      std::string name = csa::getText(seg, v, col.stride);
      std::string data;
      bool have = false;
      if (std::FILE* f = name.empty() ? nullptr : std::fopen(name.c_str(), "rb")) {
        char b[8192];
        std::size_t got;
        while ((got = std::fread(b, 1, sizeof b, f)) > 0) data.append(b, got);
        have = !std::ferror(f);
        std::fclose(f);
      }
      if (have) sqlite3_bind_blob(into, i, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
      else sqlite3_bind_null(into, i);
    } else {
      std::string t = csa::getText(seg, v, col.stride);
      sqlite3_bind_text(into, i, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
  }
  return ok();
}

namespace {
// Runs a prepared change once; false with the answer on failure.
bool stepOnce(sqlite3* db, sqlite3_stmt* st, Answer& a) {
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) return true;
  a = Answer{-1, sqlite3_errmsg(db)};
  return false;
}
}  // namespace

Answer Statements::rowsChange(unsigned char* seg, int area, const char* what, std::size_t rowField,
                              std::size_t countField) {
  Slot& s = slots_[static_cast<std::size_t>(area)];
  if (!s.stmt || s.table.empty() || s.cols.size() <= static_cast<std::size_t>(s.named))
    return failed(std::string("Rows of area ") + std::to_string(area) + " cannot be " + what);
  std::size_t at = csa::areaOffset(area);
  int row = csa::get16(seg, at + rowField), count = csa::get16(seg, at + countField);
  int held = std::max<int>(csa::get16(seg, at + kRowsHeld), s.rows);
  if (row < 0 || count < 0 || row + count > std::min(held, s.rows)) return failed("Rows outside the row buffers");
  sqlite3* db = db_.handle();
  bool del = std::strcmp(what, "deleted") == 0;
  std::string sql;
  if (del) {
    sql = "DELETE FROM " + quotedName(s.table) + " WHERE rowid = ?1";
  } else {
    sql = "UPDATE " + quotedName(s.table) + " SET ";
    for (int c = 0; c < s.named; ++c) {
      std::string n = quotedName(s.origins[static_cast<std::size_t>(c)]), p = "?" + std::to_string(c + 1);
      int code = std::abs(s.cols[static_cast<std::size_t>(c)].code);
      bool blob = code == 12 || code == 13;
      sql += (c ? ", " : "") + n + " = " + (blob ? "coalesce(" + p + ", " + n + ")" : p);
    }
    sql += " WHERE rowid = ?" + std::to_string(s.named + 1);
  }
  if (Answer b = beginWrite(nullptr, false); b.status < 0) return b;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return sqlFailed(db);
  const Col& id = s.cols[static_cast<std::size_t>(s.named)];
  Answer a{0, std::to_string(count) + " row(s) " + what};
  for (int r = row; r < row + count; ++r) {
    if (del) {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    } else {
      bindRow(seg, s, s.cols, static_cast<std::size_t>(s.named), r, st);
    }
    sqlite3_bind_int64(st, del ? 1 : s.named + 1, csa::get32(seg, id.buf + id.stride * static_cast<std::size_t>(r)));
    if (!stepOnce(db, st, a)) break;
  }
  sqlite3_finalize(st);
  return a;
}

Answer Statements::update(unsigned char* seg, int area) { return rowsChange(seg, area, "updated", kUpdateRow, kUpdateCount); }
Answer Statements::remove(unsigned char* seg, int area) { return rowsChange(seg, area, "deleted", kDeleteRow, kDeleteCount); }

Answer Statements::insert(unsigned char* seg, int area) {
  Slot& s = slots_[static_cast<std::size_t>(area)];
  std::size_t at = csa::areaOffset(area);
  int first = csa::get16(seg, at + kFirstInsert), count = csa::get16(seg, at + kInsertCount);
  sqlite3* db = db_.handle();
  if (s.stmt && s.ins.empty() && !s.table.empty() && s.cols.size() > static_cast<std::size_t>(s.named)) {
    // A new row of an updatable select, from its row buffers.
    if (first < 0 || count < 0 || first + count > s.rows) return failed("Rows outside the row buffers");
    std::string sql = "INSERT INTO " + quotedName(s.table) + " (", values;
    for (int c = 0; c < s.named; ++c) {
      sql += (c ? ", " : "") + quotedName(s.origins[static_cast<std::size_t>(c)]);
      values += (c ? ", ?" : "?") + std::to_string(c + 1);
    }
    sql += ") VALUES (" + values + ")";
    if (Answer b = beginWrite(nullptr, false); b.status < 0) return b;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return sqlFailed(db);
    Answer a{0, std::to_string(count) + " row(s) inserted"};
    const Col& id = s.cols[static_cast<std::size_t>(s.named)];
    for (int r = first; r < first + count; ++r) {
      bindRow(seg, s, s.cols, static_cast<std::size_t>(s.named), r, st);
      if (!stepOnce(db, st, a)) break;
      csa::put32(seg, id.buf + id.stride * static_cast<std::size_t>(r), static_cast<int32_t>(sqlite3_last_insert_rowid(db)));
    }
    sqlite3_finalize(st);
    return a;
  }
  if (!s.stmt || s.ins.empty()) return failed("No insert statement is open in area " + std::to_string(area));
  if (first < 0 || count < 0 || first + count > s.insRows)
    return failed("Insert rows " + std::to_string(first) + ".." + std::to_string(first + count) + " outside the insert buffers");
  // A load's batches form one transaction (under autocommit too), ended by its commit or
  // rollback, so a failed batch never leaves the earlier ones committed.
  if (Answer b = beginWrite(nullptr, true); b.status < 0) return b;
  for (int r = first; r < first + count; ++r) {
    bindRow(seg, s, s.ins, s.ins.size(), r, s.stmt);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) {
      Answer a = sqlFailed(db);
      sqlite3_reset(s.stmt);
      return a;
    }
  }
  sqlite3_reset(s.stmt);
  // The buffers start again with every nullable value null.
  for (const Col& col : s.ins)
    for (int r = 0; r < s.insRows; ++r) csa::put16(seg, col.nul + 2 * static_cast<std::size_t>(r), -1);
  return Answer{0, std::to_string(count) + " row(s) inserted"};
}
