#include "dbms/keyed.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dbms/stmtarea.h"
#include "dbms/stmttext.h"
#include "platform/dbserver/protocol.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {
struct KeyedCursor {
  int32_t key[5] = {};
  int32_t mode = 0;
  std::vector<int32_t> columns;
  int32_t blobColumns = 0;
  std::string keyName, table, database, where;
};
KeyedCursor gKeyed[csa::kAreas];
void resetKeyed() {
  for (auto& k : gKeyed) k = KeyedCursor();
}
GAV_REGISTER_RESET("dbmskeyed", resetKeyed);

std::string text(CText f, std::size_t max) {
  std::string s(Field::view(f).substr(0, max));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}
bool okId(int32_t id) { return id >= 0 && id < csa::kAreas; }
bool isText(int t) { return t == 9 || t == 10 || (t >= 12 && t <= 16); }
bool isBlob(int t) { return t == 12 || t == 13; }
}  // namespace

bool dbiIdentifier(const std::string& name, bool dotted) {
  if (name.empty() || name.size() > 128) return false;
  int dots = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '.' && dotted && i > 0 && i + 1 < name.size()) {
      if (++dots > 1) return false;
      continue;
    }
    if (!std::isalnum(c) && c != '_' && c != '$' && c != '#' && c != '@') return false;
  }
  return true;
}

CsaResult dbi_ibindC(int32_t area, int32_t kind, char* key) {
  dbi_iupperC(key);
  int32_t n = dbiColumnCount(area, true);
  for (int32_t c = 0; c < n; ++c) {
    CsaColumnView col;
    if (!dbiColumn(area, c, col)) break;
    std::string name = col.name;
    dbi_iupperC(name.data());
    if (name != key) continue;
    int t = std::abs(col.type);
    bool fits = t == 1 ? kind == 1 : isText(t) ? kind == 2 : kind != 2;
    return fits ? csaResult(0, "%s", "") : csaResult(-1, "Parameter column type mismatch");
  }
  return csaResult(-1, "Parameter column does not exist");
}

void DBICOP(int32_t& id, CText database, CText tablef, CText keyf, const int32_t& kind, const int32_t& mode,
            CText where, int32_t& status) {
  id = 0;
  std::string table = text(tablef, 128), key = text(keyf, 32);
  // Names go into the statement: only identifiers are taken.
  if (!dbiIdentifier(table, true) || !dbiIdentifier(key, false)) {
    nonftlC("Table or column name refused: not a plain name");
    status = -3;
    return;
  }
  char db[33];
  std::snprintf(db, sizeof db, "%s", text(database, 32).c_str());
  std::string sql = "select * from " + table + " where " + key + " = ?" + key;
  CsaResult r = dbi_openC(db, sql.c_str());
  if (r.status == -3) {
    // SQLite refuses a missing key column when it prepares the select, not when it is bound:
    // the table read without a condition tells a missing or unsuitable key column (-5).
    char probeDb[33];
    std::snprintf(probeDb, sizeof probeDb, "%s", db);
    CsaResult probe = dbi_openC(probeDb, ("select * from " + table).c_str());
    if (probe.status >= 0) {
      char k[33];
      std::snprintf(k, sizeof k, "%s", key.c_str());
      bool bound = dbi_ibindC(probe.status, kind, k).status == 0;
      dbi_icloseC(probe.status);
      if (!bound) {
        status = -5;
        return;
      }
    }
  }
  if (r.status < 0) {
    if (r.status == -1 || r.status == -3) nonftlC(r.message);
    status = r.status == -1 || r.status == -3 ? -3 : -8;
    return;
  }
  int32_t area = r.status;
  char k[33];
  std::snprintf(k, sizeof k, "%s", key.c_str());
  if (dbi_ibindC(area, kind, k).status != 0) {
    dbi_icloseC(area);
    status = -5;
    return;
  }
  if (mode == 2) {
    std::string upd = sql + " for update of ";
    int32_t n = dbiColumnCount(area, true);
    for (int32_t c = 0; c < n; ++c) {
      CsaColumnView col;
      if (dbiColumn(area, c, col)) upd += col.name + ",";
    }
    if (upd.back() == ',') upd.pop_back();
    dbi_icloseC(area);
    r = dbi_openC(db, upd.c_str());
    if (r.status < 0) {
      nonftlC(r.message);
      status = -3;
      return;
    }
    area = r.status;
  }
  KeyedCursor& kc = gKeyed[area];
  kc = KeyedCursor();
  int32_t n = dbiColumnCount(area, true);
  for (int32_t c = 0; c < n; ++c) {
    char name[32];
    int32_t d[5];
    if (dbi_idescC(area, c, name, d).status != 0) continue;
    if (std::string(name) == k) {
      std::memcpy(kc.key, d, sizeof d);
      break;
    }
  }
  kc.mode = mode;
  kc.keyName = k;
  kc.table = table;
  kc.database = db;
  kc.where = text(where, 323);
  kc.columns = {kc.key[0]};
  id = area;
  status = 0;
}

