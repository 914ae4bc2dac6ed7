// PostgreSQL behind the server. The areas are laid out as on SQLite (docs/dbserver.md); the
// values travel in libpq's text form, bound as parameters, never spliced into statements.
// Inside a transaction every statement runs under a savepoint, so that a failed statement
// fails alone, as on SQLite, and the transaction's other writes stay.
#include "platform/dbserver/postgres.h"

#ifdef GAV_HAVE_LIBPQ
#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dbserver/area.h"
#include "platform/dbserver/protocol.h"
#include "platform/dbserver/sqlite.h"
#include "platform/dbserver/statements.h"

using namespace sqltext;
using namespace area;

namespace {
// Carries out the requests on the statement areas over one libpq connection. Executing a statement
// rewrites its text, prepares it and lays out the parameter, insert and result blocks in the
// shared segment; the area's slot remembers where they are, and fetching, inserting, updating and
// removing work from that slot, so an execute has to come first. The slots share the connection,
// the transaction flag and at most one open COPY, which has to be ended before any other SQL is
// sent. Failures travel as answers with a negative status, which also makes the enclosing
// savepoint roll back.
constexpr unsigned kOidBpchar = 1042;

// A status below 0 is a failure and 0 a success. Other answers are positive, such as 100 and 101
// from fetch, so callers test for status < 0 and not for a status other than 0.
Answer ok(const std::string& m = std::string()) { return Answer{0, m}; }
Answer failed(const std::string& m) { return Answer{-1, m}; }


// The declared type of a result column, in the words columnTypeOf reads.
std::string declaredOf(unsigned oid, int mod) {
  switch (oid) {
    case 1082: return "date";
    case 1700:
      // The modifier of a numeric is precision x 65536 + scale + 4, or -1 when none is declared.
      // For numeric(10,2) it is 655366: less 4 gives 655362, whose high half is 10 and whose low
      // half is 2.
      if (mod < 4) return "numeric";
      return "numeric(" + std::to_string(((mod - 4) >> 16) & 0xffff) + "," + std::to_string((mod - 4) & 0xffff) + ")";
    case 700: return "real";
    case 701: return "double precision";
    case 21: return "smallint";
    case 23: return "integer";
    case 20: return "bigint";
    // The modifier of a character type is its length plus 4, so character(10) arrives as 14.
    case kOidBpchar: return mod > 4 ? "character(" + std::to_string(mod - 4) + ")" : "character(1)";
    case 1043: return mod > 4 ? "character varying(" + std::to_string(mod - 4) + ")" : "character varying";
    // Every other type is handled as text, which works because libpq delivers each value in its
    // text form.
    default: return "text";
  }
}

// The link's declared types in PostgreSQL's words, outside quotes.
std::string pgTypes(const std::string& sql) {
  static const std::pair<const char*, const char*> kMap[] = {
      {"smallfloat", "real"},    {"textblob", "text"},   {"byteblob", "bytea"}, {"tinyint", "smallint"},
      {"money", "numeric"},      {"zoned", "numeric"},   {"isodatetime", "timestamp"}, {"isodate", "date"},
      {"isotime", "time"}};
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < sql.size();) {
    char c = sql[i];
    // A doubled quote closes the quoted part and at once opens it again, so 'it''s money' is
    // copied through unchanged.
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out += c;
      ++i;
      continue;
    }
    // A word starts only where no letter, digit or underscore stands before it, so the tail of a
    // longer name is not taken for a type.
    if (std::isalpha(static_cast<unsigned char>(c)) && (i == 0 || !(std::isalnum(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == '_'))) {
      std::size_t e = i;
      while (e < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_')) ++e;
      // The whole word is compared in lower case: TinyInt becomes smallint, while tinyints matches
      // nothing and is copied as written.
      std::string w = lower(sql.substr(i, e - i));
      const char* to = nullptr;
      for (const auto& m : kMap)
        if (w == m.first) to = m.second;
      out += to ? std::string(to) : sql.substr(i, e - i);
      i = e;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// The statement text in PostgreSQL's form: "?name" parameters become $n (one number per name,
// in order of first use) and a trailing "for update of COLUMNS" becomes "for update" (the
// link names columns, PostgreSQL tables; the select's own rows are locked either way).
std::string pgText(const std::string& text, std::vector<std::string>& names, bool& forUpdate) {
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A question mark inside quotes is plain text and never starts a parameter.
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '?' && i + 1 < text.size() &&
               (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_' ||
                quotedParameter(text, i + 1) > 0)) {
      std::size_t e = i + 1;
      std::string n;
      if (std::size_t q = quotedParameter(text, i + 1, &n); q > 0) {
        e = q;
      } else {
        while (e < text.size() && (std::isalnum(static_cast<unsigned char>(text[e])) || text[e] == '_')) ++e;
        n = text.substr(i + 1, e - i - 1);
      }
      // Names are compared regardless of case, so a repeated name gets its first number again: "A
      // = ?x and B = ?y or C = ?X" becomes "A = $1 and B = $2 or C = $1", with x and y in names.
      // Callers rely on names[k] belonging to $k+1.
      std::size_t k = 0;
      while (k < names.size() && lower(names[k]) != lower(n)) ++k;
      if (k == names.size()) names.push_back(n);
      out += "$" + std::to_string(k + 1);
      // The loop's own step then moves to the character after the name.
      i = e - 1;
      continue;
    }
    out.push_back(c);
  }
  // The clause is taken off here and only remembered as a flag, because fetch puts FOR UPDATE at
  // the end of the cursor declaration it builds.
  forUpdate = dropForUpdate(out);
  return trimStatement(out);
}

// A row's identity as the 8-byte ROWID of the row buffers: the table's own "rowid" column as
// it stands, else its ctid "(block,item)" as block x 65536 + item (a block number has 32
// bits, so every row of any table has one). -1 for a text that is neither.
int64_t rowIdNumber(const char* t, bool ownColumn) {
  // Callers treat a result below 0 as an id that cannot be read.
  if (!t) return -1;
  if (ownColumn) {
    char* e = nullptr;
    long long v = std::strtoll(t, &e, 10);
    // The number has to fill the whole text; an empty text or trailing characters give -1.
    return e && e != t && *e == '\0' ? v : -1;
  }
  long long b = 0, o = 0;
  if (std::sscanf(t, "(%lld,%lld)", &b, &o) != 2 || b < 0 || b > 0xffffffffLL || o < 0 || o > 65535) return -1;
  // The ctid "(3,7)" becomes 3 x 65536 + 7 = 196615.
  return b * 65536 + o;
}
// The reverse of rowIdNumber: without an own column, 196615 gives block 3 and item 7, so "(3,7)"
// again. Both have to change together, since ids written to the row buffers come back through
// here.
std::string rowIdText(int64_t id, bool ownColumn) {
  if (ownColumn) return std::to_string(id);
  return "(" + std::to_string(id / 65536) + "," + std::to_string(id % 65536) + ")";
}
// Copies the bytes instead of reading through a cast pointer, so the offset needs no particular
// alignment.
int64_t getRowId(const unsigned char* seg, std::size_t at) {
  int64_t v;
  std::memcpy(&v, seg + at, 8);
  return v;
}
void putRowId(unsigned char* seg, std::size_t at, int64_t v) { std::memcpy(seg + at, &v, 8); }

// Owns one libpq result and frees it at the end of its scope. It cannot be copied, as two owners
// would free the same result twice; PQclear accepts a null pointer, so an empty one needs no test.
struct Result {
  PGresult* r = nullptr;
  explicit Result(PGresult* p = nullptr) : r(p) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  // Swapping hands the old result to the temporary on the right, whose destructor frees it.
  Result& operator=(Result&& o) noexcept {
    std::swap(r, o.r);
    return *this;
  }
  bool good() const {
    // A null result reads as a fatal error here. A started COPY has a status of its own and does
    // not count as good, so copyRows tests for that status itself.
    ExecStatusType s = PQresultStatus(r);
    return r && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK);
  }
};

// One connection and the ten statement areas on it. A slot goes from unused to prepared in
// execute, gets a cursor when fetch opens a read, and keeps its prepared statement after end()
// until the next execute in the area, a commit or rollback, or the disconnect drops it.
class PgServer final : public Backend {
 public:
  ~PgServer() override { closeConn(false); }
  Answer connect(const ConnectRequest& req) override;
  Answer disconnect() override;
  void abandon() override { closeConn(false); }
  Answer execute(unsigned char* seg, int area) override;
  Answer fetch(unsigned char* seg, int area) override;
  Answer insert(unsigned char* seg, int area) override;
  Answer update(unsigned char* seg, int area) override {
    // The connection takes no other command while a COPY is open, so the load is ended before the
    // rows are changed.
    endCopy();
    return rowsChange(seg, area, false);
  }
  Answer remove(unsigned char* seg, int area) override {
    endCopy();
    return rowsChange(seg, area, true);
  }
  // Blob data is not kept in PostgreSQL by the link: no select has blob columns.
  Answer blob(unsigned char*, int) override { return Answer{100, "No blob columns"}; }
  Answer end(int area) override;

