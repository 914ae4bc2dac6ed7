// The command's side of the statement areas. Addresses in an area are the server's: an
// address minus the channel's base word is an offset into this process's view, and it is used
// only when the block, and every buffer it names for the rows held, lies inside the segment.
#include "dbms/stmtarea.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dbms/stmttext.h"
#include "platform/dbserver/protocol.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {
// Byte offsets of the fields within one area. kCurrentRow and kRowsHeld are read as 16-bit
// integers and the other numeric fields as 32-bit ones, so each access must use the matching get
// or put width.
constexpr std::size_t kKind = 0, kUpdatable = 8, kState = 12, kChannel = 16, kOption = 20,
                      kCurrentRow = 38, kRowsHeld = 42, kResultBlock = 44, kText = 88;
// The terminator has to fit too, so dbi_iexecC accepts at most 32679 characters.
constexpr std::size_t kTextSize = 32680;

// These records live in the command and not in the segment, one per area and with the same index.
// Resetting them does not touch the state words in the segment.
StatementRecord gRecords[10];
void resetRecords() {
  for (auto& r : gRecords) r = StatementRecord();
}
GAV_REGISTER_RESET("dbmsstatements", resetRecords);

// Nearly every accessor below starts here. The view is tested along with the index because seg()
// is null before a connect, and reading a field through it would crash.
bool okArea(int32_t area) { return area >= 0 && area < csa::kAreas && csaView(); }
std::size_t areaAt(int32_t area) { return csa::areaOffset(area); }
unsigned char* seg() { return csaView(); }

// A server address of the area's channel as an offset of this view, or -1 when it cannot be.
long long ownOffset(int32_t area, int32_t address) {
  // The channel number comes out of the shared area, so it is range-checked before it selects the
  // channel whose base word is read.
  int32_t ch = csa::get32(seg(), areaAt(area) + kChannel);
  if (ch < 0 || ch >= csa::kChannels) return -1;
  int32_t base = csa::get32(seg(), csa::channelOffset(ch) + csa::kChanBase);
  // The subtraction is done in 64 bits so that two distant 32-bit values cannot wrap round into a
  // plausible offset. With base 1000, address 1500 gives 500, while address 900 gives -100 and
  // therefore -1. Only the start is tested here; the length is left to inside().
  long long off = static_cast<long long>(address) - base;
  return off >= 0 && off < static_cast<long long>(csa::kSegmentSize) ? off : -1;
}

// An ownOffset failure of -1 also fails here, so callers can pass its result straight in without
// testing it first. An end exactly at kSegmentSize is accepted.
bool inside(long long off, long long size) {
  return off >= 0 && size >= 0 && off + size <= static_cast<long long>(csa::kSegmentSize);
}

// Bytes from one row's value to the next. Types 2, 3 and 4 need the fixed 8 because their width is
// a packed precision and scale (see dbi_idescC), not a byte count. The sign of the type only marks
// nullability, so it is dropped. A width of zero or less gives a stride of 0.
std::size_t strideOf(int16_t type, int16_t width) {
  int t = std::abs(type);
  if (t == 2 || t == 3 || t == 4) return 8;
  return width > 0 ? static_cast<std::size_t>(width) : 0;
}

// The result block of the area as an offset, or -1 (none, or out of bounds).
long long resultBlock(int32_t area) {
  // An address of 0 means that the area has no block. Only the block's start is checked here, so
  // callers run answerInBounds first, as dbiColumnCount does.
  int32_t addr = csa::get32(seg(), areaAt(area) + kResultBlock);
  if (addr == 0) return -1;
  return ownOffset(area, addr);
}

