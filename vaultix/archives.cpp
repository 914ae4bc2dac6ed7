// Archive logs, types, deletion and the closed-transaction filter. The tables are only read,
// so they are opened for reading.
#include "vaultix/archives.h"
#include "platform/gvbase/strcase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "platform/gvbase/directories.h"
#include "platform/gvbase/field.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/tablo.h"

namespace {

using gvtext::lower;

// Reads archive tables through a small wrapper and turns them into log values, a type verdict, a
// deletion or a list of transaction ids. The wrapper needs a fixed order of calls: open, need to
// look up the items, read to load a record, then the decoders, which work on the row read last.
// Deletion rests on the type test, which rests on the log reader, so a directory without a log
// table is refused. The readers return their error text in the result, while deletion reports it
// through the message calls.
std::string message(const char* templ, const std::string& a, const std::string& b = "") {
  std::string t = templ;
  if (auto p = t.find("%1%"); p != std::string::npos) t.replace(p, 3, a);
  if (auto p = t.find("%2%"); p != std::string::npos) t.replace(p, 3, b);
  return t.substr(0, 256);
}

// One open table with its items looked up by name.
struct Table {
  int32_t h = 0, count = 0, reclen = 0;
  std::vector<char> row;
  std::map<std::string, TblItem> items;
  bool open(const std::string& dir, const char* name) {
    int32_t st = 0, mode = 1;
    TBLOPN(Field::of(name), Field::of(dir), Field::of("gav"), mode, h, count, reclen, st);
    if (st != 0) {
      // Zero marks the table as not open, so the destructor does not close it.
      h = 0;
      return false;
    }
    // A record length of 0 or less still gives a one-character buffer; a negative length cast to
    // size_t would ask for an enormous one.
    row.assign(static_cast<std::size_t>(std::max(reclen, 1)), ' ');
    return true;
  }
  // Closes the table on the early error returns of the callers too.
  ~Table() {
    if (h > 0) TBLCLS(h);
  }
  // Stops at the first missing item. The decoders fetch with items[item], which silently adds a
  // default TblItem for an unknown name, so an item has to be named here before it is decoded.
  bool need(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      TblItem it;
      int32_t ex = 0;
      TBLEXI(h, Field::of(n), it, ex);
      if (ex != 1) return false;
      items[n] = it;
    }
    return true;
  }
  bool read(int32_t rec) {
    int32_t st = 0;
    TBLGET(h, rec, Text(row.data(), row.size()), st);
    return st == 0;
  }
  bool number(const char* item, double& v) {
    std::array<char, 320> t{};
    int32_t st = 0;
    TBLDEC(CText(row.data(), row.size()), reclen, items[item], v, Text(t.data(), t.size()), st);
    return st == 0;
  }
  // Drops leading blanks; a blank field gives an empty string. The string is assigned even when
  // decoding fails, and the result tells the two apart.
  bool text(const char* item, std::string& s) {
    std::array<char, 320> t{};
    double v = 0;
    int32_t st = 0;
    TBLDEC(CText(row.data(), row.size()), reclen, items[item], v, Text(t.data(), t.size()), st);
    std::string_view sv = Field::view(CText(t.data(), t.size()));
    std::size_t b = sv.find_first_not_of(' ');
    s = b == std::string_view::npos ? std::string() : std::string(sv.substr(b));
    return st == 0;
  }
  // Truncates toward zero and clamps before the cast, because casting an out-of-range double is
  // undefined: -2.7 gives -2 and 5e9 gives 2147483647. A field that cannot be decoded or is not
  // finite gives 0.
  int32_t whole(const char* item) {
    double v = 0;
    if (!number(item, v) || !std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
  }
};

// Only a leading "*" is special; there is no further wildcard matching. An empty pattern matches
// only an empty value.
bool matches(const std::string& pattern, const std::string& value) {
  return (!pattern.empty() && pattern[0] == '*') || lower(pattern) == lower(value);
}

}  // namespace

VxResult vx_archive_read_log(const std::string& archive, VxArchiveLog& log) {
  std::string path = archive + "/archive.log";
  Table t;
  if (!t.open(archive, "archive.log")) return {-40, message("Unable to open %1%", path)};
  // The items are checked before record 1 is read, and a missing item gives the same -17 as a
  // missing record. The log is not touched until both have succeeded.
  if (!t.need({"id", "db_id", "object", "library", "type", "purge_t", "start_t", "end_t"}) || !t.read(1))
    return {-17, message("Unable to read %1%", path)};
  log.id = t.whole("id");
  log.dbId = t.whole("db_id");
  log.type = t.whole("type");
  log.purgeT = t.whole("purge_t");
  log.startT = t.whole("start_t");
  log.endT = t.whole("end_t");
  t.text("object", log.object);
  t.text("library", log.library);
  return {};
}