 private:
  // One column of a block in the segment. A negative code marks a column that may be null, and
  // only then is its indicator looked at. The stride is the room of one row's value, while width
  // is what the column record reports; buf and nul are offsets from the start of the segment, not
  // of the area.
  struct Col {
    int16_t code;
    int16_t width;
    std::size_t stride;
    std::size_t buf;
    std::size_t nul;
    bool blankPadded;
  };
  // What an area keeps between requests. Assigning a fresh Slot frees neither the held result nor
  // the server's cursor and prepared statement, so these have to be released first, as drop()
  // does.
  struct Slot {
    bool used = false;
    std::string sql;        // in $n form
    std::string name;       // the prepared statement's name
    // The columns of the result block, the parameter block and the insert block. An empty cols
    // means a statement without rows, which fetch runs directly; an empty ins means that there is
    // no insert block.
    std::vector<Col> cols, params, ins;
    int32_t kind = 0;
    // The rows the result block can hold, the select's own columns and the rows the insert block
    // can hold. On an updatable select the row id is the extra column cols[named].
    int rows = 0, named = 0, insRows = 0;
    bool cursor = false;    // a cursor is declared
    // done: the cursor has no further rows to give, though some may still be held. ended: end()
    // closed the read, and only a fetch that opens it anew is accepted.
    bool done = false, ended = false;
    bool forUpdate = false;
    std::string table;      // an updatable select: its table (as PostgreSQL names it) and columns
    std::vector<std::string> origins;
    std::vector<bool> generated;  // columns the table makes itself (an identity): never written
    bool ownRowId = false;  // ROWID is the table's "rowid" column (else its ctid)
    PGresult* held = nullptr;  // rows fetched from the cursor and not yet delivered
    std::string copy;       // an insert of its parameters alone: the COPY its batches use
    int heldAt = 0;
  };

  // The result belongs to the caller, who has to clear it or put it into a Result.
  PGresult* run(const std::string& sql) { return PQexec(conn_, sql.c_str()); }
  bool runOk(const std::string& sql) {
    Result r(run(sql));
    return r.good();
  }
  Answer pgFailed(const std::string& what = std::string()) {
    // This is the error of the connection's latest command, so it has to be read before the next
    // command replaces it. Inside guarded() the answer is therefore complete before the rollback
    // is sent.
    std::string m = PQerrorMessage(conn_);
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return failed(what.empty() ? m : what + ": " + m);
  }
  Answer begin() {
    // May be called before every write: it does nothing when the transaction is already open.
    if (inTx_) return ok();
    if (!runOk("BEGIN")) return pgFailed("Cannot begin a transaction");
    inTx_ = true;
    return ok();
  }
  // Runs `f` under a savepoint inside a transaction: a failure undoes only its own work.
  template <class F>
  Answer guarded(F f) {
    // A savepoint exists only inside a transaction block, so outside one the work runs as it is.
    if (!inTx_) return f();
    // Calls can nest: execute holds this savepoint while insertBlock reads the table's columns
    // through columnsOf. PostgreSQL lets the newer savepoint hide the older one of the same name,
    // and releasing it brings the older one back.
    if (!runOk("SAVEPOINT gav_statement")) return pgFailed();
    Answer a = f();
    // Rolling back to a savepoint leaves it in place, so the release that follows is needed after
    // a failure as well as after a success.
    if (a.status < 0) runOk("ROLLBACK TO SAVEPOINT gav_statement");
    runOk("RELEASE SAVEPOINT gav_statement");
    return a;
  }
  struct Decl {
    std::string name, type;
    bool notNull;
  };
  // The columns of a table named as in a statement (a quoted name quoted), none when unknown.
  std::vector<Decl> columnsOf(const std::string& table);
  // An insert's column list names the columns as SQLite reads them, regardless of case: each
  // unquoted name that PostgreSQL's folding would miss becomes the column's quoted name.
  std::string insertColumns(const std::string& sql);
  void closeConn(bool endTransaction);
  void drop(int area);
  int dropAll();
  void closeCursor(Slot& s);
  Answer control(const std::string& text, bool& handled);
  Answer layout(unsigned char* seg, int area, Slot& s, PGresult* desc, std::size_t textEnd);
  Answer insertBlock(unsigned char* seg, Slot& s, std::size_t& pos, std::size_t limit, std::size_t at);
  std::vector<std::string> paramValues(unsigned char* seg, const Slot& s);
  // The text of row `row` of a column buffer, or false for a null.
  bool valueText(unsigned char* seg, const Col& col, int row, std::string& out);
  Answer rowsChange(unsigned char* seg, int area, bool del);
  // A load's batches go into one COPY, open from its first batch to the end of its insert
  // (request 7), so that the server takes in one batch while the next is encoded. Any other
  // request ends it first; a failure found then fails the transaction's commit.
  Answer copyRows(unsigned char* seg, const Slot& s, int area, int first, int count);
  Answer finishCopy();
  void endCopy() {
    if (copying_ < 0) return;
    // The failure cannot be given to the request that ended the COPY, so it is kept for the
    // commit. Only the first one is kept.
    Answer a = finishCopy();
    if (a.status < 0 && copyLost_.empty()) copyLost_ = a.message;
  }
  int copying_ = -1;       // the area whose COPY is open
  std::string copyLost_;  // the failure of a COPY that another request ended
  // The named columns of an updatable select that an update or insert writes (not those the
  // table makes itself).
  static std::vector<int> writtenColumns(const Slot& s) {
    // Holds positions in the select, which index cols, origins and generated alike. With an
    // identity first and two plain columns after it, the result is 1 and 2.
    std::vector<int> out;
    for (int c = 0; c < s.named; ++c)
      if (static_cast<std::size_t>(c) >= s.generated.size() || !s.generated[static_cast<std::size_t>(c)]) out.push_back(c);
    return out;
  }