// Checks what the server wrote for the area: the result block and, for the rows held, every
// column's buffers. False when anything lies outside the segment.
bool answerInBounds(int32_t area) {
  int32_t addr = csa::get32(seg(), areaAt(area) + kResultBlock);
  // No result block is a valid answer, for example from a statement without result columns.
  if (addr == 0) return true;
  long long block = ownOffset(area, addr);
  if (block < 0 || !inside(block, 8)) return false;
  // The block starts with 8 bytes that hold the column count and the count of named columns,
  // followed by 52 bytes per column: the name at 0, type at 32, width at 34, value address at 36
  // and null address at 40. Three columns therefore take 8 + 156 = 164 bytes.
  int16_t n = csa::get16(seg(), static_cast<std::size_t>(block));
  int16_t named = csa::get16(seg(), static_cast<std::size_t>(block) + 2);
  if (n < 0 || named < 0 || named > n || !inside(block, 8 + 52LL * n)) return false;
  int16_t rows = csa::get16(seg(), areaAt(area) + kRowsHeld);
  int16_t cur = csa::get16(seg(), areaAt(area) + kCurrentRow);
  // With rows held, the current row must be one of them. With none held, any non-negative row
  // number passes, so readers of a value have to check the row again, as dbiValueText does.
  if (rows < 0 || cur < 0 || (rows > 0 && cur >= rows)) return false;
  for (int c = 0; c < n; ++c) {
    std::size_t r = static_cast<std::size_t>(block) + 8 + 52 * static_cast<std::size_t>(c);
    int16_t type = csa::get16(seg(), r + 32), width = csa::get16(seg(), r + 34);
    long long buf = ownOffset(area, csa::get32(seg(), r + 36));
    long long nul = ownOffset(area, csa::get32(seg(), r + 40));
    // At least one row is counted even when none is held, because dbiValueText accepts row 0 in
    // that case. A column of stride 20 with 0 rows is checked for 20 bytes of values and 2 bytes
    // of null flags.
    long long extent = static_cast<long long>(strideOf(type, width)) * std::max<int>(rows, 1);
    if (!inside(buf, extent) || !inside(nul, 2LL * std::max<int>(rows, 1))) return false;
  }
  return true;
}

CsaResult invalidAnswer() { return csaResult(-1, "Invalid server answer"); }

// Common path of the requests on an area that already has a statement. The area number goes into
// the segment's single kOffArea word before the call, and the channel is the one dbi_iexecC
// stored. Only execute and fetch answers are checked here; the insert, blob and parameter blocks
// are checked by their own readers when used.
CsaResult request(int32_t area, int32_t code) {
  if (!okArea(area)) return csaResult(-1, "Statement area %d is not open", area);
  csa::put32(seg(), csa::kOffArea, area);
  int32_t ch = csa::get32(seg(), areaAt(area) + kChannel);
  CsaResult r = CsaCall(ch, code);
  if (r.status >= 0 && (code == csa::kFetch || code == csa::kExecute) && !answerInBounds(area)) return invalidAnswer();
  return r;
}

// The test has a side effect: a failure also marks the command's record as 1005, so a cursor whose
// area was freed elsewhere is seen as closed from then on. An index outside the areas changes no
// record.
bool valid(int32_t area) {
  if (okArea(area) && csa::get32(seg(), areaAt(area) + kState) == csa::kInUse) return true;
  if (area >= 0 && area < csa::kAreas) gRecords[area].cursorState = 1005;
  return false;
}
}  // namespace

// An index out of range yields the record of area 0 rather than failing, so callers must validate
// the id before they write through the reference.
StatementRecord& dbiRecord(int32_t area) { return gRecords[area >= 0 && area < 10 ? area : 0]; }

// The area is not reserved here. It stays free until dbi_iexecC marks it in use, so two calls in a
// row return the same index.
CsaResult dbi_iallocC() {
  if (csaView())
    for (int32_t a = 0; a < csa::kAreas; ++a)
      if (csa::get32(seg(), areaAt(a) + kState) == csa::kFree) return csaResult(a, "%s", "");
  return csaResult(-1, "There are no table channels available");
}

// Only the state word changes. The record keeps its database name and cursor state, which is why
// dbiFreeDatabaseAreas tests the state before it compares names.
void dbi_ifreeC(int32_t area) {
  if (okArea(area)) csa::put32(seg(), areaAt(area) + kState, csa::kFree);
}

