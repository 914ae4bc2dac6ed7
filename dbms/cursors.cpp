// Scan cursors over the rows of a select: moves, deletes, new rows, pending changes and the
// blob files of the current row. The state lives in the area's StatementRecord: 1001 opened,
// 1002 on a row, 1003 the row was just deleted, 1004 a new row is being built, 1005 closed.
// Pending changes are sent by the next move, delete, new row, write, reset or close, or
// discarded with a warning; never lost silently.
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>

#include "dbms/blobs.h"
#include "dbms/stmtarea.h"
#include "platform/dbserver/protocol.h"
#include "platform/gvbase/envpath.h"
#include "platform/gvbase/messages.h"

namespace {
// Keeps a scan cursor in step with the server while the caller moves through, edits, inserts and
// deletes rows. Rows arrive in batches in the shared segment; dbi_inextC walks the current row
// index through a batch and fetches the next when it runs out. The other operations share the
// record's cursorState, pending flag and fetchStatus, and deletes and refetches end in dbi_inextC.
// A pending change goes out through sendUpdate or sendInsert before settle clears the flag, and
// delivered blob files are removed before the current row is left or blanked.
constexpr std::size_t kCurrentRow = 38, kRowsHeld = 42, kUpdateRow = 50, kUpdateCount = 54, kDeleteRow = 62,
                      kDeleteCount = 66, kFirstInsert = 74, kInsertCount = 78;
// The order of the values matters: range tests from kOpened to kDeleted take in 1001, 1002 and
// 1003 and leave out a new row and a closed cursor.
enum : int32_t { kOpened = 1001, kOnRow = 1002, kDeleted = 1003, kNewRow = 1004, kClosed = 1005 };

CsaResult ok() { return csaResult(0, "%s", ""); }
CsaResult notValid() { return csaResult(-1, "Scan cursor is no longer valid."); }
bool updatable(int32_t area) { return dbiUpdatable(area) == 1; }
bool used(int32_t area) {
  int32_t s = dbiRecord(area).cursorState;
  return dbiValid(area) && s != kOpened && s != kClosed;
}
// A new row counts as defined even when no fetched rows are held. Otherwise the zero-based row
// index must be below the number held: with 5 rows, index 5 is past the end.
bool rowDefined(int32_t area) {
  return dbiValid(area) && (dbiRecord(area).cursorState == kNewRow ||
                            (dbiRowsHeld(area) > 0 && dbiCurrentRow(area) < dbiRowsHeld(area)));
}
// Clears the pending flag together with the state change, so a caller must send the change or give
// it up before calling this.
void settle(StatementRecord& rec, int32_t state) {
  rec.cursorState = state;
  rec.pending = 0;
}
// Limits the update to one row, the current one, whatever the size of the batch. The pending flag
// is left as it is; the caller clears it through settle.
CsaResult sendUpdate(int32_t area) {
  dbiSetField16(area, kUpdateCount, 1);
  dbiSetField16(area, kUpdateRow, dbiCurrentRow(area));
  return dbi_iupdateC(area);
}
CsaResult sendInsert(int32_t area) {
  dbiSetField16(area, kInsertCount, 1);
  dbiSetField16(area, kFirstInsert, dbiCurrentRow(area));
  return dbi_iinsertC(area);
}
void showServer(const CsaResult& r) {
  if (r.message[0]) informC(r.message);
}

// The blob block: entry count, query flag, blob state, entries (column, state, locator).
struct BlobBlock {
  // -1 means the area has no blob block. The header readers then give 0, so loops bounded by
  // count() never reach the entry accessors, which do not test it themselves.
  long long at = -1;
  int16_t count() const { return at < 0 ? 0 : csa::get16(dbiSegment(), static_cast<std::size_t>(at)); }
  int16_t query() const { return at < 0 ? 0 : csa::get16(dbiSegment(), static_cast<std::size_t>(at) + 2); }
  int16_t state() const { return at < 0 ? 0 : csa::get16(dbiSegment(), static_cast<std::size_t>(at) + 4); }
  void setState(int16_t v) const {
    if (at >= 0) csa::put16(dbiSegment(), static_cast<std::size_t>(at) + 4, v);
  }
  // The header takes 6 bytes and an entry 136: two 2-byte numbers and a 132-byte locator. Entry 2
  // therefore starts at at + 278.
  std::size_t entry(int e) const { return static_cast<std::size_t>(at) + 6 + 136 * static_cast<std::size_t>(e); }
  int16_t column(int e) const { return csa::get16(dbiSegment(), entry(e)); }
  int16_t entryState(int e) const { return csa::get16(dbiSegment(), entry(e) + 2); }
  void setEntryState(int e, int16_t v) const { csa::put16(dbiSegment(), entry(e) + 2, v); }
  std::string locator(int e) const { return csa::getText(dbiSegment(), entry(e) + 4, 132); }
};
BlobBlock blobs(int32_t area) { return BlobBlock{dbiBlobBlock(area)}; }

// A column's value at a row as text, and whether it is null.
std::string cell(int32_t area, const CsaColumnView& c, int32_t row, bool& isNull) {
  unsigned char* seg = dbiSegment();
  // A negative type marks a column that has null indicators, one 2-byte value per row; any nonzero
  // indicator means null.
  isNull = c.type < 0 && csa::get16(seg, c.nulls + 2 * static_cast<std::size_t>(row)) != 0;
  (void)area;
  return csa::getText(seg, c.buffer + c.stride * static_cast<std::size_t>(row), c.stride);
}

// The full directory of a path.
std::string fullDir(const std::string& path) {
  char full[4096];
  if (part2full(path.c_str(), full, sizeof full) != 0) return std::string();
  std::string f(full);
  std::size_t s = f.rfind('/');
  return s == std::string::npos ? std::string() : s == 0 ? "/" : f.substr(0, s);
}
std::string locatorDir(const std::string& loc) {
  std::string d = loc.substr(0, loc.find('\n'));
  // The first line of the locator is the directory, with "." for an empty one. The added "/x"
  // gives fullDir a last part to cut off, so "/tmp/in" stays "/tmp/in" and does not become "/tmp".
  return fullDir((d.empty() ? std::string(".") : d) + "/x");
}

// Removes a file that the server delivered for a blob column: only one in the locator's
// directory, never another path a stored value names.
void removeDelivered(const std::string& file, const std::string& loc) {
  if (file.empty() || fullDir(file) != locatorDir(loc)) return;
  int32_t there = 0, r = 0;
  blobexC(file.c_str(), there);
  if (there != 0) blobrmC(file.c_str(), r);
}

bool resultColumn(int32_t area, int32_t c, CsaColumnView& col) { return dbiColumn(area, c, col); }

// Empties a column at the row: dates eight zero bytes, reals 0.0, integers 0, texts `text`.
bool emptyCell(int32_t area, int32_t c, int32_t row, const char* text) {
  CsaColumnView col;
  if (!resultColumn(area, c, col)) return false;
  unsigned char* seg = dbiSegment();
  // The sign only tells whether the column can be null, so the type is chosen by its absolute
  // value.
  int t = std::abs(col.type);
  unsigned char* at = seg + col.buffer + col.stride * static_cast<std::size_t>(row);
  if (t == 11 || t < 1 || t > 17) {
    informC("Bad data type");
    return true;
  }
  if (t == 1) std::memset(at, 0, 8);
  else if (t >= 2 && t <= 6) {
    double z = 0;
    std::memcpy(at, &z, 8);
  } else if (t == 7 || t == 8 || t == 17) {
    std::memset(at, 0, col.stride == 8 ? 8 : 4);  // a bigint's 8 bytes, else 4
  } else {
    csa::putText(seg, col.buffer + col.stride * static_cast<std::size_t>(row), col.stride, text);
  }
  // A nullable column is also marked null, so cell() reports the emptied value as null.
  if (col.type < 0) csa::put16(seg, col.nulls + 2 * static_cast<std::size_t>(row), -1);
  return true;
}

// Steps 1 and 2 of a new row (shared by new row and duplicate): 0 to go on.
CsaResult newRowStart(int32_t area) {
  if (!dbiValid(area)) return notValid();
  if (!updatable(area)) return csaResult(-1, "Scan cursor is Read Only.  Insert not permitted.");
  StatementRecord& rec = dbiRecord(area);
  int32_t s = rec.cursorState;
  if (s >= kOpened && s <= kDeleted && rec.pending) {
    CsaResult r = sendUpdate(area);
    // The flag is cleared whether or not the update succeeded, so a refused change is not sent
    // again by the next operation.
    settle(rec, kOnRow);
    if (r.status < 0) {
      informC("Update unsuccessful - insert aborted");
      return r;
    }
  } else if (s == kNewRow && !rec.pending) {
    settle(rec, kNewRow);
    nonftlC("Warning: An Insert must be followed by a modification of data");
    return csaResult(-1, "Warning: An Insert must be followed by a modification of data");
  } else if (s == kNewRow) {
    CsaResult r = sendInsert(area);
    // Unlike a failed update above, a failed insert is only reported, and the next new row is
    // still started.
    if (r.status < 0) {
      nonftlC("Pending Insertion failed");
      showServer(r);
    }
    settle(rec, kOnRow);
  }
  return ok();
}
}  // namespace

