/*
 * Reads and changes table rows by the value of one key column, either through a database statement
 * or from a hash table of cached rows. DBICOP opens the cursor and DBICCL adds columns; DBICFT and
 * DBICNX then move, and DBICGV and DBICPV get and put values. For a cache, DBICCH must lay out the
 * row before DBICRG opens a new statement, fills the table and exchanges the caller's id. Cursor
 * state sits in gKeyed under the statement area's index. Fills of kind 3 and 4 also collect values
 * in gSelection, which later fills of kind 1 and 3 use as a filter.
 */
#include "dbms/keyed.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dbms/stmtarea.h"
#include "dbms/stmttext.h"
#include "platform/dbserver/protocol.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/hashtab.h"
#include "platform/gvbase/htable.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/scratch.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/strcase.h"

namespace {
// State kept beside one statement area. Two kinds must not be mixed up: cacheKind is the layout
// chosen in DBICCH, while the kind given to DBICRG decides how rows are filtered and whether
// values are collected.
struct KeyedCursor {
  int32_t key[5] = {};
  int32_t mode = 0;
  // Column numbers as the caller knows them, the key first and then those named through DBICCL in
  // call order. They keep these numbers even after a kind 3 range has opened a statement with
  // fewer columns.
  std::vector<int32_t> columns;
  int32_t blobColumns = 0;
  std::string keyName, table, database, where;
  // Row cache of a key range.
  struct Slot {
    // Kind 0 marks a column that is not cached.
    int32_t width = 0, offset = 0, kind = 0;  // kind 1 number (8 bytes), 2 text
  };
  int32_t cacheKind = 0, rowLength = 0, rowCount = 0, keyLength = 0;
  std::vector<Slot> slots;
  std::vector<int32_t> list;  // the cached columns of kind 3, in order
  // The flag cached is set only after a complete fill and switches DBICFT, DBICNX and DBICGV over
  // to the cache. While blobReadable is 0, dbi_igetvalC passes over blob columns.
  int32_t cached = 0, blobReadable = 1;
  // Handle of the open hash table, or -1 for none. The entry owns it, so it must be closed before
  // the entry is overwritten.
  int32_t cacheTable = -1;
  std::vector<char> cacheRow;
  // Scratch space in bytes, measured at open and reduced by DBICCH; negative when it could not be
  // found out or does not suffice.
  long long budget = 0;
};
// The process's selection table: key values collected by a range of kind 3 or 4.
struct Selection {
  // A table of -1 means that nothing is collected, which the range code takes as "no filter". The
  // low and high members hold the smallest and largest value and become the bounds of the next
  // range.
  int32_t table = -1, length = 0;
  bool text = false;
  std::string low, high;
  double lowN = 0, highN = 0;
};
Selection gSelection;
KeyedCursor gKeyed[csa::kAreas];
void resetKeyed() {
  for (auto& k : gKeyed) {
    // Tables are closed first because the assignment below would lose their handles.
    if (k.cacheTable >= 0) htclose(k.cacheTable);
    k = KeyedCursor();
  }
  if (gSelection.table >= 0) htclose(gSelection.table);
  gSelection = Selection();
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
// A scratch name with its own component in lower case; the scratch directory lies under the
// user's TMPDIR and keeps its case.
std::string scratchName() {
  char name[128];
  scrnamC(name, sizeof name);
  return gvLowerName(name);
}
// Bytes the caches of a cursor may use: the free space of the scratch directory.
long long scratchBudget() {
  std::string dir = scratchName();
  std::size_t slash = dir.rfind('/');
  // A name without a slash gives ".", and a file directly under the root gives "/".
  dir = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : dir.substr(0, slash);
  long long kb = kbavailable(dir.c_str());
  return kb < 0 ? -1 : kb * 1024;
}
// Sizes a table for rows × 1.25 records and raises the memory limit when 31 blocks fit.
int32_t openSized(int32_t rows, int32_t mode, int32_t keylen, int32_t reclen, bool probeLimited) {
  // A quarter more places than rows: 1000 rows ask for 1250.
  int32_t n = static_cast<int32_t>(rows * 1.25);
  // Whole kilobytes per block with some to spare. If prime gives 1259 and a record has 100 bytes,
  // 125900 / 31 is 4061, which makes 3 + 2 = 5 kilobytes, so 31 blocks take 158720 bytes.
  long long block = ((static_cast<long long>(prime(n)) * reclen / 31) / 1024 + 2) * 1024;
  long long total = 31 * block;
  if (!probeLimited || total <= 10000000) {
    // The memory is taken only to see whether it can be had and is given back at once. If it
    // cannot, the limit stays as it is and the table is opened all the same.
    if (void* p = std::malloc(static_cast<std::size_t>(total))) {
      std::free(p);
      htlimit(total);
    }
  }
  return htopen(scratchName().c_str(), mode, keylen, reclen, n);
}
void closeSelection() {
  if (gSelection.table >= 0) htclose(gSelection.table);
  gSelection = Selection();
}
// Stores an integer into a column's buffer at `at`: 64 bits where the buffer holds 8 bytes,
// else 32. False, and nothing stored, when the column cannot hold the value.
bool putInteger(unsigned char* seg, std::size_t at, std::size_t stride, double value) {
  double v = std::trunc(value);
  if (stride == 8) {
    // The upper bound is excluded because 2 to the power 63 is exact as a double but one too large
    // for the integer. A NaN or an infinity is stopped by the finite test before the cast, which
    // would be undefined for it.
    if (!std::isfinite(v) || v < -9223372036854775808.0 || v >= 9223372036854775808.0) return false;
    int64_t i = static_cast<int64_t>(v);
    std::memcpy(seg + at, &i, 8);
    return true;
  }
  // Truncation came first, so 2147483647.9 still fits as 2147483647, while 2147483648 does not.
  if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) return false;
  csa::put32(seg, at, static_cast<int32_t>(v));
  return true;
}
// Longer texts are cut at the width and no NUL is added, so cached texts must be read by their
// width.
void padInto(char* at, int32_t width, const std::string& s) {
  std::memset(at, ' ', static_cast<std::size_t>(width));
  std::memcpy(at, s.data(), std::min<std::size_t>(s.size(), static_cast<std::size_t>(width)));
}
}  // namespace