void DBICCL(const int32_t& id, CText namef, std::span<int32_t> words, int32_t& status) {
  status = -1;
  if (!okId(id)) return;
  std::string want(Field::view(namef));
  while (!want.empty() && want.back() == ' ') want.pop_back();
  int32_t n = dbiColumnCount(id, true);
  for (int32_t c = 0; c < n; ++c) {
    char name[32];
    int32_t d[5];
    CsaResult r = dbi_idescC(id, c, name, d);
    if (r.status != 0) {
      nonftlC(r.message);
      return;
    }
    if (want != name) continue;
    for (std::size_t i = 0; i < 5 && i < words.size(); ++i) words[i] = d[i];
    CsaColumnView col;
    if (dbiColumn(id, c, col) && isBlob(std::abs(col.type))) gKeyed[id].blobColumns = 1;
    if (c != gKeyed[id].key[0]) gKeyed[id].columns.push_back(c);
    status = 0;
    return;
  }
  nonftlC("Column name not found");
}

void DBICQO(const int32_t& id, const int32_t& option, Text out, int32_t& status) {
  status = 0;
  if (option == 1) return Field::set(out, dbiNotAtEnd(id) ? ".TRUE." : ".FALSE.");
  if (option == 2) return Field::set(out, std::to_string(dbiColumnCount(id, true)));
  informC("Undefined Option");
  status = -1;
}

void DBICFT(const double& key, const int32_t& id, int32_t& status, CText textKey) {
  if (!okId(id) || !dbiValid(id)) {
    nonftlC("Scan cursor is no longer valid.");
    status = -1;
    return;
  }
  CsaColumnView p;
  if (!dbiParamColumn(id, 0, p)) {
    status = -1;
    return;
  }
  unsigned char* seg = dbiSegment();
  int t = std::abs(p.type);
  if (t == 1 || (t >= 2 && t <= 6)) std::memcpy(seg + p.buffer, &key, 8);
  else if (t == 7 || t == 8 || t == 17) {
    double v = std::trunc(key);
    csa::put32(seg, p.buffer, std::isfinite(v) && std::fabs(v) < 2147483648.0 ? static_cast<int32_t>(v) : 0);
  } else if (isText(t)) {
    csa::putText(seg, p.buffer, 256, text(textKey, 255));
  } else {
    nonftlC("Unknown data type");
    status = -2;
    return;
  }
  csa::put16(seg, p.nulls, 0);  // the key is a value
  CsaResult r = dbi_irefetchC(id);
  if (r.status < 0) nonftlC(r.message);
  status = r.status;
}

void DBICNX(const int32_t& id, int32_t& status) {
  CsaResult r = dbi_inextC(id);
  if (r.status < 0) {
    nonftlC(r.message);
    status = -2;
  } else {
    status = r.status == 100 ? -10 : 0;
  }
}