CsaResult dbi_iblobcleanC(int32_t area) {
  StatementRecord& rec = dbiRecord(area);
  BlobBlock b = blobs(area);
  // Cleaning applies only after dbi_igetblobC has run for this area, and only to a block whose
  // query flag is 0.
  if (rec.blobFetched != 1 || b.at < 0 || b.query() != 0) return ok();
  if (b.state() != 0) {
    int32_t row = dbiCurrentRow(area);
    for (int e = 0; e < b.count(); ++e) {
      // State 0 marks a file the server delivered. dbi_isetblobC sets 2 when the caller stores a
      // name of its own, and such a file must not be deleted here.
      if (b.entryState(e) != 0) continue;
      CsaColumnView col;
      // Row 0 is accepted even when no rows are held, since the limit is at least 1; with 5 rows
      // held, indexes 0 to 4 pass.
      if (!resultColumn(area, b.column(e), col) || row < 0 || row >= std::max(dbiRowsHeld(area), 1)) continue;
      bool isNull = false;
      std::string v = cell(area, col, row, isNull);
      if (!isNull) removeDelivered(v, b.locator(e));
    }
  }
  // Back to 0, so that dbi_igetblobC fetches again for the next row and a second cleaning removes
  // nothing.
  b.setState(0);
  return ok();
}