CsaResult dbi_iexecC(int32_t channel, int32_t area, const char* text) {
  if (!okArea(area)) return csaResult(-1, "Statement area %d is not open", area);
  if (std::strlen(text) >= kTextSize) return csaResult(-1, "Statement text is too long");
  // Area number, text, state and channel must all be in the segment before CsaCall. The channel
  // also has to be stored for answerInBounds, which translates addresses with that channel's base.
  // After a negative status the area is still marked in use, and the caller frees it, as dbi_openC
  // does.
  csa::put32(seg(), csa::kOffArea, area);
  csa::putText(seg(), areaAt(area) + kText, kTextSize, text);
  csa::put32(seg(), areaAt(area) + kState, csa::kInUse);
  csa::put32(seg(), areaAt(area) + kChannel, channel);
  CsaResult r = CsaCall(channel, csa::kExecute);
  if (r.status == 999) {
    // This area was marked in use above with the same channel, so the loop counts it as well. A
    // count of 1 means that nothing else was open; from 2 on, other statements were closed with it
    // and the message is shown.
    int freed = 0;
    for (int32_t a = 0; a < csa::kAreas; ++a) {
      if (csa::get32(seg(), areaAt(a) + kState) != csa::kInUse || csa::get32(seg(), areaAt(a) + kChannel) != channel)
        continue;
      dbi_ifreeC(a);
      ++freed;
    }
    if (freed > 1) nonftlC(r.message);
    r.status = 0;
    return r;
  }
  if (r.status >= 0 && !answerInBounds(area)) return invalidAnswer();
  return r;
}

CsaResult dbi_ifetchC(int32_t area, int32_t option) {
  // The option is written before the request because it is an argument that the server finds in
  // the area. A bad area is skipped here and reported by request().
  if (okArea(area)) csa::put32(seg(), areaAt(area) + kOption, option);
  return request(area, csa::kFetch);
}
CsaResult dbi_iupdateC(int32_t area) { return request(area, csa::kUpdate); }
CsaResult dbi_iinsertC(int32_t area) { return request(area, csa::kInsert); }
CsaResult dbi_ideleteC(int32_t area) { return request(area, csa::kDelete); }
CsaResult dbi_iendC(int32_t area) { return request(area, csa::kEnd); }
CsaResult dbi_iblobC(int32_t area) { return request(area, csa::kBlob); }

CsaResult dbi_openC(char* database, const char* text) {
  int32_t ch = CsaFindChannel(database);
  if (ch < 0) return csaResult(-1, "No such database name");
  CsaResult a = dbi_iallocC();
  if (a.status < 0) return a;
  int32_t area = a.status;
  // Cleared before the statement runs, so that a blob state left by the area's previous user does
  // not carry over, even if this open fails.
  gRecords[area].blobFetched = 0;
  CsaResult r = dbi_iexecC(ch, area, text);
  if (r.status < 0) {
    dbi_ifreeC(area);
    // Every failure of the execution becomes -3, including a text that is too long or an answer
    // out of bounds; -1 is left for an unknown database or no free area. The message is kept.
    r.status = -3;
    return r;
  }
  StatementRecord& rec = gRecords[area];
  rec.cursorState = 1001;
  rec.pending = 0;
  rec.fetchStatus = -100;
  // The name is stored as it stands after CsaFindChannel, cut to 31 characters.
  // dbiFreeDatabaseAreas later compares it exactly, case included.
  std::snprintf(rec.database, sizeof rec.database, "%s", database);
  return csaResult(area, "%s", r.message);
}