  PGconn* conn_ = nullptr;
  // inTx_ follows the BEGIN, COMMIT and ROLLBACK sent here and decides whether guarded() uses a
  // savepoint and whether a cursor is declared WITH HOLD.
  bool inTx_ = false, autocommit_ = false, commitOnDisconnect_ = true;
  int fetchRows_ = 0, insertRows_ = 0;
  // Indexed by the area number. The number is also part of the names of the area's cursor and
  // prepared statement, so these are unique on the connection.
  std::array<Slot, 10> slots_{};
};

// The table name after "into" as written (a quoted name with its quotes); `end` the position after it.
std::string insertTable(const std::string& sql, std::size_t& end) {
  std::size_t k = findTopLevel(sql, "into");
  std::size_t b = k == std::string::npos ? k : sql.find_first_not_of(" \t\n", k + 4);
  // Stays at npos together with an empty result when the text names no table.
  end = std::string::npos;
  if (b == std::string::npos) return std::string();
  if (sql[b] == '"') {
    std::size_t i = b + 1;
    for (; i < sql.size(); ++i) {
      // A doubled quote belongs to the name and is passed as a pair, so the name ends at the first
      // single one.
      if (sql[i] == '"' && i + 1 < sql.size() && sql[i + 1] == '"') ++i;
      else if (sql[i] == '"') break;
    }
    // A name whose closing quote is absent runs to the end of the text, and the position stays
    // within it.
    end = std::min(i + 1, sql.size());
  } else {
    // A name without quotes ends at a blank or at the bracket, so "insert into T(A)" gives T.
    end = sql.find_first_of(" \t\n(", b);
    if (end == std::string::npos) end = sql.size();
  }
  return sql.substr(b, end - b);
}

// The COPY that loads the rows of an insert whose values are its parameters $1..$n in order
// ("insert into T (A, B) values ($1, $2)"), or empty for any other insert.
std::string copyOf(const std::string& sql, int params) {
  std::size_t end = 0;
  std::string table = insertTable(sql, end);
  if (table.empty() || params < 1) return std::string();
  std::size_t open = sql.find_first_not_of(" \t\n", end);
  if (open == std::string::npos || sql[open] != '(') return std::string();
  std::size_t close = open + 1;
  // Looks for the end of the column list. Brackets inside a quoted name do not count, while an
  // inner bracket or a string literal stops the search and means that this is no plain list of
  // names.
  for (char quote = 0; close < sql.size(); ++close) {
    if (quote) {
      if (sql[close] == quote) quote = 0;
    } else if (sql[close] == '"') {
      quote = '"';
    } else if (sql[close] == ')' || sql[close] == '(' || sql[close] == '\'') {
      break;
    }
  }
  if (close >= sql.size() || sql[close] != ')') return std::string();
  std::string rest;
  // Blanks and case are removed so that one comparison is enough: " VALUES ( $1 , $2 )" becomes
  // "values($1,$2)".
  for (char c : sql.substr(close + 1))
    if (c != ' ' && c != '\t' && c != '\n') rest += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string want = "values(";
  for (int k = 1; k <= params; ++k) want += (k > 1 ? ",$" : "$") + std::to_string(k);
  // Anything but $1 to $n in order, such as a constant, an expression, a repeated parameter or a
  // further clause, rules out COPY, which can only store the values as sent. Such an insert goes
  // through the pipeline.
  if (rest != want + ")") return std::string();
  return "COPY " + table + " " + sql.substr(open, close - open + 1) + " FROM STDIN";
}

// A value in COPY's text form: backslash, tab, line feed and carriage return escaped.
void appendCopyText(std::string& out, const std::string& v) {
  // These characters separate fields and rows or start an escape. Without the doubled backslash a
  // text of a backslash and N would be loaded as a null.
  for (char c : v) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

std::vector<PgServer::Decl> PgServer::columnsOf(const std::string& table) {
  std::vector<Decl> out;
  if (table.empty()) return out;
  const char* v[] = {table.c_str()};
  // A name PostgreSQL cannot read fails here alone, not the transaction.
  guarded([&] {
    // to_regclass gives null for a table it does not know, so the query finds no rows and the list
    // stays empty. System columns (numbers below 1) and dropped columns are left out.
    Result r(PQexecParams(conn_,
                          "SELECT attname, format_type(atttypid, atttypmod), attnotnull FROM pg_attribute "
                          "WHERE attrelid = to_regclass($1) AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
                          1, nullptr, v, nullptr, nullptr, 0));
    if (r.good())
      for (int i = 0; i < PQntuples(r.r); ++i)
        out.push_back({PQgetvalue(r.r, i, 0), PQgetvalue(r.r, i, 1), std::strcmp(PQgetvalue(r.r, i, 2), "t") == 0});
    // The answer itself is not used; a failed one only makes guarded() roll back to its savepoint.
    return r.good() ? ok() : failed("");
  });
  return out;
}

std::string PgServer::insertColumns(const std::string& sql) {
  // Other statements pass unchanged, as does an insert without a column list.
  if (words(sql).rfind("insert", 0) != 0) return sql;
  std::size_t end = 0;
  std::string table = insertTable(sql, end);
  if (table.empty()) return sql;
  std::size_t open = sql.find_first_not_of(" \t\n", end);
  if (open == std::string::npos || sql[open] != '(') return sql;
  std::size_t close = sql.find(')', open);
  if (close == std::string::npos) return sql;
  std::vector<Decl> cols;
  bool looked = false;
  std::string out = sql.substr(0, open + 1);
  // For a table with the columns "CustNo" and name, the list "(CustNo, NAME)" becomes the quoted
  // CustNo and an unchanged NAME, because PostgreSQL folds NAME to name by itself.
  for (std::size_t i = open + 1; i < close;) {
    unsigned char c = static_cast<unsigned char>(sql[i]);
    if (c == '"') {  // a quoted name stands as written
      std::size_t e = sql.find('"', i + 1);
      e = e == std::string::npos || e > close ? close : e + 1;
      out += sql.substr(i, e - i);
      i = e;
      continue;
    }
    if (!std::isalpha(c) && c != '_') {
      out += sql[i++];
      continue;
    }
    std::size_t e = i;
    while (e < close && (std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_' || sql[e] == '$')) ++e;
    std::string name = sql.substr(i, e - i);
    // The table is looked up once, and only when the list has an unquoted name.
    if (!looked) {
      cols = columnsOf(table);
      looked = true;
    }
    std::string use = name;
    bool folds = false;
    // A column that is spelled in lower case is found by folding, so the name may stay as it is,
    // even beside another column that differs only in case.
    for (const Decl& d : cols) folds = folds || d.name == lower(name);
    if (!folds)
      for (const Decl& d : cols)
        if (lower(d.name) == lower(name)) use = quotedName(d.name);
    // A name that matches no column is passed on as written, and PostgreSQL reports it when the
    // statement is prepared.
    out += use;
    i = e;
  }
  return out + sql.substr(close);
}

Answer PgServer::connect(const ConnectRequest& req) {
  // One server process serves one database, so a second connect is refused and the open connection
  // stays as it is.
  if (conn_) return failed("Database " + req.database + " is already open");
  std::string info = connectionValue(req.connection, "conninfo");
  char* err = nullptr;
  // The text is parsed here only to look for a password; the connection itself is made from the
  // original text.
  PQconninfoOption* opts = PQconninfoParse(info.c_str(), &err);
  if (!opts) {
    std::string m = err ? err : "out of memory";
    PQfreemem(err);
    while (!m.empty() && m.back() == '\n') m.pop_back();
    return failed("Invalid PostgreSQL connection text: " + m);
  }
  bool password = false;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) password = true;
  PQconninfoFree(opts);
  // A password written into a settings file would be kept in the clear: PostgreSQL's own
  // password file (PGPASSFILE) or its environment supplies it.
  if (password)
    return failed("A password does not belong in the connection text: use PostgreSQL's password file (PGPASSFILE)");
  // The whole connection text goes in as dbname, and the final argument 1 lets libpq expand it
  // into its settings. The application name is a fallback, used only where that text gives none.
  const char* keys[] = {"dbname", "fallback_application_name", nullptr};
  const char* vals[] = {info.c_str(), "dbserver", nullptr};
  conn_ = PQconnectdbParams(keys, vals, 1);
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    // The message has to be taken before PQfinish, which frees the connection it is read from.
    Answer a = conn_ ? pgFailed("Cannot connect to PostgreSQL database " + req.database) : failed("Out of memory");
    PQfinish(conn_);
    conn_ = nullptr;
    return a;
  }
  // Dates as ISO text and floating values that read back exactly; notices stay quiet.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  // fetch depends on both settings: it reads dates as year-month-day and turns floating values
  // back into doubles.
  if (!runOk("SET DateStyle = ISO; SET extra_float_digits = 3")) {
    Answer a = pgFailed("Cannot set up the connection");
    closeConn(false);
    return a;
  }
  // The encoding of the texts of the system that connects (its code page): the server converts
  // them, so that the bytes go in and come back as they were.
  if (std::string enc = connectionValue(req.connection, "encoding");
      !enc.empty() && PQsetClientEncoding(conn_, enc.c_str()) != 0) {
    Answer a = failed("The PostgreSQL server does not take texts in the encoding " + enc);
    closeConn(false);
    return a;
  }
  // Caps on the rows of a result block and an insert block; 0 means that only the room and
  // kMaxRows limit them.
  fetchRows_ = connectionCap(req.connection, "fetchrows");
  insertRows_ = connectionCap(req.connection, "insertrows");
  const char* host = PQhost(conn_);
  return ok("Connected to " + req.database + " (PostgreSQL " + PQdb(conn_) + " on " + (host ? host : "") + ":" +
            PQport(conn_) + ")");
}

// Passing true means that the caller has already ended the transaction, false that an open one is
// rolled back here. A second call finds no connection and does nothing, so the destructor may
// follow a disconnect.
void PgServer::closeConn(bool endTransaction) {
  if (!conn_) return;
  if (!endTransaction && inTx_) runOk("ROLLBACK");
  // Only the results held on this side need freeing; cursors and prepared statements end with the
  // server session.
  for (Slot& s : slots_) {
    PQclear(s.held);
    s = Slot();
  }
  PQfinish(conn_);
  conn_ = nullptr;
  inTx_ = false;
  copying_ = -1;
  copyLost_.clear();
}

Answer PgServer::disconnect() {
  Answer a{0, "Disconnected"};
  if (!conn_) return a;
  // The COPY has to end first: the statements cannot be deallocated while it is open, and its
  // failure has to be known before the disconnect action is chosen.
  endCopy();
  dropAll();
  if (inTx_) {
    // A load that failed unseen keeps the transaction from committing.
    if (!copyLost_.empty()) commitOnDisconnect_ = false, a = failed("Disconnect action failed: " + copyLost_);
    Result r(run(commitOnDisconnect_ ? "COMMIT" : "ROLLBACK"));
    // A good result is not enough for a commit: the command tag has to say COMMIT too, since
    // PostgreSQL ends a failed transaction with ROLLBACK without reporting an error.
    if (!r.good() || (commitOnDisconnect_ && std::strcmp(PQcmdStatus(r.r), "COMMIT") != 0))
      a = pgFailed("Disconnect action failed");
    inTx_ = false;
  }
  closeConn(true);
  return a;
}

void PgServer::closeCursor(Slot& s) {
  PQclear(s.held);
  s.held = nullptr;
  s.heldAt = 0;
  if (s.cursor && conn_) {
    // The area number is the slot's position in slots_, so only a slot of that array may be
    // passed, never a copy.
    int area = static_cast<int>(&s - slots_.data());
    runOk("CLOSE gav_c" + std::to_string(area));
  }
  s.cursor = false;
}

void PgServer::drop(int area) {
  Slot& s = slots_[static_cast<std::size_t>(area)];
  if (!s.used) return;
  // The cursor goes before the prepared statement, and the slot is reset last because both names
  // come from it.
  closeCursor(s);
  if (!s.name.empty() && conn_) runOk("DEALLOCATE " + s.name);
  s = Slot();
}

// Drops the statements of all areas and counts those that end() had not ended; the count goes into
// the answer to a commit or rollback.
int PgServer::dropAll() {
  int n = 0;
  for (int a = 0; a < 10; ++a)
    if (slots_[static_cast<std::size_t>(a)].used) {
      if (!slots_[static_cast<std::size_t>(a)].ended) ++n;
      drop(a);
    }
  return n;
}

Answer PgServer::end(int area) {
  Answer a = ok();
  if (copying_ == area) a = finishCopy();  // the load's rows are all sent: did they go in?
  else endCopy();
  Slot& s = slots_[static_cast<std::size_t>(area)];
  closeCursor(s);
  // The prepared statement and the blocks stay, so a later fetch with option -1 can read again
  // without another execute.
  s.ended = true;
  s.done = false;
  return a;
}

// Sets handled to false only for a text that is no control statement, which execute then goes on
// to prepare. An unknown control statement counts as handled and fails.
Answer PgServer::control(const std::string& text, bool& handled) {
  handled = true;
  switch (Control c = controlOf(text)) {
    case Control::AutocommitOn:
      // Turning autocommit on commits the open transaction first. If that commit fails, autocommit
      // stays as it was.
      if (inTx_) {
        Result r(run("COMMIT"));
        inTx_ = false;
        if (!r.good() || std::strcmp(PQcmdStatus(r.r), "COMMIT") != 0) return pgFailed("Commit failed");
      }
      autocommit_ = true;
      return ok();
    case Control::AutocommitOff:
      autocommit_ = false;
      return ok();
    case Control::DisconnectCommit:
    case Control::DisconnectRollback:
      commitOnDisconnect_ = c == Control::DisconnectCommit;
      return ok();
    case Control::Commit:
    case Control::Rollback: {
      bool commit = c == Control::Commit;
      // Commit and rollback both close the statements of every area, so after either one the areas
      // need a new execute.
      int dropped = dropAll();
      // A load that failed when another request ended its COPY has lost its rows, so the commit is
      // refused and the whole transaction rolled back instead of keeping only a part of it.
      if (inTx_ && commit && !copyLost_.empty()) {
        std::string lost = copyLost_;
        copyLost_.clear();
        runOk("ROLLBACK");
        inTx_ = false;
        return failed("Commit failed, the transaction is rolled back: " + lost);
      }
      // On a rollback the lost load no longer matters, and its failure must not stop a later
      // commit.
      copyLost_.clear();
      if (inTx_) {
        Result r(run(commit ? "COMMIT" : "ROLLBACK"));
        inTx_ = false;
        // A transaction that cannot commit ends rolled back ("ROLLBACK" answers a COMMIT then).
        if (!r.good() || (commit && std::strcmp(PQcmdStatus(r.r), "COMMIT") != 0)) {
          Answer a = pgFailed(commit ? "Commit failed, the transaction is rolled back" : "Rollback failed");
          // When the COMMIT was answered with ROLLBACK, the command itself succeeded and the
          // connection has no error text for it, so the message is replaced.
          if (r.good()) a.message = "Commit failed, the transaction is rolled back";
          // Brings the connection back out of a transaction, so that the next BEGIN starts from an
          // idle state.
          if (PQtransactionStatus(conn_) != PQTRANS_IDLE) runOk("ROLLBACK");
          return a;
        }
      }
      return endAnswer(dropped, commit);
    }
    case Control::Unknown: return failed("Unknown control statement " + trimStatement(text));
    case Control::None: break;
  }
  handled = false;
  return ok();
}

Answer PgServer::execute(unsigned char* seg, int area) {
  std::size_t at = csa::areaOffset(area);
  std::string text = csa::getText(seg, at + kText, kTextSize);
  logStatement(text);
  // Comes before anything else that talks to the server: the old statement is deallocated next,
  // and a commit has to know whether the load went in.
  endCopy();
  // Executing replaces whatever the area held. This also frees the name gav_s and the area number
  // for the new prepared statement.
  drop(area);
  clearAnswers(seg, at);
  if (!conn_) return failed("Database is not open");
  bool handled = false;
  Answer c = control(text, handled);
  if (handled) return c;
  std::string body = trimStatement(text);
  std::string verb = lower(body.substr(0, body.find_first_of(" \t")));
  std::string operand = trimStatement(body.substr(verb.size()));
  Slot& s = slots_[static_cast<std::size_t>(area)];
  std::vector<std::string> names;
  std::string sql;
  bool listing = verb == "table";
  // Only a check that changes nothing: it fails when the table is in the registry, compared
  // regardless of case. A database without a registry table passes.
  if (verb == "vault") {
    if (operand.empty()) return failed("VAULT needs a table name");
    return guarded([&] {
      Result reg(PQexec(conn_, "SELECT to_regclass('vault_registry') IS NOT NULL"));
      if (!reg.good()) return failed("Vault registry cannot be read");
      if (std::strcmp(PQgetvalue(reg.r, 0, 0), "t") != 0) return ok();
      const char* v[] = {operand.c_str()};
      Result r(PQexecParams(conn_, "SELECT 1 FROM vault_registry WHERE lower(name) = lower($1)", 1, nullptr, v, nullptr,
                            nullptr, 0));
      if (!r.good()) return pgFailed("Vault registry cannot be read");
      if (PQntuples(r.r) > 0) return failed("Table " + operand + " is registered with the archive");
      return ok();
    });
  }
  if (listing) {
    // Table names of one schema ("main" is the connection's own), or of every schema the
    // user's tables live in; the owner goes in as a literal.
    sql = "SELECT table_name AS name FROM information_schema.tables WHERE table_type = 'BASE TABLE' AND "
          "table_schema NOT IN ('pg_catalog', 'information_schema')";
    if (!operand.empty()) {
      if (lower(operand) == "main") {
        sql += " AND table_schema = current_schema()";
      } else {
        // PQescapeLiteral adds the quotes and doubles those inside, so the owner's name cannot end
        // the literal. Its buffer comes from libpq and has to be freed with PQfreemem.
        char* lit = PQescapeLiteral(conn_, operand.c_str(), operand.size());
        if (!lit) return pgFailed();
        sql += std::string(" AND lower(table_schema) = lower(") + lit + ")";
        PQfreemem(lit);
      }
    }
    sql += " ORDER BY table_schema, table_name";
  } else {
    // A statement wholly enclosed in square brackets is unwrapped: "[select A from T]" runs as
    // "select A from T".
    if (body.size() >= 2 && body.front() == '[' && body.back() == ']') body = body.substr(1, body.size() - 2);
    // The parameters are numbered before insertColumns works, so it sees the insert in its $n
    // form; names stays empty when there are none, which decides below whether the statement runs
    // at once.
    sql = insertColumns(pgText(pgTypes(withoutStorageClause(body)), names, s.forUpdate));
  }
  if (sql.empty()) return ok();
  // Six characters are enough to tell select, insert, update, delete and values apart; the shorter
  // "with" is tested as a prefix.
  std::string first = words(sql).substr(0, 6);
  bool select = listing || first == "select" || first.rfind("with", 0) == 0 || first.rfind("values", 0) == 0;
  // A statement that writes, and a select that locks its rows, open the run's transaction.
  if (!autocommit_ && (!select || s.forUpdate))
    if (Answer b = begin(); b.status < 0) return b;
  if (autocommit_ && s.forUpdate) s.forUpdate = false;  // a lock would end with the statement
  // Nothing has to be kept for such a statement, so the slot stays unused and the area's kind
  // stays 0.
  if (!select && names.empty()) {
    // A statement without parameters and without rows runs at once.
    return guarded([&] {
      Result r(run(sql));
      if (!r.good()) return pgFailed();
      if (PQresultStatus(r.r) == PGRES_TUPLES_OK) return ok(std::to_string(PQntuples(r.r)) + " row(s)");
      const char* n = PQcmdTuples(r.r);
      return ok(std::string(n && *n ? n : "0") + " row(s)");
    });
  }
  s.used = true;
  s.name = "gav_s" + std::to_string(area);
  Answer a = guarded([&] {
    // No parameter types are given, so the server infers them from where each $n stands.
    Result p(PQprepare(conn_, s.name.c_str(), sql.c_str(), 0, nullptr));
    if (!p.good()) {
      // With the name cleared, the clean-up below does not deallocate a statement that was never
      // created.
      s.name.clear();
      return pgFailed();
    }
    Result d(PQdescribePrepared(conn_, s.name.c_str()));
    if (!d.good()) return pgFailed();
    int ncols = PQnfields(d.r), np = PQnparams(d.r);
    s.sql = sql;
    // A select without parameters is 500 and one with them 501. Without result columns, an update
    // is 521, a delete 531, and an insert or any other statement 511.
    s.kind = ncols > 0 ? (np > 0 ? 501 : 500)
                       : (first == "insert" ? 511 : first == "update" ? 521 : first == "delete" ? 531 : 511);
    s.named = ncols;
    // A select of one table (its columns all of it) is updatable: its rows are named by the
    // table's own "rowid" identity column (the database store's tables carry one, indexed),
    // else by their ctid.
    bool updatable = false;
    // PQftable gives 0 for a computed column, so one expression among the columns, or a second
    // table, makes the select read-only.
    unsigned table = ncols > 0 && !listing ? PQftable(d.r, 0) : 0;
    for (int k = 1; k < ncols && table; ++k)
      if (PQftable(d.r, k) != table) table = 0;
    std::size_t from = findTopLevel(sql, "from");
    Result withId;
    // These forms combine rows or drop duplicates, so a result row would not stand for one row of
    // the table, and an added id could change the result.
    if (table && from != std::string::npos && findTopLevel(sql, "join") == std::string::npos &&
        findTopLevel(sql, "union") == std::string::npos && findTopLevel(sql, "group") == std::string::npos &&
        findTopLevel(sql, "distinct") == std::string::npos) {
      std::string oid = std::to_string(table);
      const char* v[] = {oid.c_str()};
      // Only a table's rows have a ctid (not a view's).
      Result t(PQexecParams(conn_,
                            "SELECT oid::regclass::text, EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid "
                            "AND a.attname = 'rowid' AND a.atttypid = 20 AND a.attidentity <> '' AND NOT a.attisdropped) "
                            "FROM pg_class c WHERE oid = $1::oid AND relkind IN ('r', 'p')",
                            1, nullptr, v, nullptr, nullptr, 0));
      bool own = t.good() && PQntuples(t.r) == 1 && std::strcmp(PQgetvalue(t.r, 0, 1), "t") == 0;
      // The id goes in front of the top-level FROM and so becomes the last column: "select A, B
      // from T" turns into "select A, B , ctid from T". layout and fetch rely on that place.
      std::string idSql = sql.substr(0, from) + (own ? ", rowid " : ", ctid ") + sql.substr(from);
      if (t.good() && PQntuples(t.r) == 1) {
        // The statement was first prepared without the id only to learn its columns. The name has
        // to be freed before it can be prepared again.
        runOk("DEALLOCATE " + s.name);
        Result p2(PQprepare(conn_, s.name.c_str(), idSql.c_str(), 0, nullptr));
        if (!p2.good()) return pgFailed();
        withId = Result(PQdescribePrepared(conn_, s.name.c_str()));
        if (!withId.good() || PQnfields(withId.r) != ncols + 1) return pgFailed();
        s.table = PQgetvalue(t.r, 0, 0);
        s.sql = idSql;
        s.ownRowId = own;
        updatable = true;
        for (int k = 0; k < ncols; ++k) {
          // The select may rename a column, so its name in the table is looked up by table and
          // column number: "select PRICE as P" has to write PRICE.
          std::string o = std::to_string(table), n = std::to_string(PQftablecol(d.r, k));
          const char* cv[] = {o.c_str(), n.c_str()};
          Result an(PQexecParams(conn_,
                                 "SELECT attname, attidentity <> '' OR attgenerated <> '' FROM pg_attribute "
                                 "WHERE attrelid = $1::oid AND attnum = $2::int",
                                 2, nullptr, cv, nullptr, nullptr, 0));
          bool found = an.good() && PQntuples(an.r) == 1;
          s.origins.push_back(found ? PQgetvalue(an.r, 0, 0) : PQfname(d.r, k));
          s.generated.push_back(found && std::strcmp(PQgetvalue(an.r, 0, 1), "t") == 0);
        }
      }
    }
    // The blocks begin behind the statement text and its closing zero byte, so the text can still
    // be read from the area.
    Answer l = layout(seg, area, s, updatable ? withId.r : d.r, at + kText + text.size() + 1);
    if (l.status < 0) return l;
    // Kind and the updatable mark are set only once the whole layout has succeeded.
    csa::put32(seg, at + kKind, s.kind);
    csa::put32(seg, at + kUpdatable, updatable ? 1 : 0);
    return ok();
  });
  // The offsets of blocks laid out before the failure are cleared, so the area does not point to
  // buffers of a statement that does not exist.
  if (a.status < 0) {
    if (!s.name.empty()) runOk("DEALLOCATE " + s.name);
    s = Slot();
    csa::put32(seg, at + kKind, 0);
    for (std::size_t f : {kParamBlock, kResultBlock, kInsertBlock}) csa::put32(seg, at + f, 0);
  }
  return a;
}

Answer PgServer::layout(unsigned char* seg, int area, Slot& s, PGresult* desc, std::size_t textEnd) {
  std::size_t at = csa::areaOffset(area);
  std::size_t limit = at + csa::kAreaSize;
  std::size_t pos = align8(textEnd);
  int np = PQnparams(desc), nc = PQnfields(desc);
  // The parameter names, in $n order, from the link's text.
  std::vector<std::string> pnames;
  {
    bool fu = false;
    pgText(csa::getText(seg, at + kText, kTextSize), pnames, fu);
  }
  if (np > 0) {
    std::size_t block = pos;
    // Each parameter counts a record of 52 bytes, 256 bytes of value and 8 for the indicator with
    // its padding, after 8 bytes of counts. Two parameters need 8 + 104 + 528 = 640 bytes.
    std::size_t need = 8 + kColumnSize * static_cast<std::size_t>(np) + static_cast<std::size_t>(np) * (kParamWidth + 8);
    if (block + need > limit) return failed("Statement parameters do not fit the statement area");
    std::size_t widened = 0;  // the room that parameters wider than 256 take beyond it
    csa::put16(seg, block, static_cast<int16_t>(np));
    csa::put16(seg, block + 2, static_cast<int16_t>(np));
    std::size_t p = align8(block + 8 + kColumnSize * static_cast<std::size_t>(np));
    for (int i = 0; i < np; ++i) {
      std::string name = static_cast<std::size_t>(i) < pnames.size() ? pnames[static_cast<std::size_t>(i)]
                                                                      : "P" + std::to_string(i + 1);
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      // A parameter named after a column of the select takes that column's type; any other
      // is a text of 256.
      ColumnType t{10, kParamWidth};
      for (int c = 0; c < s.named; ++c)
        if (lower(PQfname(desc, c)) == lower(name)) {
          t = columnTypeOf(declaredOf(PQftype(desc, c), PQfmod(desc, c)).c_str());
          // Long texts, and types too wide for paramWidens to allow, fall back to a text of 256.
          if (t.code == 11 || (t.width > kParamWidth && !paramWidens(t.code, t.width))) t = ColumnType{10, kParamWidth};
          break;
        }
      // Even a number gets a buffer of 256 bytes; only wider texts take more, and the excess adds
      // up in widened.
      std::size_t w = std::max<std::size_t>(kParamWidth, static_cast<std::size_t>(t.width));
      widened += w - kParamWidth;
      if (block + need + widened > limit) return failed("Statement parameters do not fit the statement area");
      Col col{static_cast<int16_t>(-t.code), t.width, w, p, p + w, false};
      std::memset(seg + p, 0, w + 2);
      // Every parameter starts as null, so one that is never filled in is bound as null.
      csa::put16(seg, col.nul, -1);
      putColumnRecord(seg, block, i, name, col.code, col.width, col.buf, col.nul);
      s.params.push_back(col);
      p = align8(p + w + 2);
    }
    csa::put32(seg, at + kParamBlock, static_cast<int32_t>(block));
    pos = p;
    // The kind 511 covers other statements too, so the verb is tested before an insert block is
    // laid out.
    if (s.kind == 511 && words(s.sql).rfind("insert", 0) == 0) {
      Answer a = insertBlock(seg, s, pos, limit, at);
      if (a.status < 0) return a;
    }
  }
  // cols stays empty here, and by that fetch knows a statement that is run rather than read.
  if (nc == 0) return ok();
  std::size_t block = pos;
  std::size_t header = 8 + kColumnSize * static_cast<std::size_t>(nc);
  std::vector<Col> cols;
  std::vector<std::string> names;
  std::size_t perRow = 0;
  for (int c = 0; c < nc; ++c) {
    // Only the id column added by execute lies beyond the select's own columns. It is an 8-byte
    // integer that is never null, hence its positive code.
    bool rowId = c >= s.named;
    ColumnType t = rowId ? ColumnType{8, 8} : columnTypeOf(declaredOf(PQftype(desc, c), PQfmod(desc, c)).c_str());
    if (t.code == 11) t = ColumnType{10, kLongText};
    // Codes 2 to 4 are stored as doubles, so each row takes 8 bytes whatever width is reported.
    std::size_t stride = (t.code == 2 || t.code == 3 || t.code == 4) ? 8 : static_cast<std::size_t>(t.width);
    cols.push_back(Col{static_cast<int16_t>(rowId ? t.code : -t.code), t.width, stride, 0, 0,
                       PQftype(desc, c) == kOidBpchar});
    names.push_back(rowId ? std::string("ROWID") : std::string(PQfname(desc, c)));
    perRow += stride + 2;
  }
  // Each column's values and indicators are both aligned to 8 bytes, which costs at most 7 bytes
  // each time; 16 bytes per column cover that.
  std::size_t reserve = header + 16 * static_cast<std::size_t>(nc);
  std::size_t room = limit > block + reserve ? limit - block - reserve : 0;
  // With 10 bytes per row, a room of 4000 bytes gives 400 rows, while 10000 bytes would give 1000
  // and are held to 500, or to the connection's cap if that is lower.
  int rows = blockRows(room, perRow, fetchRows_);
  if (rows < 1) return failed("Statement result does not fit the statement area");
  // Fills in the buf and nul offsets of cols, so the copy into the slot has to come after it.
  placeColumns(seg, block, cols, names, s.named, rows, false);
  s.cols = cols;
  s.rows = rows;
  csa::put32(seg, at + kResultBlock, static_cast<int32_t>(block));
  return ok();
}

// The insert block: one column per parameter, typed by the table's column of that name.
Answer PgServer::insertBlock(unsigned char* seg, Slot& s, std::size_t& pos, std::size_t limit, std::size_t at) {
  std::vector<std::string> pnames;
  bool fu = false;
  pgText(csa::getText(seg, at + kText, kTextSize), pnames, fu);
  std::size_t end = 0;
  std::vector<Decl> decls = columnsOf(insertTable(s.sql, end));
  int np = static_cast<int>(s.params.size());
  std::vector<Col> cols;
  std::vector<std::string> names;
  std::size_t perRow = 0;
  for (int i = 0; i < np; ++i) {
    std::string name = static_cast<std::size_t>(i) < pnames.size() ? pnames[static_cast<std::size_t>(i)]
                                                                    : "P" + std::to_string(i + 1);
    ColumnType t{10, 256};
    bool nullable = true, padded = false;
    // A parameter takes its type from the column that has its own name, not from its place in the
    // list. One that matches no column stays a nullable text of 256.
    for (const auto& d : decls)
      if (lower(d.name) == lower(name)) {
        t = columnTypeOf(d.type.c_str());
        nullable = !d.notNull;
        padded = t.code == 9;
      }
    if (t.code == 11) t = ColumnType{10, 256};
    std::size_t stride = (t.code == 2 || t.code == 3 || t.code == 4) ? 8 : static_cast<std::size_t>(t.width);
    // A NOT NULL column gets a positive code, so valueText sends what its buffer holds and does
    // not look at the indicator.
    cols.push_back(Col{static_cast<int16_t>(nullable ? -t.code : t.code), t.width, stride, 0, 0, padded});
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    names.push_back(name);
    perRow += stride + 2;
  }
  std::size_t block = pos;
  std::size_t header = 8 + kColumnSize * static_cast<std::size_t>(np);
  std::size_t slack = 16 * static_cast<std::size_t>(np) + 8;
  std::size_t room = limit > block + header + slack ? limit - block - header - slack : 0;
  int rows = blockRows(room, perRow, insertRows_);
  if (rows < 1) return failed("Insert rows do not fit the statement area");
  // The last argument zeroes the values and marks every row null, so a row needs only the columns
  // that it sets.
  std::size_t p = placeColumns(seg, block, cols, names, np, rows, true);
  s.ins = cols;
  s.insRows = rows;
  s.copy = copyOf(s.sql, np);
  csa::put32(seg, at + kInsertBlock, static_cast<int32_t>(block));
  csa::put16(seg, at + kInsertCapacity, static_cast<int16_t>(rows));
  // The result block, if there is one, starts behind the insert block.
  pos = p;
  return ok();
}

bool PgServer::valueText(unsigned char* seg, const Col& col, int row, std::string& out) {
  std::size_t v = col.buf + col.stride * static_cast<std::size_t>(row);
  std::size_t nul = col.nul + 2 * static_cast<std::size_t>(row);
  // Without a negative code the column cannot be null, and its indicator is ignored.
  if (col.code < 0 && csa::get16(seg, nul) < 0) return false;
  int code = std::abs(col.code);
  char b[64];
  if (code == 1) {
    double d;
    std::memcpy(&d, seg + v, 8);
    // A date is stored as the number year x 10000 + month x 100 + day: 20240315 gives 2024, then
    // 202403 % 100 = 3, then 15, so "2024-03-15".
    long ymd = static_cast<long>(d);
    std::snprintf(b, sizeof b, "%04ld-%02ld-%02ld", ymd / 10000, ymd / 100 % 100, ymd % 100);
    out = b;
  } else if (code >= 2 && code <= 6) {
    double d;
    std::memcpy(&d, seg + v, 8);
    // Fifteen digits print a decimal 0.1 as "0.1"; with 17 it would become 0.10000000000000001.
    // Codes 5 and 6 use 17 so that the very same double comes back.
    std::snprintf(b, sizeof b, code == 5 || code == 6 ? "%.17g" : "%.15g", d);
    out = b;
  } else if ((code == 7 || code == 8 || code == 17) && col.width == 8) {
    int64_t x;
    std::memcpy(&x, seg + v, 8);
    out = std::to_string(x);
  } else if (code == 7 || code == 8 || code == 17) {
    out = std::to_string(csa::get32(seg, v));
  } else {
    const char* t = reinterpret_cast<const char*>(seg + v);
    // A text may fill its buffer without a closing zero, so the search for its end stops at the
    // stride.
    out.assign(t, strnlen(t, col.stride));
  }
  return true;
}

std::vector<std::string> PgServer::paramValues(unsigned char* seg, const Slot& s) {
  std::vector<std::string> out;
  for (const Col& p : s.params) {
    std::string v;
    // A null travels as a marker text, because the list holds strings; fetch's bindParams turns
    // the marker into the null pointer that libpq expects.
    out.push_back(valueText(seg, p, 0, v) ? v : std::string("\x01null"));
  }
  return out;
}

Answer PgServer::fetch(unsigned char* seg, int area) {
  endCopy();
  Slot& s = slots_[static_cast<std::size_t>(area)];
  if (!s.used) return failed("No statement is open in area " + std::to_string(area));
  std::size_t at = csa::areaOffset(area);
  // Option -1 opens the read from its beginning with the current parameter values; any other
  // option continues it.
  int32_t option = csa::get32(seg, at + 20);
  if (s.ended && option != -1) return failed("The cursor of area " + std::to_string(area) + " is not open");
  std::vector<std::string> vals;
  std::vector<const char*> ptrs;
  auto bindParams = [&] {
    // ptrs points into the strings of vals, so both live outside the lambda and stay unchanged
    // until the statement has been sent.
    vals = paramValues(seg, s);
    ptrs.clear();
    for (const std::string& v : vals) ptrs.push_back(v == "\x01null" ? nullptr : v.c_str());
  };
  if (s.cols.empty()) {
    // An insert, update or delete with parameters: run once with the parameter block's values.
    if (!autocommit_)
      if (Answer b = begin(); b.status < 0) return b;
    bindParams();
    return guarded([&] {
      Result r(PQexecPrepared(conn_, s.name.c_str(), static_cast<int>(ptrs.size()), ptrs.data(), nullptr, nullptr, 0));
      if (!r.good()) return pgFailed();
      const char* n = PQcmdTuples(r.r);
      // 100 tells the caller that nothing follows: such a statement is complete after one run.
      return Answer{100, std::string(n && *n ? n : "0") + " row(s)"};
    });
  }
  std::string cursor = "gav_c" + std::to_string(area);
  if (option == -1) {
    // A second open in the same area would otherwise meet a cursor that already has this name.
    closeCursor(s);
    s.ended = false;
    s.done = false;
    bindParams();
    // Outside a transaction the cursor is held past its own (its rows are read at once), so a
    // read never keeps a transaction open.
    std::string declare = "DECLARE " + cursor + " NO SCROLL CURSOR " + (inTx_ ? "" : "WITH HOLD ") + "FOR " + s.sql +
                          (s.forUpdate ? " FOR UPDATE" : "");
    Answer a = guarded([&] {
      // The declaration contains the statement's text with its $n, so the parameters are bound
      // here and the prepared statement is not used.
      Result r(PQexecParams(conn_, declare.c_str(), static_cast<int>(ptrs.size()), nullptr, ptrs.data(), nullptr,
                            nullptr, 0));
      if (!r.good()) return pgFailed();
      return ok();
    });
    if (a.status < 0) {
      // With done set and no cursor, a later fetch that does not reopen the read finds no rows
      // instead of asking for an unknown cursor.
      s.done = true;
      return a;
    }
    s.cursor = true;
  }
  auto more = [&]() -> Answer {
    // Called only when the held rows are used up, so nothing undelivered is thrown away.
    PQclear(s.held);
    s.held = nullptr;
    s.heldAt = 0;
    if (s.done || !s.cursor) return ok();
    Answer a = guarded([&] {
      PGresult* r = run("FETCH FORWARD " + std::to_string(s.rows) + " FROM " + cursor);
      if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        PQclear(r);
        return pgFailed();
      }
      s.held = r;
      return ok();
    });
    // A block shorter than asked for means that the cursor is at its end. A full block leaves this
    // open, and only the next request to the cursor can tell. After a failure held is null, and
    // the status test keeps it from being read.
    if (a.status < 0 || PQntuples(s.held) < s.rows) s.done = true;
    return a;
  };
  int rows = 0;
  std::string tooBig;
  while (rows < s.rows) {
    if (!s.held || s.heldAt >= PQntuples(s.held)) {
      if (s.done) break;
      if (Answer a = more(); a.status < 0) {
        closeCursor(s);
        return a;
      }
      if (!s.held || PQntuples(s.held) == 0) break;
    }
    int hr = s.heldAt++;
    for (std::size_t c = 0; c < s.cols.size(); ++c) {
      const Col& col = s.cols[c];
      int ci = static_cast<int>(c);
      std::size_t v = col.buf + col.stride * static_cast<std::size_t>(rows);
      std::size_t n = col.nul + 2 * static_cast<std::size_t>(rows);
      bool isNull = PQgetisnull(s.held, hr, ci);
      csa::put16(seg, n, isNull ? -1 : 0);
      // Clears what the previous block left in this row, for nulls as well.
      std::memset(seg + v, 0, col.stride);
      if (isNull) continue;
      const char* t = PQgetvalue(s.held, hr, ci);
      int code = std::abs(col.code);
      if (ci >= s.named) {
        int64_t id = rowIdNumber(t, s.ownRowId);
        // The first unreadable value is remembered and the loop goes on; the request then fails as
        // a whole after the block.
        if (id < 0 && tooBig.empty()) tooBig = std::string("Row id ") + t + " cannot be read";
        putRowId(seg, v, id < 0 ? 0 : id);
      } else if (code == 1) {
        int y = 0, m = 0, d = 0;
        // "2024-03-15" becomes 20240315, the form that valueText takes apart again. A text that is
        // no such date is stored as 0.
        double dv = std::sscanf(t, "%d-%d-%d", &y, &m, &d) == 3 ? y * 10000.0 + m * 100.0 + d : 0;
        std::memcpy(seg + v, &dv, 8);
      } else if (code >= 2 && code <= 6) {
        double dv = std::strtod(t, nullptr);
        std::memcpy(seg + v, &dv, 8);
      } else if ((code == 7 || code == 8 || code == 17) && col.stride == 8) {
        int64_t x = std::strtoll(t, nullptr, 10);
        std::memcpy(seg + v, &x, 8);
      } else if (code == 7 || code == 8 || code == 17) {
        long long x = std::strtoll(t, nullptr, 10);
        // The column has only 4 bytes per row, so a larger number is reported and not cut.
        if (x < INT32_MIN || x > INT32_MAX) {
          if (tooBig.empty())
            tooBig = "Value " + std::to_string(x) + " of column " + std::to_string(ci + 1) + " does not fit a 4-byte integer";
          continue;
        }
        csa::put32(seg, v, static_cast<int32_t>(x));
      } else {
        std::size_t len = static_cast<std::size_t>(PQgetlength(s.held, hr, ci));
        // char(n) pads with blanks that are no part of the value.
        if (col.blankPadded)
          while (len > 0 && t[len - 1] == ' ') --len;
        csa::putText(seg, v, col.stride, std::string(t, len));
        // A text needs a byte for its closing zero, so with a stride of 1025 a text of 1024 bytes
        // is whole and keeps indicator 0, while one of 3000 sets it to 3000. The indicator has 16
        // bits, hence the limit of 32767.
        if (len >= col.stride) csa::put16(seg, n, static_cast<int16_t>(std::min<std::size_t>(len, 32767)));
      }
    }
    ++rows;
  }
  // The block is refused even if only one value failed, and the read cannot be continued, only
  // opened anew.
  if (!tooBig.empty()) {
    closeCursor(s);
    s.done = true;
    return failed(tooBig);
  }
  // More rows follow when some are held or the cursor gives another block.
  if ((!s.held || s.heldAt >= PQntuples(s.held)) && !s.done)
    if (Answer a = more(); a.status < 0) {
      closeCursor(s);
      return a;
    }
  // The look ahead above settles a full block: with room for 500 rows, a result of exactly 500
  // answers 100 at once, while 501 answers 101 and the next fetch starts with the row already
  // held.
  bool last = s.done && (!s.held || s.heldAt >= PQntuples(s.held));
  if (last) closeCursor(s);  // the last row delivered ends the read
  csa::put16(seg, at + kCurrentRow, 0);
  csa::put16(seg, at + kRowsHeld, static_cast<int16_t>(rows));
  return Answer{last ? 100 : 101, std::to_string(rows) + " row(s)"};
}

Answer PgServer::insert(unsigned char* seg, int area) {
  Slot& s = slots_[static_cast<std::size_t>(area)];
  std::size_t at = csa::areaOffset(area);
  int first = csa::get16(seg, at + kFirstInsert), count = csa::get16(seg, at + kInsertCount);
  // The next batch for the same area may go on in the open COPY. Any other insert has to end it
  // first.
  if (copying_ >= 0 && (copying_ != area || s.copy.empty())) endCopy();
  if (s.used && s.ins.empty() && !s.table.empty() && s.cols.size() > static_cast<std::size_t>(s.named)) {
    // A new row of an updatable select, from its row buffers; its row id goes into ROWID.
    if (first < 0 || count < 0 || first + count > s.rows) return failed("Rows outside the row buffers");
    // Columns that the table fills itself are left out, and $1 to $n follow this shortened list.
    std::vector<int> written = writtenColumns(s);
    std::string sql = "INSERT INTO " + s.table, names, values;
    for (std::size_t k = 0; k < written.size(); ++k) {
      names += (k ? ", " : "") + quotedName(s.origins[static_cast<std::size_t>(written[k])]);
      values += (k ? ", $" : "$") + std::to_string(k + 1);
    }
    // If no column can be written, the row is made from the table's defaults alone.
    sql += written.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + values + ")";
    // Brings back the new row's id, so that an update or delete can find the row from the same
    // buffer later.
    sql += s.ownRowId ? " RETURNING rowid" : " RETURNING ctid";
    if (!autocommit_)
      if (Answer b = begin(); b.status < 0) return b;
    const Col& id = s.cols[static_cast<std::size_t>(s.named)];
    // Inside a transaction all rows of the request share one savepoint, so one failing row takes
    // the others with it.
    return guarded([&] {
      for (int r = first; r < first + count; ++r) {
        // Sized before the pointers are taken: growing the vector later could move the strings
        // that ptrs points to.
        std::vector<std::string> vals(written.size());
        std::vector<const char*> ptrs;
        for (std::size_t k = 0; k < written.size(); ++k)
          ptrs.push_back(valueText(seg, s.cols[static_cast<std::size_t>(written[k])], r, vals[k]) ? vals[k].c_str()
                                                                                                    : nullptr);
        Result res(PQexecParams(conn_, sql.c_str(), static_cast<int>(ptrs.size()), nullptr, ptrs.data(), nullptr,
                                nullptr, 0));
        if (!res.good()) return pgFailed();
        putRowId(seg, id.buf + id.stride * static_cast<std::size_t>(r),
                 std::max<int64_t>(rowIdNumber(PQgetvalue(res.r, 0, 0), s.ownRowId), 0));
      }
      return Answer{0, std::to_string(count) + " row(s) inserted"};
    });
  }
  if (!s.used || s.ins.empty()) return failed("No insert statement is open in area " + std::to_string(area));
  if (first < 0 || count < 0 || first + count > s.insRows)
    return failed("Insert rows " + std::to_string(first) + ".." + std::to_string(first + count) + " outside the insert buffers");
  // A load's batches form one transaction (under autocommit too), ended by its commit or
  // rollback. A batch is one COPY where the insert takes its parameters as they stand, else
  // its rows go through libpq's pipeline: one round trip per batch either way.
  if (Answer b = begin(); b.status < 0) return b;
  Answer a = !s.copy.empty() ? copyRows(seg, s, area, first, count) : guarded([&] {
    // In pipeline mode the rows are sent without waiting for each answer, and the results are
    // collected after the sync below.
    if (PQenterPipelineMode(conn_) != 1) return pgFailed();
    std::vector<std::string> vals(s.ins.size());
    std::vector<const char*> ptrs(s.ins.size());
    bool sent = true;
    for (int r = first; r < first + count && sent; ++r) {
      for (std::size_t c = 0; c < s.ins.size(); ++c)
        ptrs[c] = valueText(seg, s.ins[c], r, vals[c]) ? vals[c].c_str() : nullptr;
      sent = PQsendQueryPrepared(conn_, s.name.c_str(), static_cast<int>(ptrs.size()), ptrs.data(), nullptr, nullptr, 0) == 1;
    }
    Answer out{0, std::to_string(count) + " row(s) inserted"};
    if (!sent) out = pgFailed();
    // Marks the end of the batch. After an error the server skips the remaining rows up to this
    // point, so the sync also gets the connection ready for new commands.
    PQpipelineSync(conn_);
    for (;;) {
      PGresult* r = PQgetResult(conn_);
      // A null only separates the results of two statements and does not end the batch; the loop
      // runs until the sync's own result. A broken connection would never deliver that, so it is
      // tested for too.
      if (!r) {
        if (PQstatus(conn_) == CONNECTION_BAD) break;
        continue;
      }
      ExecStatusType st = PQresultStatus(r);
      if (st == PGRES_PIPELINE_SYNC) {
        PQclear(r);
        break;
      }
      // Only the row that failed reports a fatal error; those skipped after it have another
      // status, so the message kept is the one that explains the failure.
      if (st == PGRES_FATAL_ERROR && out.status == 0) {
        std::string m = PQresultErrorMessage(r);
        while (!m.empty() && m.back() == '\n') m.pop_back();
        out = failed(m);
      }
      PQclear(r);
      if (PQstatus(conn_) == CONNECTION_BAD) break;
    }
    // PQexec is refused in pipeline mode, so it has to be left before guarded() sends its rollback
    // or release.
    PQexitPipelineMode(conn_);
    return out;
  });
  // The buffers are used again for the next batch, so all rows go back to null, after a failure as
  // well.
  for (const Col& col : s.ins)
    for (int r = 0; r < s.insRows; ++r) csa::put16(seg, col.nul + 2 * static_cast<std::size_t>(r), -1);
  return a;
}

Answer PgServer::copyRows(unsigned char* seg, const Slot& s, int area, int first, int count) {
  if (copying_ != area) {
    // The whole COPY runs under a savepoint: a load that fails undoes only its own rows.
    if (!runOk("SAVEPOINT gav_copy")) return pgFailed();
    // The COPY is started with the area's first batch; later batches only add data to it until
    // finishCopy.
    Result started(PQexec(conn_, s.copy.c_str()));
    if (PQresultStatus(started.r) != PGRES_COPY_IN) {
      Answer a = pgFailed();
      runOk("ROLLBACK TO SAVEPOINT gav_copy");
      runOk("RELEASE SAVEPOINT gav_copy");
      return a;
    }
    copying_ = area;
  }
  std::string data, v;
  // Only an estimate of 64 bytes per value that spares reallocations; longer data still fits.
  data.reserve(static_cast<std::size_t>(count) * 64 * s.ins.size());
  for (int r = first; r < first + count; ++r) {
    for (std::size_t c = 0; c < s.ins.size(); ++c) {
      // Fields are separated by tabs, rows end with a line feed and a null is a backslash and N.
      // The values 7 and null give 7, a tab, \N and a line feed.
      if (c) data += '\t';
      if (valueText(seg, s.ins[c], r, v)) appendCopyText(data, v);
      else data += "\\N";
    }
    data += '\n';
  }
  // Success means only that libpq took the data. Whether the rows are valid shows when the COPY
  // ends, so the answer says sent and not inserted.
  if (PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) != 1) {
    Answer a = pgFailed();
    finishCopy();
    return a;
  }
  return Answer{0, std::to_string(count) + " row(s) sent"};
}