CsaResult dbi_igetblobC(int32_t area) {
  StatementRecord& rec = dbiRecord(area);
  // Set before any test, because dbi_iblobcleanC does nothing without it.
  rec.blobFetched = 1;
  if (!dbiValid(area)) return notValid();
  if (rec.cursorState == kNewRow) return ok();
  BlobBlock b = blobs(area);
  // Block state 0 means nothing has been fetched for this row yet. It becomes 1 afterwards, so
  // repeated calls on the same row ask the server once.
  if (b.at >= 0 && b.query() == 0 && b.state() == 0) {
    CsaResult r = dbi_iblobC(area);
    if (r.status != 0 && r.status != 100) return r;
    b.setState(1);
  }
  return ok();
}

CsaResult dbi_isetblobC(int32_t area, int32_t column, int32_t row, const char* text) {
  if (!dbiValid(area)) return notValid();
  BlobBlock b = blobs(area);
  // The row's blobs are fetched first, so that the cell holds the delivered file name and that
  // file can be removed when the new name replaces it.
  if (b.state() == 0) {
    CsaResult r = dbi_igetblobC(area);
    if (r.status != 0 && r.status != 100) return r;
  }
  if (!text) return csaResult(-1, "Invalid blob data pointer.");
  for (int e = 0; e < b.count(); ++e) {
    if (b.column(e) != column) continue;
    CsaColumnView col;
    if (!resultColumn(area, column, col) || row < 0) return ok();
    if (b.entryState(e) == 0) {
      bool isNull = false;
      std::string v = cell(area, col, row, isNull);
      // When the caller stores the same name again, the file is kept, since the cell will go on
      // referring to it.
      if (!isNull && !v.empty() && v != text) removeDelivered(v, b.locator(e));
    }
    csa::putText(dbiSegment(), col.buffer + col.stride * static_cast<std::size_t>(row), col.stride, text);
    if (col.type < 0) csa::put16(dbiSegment(), col.nulls + 2 * static_cast<std::size_t>(row), 0);
    b.setState(2);
    b.setEntryState(e, 2);
    // A column without a blob entry falls out of the loop and also returns success, with nothing
    // stored.
    return ok();
  }
  return ok();
}

