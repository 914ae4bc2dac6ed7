// Stream units are buffered C streams; the user-file table only refers to them by unit number,
// so the table can travel to the next command with every unit 0 and be reopened there.
#include "zml/zml/userfiles.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/gvbase/ctext.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "zml/zml/records.h"
#include "zml/zml/tracing.h"
#include "zml/zml/zmlmsg.h"

namespace {
// Turns the user's number, counted from 1, into a table index. Null covers 0, negative and too
// large numbers, so callers need no range check of their own.
UserFile* userFile(int32_t n) {
  if (n < 1 || n > kStreamUnits) return nullptr;
  return &ufltab().units[static_cast<std::size_t>(n - 1)];
}
// The unit argument of [READ] and [WRITE]: a decimal number 1 to 20, else 0.
int32_t unitNumber(CText text) {
  std::string s = Field::str(text);
  std::size_t b = s.find_first_not_of(' ');
  // A blank argument gives 0; text that is not wholly a number, such as "7x", or one too large for
  // the type gives -1. ZMLUCL tells the two apart.
  if (b == std::string::npos) return 0;
  s = s.substr(b);
  int32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return -1;
  return v;
}
// An answer text into the result: status -1 when the space is shorter.
void answer(const std::string& text, Text result, int32_t& length, int32_t& status) {
  Field::set(result, text);
  length = static_cast<int32_t>(std::min(text.size(), result.size()));
  status = result.size() < text.size() ? -1 : 0;
}
// A unit that is not open must not be passed to zmlccl, which treats that as misuse. Resetting the
// whole entry brings mode back to 0, which marks it free.
void closeUser(UserFile& f) {
  zmlcmn().ints.changed = 1;
  if (f.unit != 0 && zmlUnitOpen(f.unit)) zmlccl(f.unit);
  f = UserFile();
}
bool readable(const UserFile& f) { return f.mode == 1; }
bool writable(const UserFile& f) { return f.mode == 2 || f.mode == 3; }
}  // namespace

// The table is changed after the stream has been opened, so a refusal leaves it as it was. A bad
// mode sets the status alone.
void ZMLUOP(CText file, const int32_t& mode, Text result, int32_t& length, int32_t& status) {
  if (mode < 1 || mode > 3) {
    status = -2;
    return;
  }
  // The full path (when it fits), so that a next command started in another directory reopens
  // the same file.
  std::string full = gvExpandName(Field::view(file), -4);
  Chars<128> name(full.size() <= 128 ? full : gvExpandName(Field::view(file), -17));
  auto refuse = [&](int32_t code) {
    Field::set(result, "0");
    length = 1;
    status = code;
  };
  // Picks the lowest free entry before any stream is opened, so a full table needs no clean-up.
  int32_t n = 0;
  for (int32_t k = 1; k <= kStreamUnits && n == 0; ++k)
    if (userFile(k)->mode == 0) n = k;
  if (n == 0) return refuse(100);
  // Files are compared by expanded name. Several readers may share a file; a reader is refused
  // with 102 if it is being written, and a writer or appender with 103 if it is in use at all.
  for (int32_t k = 1; k <= kStreamUnits; ++k) {
    const UserFile& o = *userFile(k);
    if (o.mode == 0 || o.name.view() != name.view()) continue;
    if (mode == 1 && writable(o)) return refuse(102);
    if (mode != 1) return refuse(103);
  }
  int32_t unit = 0, st = 0;
  if (mode == 1) {
    zmlcex(name, st);
    if (st != 0) return refuse(101);
    zmlcop(unit, name, st);
    if (st != 0) return refuse(102);
  } else if (mode == 2) {
    zmlccr(unit, name, st);
    if (st != 0) return refuse(103);
  } else {
    // Append creates the file when it does not exist yet.
    zmlcex(name, st);
    if (st == 0) {
      zmlcap(unit, name, st);
      if (st != 0) return refuse(102);
    } else {
      zmlccr(unit, name, st);
      if (st != 0) return refuse(103);
    }
  }
  zmlcmn().ints.changed = 1;
  UserFile& u = *userFile(n);
  u.mode = mode;
  u.unit = unit;
  // Counts from this opening, for append as well, so records already in the file are not included.
  u.records = 0;
  u.name = name;
  answer(std::to_string(n), result, length, status);
}

void ZMLUCL(CText unit, Text result, int32_t& length, int32_t& status) {
  // Five characters are enough to tell "-ALLX" from "-ALL".
  std::string first = Field::str(unit).substr(0, 5);
  Chars<5> up(first);
  CHRFCS(up);
  std::string w = up.str();
  if (w == "-A" || w == "-AL" || w == "-ALL") {
    for (auto& f : ufltab().units)
      if (f.mode != 0) closeUser(f);
    return answer("0", result, length, status);
  }
  // Blank or non-numeric text is an invalid argument (status 1, result untouched). A number
  // outside the table, such as 0 or 21, is answered with the text "101" instead.
  int32_t n = unitNumber(unit);
  if (n == -1 || Field::len(unit) == 0) {
    status = 1;
    return;
  }
  UserFile* f = userFile(n);
  if (!f) return answer("101", result, length, status);
  if (f->mode == 0) return answer("102", result, length, status);
  closeUser(*f);
  answer("0", result, length, status);
}