CsaResult dbi_idescC(int32_t area, int32_t column, char* name, int32_t d[5]) {
  CsaColumnView c;
  if (!dbiColumn(area, column, c)) return csaResult(-1, "Unknown Data Type");
  int type = std::abs(c.type);
  int w = c.width;
  // For types 2 to 4 the width packs precision * 256 + scale. A width of 2562 gives p = 10 and s =
  // 2; as type 3 that becomes width 12, item type 4, 2 decimals and output width 14. With 2560 the
  // scale is 0, and the item is type 3 of width 11 without decimals.
  int p = w / 256, s = w % 256;
  std::snprintf(name, 32, "%s", c.name.c_str());
  dbi_iupperC(name);
  d[0] = column;
  switch (type) {
    case 1: d[1] = 8, d[2] = 1, d[3] = -1, d[4] = 10; break;
    case 2: d[1] = p + 2, d[2] = 4, d[3] = 2, d[4] = p + 4; break;
    case 3:
    case 4:
      if (s == 0)
        d[1] = p + 1, d[2] = 3, d[3] = -1, d[4] = p + 1;
      else
        d[1] = p + 2, d[2] = 4, d[3] = s, d[4] = p + 4;
      break;
    case 5: d[1] = 4, d[2] = 6, d[3] = 3, d[4] = 12; break;
    case 6: d[1] = 8, d[2] = 6, d[3] = 5, d[4] = 18; break;
    case 7: d[1] = 2, d[2] = 5, d[3] = -1, d[4] = 5; break;
    case 8: d[1] = 4, d[2] = 5, d[3] = -1, d[4] = 10; break;
    case 9: case 10: case 12: case 13: case 14: case 15: case 16:
      // The item is one byte narrower than the server's width, so a column of width 21 becomes an
      // item of width 20.
      d[1] = w - 1, d[2] = 2, d[3] = -1, d[4] = w - 1;
      break;
    case 17: d[1] = 2, d[2] = 5, d[3] = -1, d[4] = 5; break;
    // The name and d[0] are already filled in at this point, so callers have to look at the status
    // before they use either.
    default: return csaResult(-1, "Unknown Data Type");
  }
  return csaResult(0, "%s", "");
}

void dbiFreeDatabaseAreas(const char* database) {
  if (!csaView()) return;
  for (int32_t a = 0; a < csa::kAreas; ++a) {
    // The state is tested first because a freed area still carries the name of the last database
    // it was opened on.
    if (csa::get32(seg(), areaAt(a) + kState) != csa::kInUse) continue;
    if (std::strcmp(gRecords[a].database, database) != 0) continue;
    dbi_ifreeC(a);
    gRecords[a].cursorState = 1005;
  }
}

int32_t dbiAreaState(int32_t area) { return okArea(area) ? csa::get32(seg(), areaAt(area) + kState) : 0; }
int32_t dbiStatementKind(int32_t area) { return okArea(area) ? csa::get32(seg(), areaAt(area) + kKind) : 0; }
int32_t dbiUpdatable(int32_t area) { return okArea(area) ? csa::get32(seg(), areaAt(area) + kUpdatable) : 0; }
int32_t dbiCurrentRow(int32_t area) { return okArea(area) ? csa::get16(seg(), areaAt(area) + kCurrentRow) : 0; }
int32_t dbiRowsHeld(int32_t area) { return okArea(area) ? csa::get16(seg(), areaAt(area) + kRowsHeld) : 0; }

int32_t dbiColumnCount(int32_t area, bool namedOnly) {
  // The whole answer is checked again on each call, since the block sits in memory that the server
  // writes. dbiColumn relies on this: once its index is below the count, the block and the
  // column's buffers are known to lie inside the segment.
  if (!okArea(area) || !answerInBounds(area)) return 0;
  long long block = resultBlock(area);
  if (block < 0) return 0;
  return csa::get16(seg(), static_cast<std::size_t>(block) + (namedOnly ? 2 : 0));
}

bool dbiColumn(int32_t area, int32_t c, CsaColumnView& col) {
  if (c < 0 || c >= dbiColumnCount(area, false)) return false;
  // Neither offset can be -1 here, because the dbiColumnCount call above would have returned 0, so
  // the casts to size_t are sound.
  std::size_t r = static_cast<std::size_t>(resultBlock(area)) + 8 + 52 * static_cast<std::size_t>(c);
  col.name = csa::getText(seg(), r, 32);
  col.type = csa::get16(seg(), r + 32);
  col.width = csa::get16(seg(), r + 34);
  col.buffer = static_cast<std::size_t>(ownOffset(area, csa::get32(seg(), r + 36)));
  col.nulls = static_cast<std::size_t>(ownOffset(area, csa::get32(seg(), r + 40)));
  col.stride = strideOf(col.type, col.width);
  return true;
}