int32_t vx_archive_is_type(const std::string& archive, int32_t wanted, int32_t& type) {
  VxArchiveLog log;
  if (vx_archive_read_log(archive, log).status == 0) {
    type = log.type;
  } else if (tblexfC("archive.log", archive.c_str(), "gav") != 0) {
    // Without a log table the answer is 0 even for wanted -2, which otherwise accepts any archive.
    type = -2;
    return 0;
  } else {
    std::error_code ec;
    if (std::filesystem::exists(archive + "/tiles.ts", ec)) {
      // The log table exists but gave no type, so the type follows the question: with tiles.ts
      // present, wanted 1 finds type 1 and other values find type 2. Asking for 1 and then for 2
      // therefore succeeds both times.
      type = wanted == 1 ? 1 : 2;
      if (wanted == 0) return 0;
    } else {
      type = 0;
    }
  }
  return wanted == -2 || wanted == type ? 1 : 0;
}

int32_t vx_archive_delete(const std::string& archive) {
  int32_t type = 0;
  // Asking for any type makes this a test for the log table alone: an archive whose log cannot be
  // read can still be deleted.
  if (vx_archive_is_type(archive, -2, type) != 1) {
    meschrC(archive.c_str());
    nonftlC("Archive %1% not found.");
    return -33;
  }
  // The path deleted is the one tested, as given.
  int32_t st = 0;
  DDELET(Field::of(archive), st);
  if (st != 0) {
    meschrC(archive.c_str());
    nonftlC("Unable to delete archive %1%.");
    return -15;
  }
  return 0;
}

VxResult vx_archive_transactions(const std::string& archive, int32_t sourceType,
                                 const std::string& sourceName, const std::string& secondName,
                                 const std::string& library, uint32_t from, uint32_t to,
                                 std::vector<int32_t>& ids) {
  // Cleared first, so a failed call leaves an empty list and not the ids of an earlier one.
  ids.clear();
  std::string dir = archive + "/tablo";
  Table tx, ds;
  if (!tx.open(dir, "transactions.closed") || !tx.need({"id", "library", "completed"}))
    return {-40, message("Unable to open %1% table for archive %2% .", "transactions.closed", archive)};
  // Opened even when no source filter is asked for, so an archive lacking this table gives -40 in
  // either case.
  if (!ds.open(dir, "data_sources.closed") || !ds.need({"id", "type", "name", "name2"}))
    return {-40, message("Unable to open %1% table for archive %2% .", "data_sources.closed", archive)};
  bool bySource = !sourceName.empty() && sourceName[0] != '*';
  std::set<int32_t> marked;
  if (bySource) {
    for (int32_t r = 1; r <= ds.count; ++r) {
      if (!ds.read(r)) continue;
      std::string name, name2;
      ds.text("name", name);
      // Stored types above 1 count as 1: a stored 5 answers to sourceType 1, and a sourceType of 2
      // or more finds nothing.
      int32_t type = std::min(ds.whole("type"), 1);
      if (lower(name) != lower(sourceName) || type != sourceType) continue;
      // The second name takes part only for type -1; for other types secondName is ignored.
      if (sourceType == -1) {
        ds.text("name2", name2);
        if (lower(name2) != lower(secondName)) continue;
      }
      // The id here is a transaction's id; the set absorbs several sources of one transaction.
      marked.insert(ds.whole("id"));
    }
  }
  // Equal ends switch the filter off, whatever their value: 5 to 5 accepts all times, not just 5.
  bool ranged = from != to;
  for (int32_t r = 1; r <= tx.count; ++r) {
    if (!tx.read(r)) continue;
    std::string lib;
    tx.text("library", lib);
    if (!matches(library, lib)) continue;
    int32_t id = tx.whole("id");
    if (bySource && !marked.count(id)) continue;
    double c = 0;
    tx.number("completed", c);
    // Not read with whole(), which would clamp at 2147483647; going through int64_t keeps a later
    // time such as 3000000000 intact.
    auto done = static_cast<uint32_t>(static_cast<int64_t>(std::trunc(c)));
    // Both ends are inclusive. With from 1500 and to 0, a time of 1000 is dropped while 2000 and
    // 3000 stay.
    if (ranged && ((from != 0 && done < from) || (to != 0 && done > to))) continue;
    ids.push_back(id);
  }
  return {};
}
