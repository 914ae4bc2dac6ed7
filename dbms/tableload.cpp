#include "dbms/tableload.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dbms/stmtarea.h"
#include "dbms/stmttext.h"
#include "platform/dbserver/protocol.h"
#include "platform/dbserver/sqlname.h"
#include "platform/gvbase/datetext.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {
struct Definition {
  std::string create, insert, values;
  bool tooLong = false;  // a column or clause would have passed the largest text
  std::string badName;   // a table or column name that would change the statement
};
Definition gDef;
int32_t gInsertChannel[csa::kAreas];
bool gLoadFailed[csa::kAreas];
// A load begun under autocommit (DBITCR switched it on) is its own transaction, which DBITLE
// commits; a load without it is part of the caller's transaction, which DBITLE leaves open.
bool gAutocommit[csa::kChannels];
bool gLoadCommits[csa::kAreas];
// The insert block of each load as checked when its insert was prepared: its columns and the
// rows its buffers hold. The server lays the block out once, at the prepare.
std::vector<CsaColumnView> gInsertCols[csa::kAreas];
int32_t gInsertCapacity[csa::kAreas];
void resetLoad() {
  gDef = Definition();
  for (int a = 0; a < csa::kAreas; ++a) gInsertChannel[a] = -1, gLoadFailed[a] = false, gLoadCommits[a] = true;
  for (bool& b : gAutocommit) b = false;
}
GAV_REGISTER_RESET("dbmstableload", resetLoad);

std::string text(CText f, std::size_t max) {
  std::string s(Field::view(f).substr(0, max));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void informText(const char* m) {
  if (m && *m) informC(m);
}

// Appends to one of the texts unless that would pass the largest text.
void append(std::string& to, const std::string& s) {
  if (to.size() + s.size() > kDefinitionText) gDef.tooLong = true;
  else to += s;
}

// A table or column name goes into the statement text as it is, so it may hold only name
// characters (and, for a table, one inner dot before the owner's table): a quote, blank or
// semicolon in a name from a table definition would otherwise change what the statement does.
bool quotedName(const std::string& name) {
  if (name.size() < 3 || name.size() > 130 || name.front() != '"' || name.back() != '"') return false;
  for (std::size_t i = 1; i + 1 < name.size(); ++i)
    if (name[i] == '"' && name[++i] != '"') return false;  // an inner quote only doubled
  return true;
}

bool plainName(const std::string& name, bool dotted) {
  // A table name quoted as SQL quotes an identifier is taken as one name, whatever it holds.
  if (dotted && quotedName(name)) return true;
  if (name.empty() || name.size() > 128) return false;
  int dots = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '.' && dotted && i > 0 && i + 1 < name.size() && ++dots == 1) continue;
    if (c < 0x80 && !std::isalnum(c) && c != '_' && c != '$' && c != '#' && c != '@') return false;
  }
  return true;
}

std::string columnName(const std::string& item, const std::string& dbms) {
  if (!dbms.empty() && dbms != item) return dbms;
  std::string n = item;
  for (char& c : n) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80 && !std::isalnum(u) && c != '$' && c != '#' && c != '@' && c != '_') c = '_';
  }
  return n;
}

std::string clauseOf(const std::string& col, int32_t type, int32_t width, int32_t decimals,
                     const std::string& typeText, const std::string& extra) {
  char b[1024];
  if (!typeText.empty()) {
    std::string folded = typeText;
    dbi_ilowerC(folded.data());
    bool iso = folded == "isodatetime" || folded == "isotime";
    if (iso)
      std::snprintf(b, sizeof b, extra.empty() ? "%s %s(%d)," : "%s %s(%d) %s,", col.c_str(), typeText.c_str(), width,
                    extra.c_str());
    else
      std::snprintf(b, sizeof b, extra.empty() ? "%s %s," : "%s %s %s,", col.c_str(), typeText.c_str(), extra.c_str());
    return b;
  }
  switch (type) {
    case 1: std::snprintf(b, sizeof b, "%s date,", col.c_str()); break;
    case 2: std::snprintf(b, sizeof b, "%s char(%d),", col.c_str(), width); break;
    // Ten digits and more may pass 32 bits: such an item is a bigint, which travels whole.
    case 3: std::snprintf(b, sizeof b, width > 9 ? "%s bigint," : width > 4 ? "%s integer," : "%s smallint,", col.c_str()); break;
    case 4: std::snprintf(b, sizeof b, "%s decimal(%d,%d),", col.c_str(), decimals != 0 ? width - 1 : width, decimals); break;
    case 5: std::snprintf(b, sizeof b, width == 2 ? "%s smallint," : "%s integer,", col.c_str()); break;
    case 6: std::snprintf(b, sizeof b, width == 4 ? "%s smallfloat," : "%s double precision,", col.c_str()); break;
    // An item type outside 1-6 without a type text: kept as text of its width.
    default: std::snprintf(b, sizeof b, "%s char(%d),", col.c_str(), width > 0 ? width : 1); break;
  }
  return b;
}