// Names are pasted into statement text, so blanks, quotes and semicolons must not get through.
// With dotted set, one inner dot is allowed: "owner.t" passes, while ".t", "t." and "a.b.c" are
// refused.
bool dbiIdentifier(const std::string& name, bool dotted) {
  if (name.empty() || name.size() > 128) return false;
  int dots = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The cast is needed because isalnum is undefined for negative character values.
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '.' && dotted && i > 0 && i + 1 < name.size()) {
      if (++dots > 1) return false;
      continue;
    }
    if (!std::isalnum(c) && c != '_' && c != '$' && c != '#' && c != '@') return false;
  }
  return true;
}

// Nothing is bound here: the column is looked up by name and its type compared with the kind. Type
// 1 needs kind 1, texts need kind 2 and the remaining types accept anything but 2. The key is
// changed in place, and DBICOP goes on with the changed copy.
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

namespace {
bool keyIsText(int32_t id) {
  CsaColumnView col;
  return dbiColumn(id, gKeyed[id].key[0], col) && isText(std::abs(col.type));
}
// Puts a key at the start of a cache row: a text blank-padded to the key length, a number as
// its 8 bytes.
void putKey(const KeyedCursor& kc, double key, CText textKey, char* row) {
  // Kind 3 slots follow the column list, which starts with the key; in the other layouts the slot
  // number is the column number.
  std::size_t k = kc.cacheKind == 3 ? 0 : static_cast<std::size_t>(kc.key[0]);
  if (k < kc.slots.size() && kc.slots[k].kind == 2)
    padInto(row, kc.keyLength, text(textKey, static_cast<std::size_t>(kc.keyLength)));
  else
    std::memcpy(row, &key, 8);
}
// The cache slot of a column: its place in the column list for kind 3, else its number.
int32_t slotIndex(const KeyedCursor& kc, int32_t id, int32_t column) {
  if (kc.cacheKind != 3) return column >= 0 && column < static_cast<int32_t>(kc.slots.size()) ? column : -1;
  // Returns the place in the list: with columns 4, 1, 7 the caller's column 7 is slot 2. The
  // search stops at the statement's named columns, since list entries behind them have no named
  // column of their own.
  int32_t named = dbiColumnCount(id, true);
  for (std::size_t i = 0; i < kc.columns.size() && static_cast<int32_t>(i) < named; ++i)
    if (kc.columns[i] == column) return static_cast<int32_t>(i);
  return -1;
}
// Slot kind and width of a column: numbers 8 bytes, texts their width less one.
bool slotOf(const CsaColumnView& col, KeyedCursor::Slot& sl) {
  int t = std::abs(col.type);
  if ((t >= 1 && t <= 8) || t == 17) sl = {8, 0, 1};
  else if (isText(t)) sl = {static_cast<int32_t>(col.stride) - 1, 0, 2};
  else return false;
  // A text column whose stride is 1 leaves no width and cannot be cached.
  return sl.width > 0;
}
}  // namespace