CsaResult dbi_inextC(int32_t area) {
  if (!dbiValid(area)) return notValid();
  StatementRecord& rec = dbiRecord(area);
  switch (rec.cursorState) {
    case kOnRow:
      if (rec.pending) {
        CsaResult r = sendUpdate(area);
        // A refused update stops the move: the cursor stays on the same row and its pending flag
        // is cleared.
        if (r.status < 0) {
          settle(rec, kOnRow);
          nonftlC("Update unsuccessful - fetch aborted");
          return r;
        }
      }
      break;
    case kDeleted:
      // In the last batch, deleting the final row steps the index past it. With 5 rows held and
      // row 4 deleted it becomes 5, and the end branch below leaves it there, so rowDefined is
      // false. Without this step the deleted row would still count as current.
      if ((rec.fetchStatus == 100 || rec.fetchStatus == -101) && dbiCurrentRow(area) >= dbiRowsHeld(area) - 1)
        dbiSetField16(area, kCurrentRow, dbiCurrentRow(area) + 1);
      break;
    case kNewRow:
      if (rec.pending) {
        CsaResult r = sendInsert(area);
        // A failed insert is reported but does not stop the move, unlike a failed update.
        if (r.status < 0) {
          settle(rec, kOnRow);
          nonftlC("Insert unsuccessful");
          showServer(r);
        }
      } else {
        settle(rec, kOnRow);
        nonftlC("Warning: An Insert must be followed by a modification of data");
      }
      break;
    default: break;
  }
  // Must run before the row index changes, because the file names are read from the current row.
  dbi_iblobcleanC(area);
  settle(rec, kOnRow);
  // -101 means the end was already reported. It holds on further moves until a refetch or reset
  // puts -100 in its place.
  if (rec.fetchStatus == -101) {
    nonftlC("End of Selected set reached");
    return csaResult(100, "End of Selected set reached");
  }
  int32_t cur = dbiCurrentRow(area) + 1;
  dbiSetField16(area, kCurrentRow, cur);
  // A fetch is needed when the batch is used up, as when index 9 of 10 rows moves to 10, or when
  // -100 asks for a fresh start.
  if (cur >= dbiRowsHeld(area) || rec.fetchStatus == -100) {
    if (rec.fetchStatus == 100) {
      // The last batch is used up, so the index goes back by one: after 5 rows it stays at 4, on
      // the last row, while the caller is told 100.
      dbiSetField16(area, kCurrentRow, cur - 1);
      rec.fetchStatus = -101;
      return csaResult(100, "End of Selected set reached");
    }
    CsaResult r = dbi_ifetchC(area, rec.fetchStatus == -100 ? -1 : 0);
    if (r.status == 100) {
      // Status 100 can still bring a final batch. Its rows are walked first, and the end is
      // reported only when they run out; with no rows the end is reached at once.
      if (dbiRowsHeld(area) > 0) {
        rec.fetchStatus = 100;
      } else {
        rec.fetchStatus = -101;
        return csaResult(100, "End of Selected set reached");
      }
    } else if (r.status == 101) {
      // More rows may follow, so running off this batch fetches again.
      rec.fetchStatus = 101;
    } else {
      rec.fetchStatus = -101;
      return r;
    }
  }
  return ok();
}