// Runs one statement in a fresh area on the database's channel, freed whatever the outcome.
CsaResult runOn(int32_t channel, const char* statement) {
  CsaResult a = dbi_iallocC();
  if (a.status < 0) return a;
  CsaResult r = dbi_iexecC(channel, a.status, statement);
  dbi_ifreeC(a.status);
  return r;
}

int32_t channelOf(CText database, CsaResult& r) {
  char name[33];
  std::snprintf(name, sizeof name, "%s", text(database, 32).c_str());
  int32_t ch = CsaFindChannel(name);
  if (ch < 0) r = csaResult(-1, "Execute FAILED - No such database name");
  return ch;
}

bool loadArea(int32_t id) { return id >= 0 && id < csa::kAreas && gInsertChannel[id] >= 0; }

// Stores text into a row buffer of the given stride, cut to stride - 1 with the message.
void storeText(unsigned char* at, std::size_t stride, std::string_view t, const char* cutMessage) {
  std::size_t n = t.size();
  if (n >= stride) {
    n = stride - 1;
    informC(cutMessage);
  }
  std::memcpy(at, t.data(), n);
  at[n] = '\0';
}

// The column of the insert block and the address of row r's value, or false with the reason.
bool insertSlot(int32_t id, int32_t column, const CsaColumnView*& col, int32_t& row, std::string& why) {
  if (!loadArea(id) || column < 0 || static_cast<std::size_t>(column) >= gInsertCols[id].size()) {
    why = "Invalid insert column " + std::to_string(column + 1) + " (Iencode)";
    return false;
  }
  col = &gInsertCols[id][static_cast<std::size_t>(column)];
  row = dbiInsertCount(id);
  if (row < 0 || row >= gInsertCapacity[id]) {
    why = "Insert row " + std::to_string(row) + " outside the insert buffers (Iencode)";
    return false;
  }
  return true;
}

// A table name as the statements write it: quoted as an identifier (a reserved word or a name
// with "#", "@" or "$" stays one name), unless it is quoted already or names an owner's table
// ("OWNER.TABLE", written as given).
std::string tableIdentifier(const std::string& t) {
  if (t.empty() || t.front() == '"' || t.find('.') != std::string::npos) return t;
  return sqlname::identifier(t);
}

// A column's parameter in the values text: "?NAME" for a name of letters, digits and "_",
// else the name quoted ("?\"$X#Y@Z\""), which the server reads as one name.
std::string parameterOf(const std::string& col) {
  bool plain = !col.empty() && (std::isalpha(static_cast<unsigned char>(col[0])) || col[0] == '_');
  for (char c : col) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  return "?" + (plain ? col : sqlname::identifier(col));
}

// A table name: its first 32 characters, or a quoted name whole (up to 130 characters with
// its quotes, so that every TABLO name fits quoted).
std::string tableText(CText table, std::size_t max) {
  std::string t = text(table, 130);
  return !t.empty() && t.front() == '"' ? t : t.substr(0, std::min(t.size(), max));
}
}  // namespace

const char* dbiCreateText() { return gDef.create.c_str(); }
const char* dbiInsertText() { return gDef.insert.c_str(); }

void DBITBG(CText table) {
  std::string t = tableText(table, 32);
  gDef = Definition();
  if (!plainName(t, true)) gDef.badName = t;
  gDef.create = "create table " + tableIdentifier(t) + " (";
  gDef.insert = "insert into  " + tableIdentifier(t) + " (";
  gDef.values = " values(";
}