// Statuses: -3 for a refused name or a statement that failed with -1 or -3, -5 for a missing or
// unsuitable key column, -8 for other open failures. Only the -3 cases show a message. The id is 0
// after any failure, so the status decides.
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
  // The parameter carries the column's own name, as in "where K = ?K"; DBICFT later puts the key
  // value into it.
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
  // A copy is checked because dbi_ibindC changes the name it is given; the statement text keeps
  // the caller's spelling.
  std::snprintf(k, sizeof k, "%s", key.c_str());
  if (dbi_ibindC(area, kind, k).status != 0) {
    dbi_icloseC(area);
    status = -5;
    return;
  }
  // The update list needs the column names, which are known only once the plain select is open. So
  // the statement is opened twice, the first area being closed before the second open.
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
  // Area numbers are used again, so whatever an earlier cursor left in this entry has to go first.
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
  // The key must stay the first column: a kind 3 select lists the columns in this order, and slot
  // 0 is taken as the key.
  kc.columns = {kc.key[0]};
  kc.budget = scratchBudget();
  id = area;
  status = 0;
}

// Hands back up to five describing words, fewer if the caller's span is shorter, and remembers the
// column for a later cache. The name must match in letter case too.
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
    // The key has been in the list since DBICOP, so naming it again must not add it twice.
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