CsaResult dbi_irefetchC(int32_t area) {
  if (!dbiValid(area)) return notValid();
  // -100 forces a fetch even while rows are held, and reopens a cursor that had reached its end.
  // dbi_inextC still sends a pending change first.
  dbiRecord(area).fetchStatus = -100;
  return dbi_inextC(area);
}

CsaResult dbi_idelrowC(int32_t area) {
  if (!dbiValid(area)) return notValid();
  if (!updatable(area)) return csaResult(-1, "Scan cursor is Read Only.  Delete not permitted.");
  StatementRecord& rec = dbiRecord(area);
  if (rec.cursorState >= kOpened && rec.cursorState <= kDeleted) {
    if (rec.pending) informC("Warning: Modified data will not be updated");
    settle(rec, kOnRow);
  } else if (rec.cursorState == kNewRow) {
    informC("An Insert followed by a Delete is a Nil Operation");
    settle(rec, kOnRow);
    // The new row was never sent, so there is nothing to delete on the server. With the state now
    // on-row and nothing pending, the move does not insert it.
    return dbi_inextC(area);
  }
  if (!rowDefined(area)) return csaResult(-1, "Current row is undefined.  No delete possible.");
  // The delivered files go first, while the current row still holds their names.
  dbi_iblobcleanC(area);
  dbiSetField16(area, kDeleteCount, 1);
  dbiSetField16(area, kDeleteRow, dbiCurrentRow(area));
  CsaResult r = dbi_ideleteC(area);
  if (r.status < 0) {
    nonftlC("No delete of the current row occured");
    return r;
  }
  // Tells dbi_inextC that the row it leaves is gone, which matters when it was the last one held.
  rec.cursorState = kDeleted;
  return dbi_inextC(area);
}

CsaResult dbi_iblankC(int32_t area) {
  if (!dbiValid(area)) return notValid();
  StatementRecord& rec = dbiRecord(area);
  if (rec.cursorState == kOpened) return ok();
  if (rec.cursorState == kOnRow && rec.pending) informC("Warning: Modifications to current row discarded.");
  if (rec.cursorState == kNewRow && rec.pending) informC("Warning: Modifications to inserted row discarded.");
  if (!used(area)) return csaResult(-1, "Cursor is not open");
  // Must come before the cells are emptied, since the names of the files to remove are stored in
  // them.
  dbi_iblobcleanC(area);
  int32_t n = dbiColumnCount(area, false), row = dbiCurrentRow(area);
  for (int32_t c = 0; c < n; ++c) emptyCell(area, c, row, " ");
  settle(rec, kOnRow);
  return ok();
}

CsaResult dbi_inewrowC(int32_t area) {
  CsaResult r = newRowStart(area);
  if (r.status != 0) return r;
  StatementRecord& rec = dbiRecord(area);
  // A cursor that has not fetched keeps its row buffers as they are.
  if (rec.cursorState == kOpened) {
    settle(rec, kNewRow);
    return ok();
  }
  r = dbi_iblankC(area);
  if (r.status != 0) {
    settle(rec, kOnRow);
    nonftlC("Error occured getting blank row.");
    // Blanking failed, so the cursor goes on to the next row as an ordinary one and the caller
    // still gets the error.
    dbi_inextC(area);
    return csaResult(-1, "Error occured getting blank row.");
  }
  settle(rec, kNewRow);
  return ok();
}