void DBITCO(CText item, const int32_t& type, const int32_t& width, const int32_t& decimals, CText dbmsName,
            CText typeText, CText extra) {
  std::string col = columnName(text(item, 32), text(dbmsName, 32));
  if (!plainName(col, false) && gDef.badName.empty()) gDef.badName = col;
  append(gDef.create, clauseOf(sqlname::identifier(col), type, width, decimals, text(typeText, 32), text(extra, 320)));
  append(gDef.insert, sqlname::identifier(col) + ",");
  append(gDef.values, parameterOf(col) + ",");
}

void DBITEN(CText storage) {
  for (std::string* t : {&gDef.create, &gDef.insert, &gDef.values})
    if (!t->empty()) t->back() = ')';
  std::string clause = text(storage, 1023);
  if (!clause.empty()) {
    // The clause is one quoted text: inner quotes are doubled so it cannot end the quote.
    std::string q;
    for (char c : clause) q += c == '\'' ? std::string("''") : std::string(1, c);
    append(gDef.create, " '" + q + "'");
  }
  append(gDef.insert, gDef.values);
}

void DBITCR(CText database, int32_t& status) {
  CsaResult r;
  int32_t ch = channelOf(database, r);
  if (ch >= 0 && !gDef.badName.empty()) r = csaResult(-1, "Invalid table or column name: %s", gDef.badName.c_str());
  else if (ch >= 0 && gDef.tooLong) r = csaResult(-1, "Table definition is longer than %zu characters", kDefinitionText);
  else if (ch >= 0) {
    r = runOn(ch, "[#autocommit on]");
    if (r.status >= 0 && ch < csa::kChannels) gAutocommit[ch] = true;
    if (r.status >= 0) r = runOn(ch, gDef.create.c_str());
  }
  status = r.status < 0 ? r.status : 0;
  if (status < 0) informText(r.message);
}

void DBITDR(CText database, CText table) {
  CsaResult r;
  int32_t ch = channelOf(database, r);
  if (ch >= 0 && !plainName(tableText(table, 128), true)) {
    r = csaResult(-1, "Invalid table name: %s", tableText(table, 128).c_str());
  } else if (ch >= 0) {
    std::string drop = "[drop table " + tableIdentifier(tableText(table, 128)) + "]";
    r = runOn(ch, drop.c_str());
    if (r.status >= 0) r = runOn(ch, "[#autocommit off]");
    if (r.status >= 0 && ch < csa::kChannels) gAutocommit[ch] = false;
  }
  if (r.status < 0) informText(r.message);
}

void DBITIP(int32_t& id, CText database, int32_t& status) {
  id = 0;
  CsaResult r;
  int32_t ch = channelOf(database, r);
  if (ch >= 0 && !gDef.badName.empty()) {
    r = csaResult(-1, "Invalid table or column name: %s", gDef.badName.c_str());
  } else if (ch >= 0 && gDef.tooLong) {
    r = csaResult(-1, "Table definition is longer than %zu characters", kDefinitionText);
  } else if (ch >= 0) {
    r = dbi_iallocC();
    if (r.status >= 0) {
      int32_t area = r.status;
      r = dbi_iexecC(ch, area, gDef.insert.c_str());
      if (r.status < 0 || dbiInsertCapacity(area) < 1) {
        if (r.status >= 0) r = csaResult(-1, "The server gave no insert buffers");
        dbi_ifreeC(area);
      } else {
        dbiSetInsertRows(area, 0, 0);
        gInsertCols[area].clear();
        for (int32_t c = 0, n = dbiInsertColumnCount(area); c < n; ++c) {
          CsaColumnView v;
          if (dbiInsertColumn(area, c, v)) gInsertCols[area].push_back(v);
        }
        gInsertCapacity[area] = dbiInsertCapacity(area);
        gInsertChannel[area] = ch;
        gLoadFailed[area] = false;
        gLoadCommits[area] = ch < csa::kChannels && gAutocommit[ch];
        id = area;
        status = 0;
        return;
      }
    }
  }
  informText(r.message);
  status = -1;
}