// On a cached cursor the key is looked up in the hash table; otherwise it goes into the
// statement's parameter and the select is run again. A key that the column cannot hold gives -1
// without asking the database.
void DBICFT(const double& key, const int32_t& id, int32_t& status, CText textKey) {
  if (!okId(id) || !dbiValid(id)) {
    nonftlC("Scan cursor is no longer valid.");
    status = -1;
    return;
  }
  KeyedCursor& kc = gKeyed[id];
  if (kc.cached) {
    if (kc.cacheRow.empty()) kc.cacheRow.assign(static_cast<std::size_t>(kc.rowLength), ' ');
    dbi_iblobcleanC(id);
    putKey(kc, key, textKey, kc.cacheRow.data());
    // The row found replaces cacheRow, from which DBICGV then reads.
    status = htsearch(kc.cacheTable, kc.cacheRow.data(), 2) >= 1 ? 0 : -1;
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
    // A key the column cannot hold is on no row.
    if (!putInteger(seg, p.buffer, p.stride, key)) {
      status = -1;
      return;
    }
  } else if (isText(t)) {
    // The key goes whole: one longer than its column holds is on no row (cut, it could find
    // another).
    std::string k = text(textKey, Field::view(textKey).size());
    // One byte of the stride belongs to the NUL: a stride of 11 takes keys of up to 10 characters.
    if (p.stride == 0 || k.size() >= p.stride) {
      status = -1;
      return;
    }
    csa::putText(seg, p.buffer, p.stride, k);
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
  if (okId(id) && gKeyed[id].cached) {
    KeyedCursor& kc = gKeyed[id];
    if (kc.cacheRow.empty()) kc.cacheRow.assign(static_cast<std::size_t>(kc.rowLength), ' ');
    int32_t r = htsearch(kc.cacheTable, kc.cacheRow.data(), 4);
    // The end of the cache becomes -10, just as 100 from the statement does below, so callers need
    // not know which source they are reading.
    if (r == -2) status = -10;
    else if (r >= 0) status = 0;
    else {
      nonftlC("error fetching record");
      status = -2;
    }
    return;
  }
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

// Starts a new row and stores the key in it through DBICPV. No write is called here, so the other
// columns can be put before DBICWR.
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

// Leaves the value untouched for a null, a text, a passed-over blob or a cursor at its end, with
// status 0, so callers should set it beforehand. The text is a single blank unless a text column
// supplies one.
void dbi_igetvalC(int32_t id, int32_t column, double& value, int32_t& status, std::string& out) {
  status = 0;
  out.assign(1, ' ');
  if (!okId(id) || (!gKeyed[id].cached && !dbiNotAtEnd(id))) return;
  CsaColumnView col;
  if (!dbiColumn(id, column, col)) {
    nonftlC("Unknown data type");
    status = -1;
    return;
  }
  int32_t row = dbiCurrentRow(id);
  unsigned char* seg = dbiSegment();
  int t = std::abs(col.type);
  // Holds during a cache fill: the blob's text stays blank in the cached row, and the blob itself
  // is not fetched for each row.
  if (isBlob(t) && !gKeyed[id].blobReadable) return;
  if (isBlob(t)) {
    CsaResult r = dbi_igetblobC(id);
    // A status of 100 from the blob read is accepted like 0.
    if (r.status != 0 && r.status != 100) {
      nonftlC(r.message);
      status = -1;
      return;
    }
  }
  // Only a negative type has null flags, one 16-bit word per row, and a negative flag means null.
  if (col.type < 0 && csa::get16(seg, col.nulls + 2 * static_cast<std::size_t>(row)) < 0) return;
  std::size_t at = col.buffer + col.stride * static_cast<std::size_t>(row);
  if (t == 1 || (t >= 2 && t <= 6)) std::memcpy(&value, seg + at, 8);
  else if (t == 7 || t == 8 || t == 17) value = static_cast<double>(dbiInteger(col, static_cast<std::size_t>(row)));
  else if (isText(t)) out = csa::getText(seg, at, col.stride);
  else {
    nonftlC("Unknown data type");
    status = -1;
  }
}

void DBICGV(double& value, const int32_t& id, const int32_t& column, int32_t& status, Text out) {
  CsaColumnView col;
  int32_t i = okId(id) && gKeyed[id].cached ? slotIndex(gKeyed[id], id, column) : -1;
  // Blobs are not served from the cache and drop through to the statement below. For kind 3 the
  // column facts are asked by slot, because that statement holds just the selected columns in list
  // order.
  if (okId(id) && gKeyed[id].cached && dbiColumn(id, i < 0 ? column : i, col) && !isBlob(std::abs(col.type))) {
    KeyedCursor& kc = gKeyed[id];
    status = 0;
    // A column that was not cached comes back blank with status 0, and the value is left as it
    // was.
    if (i < 0 || kc.cacheRow.empty() || kc.slots[static_cast<std::size_t>(i)].kind == 0) {
      Field::set(out, " ");
      return;
    }
    const KeyedCursor::Slot& sl = kc.slots[static_cast<std::size_t>(i)];
    const char* at = kc.cacheRow.data() + sl.offset;
    if (sl.kind == 1) {
      std::memcpy(&value, at, 8);
      Field::set(out, " ");
    } else {
      Field::set(out, std::string(at, static_cast<std::size_t>(sl.width)));
    }
    return;
  }
  std::string t;
  dbi_igetvalC(id, column, value, status, t);
  Field::set(out, t);
}

void DBICPV(const double& value, const int32_t& id, const int32_t& column, int32_t& status, CText textf) {
  status = 0;
  CsaColumnView col;
  // A value can only be put into a defined current row, so a fetch or DBICAD has to come first.
  if (!okId(id) || !dbiValid(id) || !dbiRowDefined(id) || !dbiColumn(id, column, col)) {
    status = -1;
    return;
  }
  int32_t row = dbiCurrentRow(id);
  unsigned char* seg = dbiSegment();
  // A put supplies a value, so the row's null flag is taken off; columns with a positive type have
  // none.
  if (col.type < 0) csa::put16(seg, col.nulls + 2 * static_cast<std::size_t>(row), 0);
  std::size_t at = col.buffer + col.stride * static_cast<std::size_t>(row);
  int t = std::abs(col.type);
  std::string s(Field::view(textf));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (t == 1 || (t >= 2 && t <= 6)) {
    std::memcpy(seg + at, &value, 8);
  } else if (t == 7 || t == 8 || t == 17) {
    if (!putInteger(seg, at, col.stride, value)) {
      char b[120];
      std::snprintf(b, sizeof b, "Value %.0f does not fit the integer column %d", value, column + 1);
      nonftlC(b);
      status = -1;
      return;
    }
  } else if (isBlob(t)) {
    // Longer blob texts are cut so that one byte of the stride stays free.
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
  // Reached only when the value was stored; each failure above returns without marking the row.
  dbiRecord(id).pending = 1;
}

void DBICEN(const int32_t& id) {
  if (!okId(id)) return;
  KeyedCursor& kc = gKeyed[id];
  // The handle must be closed before the entry is reset, as the reset sets it back to -1.
  if (kc.cacheTable >= 0) htclose(kc.cacheTable);
  kc = KeyedCursor();
  dbi_icloseC(id);
}

// Only plans the cache: slots, row length, key length and expected rows. The table itself is
// opened and filled by DBICRG.
void DBICCH(const int32_t& id, const int32_t& keyBytes, const int32_t& rows, const int32_t& kind, int32_t& status) {
  status = -1;
  if (!okId(id) || !dbiValid(id)) return;
  KeyedCursor& kc = gKeyed[id];
  // Cursors opened for update are not cached, and a layout is made only once per cursor.
  if (kc.mode == 2 || kc.rowCount != 0 || rows < 1) return;  // a count below 1 would divide by zero
  if (kc.budget < 0) {
    status = -2;
    return;
  }
  int32_t keyLen = keyBytes / rows;
  bool textKey = keyIsText(id);
  (void)keyLen;
  CsaColumnView keyCol;
  KeyedCursor::Slot keySlot;
  if (!dbiColumn(id, kc.key[0], keyCol) || !slotOf(keyCol, keySlot)) {
    status = -2;
    return;
  }
  std::vector<KeyedCursor::Slot> slots;
  int32_t offset = 0;
  std::vector<int32_t> list = kc.columns;
  if (kind > 2) {
    // With a blob wanted, the columns behind the named ones are cached as well; they come after
    // the listed columns.
    if (kc.blobColumns > 0)
      for (int32_t c = dbiColumnCount(id, true); c < dbiColumnCount(id, false); ++c) list.push_back(c);
    for (int32_t c : list) {
      CsaColumnView col;
      KeyedCursor::Slot sl;
      if (!dbiColumn(id, c, col) || !slotOf(col, sl)) {
        status = -2;
        return;
      }
      // Columns lie one behind the other: widths 8, 20 and 8 get offsets 0, 8 and 28, and the row
      // is 36 bytes long.
      sl.offset = offset;
      offset += sl.width;
      slots.push_back(sl);
    }
  } else {
    // The key first (its cached width), then the named columns in column order.
    offset = textKey ? keySlot.width : 8;
    bool all = false;
    // One blob among the named columns makes every column cached, including those behind the named
    // ones.
    for (int32_t c : kc.columns) {
      CsaColumnView col;
      if (dbiColumn(id, c, col) && isBlob(std::abs(col.type))) all = true;
    }
    int32_t count = dbiColumnCount(id, !all);
    // One slot per column, so the column number can serve as index; columns that are not wanted
    // keep kind 0.
    slots.assign(static_cast<std::size_t>(count), KeyedCursor::Slot());
    for (int32_t c = 0; c < count; ++c) {
      bool listed = all || c == kc.key[0] || std::find(kc.columns.begin(), kc.columns.end(), c) != kc.columns.end();
      if (!listed) continue;
      CsaColumnView col;
      KeyedCursor::Slot sl;
      if (!dbiColumn(id, c, col) || !slotOf(col, sl)) {
        status = -2;
        return;
      }
      // The hash table takes the start of the record as its key, so the key sits at offset 0
      // wherever its column stands. With an 8-byte key in column 2 and a 10-character text in
      // column 0, the text starts at 8 and the next column at 18.
      if (c == kc.key[0]) {
        sl.offset = 0;
      } else {
        sl.offset = offset;
        offset += sl.width;
      }
      slots[static_cast<std::size_t>(c)] = sl;
    }
  }
  kc.slots = slots;
  kc.list = list;
  kc.cacheKind = kind;
  kc.keyLength = textKey ? (kind > 2 ? slots[0].width : keySlot.width) : 8;
  kc.rowLength = offset;
  kc.rowCount = rows;
  // Rows of 36 bytes, 1000 of them, with 8000 key bytes take 44000 bytes off the budget.
  kc.budget -= static_cast<long long>(kc.rowLength) * rows + keyBytes;
  status = kc.budget < 0 ? -2 : 0;
}

namespace {
// Makes an SQL text literal; inner quotes are doubled, so O'Neil becomes 'O''Neil' and cannot end
// the literal early.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    q += c;
    if (c == '\'') q += '\'';
  }
  return q + "'";
}
using gvtext::rtrim;

}  // namespace

// Reads the rows of the area's statement and stores those that pass the filter in the cache table,
// which must already be open. Returns 0, 1 when the rows are cached but no values were collected,
// -1 when a row could not be stored and -3 when reading failed.
int32_t dbi_ifillC(int32_t area, int32_t hash, int32_t kind, std::span<const int32_t> item) {
  KeyedCursor& kc = gKeyed[area];
  std::vector<char> row(static_cast<std::size_t>(kc.rowLength), ' ');
  bool collect = kind == 3 || kind == 4;
  Selection fresh;
  int32_t result = 0;
  std::vector<char> cbuf;
  int32_t itemSlot = -1;
  if (collect) {
    CsaColumnView ic;
    int32_t itemCol = item.empty() ? -1 : item[0];
    itemSlot = kc.cacheKind == 3 ? slotIndex(kc, area, itemCol) : itemCol;
    if (itemSlot >= static_cast<int32_t>(kc.slots.size()) || (itemSlot >= 0 && kc.slots[static_cast<std::size_t>(itemSlot)].kind == 0))
      itemSlot = -1;
    fresh.text = itemSlot >= 0 && kc.slots[static_cast<std::size_t>(itemSlot)].kind == 2;
    // Texts are collected at their cached width, so later keys compare padded alike.
    fresh.length = fresh.text ? kc.slots[static_cast<std::size_t>(itemSlot)].width : 8;
    (void)ic;
    if (fresh.length > 0 && itemSlot >= 0) fresh.table = openSized(kc.rowCount, 1, fresh.length, fresh.length, false);
    // Collecting is an extra: without a usable item column or table the fill goes on and reports
    // 1.
    if (fresh.table < 0) {
      collect = false;
      result = 1;
    } else {
      cbuf.assign(static_cast<std::size_t>(fresh.length), ' ');
    }
  }
  // New values go into a separate table, so a fill of kind 3 can filter by the old selection while
  // it collects the next one.
  bool haveSelection = gSelection.table >= 0;
  auto closeFresh = [&] {
    if (fresh.table >= 0) htclose(fresh.table);
    fresh.table = -1;
  };
  CsaResult r = dbi_inextC(area);
  if (r.status < 0) {
    closeFresh();
    return -3;
  }
  bool first = true;
  int32_t keyCol = kc.cacheKind == 3 ? 0 : kc.key[0];
  const KeyedCursor::Slot& ks = kc.slots[static_cast<std::size_t>(kc.cacheKind == 3 ? 0 : kc.key[0])];
  int32_t ncols = dbiColumnCount(area, false);
  while (r.status != 100) {
    double v = 0;
    int32_t st = 0;
    std::string t;
    dbi_igetvalC(area, keyCol, v, st, t);
    if (st == -1) break;
    // Blanks out the previous row, so nothing of it shows through where this row has a shorter
    // text. A null number is stored as 0, since its variable starts at 0 and stays so.
    std::fill(row.begin(), row.end(), ' ');
    if (ks.kind == 2) padInto(row.data(), kc.keyLength, t);
    else std::memcpy(row.data(), &v, 8);
    int32_t keep;
    if (kind == 1 || kind == 3) {
      // Without a selection every row is kept.
      if (!haveSelection) {
        keep = 1;
      } else if (gSelection.text) {
        std::vector<char> probe(static_cast<std::size_t>(gSelection.length), ' ');
        std::string k = ks.kind == 2 ? rtrim(t) : std::string();
        // A key longer than the collected width is on no entry and is dropped; cut to that width
        // it might match a different one.
        keep = k.size() > probe.size() ? 0 : (padInto(probe.data(), gSelection.length, k), htsearch(gSelection.table, probe.data(), 1));
      } else {
        keep = ks.kind == 1 ? htsearch(gSelection.table, row.data(), 1) : 0;
      }
    } else {
      // The other kinds ask the caller's hash table, with the key at the front of a blank-filled
      // record.
      std::vector<char> probe(4096, ' ');
      std::memcpy(probe.data(), row.data(), static_cast<std::size_t>(kc.keyLength));
      int32_t found = 0, hs = 0;
      HSHFUN(hash, probe, 2, found, hs);
      keep = found;
    }
    if (keep >= 1) {
      for (std::size_t i = 0; i < kc.slots.size(); ++i) {
        const KeyedCursor::Slot& sl = kc.slots[i];
        int32_t c = static_cast<int32_t>(i);  // kind 3 selects the slots' columns in order
        if (sl.kind == 0 || c == keyCol || c >= ncols) continue;
        double cv = 0;
        std::string ct;
        dbi_igetvalC(area, c, cv, st, ct);
        if (sl.kind == 2) padInto(row.data() + sl.offset, sl.width, ct);
        else std::memcpy(row.data() + sl.offset, &cv, 8);
      }
      if (collect) {
        const KeyedCursor::Slot& is = kc.slots[static_cast<std::size_t>(itemSlot)];
        std::fill(cbuf.begin(), cbuf.end(), ' ');
        double n = 0;
        std::string tx;
        if (fresh.text) {
          tx = std::string(row.data() + is.offset, static_cast<std::size_t>(is.width));
          padInto(cbuf.data(), fresh.length, tx);
          // Kept at the padded width, so that the smallest and largest texts are compared at equal
          // length.
          tx.assign(cbuf.data(), cbuf.size());
        } else {
          std::memcpy(&n, row.data() + is.offset, 8);
          std::memcpy(cbuf.data(), &n, 8);
        }
        // The first kept value sets both ends; otherwise values 5, 9 and 7 would give a range from
        // 0 instead of from 5.
        if (first) {
          fresh.low = fresh.high = tx;
          fresh.lowN = fresh.highN = n;
          first = false;
        } else {
          fresh.low = std::min(fresh.low, tx);
          fresh.high = std::max(fresh.high, tx);
          fresh.lowN = std::min(fresh.lowN, n);
          fresh.highN = std::max(fresh.highN, n);
        }
        // A value that cannot be stored makes the whole collection useless, so it is dropped,
        // while the caching of rows continues.
        if (htsearch(fresh.table, cbuf.data(), 0) < 0) {
          closeFresh();
          collect = false;
          result = 1;
        }
      }
      if (htsearch(kc.cacheTable, row.data(), 0) < 0) {
        closeFresh();
        if (kind == 1 || kind == 3) closeSelection();
        return -1;
      }
    }
    r = dbi_inextC(area);
    if (r.status < 0) {
      closeFresh();
      return -3;
    }
  }
  // The old selection has served its purpose and is closed before the new one can take its place;
  // the new table's handle then belongs to gSelection.
  if (kind == 1 || kind == 3) closeSelection();
  if (collect && fresh.table >= 0) gSelection = fresh;
  return result;
}

int32_t dbi_icountC(const char* database, const char* sql) {
  char db[33];
  std::snprintf(db, sizeof db, "%s", database);
  CsaResult r = dbi_openC(db, sql);
  if (r.status < 0) return -1;
  int32_t area = r.status;
  // The open alone delivers no row; this fetches the one that holds the count.
  CsaResult f = dbi_irefetchC(area);
  if (f.status < 0) {
    nonftlC(f.message);
    dbi_icloseC(area);
    return -1;
  }
  double v = 0;
  int32_t st = 0;
  std::string t;
  dbi_igetvalC(area, 0, v, st, t);
  dbi_icloseC(area);
  // A count is an expression without a declared type, which a server may deliver as text.
  if (st == 0 && v == 0 && !t.empty()) v = std::strtod(t.c_str(), nullptr);
  // Counts too large for 32 bits are held at 2147483647; a negative or non-finite value is
  // reported as -1.
  return std::isfinite(v) && v >= 0 ? static_cast<int32_t>(std::min(v, 2147483647.0)) : -1;
}

// Builds the new cursor beside the old one, so a second statement area must be free. The old
// cursor is ended only when the fill has succeeded; after a failure the caller's id still names
// it.
void DBICRG(int32_t& id, const double& high, const double& low, CText highText, CText lowText, const int32_t& hash,
            const int32_t& kind, std::span<const int32_t> item, int32_t& status) {
  status = -1;
  if (!okId(id) || !dbiValid(id) || gKeyed[id].rowCount == 0) return;
  KeyedCursor& kc = gKeyed[id];
  std::string sql;
  if (kc.cacheKind == 3) {
    std::size_t n = kc.list.size();
    // The list may end with the columns behind the named ones that DBICCH added for a blob; only
    // the caller's own columns are written into the select.
    if (kc.blobColumns > 0) n = kc.columns.size();
    sql = "select ";
    for (std::size_t i = 0; i < n; ++i) {
      CsaColumnView col;
      if (!dbiColumn(id, kc.list[i], col) || !dbiIdentifier(col.name, false)) {
        nonftlC("Column name refused: not a plain name");
        status = -2;
        return;
      }
      sql += (i ? "," : "") + col.name;
    }
    sql += " from " + kc.table;
  } else {
    sql = "select * from " + kc.table;
  }
  std::string where;
  bool fromSelection = kind == 1 || kind == 3;
  CsaColumnView keyCol;
  dbiColumn(id, kc.key[0], keyCol);
  int kt = std::abs(keyCol.type);
  // A condition given to DBICOP takes the place of the key bounds. Without one, bounds come from
  // the selection for kinds 1 and 3 and from the arguments otherwise.
  if (!kc.where.empty()) {
    where = " where " + kc.where;
  } else if (fromSelection && gSelection.table < 0) {
    // No values collected yet: the whole table is read.
  } else if (isText(kt)) {
    std::string H = fromSelection ? rtrim(gSelection.high) : text(highText, Field::view(highText).size());
    std::string L = fromSelection ? rtrim(gSelection.low) : text(lowText, Field::view(lowText).size());
    // An empty low text leaves only the upper bound, and two empty texts leave no condition at
    // all.
    if (!L.empty()) where = " where " + kc.keyName + " >= " + quoted(L) + " and " + kc.keyName + " <= " + quoted(H);
    else if (!H.empty()) where = " where " + kc.keyName + " <= " + quoted(H);
  } else if (kt != 1) {
    // The comparisons are strict, so each end is moved out by one: 10 to 20 becomes "> 9.000000
    // and < 21.000000". The statement may therefore read more than asked, and the filter in
    // dbi_ifillC decides on each row. A key of type 1 gets no bounds here.
    double lo = fromSelection ? gSelection.lowN : low, hi = fromSelection ? gSelection.highN : high;
    char b[200];
    std::snprintf(b, sizeof b, " where %s > %f and %s < %f", kc.keyName.c_str(), lo - 1, kc.keyName.c_str(), hi + 1);
    where = b;
  }
  if (kc.cacheKind == 2) {
    int32_t n = dbi_icountC(kc.database.c_str(), ("select count(*) from " + kc.table + " " + where).c_str());
    if (n < 0) {
      status = -2;
      return;
    }
    // The true count replaces the caller's estimate before the copy below, because the table is
    // sized from it. At least 1 is kept, as 0 would mean that no layout was made.
    kc.rowCount = std::max(n, 1);
  }
  char db[33];
  std::snprintf(db, sizeof db, "%s", kc.database.c_str());
  CsaResult r = dbi_openC(db, (sql + where).c_str());
  if (r.status < 0) {
    status = -2;
    return;
  }
  int32_t area = r.status;
  KeyedCursor& nc = gKeyed[area];
  // Must come before the table is opened, which takes its sizes from the new entry.
  dbi_icopysetC(id, area);
  nc.cacheTable = openSized(nc.rowCount, nc.cacheKind == 2 ? 5 : 1, nc.keyLength, nc.rowLength, nc.cacheKind == 2);
  if (nc.cacheTable < 0) {
    dbi_icloseC(area);
    nc = KeyedCursor();
    return;
  }
  nc.blobReadable = 0;
  int32_t f = dbi_ifillC(area, hash, kind, item);
  nc.blobReadable = 1;
  if (f < 0) {
    htclose(nc.cacheTable);
    nc = KeyedCursor();
    dbi_icloseC(area);
    status = f;
    return;
  }
  // The old cursor has to end before the id changes, or the new one would be closed. The cached
  // flag comes last, as the fill had to read from the statement.
  DBICEN(id);
  id = area;
  nc.cached = 1;
  status = f;
}

// Copies layout and names but not the table, the current row or the cached flag, so the two
// entries never own the same handle.
void dbi_icopysetC(int32_t oldId, int32_t newId) {
  const KeyedCursor& o = gKeyed[oldId];
  KeyedCursor& n = gKeyed[newId];
  n = KeyedCursor();
  std::memcpy(n.key, o.key, sizeof n.key);
  // A kind 3 statement selects the key first, so its column number there is 0.
  if (o.cacheKind == 3) n.key[0] = 0;
  n.mode = o.mode;
  n.cacheKind = o.cacheKind;
  n.blobColumns = o.blobColumns;
  n.columns = o.columns;
  n.list = o.list;
  n.slots = o.slots;
  n.rowLength = o.rowLength;
  n.rowCount = o.rowCount;
  n.keyLength = o.keyLength;
  n.budget = o.budget;
  // The names and the where clause stay readable for a later range.
  n.keyName = o.keyName;
  n.table = o.table;
  n.database = o.database;
  n.where = o.where;
}

// Looks a key up in the cache and hands back another column of the row through the same arguments:
// a number replaces the key, a text replaces the key text. It works on a row of its own, so the
// row that DBICGV reads stays as it was.
void DBICSR(const int32_t& id, double& key, Text textKey, std::span<const int32_t> item, const int32_t& mode,
            int32_t& status) {
  status = -1;
  if (!okId(id) || !gKeyed[id].cached) return;
  KeyedCursor& kc = gKeyed[id];
  std::vector<char> row(static_cast<std::size_t>(kc.rowLength), ' ');
  putKey(kc, key, textKey, row.data());
  int32_t r = htsearch(kc.cacheTable, row.data(), mode);
  // Mode 2 needs a row that exists; the other modes fail only on a negative result.
  if ((mode == 2 && r < 1) || r < 0) return;
  int32_t i = item.empty() ? -1 : slotIndex(kc, id, item[0]);
  if (i < 0 || kc.slots[static_cast<std::size_t>(i)].kind == 0) return;
  const KeyedCursor::Slot& sl = kc.slots[static_cast<std::size_t>(i)];
  if (sl.kind == 2) Field::set(textKey, std::string(row.data() + sl.offset, static_cast<std::size_t>(sl.width)));
  else std::memcpy(&key, row.data() + sl.offset, 8);
  status = 0;
}