CsaResult dbi_idupC(int32_t area) {
  CsaResult r = newRowStart(area);
  if (r.status != 0) return r;
  int32_t n = dbiColumnCount(area, false);
  // The other columns keep the values of the row being copied; only the last one is emptied. With
  // 5 columns that is index 4.
  if (n > 0) emptyCell(area, n - 1, dbiCurrentRow(area), "");
  settle(dbiRecord(area), kNewRow);
  return ok();
}

CsaResult dbi_iwriteC(int32_t area) {
  if (!dbiValid(area)) return notValid();
  if (!updatable(area)) return ok();
  StatementRecord& rec = dbiRecord(area);
  // A new row is not sent by a write. It waits for the next move, new row, duplicate, reset or
  // close, which inserts it if it was modified.
  if (rec.cursorState == kNewRow) return ok();
  if (rec.cursorState >= kOpened && rec.cursorState <= kDeleted && rec.pending) {
    CsaResult r = sendUpdate(area);
    if (r.status < 0) {
      settle(rec, kOnRow);
      informC("Update unsuccessful - insert aborted");
      return r;
    }
  }
  settle(rec, kOnRow);
  return ok();
}

CsaResult dbi_iresetC(int32_t area) {
  if (!dbiValid(area)) return notValid();
  StatementRecord& rec = dbiRecord(area);
  if (rec.cursorState == kOpened) return ok();
  if (rec.cursorState == kOnRow && rec.pending) {
    CsaResult r = sendUpdate(area);
    // A failure to send is shown to the user but does not stop the reset, which returns success.
    if (r.status < 0) nonftlC("Pending Update unsuccessful"), showServer(r);
  } else if (rec.cursorState == kNewRow && rec.pending) {
    CsaResult r = sendInsert(area);
    if (r.status < 0) nonftlC("Pending Insert unsuccessful"), showServer(r);
  } else if (rec.cursorState == kNewRow) {
    nonftlC("Warning: An Insert must be followed by a modification of data");
  }
  if (used(area)) dbi_iendC(area);
  settle(rec, kOpened);
  // Together with the opened state, this makes the next dbi_inextC fetch from a fresh start and
  // not continue the old batch.
  rec.fetchStatus = -100;
  return ok();
}

void dbi_icloseC(int32_t area) {
  if (!dbiValid(area)) return;
  StatementRecord& rec = dbiRecord(area);
  if (rec.cursorState == kOnRow && rec.pending) {
    CsaResult r = sendUpdate(area);
    // The function returns nothing, so a failed send can only be shown to the user; the close goes
    // on.
    if (r.status < 0) settle(rec, kOnRow), nonftlC("Pending Update unsuccessful"), showServer(r);
  } else if (rec.cursorState == kNewRow && rec.pending) {
    CsaResult r = sendInsert(area);
    if (r.status < 0) settle(rec, kOnRow), nonftlC("Pending Insert unsuccessful"), showServer(r);
  } else if (rec.cursorState == kNewRow) {
    settle(rec, kOnRow);
    nonftlC("Warning: An Insert must be followed by a modification of data");
  }
  // The server holds the statement from its execute on, fetched or not: always end it.
  dbi_iendC(area);
  dbi_ifreeC(area);
  dbi_iblobcleanC(area);
  // Cleared only after the cleaning, which would otherwise return at once and leave the delivered
  // files behind.
  rec.blobFetched = 0;
  settle(rec, kClosed);
}

bool dbiRowDefined(int32_t area) { return rowDefined(area); }
bool dbiNotAtEnd(int32_t area) {
  // A new row counts as not at end even after the set has run out, because it is still being
  // built. Status 100 is not the end either: rows of the last batch may remain.
  return dbiValid(area) && !(dbiRecord(area).fetchStatus == -101 && dbiRecord(area).cursorState != kNewRow);
}