Answer PgServer::finishCopy() {
  // Reset before the end is sent, so the COPY counts as closed whatever the outcome and nobody
  // tries to end it twice.
  copying_ = -1;
  Answer out{0, "Rows loaded"};
  if (PQputCopyEnd(conn_, nullptr) != 1) out = pgFailed();
  // libpq needs every result read up to the null before it takes another command, so the loop goes
  // on after a failure and keeps the first message.
  while (PGresult* r = PQgetResult(conn_)) {
    if (PQresultStatus(r) != PGRES_COMMAND_OK && out.status == 0) {
      std::string m = PQresultErrorMessage(r);
      while (!m.empty() && m.back() == '\n') m.pop_back();
      out = failed(m);
    }
    PQclear(r);
  }
  // Undoes the rows of the whole load, all its batches included, and leaves the transaction's
  // earlier work in place.
  if (out.status < 0) runOk("ROLLBACK TO SAVEPOINT gav_copy");
  runOk("RELEASE SAVEPOINT gav_copy");
  return out;
}

Answer PgServer::rowsChange(unsigned char* seg, int area, bool del) {
  Slot& s = slots_[static_cast<std::size_t>(area)];
  const char* what = del ? "deleted" : "updated";
  // Only an updatable select has a table name and the row id column behind its own columns; other
  // areas cannot name the rows to change.
  if (!s.used || s.table.empty() || s.cols.size() <= static_cast<std::size_t>(s.named))
    return failed(std::string("Rows of area ") + std::to_string(area) + " cannot be " + what);
  std::size_t at = csa::areaOffset(area);
  int row = csa::get16(seg, at + (del ? kDeleteRow : kUpdateRow)), count = csa::get16(seg, at + (del ? kDeleteCount : kUpdateCount));
  int held = std::max<int>(csa::get16(seg, at + kRowsHeld), s.rows);
  // With buffers for 100 rows, row 98 with a count of 2 passes and with a count of 3 is refused.
  if (row < 0 || count < 0 || row + count > std::min(held, s.rows)) return failed("Rows outside the row buffers");
  std::string sql;
  std::vector<int> written = del ? std::vector<int>() : writtenColumns(s);
  int n = static_cast<int>(written.size());
  // The id comes after the new values. With two written columns the update sets $1 and $2 and
  // finds its row by $3; a delete has no values, so there the id is $1.
  std::string where = s.ownRowId ? " WHERE rowid = $" + std::to_string(n + 1) + "::bigint"
                                 : " WHERE ctid = $" + std::to_string(n + 1) + "::tid";
  if (del) {
    sql = "DELETE FROM " + s.table + where;
  } else if (written.empty()) {
    // With no column to write, the row is only looked up, which still returns its id in the same
    // form as an update does.
    sql = "SELECT " + std::string(s.ownRowId ? "rowid" : "ctid") + " FROM " + s.table + where;
  } else {
    sql = "UPDATE " + s.table + " SET ";
    // Uses the table's own column names, since the select may have renamed them.
    for (int k = 0; k < n; ++k)
      sql += (k ? ", " : "") + quotedName(s.origins[static_cast<std::size_t>(written[static_cast<std::size_t>(k)])]) +
             " = $" + std::to_string(k + 1);
    sql += where + (s.ownRowId ? " RETURNING rowid" : " RETURNING ctid");
  }
  if (!autocommit_)
    if (Answer b = begin(); b.status < 0) return b;
  const Col& id = s.cols[static_cast<std::size_t>(s.named)];
  return guarded([&] {
    for (int r = row; r < row + count; ++r) {
      std::vector<std::string> vals(static_cast<std::size_t>(n) + 1);
      std::vector<const char*> ptrs;
      for (std::size_t k = 0; k < written.size(); ++k)
        ptrs.push_back(valueText(seg, s.cols[static_cast<std::size_t>(written[k])], r, vals[k]) ? vals[k].c_str()
                                                                                                  : nullptr);
      std::size_t idAt = id.buf + id.stride * static_cast<std::size_t>(r);
      // The row is found by the id in its buffer, which fetch or insert put there, and not by its
      // key values; key columns can therefore be changed as well.
      vals[static_cast<std::size_t>(n)] = rowIdText(getRowId(seg, idAt), s.ownRowId);
      ptrs.push_back(vals[static_cast<std::size_t>(n)].c_str());
      Result res(PQexecParams(conn_, sql.c_str(), n + 1, nullptr, ptrs.data(), nullptr, nullptr, 0));
      if (!res.good()) return pgFailed();
      // An updated row has a new ctid: the row buffer names it from now on.
      if (!del && PQntuples(res.r) == 1)
        putRowId(seg, idAt, std::max<int64_t>(rowIdNumber(PQgetvalue(res.r, 0, 0), s.ownRowId), 0));
    }
    return Answer{0, std::to_string(count) + " row(s) " + what};
  });
}
}  // namespace

// The new server has no connection yet: until connect() succeeds, execute answers that the
// database is not open.
std::unique_ptr<Backend> makePostgresBackend() { return std::make_unique<PgServer>(); }
#endif  // GAV_HAVE_LIBPQ