// A stride of 8 marks a bigint. It is copied with memcpy because nothing guarantees that the
// offset is aligned for a 64-bit read. The row is not checked here; that is the caller's part.
int64_t dbiInteger(const CsaColumnView& col, std::size_t row) {
  if (col.stride == 8) {
    int64_t v;
    std::memcpy(&v, seg() + col.buffer + 8 * row, 8);
    return v;
  }
  return csa::get32(seg(), col.buffer + 4 * row);
}

std::string dbiValueText(int32_t area, int32_t c) {
  CsaColumnView col;
  if (!dbiColumn(area, c, col)) return std::string();
  int32_t row = dbiCurrentRow(area);
  if (row < 0 || row >= std::max(dbiRowsHeld(area), 1)) return std::string();
  // Each row has a 16-bit indicator, and a negative one means null. It is tested before the value
  // is looked at.
  if (csa::get16(seg(), col.nulls + 2 * static_cast<std::size_t>(row)) < 0) return "NULL";
  std::size_t v = col.buffer + col.stride * static_cast<std::size_t>(row);
  int t = std::abs(col.type);
  char buf[64];
  if (t >= 1 && t <= 6) {
    double d;
    std::memcpy(&d, seg() + v, 8);
    // Fifteen significant digits are enough to print a date such as 19970305 in full, without an
    // exponent.
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
  }
  if (t == 7 || t == 8 || t == 17) return std::to_string(dbiInteger(col, static_cast<std::size_t>(row)));
  return csa::getText(seg(), v, col.stride);
}

// The insert block of an area (request 5): the capacity the server wrote, and the rows the
// command has stored and sends.
namespace {
constexpr std::size_t kFirstInsert = 74, kInsertCapacity = 76, kInsertCount = 78, kInsertBlock = 80;

// The insert block as an offset when it and every buffer it names for the capacity lie inside
// the segment, else -1.
long long insertBlock(int32_t area) {
  // Unlike a result block, a missing insert block is a failure, and so are a capacity below 1 and
  // a column of stride 0, because rows are going to be stored there. Buffers are measured for the
  // full capacity and not for the rows stored so far: a capacity of 50 and a stride of 8 need 400
  // bytes.
  if (!okArea(area)) return -1;
  int32_t addr = csa::get32(seg(), areaAt(area) + kInsertBlock);
  if (addr == 0) return -1;
  long long block = ownOffset(area, addr);
  int16_t cap = csa::get16(seg(), areaAt(area) + kInsertCapacity);
  if (block < 0 || !inside(block, 8) || cap < 1) return -1;
  int16_t n = csa::get16(seg(), static_cast<std::size_t>(block));
  if (n < 0 || !inside(block, 8 + 52LL * n)) return -1;
  for (int c = 0; c < n; ++c) {
    std::size_t r = static_cast<std::size_t>(block) + 8 + 52 * static_cast<std::size_t>(c);
    int16_t type = csa::get16(seg(), r + 32), width = csa::get16(seg(), r + 34);
    long long buf = ownOffset(area, csa::get32(seg(), r + 36));
    long long nul = ownOffset(area, csa::get32(seg(), r + 40));
    if (strideOf(type, width) == 0 || !inside(buf, static_cast<long long>(strideOf(type, width)) * cap) ||
        !inside(nul, 2LL * cap))
      return -1;
  }
  return block;
}
}  // namespace