void ZMLURO(const int32_t& n, int32_t& status) {
  status = -1;
  UserFile* f = userFile(n);
  if (!f || f->mode < 1 || f->mode > 3) return;
  int32_t unit = 0, st = 0;
  // Write mode is also reopened for append, since creating the file again would lose the records
  // written before.
  if (f->mode != 1) {
    zmlcap(unit, f->name, st);
    if (st != 0) return;
    f->unit = unit;
    status = 0;
    return;
  }
  zmlcop(unit, f->name, st);
  if (st != 0) return;
  // Must be as long as the buffer in ZMLURD. A line of 1500 characters counts there as two
  // records, 1024 and 476, and skipping has to split it alike to land on the right record.
  Chars<1024> rec;
  for (int32_t k = 0; k < f->records; ++k) {
    int32_t len = 0;
    zmlcrd(unit, rec, len, st);
    if (st != 0) {
      // The entry's unit is still 0 here, so this stream would have no owner if it were left open.
      zmlccl(unit);
      return;
    }
  }
  f->unit = unit;
  status = 0;
}

void ZMLURD(CText unit, Text result, int32_t& length, int32_t& status) {
  int32_t n = unitNumber(unit);
  UserFile* f = userFile(n);
  if (!f) {
    status = 1;
    return;
  }
  if (!readable(*f)) {
    status = 100;
    return;
  }
  int32_t st = 0;
  // Unit 0 with a mode set means the file was detached by ZMLUCA; ZMLURO fills in a new unit.
  if (f->unit == 0) {
    ZMLURO(n, st);
    if (st != 0) {
      status = 103;
      return;
    }
  }
  Chars<1024> rec;
  int32_t len = 0;
  zmlcrd(f->unit, rec, len, st);
  if (st == -2) {
    status = 102;
    return;
  }
  if (st != 0) {
    status = 101;
    return;
  }
  // Counted after a successful read, because ZMLURO skips this many records on reopening.
  ++f->records;
  zmlcmn().ints.changed = 1;
  int32_t space = std::clamp<int32_t>(length, 0, static_cast<int32_t>(result.size()));
  Field::set(result, std::string_view(rec.data(), static_cast<std::size_t>(len)));
  length = std::min(space, len);
  // A record that exactly fills the space also gives 104, as it may have been cut. With a space of
  // 1024, a length of 1024 gives 104 and one of 476 gives 0.
  status = len < space ? 0 : 104;
}

// Failures come back as text in the result with status 0; an invalid unit is the exception and
// sets status 1.
void ZMLUWR(CText unit, CText record, Text result, int32_t& length, int32_t& status) {
  int32_t n = unitNumber(unit);
  UserFile* f = userFile(n);
  if (!f) {
    status = 1;
    return;
  }
  if (!writable(*f)) return answer("100", result, length, status);
  int32_t st = 0;
  if (f->unit == 0) {
    ZMLURO(n, st);
    if (st != 0) return answer("102", result, length, status);
  }
  int32_t len = static_cast<int32_t>(record.size());
  zmlcwr(f->unit, record, len, st);
  if (st != 0) return answer("101", result, length, status);
  ++f->records;
  zmlcmn().ints.changed = 1;
  answer("0", result, length, status);
}

void ZMLULS() {
  bool any = false;
  for (int32_t k = 1; k <= kStreamUnits; ++k) {
    const UserFile& f = *userFile(k);
    if (f.mode == 0) continue;
    any = true;
    MESINT(k);
    MESINT(f.records);
    meschrC(f.mode == 1 ? "R" : (f.mode == 2 ? "W" : "A"));
    // The plus sign marks a count that starts at the end of the older records. It is queued fourth
    // but printed before the count, as the template says %4%%2,5%.
    meschrC(f.mode == 3 ? "+" : " ");
    MESCHR(f.name);
    informC("Unit %1,5% Record %4%%2,5% Access %3,5% File %5%");
  }
  if (!any) informC("No user-files open");
}

// Setting unit to 0 while keeping the mode is what makes the next read or write reopen the file.
void ZMLUCA() {
  if (zmltrc()(kTrGen)) zmlmsgC(kZmlTrace, "Closing user-files");
  for (auto& f : ufltab().units) {
    if (f.mode == 0 || f.unit == 0) continue;
    if (zmlUnitOpen(f.unit)) zmlccl(f.unit);
    f.unit = 0;
  }
}