namespace {
// Iencode's work: false with the reason (the result is made only for a failure, as a load
// encodes every value of every row through here).
bool encodeValue(int32_t id, int32_t column, std::span<const int32_t> item, double value, std::string_view t,
                 std::string& why) {
  const CsaColumnView* cp = nullptr;
  int32_t row = 0;
  if (!insertSlot(id, column, cp, row, why)) return false;
  const CsaColumnView& col = *cp;
  unsigned char* seg = dbiSegment();
  int code = col.type;
  if (code < 0) {
    code = -code;
    csa::put16(seg, col.nulls + 2 * static_cast<std::size_t>(row), 0);
  }
  int32_t itemType = item.size() > 2 ? item[2] : 0, decimals = item.size() > 3 ? item[3] : -1;
  unsigned char* at = seg + col.buffer + col.stride * static_cast<std::size_t>(row);
  char b[400];
  switch (code) {
    case 1: std::memcpy(at, &value, 8); break;
    case 2: case 3: case 4: case 5: case 6:
      std::memcpy(seg + col.buffer + 8 * static_cast<std::size_t>(row), &value, 8);
      break;
    case 7: case 8: case 17: {
      // A value the column cannot hold is refused, and the load with it, rather than stored
      // as another number.
      double v = std::trunc(value);
      if (col.stride == 8) {
        if (!std::isfinite(v) || v < -9223372036854775808.0 || v >= 9223372036854775808.0) {
          gLoadFailed[id] = true;
          std::snprintf(b, sizeof b, "Value %.0f does not fit the integer column %d (Iencode)", value, column + 1);
          why = b;
          return false;
        }
        int64_t i = static_cast<int64_t>(v);
        std::memcpy(seg + col.buffer + 8 * static_cast<std::size_t>(row), &i, 8);
        break;
      }
      if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) {
        gLoadFailed[id] = true;
        std::snprintf(b, sizeof b, "Value %.0f does not fit the 4-byte integer column %d (Iencode)", value, column + 1);
        why = b;
        return false;
      }
      csa::put32(seg, col.buffer + 4 * static_cast<std::size_t>(row), static_cast<int32_t>(v));
      break;
    }
    case 9: case 10: {
      std::string_view s;
      if (itemType == 2) {
        s = t;
      } else if (itemType == 1) {
        char fmt[8];
        mesrdfC(fmt, sizeof fmt);
        if (fmt[0] && dtechrC(value, fmt, 11, b, sizeof b) == 0) s = b;
      } else if (itemType == 3 || itemType == 4) {
        int32_t w;
        std::memcpy(&w, &value, 4);
        std::snprintf(b, sizeof b, "%-d", w);
        s = b;
      } else {
        std::snprintf(b, sizeof b, "%-.*f", std::max(decimals, 0), value);
        s = b;
      }
      storeText(at, col.stride, s, "Input String - truncated");
      break;
    }
    case 12: case 13: case 15: storeText(at, col.stride, t, "Input String - truncated"); break;
    case 14: case 16: {
      std::string s(t);
      if (itemType == 1) s = dtechrC(value, "YMD-- ", 10, b, sizeof b) == 0 ? std::string(b) : std::string();
      storeText(at, col.stride, s, "Input date string truncated");
      break;
    }
    default:
      why = "Unknown data type code: " + std::to_string(code) + " (Iencode)";
      return false;
  }
  return true;
}

// A field's text without its trailing blanks, in place.
std::string_view trimmedView(CText f) {
  std::string_view v = Field::view(f);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}
}  // namespace

CsaResult Iencode(int32_t id, int32_t column, std::span<const int32_t> item, double value, const char* txt) {
  std::string why;
  if (!encodeValue(id, column, item, value, txt ? std::string_view(txt) : std::string_view(), why))
    return csaResult(-1, "%s", why.c_str());
  return csaResult(0, "%s", "");
}

