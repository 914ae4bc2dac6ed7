// SQL execution, listings and value queries. Each entry opens its statement through
// dbi_openC, moves with dbi_inextC and closes with dbi_icloseC; failures are shown as
// non-fatal messages and handed back as statuses.
#include "dbms/execute.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbms/keyed.h"
#include "dbms/queries.h"
#include "dbms/stmtarea.h"
#include "dbms/stmttext.h"
#include "platform/dbserver/protocol.h"
#include "platform/gvbase/messages.h"

namespace {
// Counts the whole buffer: the leading blank or bracket, the closing bracket and the NUL take
// three bytes, so the longest statement text accepted is 4093 characters.
constexpr std::size_t kStatementBuffer = 4096;

// Cuts at the first NUL before stripping trailing blanks, so blanks that stand before the NUL go
// too. Leading blanks stay.
std::string fieldText(CText f, std::size_t max = std::string::npos) {
  std::string s(f.data(), std::min(f.size(), max));
  std::size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// The limit applies to the raw field, so leading blanks use up part of it although they are
// dropped afterwards.
std::string trimmed(CText f, std::size_t max = std::string::npos) {
  std::string s = fieldText(f, max);
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// Opens the statement on the database (its name read up to 31 characters).
CsaResult open(CText database, const std::string& sql) {
  char db[32];
  std::snprintf(db, sizeof db, "%s", trimmed(database, 31).c_str());
  return dbi_openC(db, sql.c_str());
}

// A column list: "*", or plain names separated by commas.
bool columnList(const std::string& list) {
  if (list == "*") return true;
  std::size_t pos = 0;
  for (;;) {
    std::size_t comma = list.find(',', pos);
    std::string one = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    std::size_t b = one.find_first_not_of(' '), e = one.find_last_not_of(' ');
    // Blanks around a name are allowed, an empty entry is not: "A, B" passes as A and B, while
    // "A,,B", a closing comma or an empty list is refused. Dotted names are refused here as well.
    if (b == std::string::npos || !dbiIdentifier(one.substr(b, e - b + 1), false)) return false;
    if (comma == std::string::npos) return true;
    pos = comma + 1;
  }
}
bool refuseName() {
  nonftlC("Table or column name refused: not a plain name");
  return false;
}

// Opens "select * from table" for the listing and describe entries.
void openTable(int32_t& id, CText database, CText tablef, int32_t& count, int32_t& status) {
  // Failure values go in first, so every early return hands back id 0, count 0 and status -1. Area
  // 0 is also a usable id, which is why callers must go by the status and not by the id.
  id = 0;
  count = 0;
  status = -1;
  std::string table = trimmed(tablef);
  if (!dbiIdentifier(table, true)) {
    refuseName();
    return;
  }
  CsaResult r = open(database, "select * from " + table);
  if (r.status < 0) {
    nonftlC(r.message);
    return;
  }
  id = r.status;
  count = dbiColumnCount(id, true);
  status = 0;
}

bool namedColumn(int32_t id, int32_t c, CsaColumnView& col) {
  return dbiValid(id) && c >= 0 && c < dbiColumnCount(id, true) && dbiColumn(id, c, col);
}
}  // namespace

// Opening the statement is the test itself. No row is fetched and the area is closed again at
// once, because there are only ten to share.
void DBIACC(CText database, CText tablef, CText columnsf, CText modef, CText wheref, int32_t& status) {
  std::string table = trimmed(tablef), columns = trimmed(columnsf), mode = trimmed(modef), where = trimmed(wheref);
  if (!dbiIdentifier(table, true) || !columnList(columns)) {
    refuseName();
    status = -1;
    return;
  }
  bool rw = mode.rfind("RW", 0) == 0;
  std::string sql = "select " + columns + " from " + table;
  // The condition is tried out only for reading. With an RW mode it is left out of the statement,
  // and the final status 1 tells the caller so.
  if (!where.empty() && !rw) sql += " where " + where;
  CsaResult r = open(database, sql);
  if (r.status < 0) {
    nonftlC(r.message);
    status = r.status;
    return;
  }
  dbi_icloseC(r.status);
  status = 0;
  if (!rw) return;
  // Success of this second statement means that the table is not registered. When it fails, the
  // fixed text below replaces the statement's own message and the status becomes -7.
  r = open(database, "VAULT " + table);
  if (r.status < 0) {
    char m[1024];
    std::snprintf(m, sizeof m, "%s is a registered Vaultix table.", table.c_str());
    nonftlC(m);
    status = -7;
    return;
  }
  dbi_icloseC(r.status);
  status = where.empty() ? 0 : 1;
}

// A select goes out with a leading blank, any other statement inside square brackets. Only a
// select leaves its area open, so after status 100 the caller must close it with DBIXCL.
void DBMSEXECUTE(int32_t& id, CText database, CText statement, int32_t& count, int32_t& status) {
  std::string text = fieldText(statement);
  if (text.find_first_not_of(" \t") == std::string::npos) {
    nonftlC("Invalid SQL statement");
    status = -1;
    return;
  }
  // One blank before the text and room for the closing bracket and the NUL.
  if (text.size() + 3 > kStatementBuffer) {
    char m[128];
    std::snprintf(m, sizeof m, "SQL statement longer than %zu characters refused", kStatementBuffer - 3);
    nonftlC(m);
    status = -1;
    return;
  }
  std::vector<char> buf(kStatementBuffer, '\0');
  buf[0] = ' ';
  std::memcpy(buf.data() + 1, text.data(), text.size());
  // The keyword comparison below is case-sensitive, so the lowering has to come first. The lowered
  // text is also what is sent.
  dbi_ilowerC(buf.data());
  char* rest = dbi_iskipC(buf.data() + 1);
  if (std::strncmp(rest, "select", 6) != 0) {
    // The first byte was kept free for this, so the text need not move: "delete from t" becomes
    // "[delete from t]". The append relies on the buffer having been filled with NULs.
    buf[0] = '[';
    std::strcat(buf.data(), "]");
  }
  CsaResult r = open(database, buf.data());
  if (r.status < 0) {
    nonftlC(r.message);
    status = -1;
    return;
  }
  // Read while the area is still open, so that the close below can come before the remaining tests
  // and cover each path that is not a select.
  int32_t kind = dbiStatementKind(r.status);
  if (kind == 500) {
    id = r.status;
    count = dbiColumnCount(id, true);
    status = 100;
    return;
  }
  dbi_icloseC(r.status);
  if (kind == 501 || kind == 511 || kind == 521 || kind == 531) {
    nonftlC("Parameterized statement not allowed");
    status = -1;
    return;
  }
  informC("DBMSEXECUTE successful");
  status = 0;
}

// The end of the rows, 100, is a normal result and shows no message; the area still has to be
// closed afterwards.
int32_t DBIXNX(const int32_t& id, int32_t& status) {
  CsaResult r = dbi_inextC(id);
  if (r.status < 0) nonftlC(r.message);
  status = r.status;
  return status;
}

void DBIXFM(const int32_t& id, const int32_t& column, const int32_t& form, Text line) {
  std::string text;
  if (dbiValid(id)) dbi_iprintC(id, column, form, text);
  Field::set(line, text);
}

// Each closer belongs to one opener: DBIXCL to DBMSEXECUTE, DBILCL to DBILOP, DBIDCL to DBIDOP and
// DBIVCL to DBIVOP. All four release the area in the same way.
void DBIXCL(const int32_t& id) { dbi_icloseC(id); }
void DBILCL(const int32_t& id) { dbi_icloseC(id); }
void DBIDCL(const int32_t& id) { dbi_icloseC(id); }
void DBIVCL(const int32_t& id) { dbi_icloseC(id); }

void DBILOP(int32_t& id, CText database, CText table, int32_t& count, int32_t& status) {
  openTable(id, database, table, count, status);
}
void DBIDOP(int32_t& id, CText database, CText table, int32_t& count, int32_t& status) {
  openTable(id, database, table, count, status);
}

void DBILFM(const int32_t& id, const int32_t& column, Text line) {
  if (!dbiValid(id)) {
    Field::blank(line);
    return;
  }
  Field::set(line, dbi_icollineC(id, column).message);
}

void DBIDCO(const int32_t& id, const int32_t& column, Text name, int32_t& nameLength, int32_t& type,
            int32_t& width, int32_t& decimals, int32_t& outWidth, int32_t& status) {
  nameLength = type = width = decimals = outWidth = 0;
  CsaColumnView col;
  if (!namedColumn(id, column, col)) {
    status = -1;
    return;
  }
  status = 0;
  Field::set(name, col.name);
  // A negative type marks a column that can hold nulls; the type code itself is the absolute
  // value.
  int t = std::abs(col.type);
  // For type 3 the width packs two numbers: 2562 gives p 10 and s 2, so the item has 2 decimals
  // and an output width of 12. The other types ignore p and s.
  int w = col.width, p = w / 256, s = w % 256;
  struct Item {
    int32_t width, decimals, out;
  };
  Item it{};
  switch (t) {
    case 1: it = {16, 0, 16}; break;
    case 2: it = {8, 2, 18}; break;
    case 3: it = {8, s, p + 2}; break;
    case 5: it = {4, 3, 15}; break;
    case 6: it = {8, 5, 24}; break;
    case 7: it = {2, 0, 6}; break;
    case 8: it = {4, 0, 11}; break;
    case 9:
    case 10:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: it = {w, 0, w}; break;
    case 17: it = {1, 0, 4}; break;
    default: informC("Unknown data type."); return;
  }
  // Capped at the caller's field, so the length never reaches past the part of the name that was
  // stored.
  nameLength = static_cast<int32_t>(std::min(col.name.size(), name.size()));
  type = t;
  width = it.width;
  decimals = it.decimals;
  outWidth = it.out;
}

void DBIDCN(const int32_t& id, const int32_t& column, Text name) {
  CsaColumnView col;
  // Callers count from 1 here but from 0 in DBIDCO. Column 0 turns into -1, which namedColumn
  // refuses, and the name comes back blank.
  if (namedColumn(id, column - 1, col)) Field::set(name, col.name);
  else Field::blank(name);
}

void DBIDBI(CText databasef, int32_t& number, Text text, int32_t& status) {
  Field::blank(text);
  std::string name = trimmed(databasef, 31);
  if (name == "*") {
    CsaResult r = CsaListDatabases();
    number = r.status;
    if (number > 0) Field::set(text, r.message);
    status = 0;
    return;
  }
  char db[32];
  std::snprintf(db, sizeof db, "%s", name.c_str());
  int32_t ch = CsaFindChannel(db);
  if (ch < 0) {
    nonftlC("No such database name");
    status = -1;
    return;
  }
  CsaResult r = CsaChannelFacts(ch);
  number = r.status;
  Field::set(text, r.message);
  status = 0;
}

void DBILTB(CText database, CText ownerf, Text list, int32_t& count, int32_t& status) {
  Field::blank(list);
  count = 0;
  std::string owner = trimmed(ownerf);
  if (owner != "*" && !dbiIdentifier(owner, false)) {
    refuseName();
    status = -1;
    return;
  }
  CsaResult r = open(database, owner == "*" ? std::string("table") : "table " + owner);
  if (r.status < 0) {
    nonftlC(r.message);
    status = -1;
    return;
  }
  int32_t id = r.status;
  std::string names;
  int32_t n = 0;
  // Three characters stay reserved for the dots: a field of 80 takes 77 characters of names. A
  // field shorter than three leaves no room at all.
  std::size_t room = list.size() >= 3 ? list.size() - 3 : 0;
  for (;;) {
    CsaResult m = dbi_inextC(id);
    if (m.status == 100) break;
    if (m.status < 0) {
      nonftlC(m.message);
      dbi_icloseC(id);
      Field::blank(list);
      status = -1;
      return;
    }
    CsaColumnView col;
    if (!dbiColumn(id, 0, col)) break;
    std::string one = csa::getText(dbiSegment(), col.buffer + col.stride * static_cast<std::size_t>(dbiCurrentRow(id)),
                                   col.stride);
    while (!one.empty() && one.back() == ' ') one.pop_back();
    // The comma is measured together with its name, so a name goes in whole or not at all. With 70
    // of 77 characters used, a comma and a seven-letter name make 78, and "..." is added instead;
    // that name is not counted.
    std::string next = n ? "," + one : one;
    if (names.size() + next.size() > room) {
      names += "...";
      break;
    }
    names += next;
    ++n;
  }
  dbi_icloseC(id);
  count = n;
  status = 0;
  Field::set(list, names);
}

void DBIVOP(int32_t& id, CText database, CText tablef, CText columnf, const int32_t&, CText wheref,
            int32_t& status) {
  std::string table = trimmed(tablef), column = trimmed(columnf), where = trimmed(wheref);
  if (!dbiIdentifier(table, true) || !dbiIdentifier(column, false)) {
    refuseName();
    status = -1;
    return;
  }
  // The word "where" is always added, so the caller has to supply a condition. On failure the id
  // keeps its old value.
  CsaResult r = open(database, "select " + column + " from " + table + " where " + where);
  if (r.status < 0) {
    nonftlC(r.message);
    status = -1;
    return;
  }
  id = r.status;
  status = 0;
}

// Clears the value first, so a null, the end of the rows and a failure all give 0; the status
// separates the last two from a row. The text is written for types 9 and 10 only and otherwise
// keeps what the caller had in it.
void DBIVGT(double& value, const int32_t& id, int32_t& status, Text text) {
  value = 0;
  CsaResult r = dbi_inextC(id);
  if (r.status < 0) {
    nonftlC(r.message);
    status = r.status;
    return;
  }
  if (r.status == 100) {
    status = 100;
    return;
  }
  status = 0;
  CsaColumnView col;
  if (!dbiColumn(id, 0, col)) return;
  unsigned char* seg = dbiSegment();
  std::size_t row = static_cast<std::size_t>(std::max(dbiCurrentRow(id), 0));
  // Null flags are 16-bit words, one per row, and a negative flag means null. They are looked at
  // only where the type is negative.
  if (col.type < 0 && csa::get16(seg, col.nulls + 2 * row) < 0) return;
  int t = std::abs(col.type);
  if (t == 1) std::memcpy(&value, seg + col.buffer + col.stride * row, 8);
  else if (t >= 2 && t <= 6) std::memcpy(&value, seg + col.buffer + 8 * row, 8);
  else if (t == 7 || t == 8 || t == 17) value = static_cast<double>(dbiInteger(col, row));
  else if (t == 9 || t == 10) Field::set(text, csa::getText(seg, col.buffer + col.stride * row, col.stride));
  else informC("Unknown data type");
}