void DBICWR(const int32_t& id, int32_t& status) {
  CsaResult r = dbi_iwriteC(id);
  if (r.status < 0) nonftlC(r.message);
  status = r.status < 0 ? -1 : 0;
}

void DBICDL(const int32_t& id, int32_t& status) {
  CsaResult r = dbi_idelrowC(id);
  if (r.status < 0) nonftlC(r.message);
  status = r.status < 0 ? -1 : 0;
}

void DBICAD(const int32_t& id, const double& key, CText textKey, int32_t& status) {
  CsaResult r = dbi_inewrowC(id);
  if (r.status < 0) {
    nonftlC(r.message);
    status = -1;
    return;
  }
  DBICPV(key, id, okId(id) ? gKeyed[id].key[0] : 0, status, textKey);
  status = status >= 0 ? 0 : -1;
}

void dbi_igetvalC(int32_t id, int32_t column, double& value, int32_t& status, std::string& out) {
  status = 0;
  out.assign(1, ' ');
  if (!okId(id) || !dbiNotAtEnd(id)) return;
  CsaColumnView col;
  if (!dbiColumn(id, column, col)) {
    nonftlC("Unknown data type");
    status = -1;
    return;
  }
  int32_t row = dbiCurrentRow(id);
  unsigned char* seg = dbiSegment();
  int t = std::abs(col.type);
  if (isBlob(t)) {
    CsaResult r = dbi_igetblobC(id);
    if (r.status != 0 && r.status != 100) {
      nonftlC(r.message);
      status = -1;
      return;
    }
  }
  if (col.type < 0 && csa::get16(seg, col.nulls + 2 * static_cast<std::size_t>(row)) < 0) return;
  std::size_t at = col.buffer + col.stride * static_cast<std::size_t>(row);
  if (t == 1 || (t >= 2 && t <= 6)) std::memcpy(&value, seg + at, 8);
  else if (t == 7 || t == 8 || t == 17) value = csa::get32(seg, at);
  else if (isText(t)) out = csa::getText(seg, at, col.stride);
  else {
    nonftlC("Unknown data type");
    status = -1;
  }
}

void DBICGV(double& value, const int32_t& id, const int32_t& column, int32_t& status, Text out) {
  std::string t;
  dbi_igetvalC(id, column, value, status, t);
  Field::set(out, t);
}

void DBICPV(const double& value, const int32_t& id, const int32_t& column, int32_t& status, CText textf) {
  status = 0;
  CsaColumnView col;
  if (!okId(id) || !dbiValid(id) || !dbiRowDefined(id) || !dbiColumn(id, column, col)) {
    status = -1;
    return;
  }
  int32_t row = dbiCurrentRow(id);
  unsigned char* seg = dbiSegment();
  if (col.type < 0) csa::put16(seg, col.nulls + 2 * static_cast<std::size_t>(row), 0);
  std::size_t at = col.buffer + col.stride * static_cast<std::size_t>(row);
  int t = std::abs(col.type);
  std::string s(Field::view(textf));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (t == 1 || (t >= 2 && t <= 6)) {
    std::memcpy(seg + at, &value, 8);
  } else if (t == 7 || t == 8 || t == 17) {
    double v = std::trunc(value);
    csa::put32(seg, at, std::isfinite(v) && std::fabs(v) < 2147483648.0 ? static_cast<int32_t>(v) : 0);
  } else if (isBlob(t)) {
    if (col.stride > 0 && s.size() >= col.stride) s.resize(col.stride - 1);
    CsaResult r = dbi_isetblobC(id, column, row, s.c_str());
    if (r.status < 0) {
      nonftlC(r.message);
      status = -1;
      return;
    }
  } else if (isText(t)) {
    csa::putText(seg, at, col.stride, s);
  } else {
    nonftlC("Unknown data type");
    status = -1;
    return;
  }
  dbiRecord(id).pending = 1;
}

void DBICEN(const int32_t& id) {
  if (okId(id)) dbi_icloseC(id);
}