CsaResult Iencode_SQL(int32_t id, int32_t column, int32_t length, int32_t, const void* value, const int16_t* indicator) {
  if (!value) return csaResult(-1, "Invalid sqldata pointer (Iencode_SQL).");
  const CsaColumnView* cp = nullptr;
  int32_t row = 0;
  std::string why;
  if (!insertSlot(id, column, cp, row, why)) return csaResult(-1, "%s", why.c_str());
  const CsaColumnView& col = *cp;
  unsigned char* seg = dbiSegment();
  int16_t ind = length < 0 && indicator ? *indicator : 0;
  int code = col.type;
  if (code < 0) {
    code = -code;
    csa::put16(seg, col.nulls + 2 * static_cast<std::size_t>(row), ind);
  }
  unsigned char* at = seg + col.buffer + col.stride * static_cast<std::size_t>(row);
  switch (code) {
    case 1: std::memcpy(at, value, 8); break;
    case 2: case 3: case 4: case 5: case 6: std::memcpy(seg + col.buffer + 8 * static_cast<std::size_t>(row), value, 8); break;
    case 7: case 8: case 17: std::memcpy(seg + col.buffer + 4 * static_cast<std::size_t>(row), value, 4); break;
    case 9: case 10: case 12: case 13: case 15:
      storeText(at, col.stride, static_cast<const char*>(value), "Input String - truncated");
      break;
    case 14: case 16: storeText(at, col.stride, static_cast<const char*>(value), "Input date string truncated"); break;
    default: return csaResult(-1, "Unknown data type code: %d (Iencode_SQL)", code);
  }
  return csaResult(0, "%s", "");
}

void DBITIV(const int32_t& id, const int32_t& column, std::span<const int32_t> item, const double& value, CText txt) {
  // The whole text: one longer than its column is cut there, with the message.
  std::string why;
  if (!encodeValue(id, column - 1, item, value, trimmedView(txt), why)) informC(why.c_str());
}

void DBITIX(const int32_t& id, int32_t& status) {
  status = 0;
  if (!loadArea(id)) {
    status = -1;
    return;
  }
  int32_t n = dbiInsertCount(id) + 1;
  dbiSetInsertRows(id, 0, n);
  // A value of the load was refused: the load fails (DBITLE rolls it back).
  if (gLoadFailed[id]) status = -1;
  if (n < dbiInsertCapacity(id)) return;
  CsaResult r = dbi_iinsertC(id);
  dbiSetInsertRows(id, 0, 0);
  if (r.status != 0) {
    informText(r.message);
    gLoadFailed[id] = true;
    status = -1;
  }
}

void DBITLE(const int32_t& id, int32_t& status) {
  status = -1;
  if (!loadArea(id)) return;
  int32_t ch = gInsertChannel[id];
  CsaResult first = csaResult(0, "%s", "");
  if (dbiInsertCount(id) > 0) {
    first = dbi_iinsertC(id);
    dbiSetInsertRows(id, 0, 0);
    if (first.status != 0) gLoadFailed[id] = true;
  }
  // The insert ends on the server: one that still takes the rows in (a COPY) says here whether
  // they all went in.
  if (CsaResult ended = dbi_iendC(id); ended.status < 0) {
    if (first.status == 0) first = ended;
    gLoadFailed[id] = true;
  }
  // A load that lost a batch is rolled back whole: a partial table is never committed. A load
  // in the caller's transaction leaves the end of it to the caller (whose failure, or the
  // failed run's end, rolls it back).
  bool failed = gLoadFailed[id];
  bool own = gLoadCommits[id];
  CsaResult second = own ? dbi_iexecC(ch, id, failed ? "rollback work" : "commit work") : csaResult(0, "%s", "");
  dbi_ifreeC(id);
  gInsertChannel[id] = -1;
  gLoadFailed[id] = false;
  gLoadCommits[id] = true;
  CsaResult third = own ? runOn(ch, "[#autocommit off]") : csaResult(0, "%s", "");
  if (own && ch < csa::kChannels) gAutocommit[ch] = false;
  const CsaResult& r = second.status < 0 ? second : third.status < 0 ? third : first.status != 0 ? first : third;
  if (r.status != 0) informText(r.message);
  status = r.status != 0 || failed ? -1 : 0;
}

int32_t DBIDRP(CText database, CText table, int32_t& status) {
  char name[33];
  std::snprintf(name, sizeof name, "%s", text(database, 32).c_str());
  if (!plainName(tableText(table, 128), true)) {
    CsaResult bad = csaResult(-1, "Invalid table name: %s", tableText(table, 128).c_str());
    nonftlC(bad.message);
    status = -1;
    return status;
  }
  std::string drop = "[drop table " + tableIdentifier(tableText(table, 128)) + "]";
  CsaResult r = dbi_openC(name, drop.c_str());
  if (r.status < 0) {
    nonftlC(r.message);
    status = -1;
  } else {
    dbi_icloseC(r.status);
    status = 0;
  }
  return status;
}