int32_t dbiInsertCapacity(int32_t area) {
  return insertBlock(area) >= 0 ? csa::get16(seg(), areaAt(area) + kInsertCapacity) : 0;
}
int32_t dbiInsertCount(int32_t area) { return okArea(area) ? csa::get16(seg(), areaAt(area) + kInsertCount) : 0; }
void dbiSetInsertRows(int32_t area, int32_t first, int32_t count) {
  if (!okArea(area)) return;
  // Both numbers are stored as 16 bits and are not compared with the capacity, so the caller keeps
  // them within dbiInsertCapacity.
  csa::put16(seg(), areaAt(area) + kFirstInsert, static_cast<int16_t>(first));
  csa::put16(seg(), areaAt(area) + kInsertCount, static_cast<int16_t>(count));
}
int32_t dbiInsertColumnCount(int32_t area) {
  long long block = insertBlock(area);
  return block < 0 ? 0 : csa::get16(seg(), static_cast<std::size_t>(block));
}
bool dbiInsertColumn(int32_t area, int32_t c, CsaColumnView& col) {
  // insertBlock has accepted the block and its buffers when the count is above 0, so the offsets
  // taken below are valid ones.
  if (c < 0 || c >= dbiInsertColumnCount(area)) return false;
  std::size_t r = static_cast<std::size_t>(insertBlock(area)) + 8 + 52 * static_cast<std::size_t>(c);
  col.name = csa::getText(seg(), r, 32);
  col.type = csa::get16(seg(), r + 32);
  col.width = csa::get16(seg(), r + 34);
  col.buffer = static_cast<std::size_t>(ownOffset(area, csa::get32(seg(), r + 36)));
  col.nulls = static_cast<std::size_t>(ownOffset(area, csa::get32(seg(), r + 40)));
  col.stride = strideOf(col.type, col.width);
  return true;
}
unsigned char* dbiSegment() { return seg(); }

bool dbiValid(int32_t area) { return valid(area); }
int16_t dbiField16(int32_t area, std::size_t offset) {
  // The two bytes must end within the area, so a wrong offset cannot reach the neighbouring area's
  // fields.
  return okArea(area) && offset + 2 <= csa::kAreaSize ? csa::get16(seg(), areaAt(area) + offset) : 0;
}
void dbiSetField16(int32_t area, std::size_t offset, int32_t value) {
  if (okArea(area) && offset + 2 <= csa::kAreaSize) csa::put16(seg(), areaAt(area) + offset, static_cast<int16_t>(value));
}
long long dbiBlobBlock(int32_t area) {
  if (!okArea(area)) return -1;
  int32_t addr = csa::get32(seg(), areaAt(area) + 84);
  if (addr == 0) return -1;
  long long block = ownOffset(area, addr);
  if (block < 0 || !inside(block, 6)) return -1;
  int16_t n = csa::get16(seg(), static_cast<std::size_t>(block));
  // The block has a 6-byte header that starts with the entry count, then 136 bytes per entry; two
  // entries need 6 + 272 = 278 bytes.
  return n >= 0 && inside(block, 6 + 136LL * n) ? block : -1;
}

bool dbiParamColumn(int32_t area, int32_t c, CsaColumnView& col) {
  if (!okArea(area)) return false;
  int32_t addr = csa::get32(seg(), areaAt(area) + 32);
  if (addr == 0) return false;
  long long block = ownOffset(area, addr);
  if (block < 0 || !inside(block, 8)) return false;
  int16_t n = csa::get16(seg(), static_cast<std::size_t>(block));
  if (c < 0 || c >= n || !inside(block, 8 + 52LL * n)) return false;
  std::size_t r = static_cast<std::size_t>(block) + 8 + 52 * static_cast<std::size_t>(c);
  long long buf = ownOffset(area, csa::get32(seg(), r + 36)), nul = ownOffset(area, csa::get32(seg(), r + 40));
  // One value of up to 256 bytes and one null indicator are required, whatever width the column
  // states, because a parameter has a single row.
  if (!inside(buf, 256) || !inside(nul, 2)) return false;
  col.name = csa::getText(seg(), r, 32);
  col.type = csa::get16(seg(), r + 32);
  col.width = csa::get16(seg(), r + 34);
  col.buffer = static_cast<std::size_t>(buf);
  col.nulls = static_cast<std::size_t>(nul);
  col.stride = strideOf(col.type, col.width);
  return true;
}
