// The DLG record reader: fixed-length records from a file with line ends after each record or
// none at all. The first line tells which; every read is bounded by the record length.
#include <cstdio>
#include <string>

#include "app/dlgconvert/internal.h"
#include "platform/gvbase/messages.h"

namespace {
struct Channel {
  std::FILE* file = nullptr;
  int32_t reclen = 80;
  bool delimited = true;
  int32_t count = 0;
  // The last record: the characters it had, and whether the end of the file cut it short.
  int32_t lastChars = 0;
  bool lastAtEof = false;
};
Channel& chan() {
  static Channel c;
  return c;
}
}  // namespace

void DLG_INITC() {
  Channel& c = chan();
  if (c.file) std::fclose(c.file);
  c = Channel{};
}

void DLG_OPENC(int32_t& channel, CText name, int32_t reclen, int32_t& status) {
  Channel& c = chan();
  if (c.file) {
    fatalC("DLG_OPENC:  No more free channels");
  }
  std::string path = Field::str(name);
  c.file = std::fopen(path.c_str(), "rb");
  if (!c.file) {
    status = -1;
    return;
  }
  // The first line's length with its line end counted as one character, so that an 80-column
  // file with CR LF line ends measures as one with LF alone.
  int32_t measured = 0;
  bool sawEnd = false;
  for (int ch; measured < 159 && (ch = std::fgetc(c.file)) != EOF;) {
    if (ch == '\r') {
      int next = std::fgetc(c.file);
      if (next == '\n') {
        ++measured;
        sawEnd = true;
        break;
      }
      if (next != EOF) std::ungetc(next, c.file);
    }
    ++measured;
    if (ch == '\n') {
      sawEnd = true;
      break;
    }
  }
  (void)sawEnd;
  int32_t readSize = (reclen == 80 || reclen == 144) ? reclen + 1 : 81;
  status = 0;
  if (measured == readSize) {
    c.delimited = true;
  } else if (measured <= 81) {
    readSize = 81;
    c.delimited = true;
    if (reclen == 144) status = -2;
  } else if (measured > 145) {
    c.delimited = false;
  } else {
    readSize = 145;
    c.delimited = true;
    if (reclen == 80) status = -2;
  }
  std::rewind(c.file);
  c.reclen = readSize - 1;
  c.count = 0;
  channel = 1;
}

void DLG_READC(int32_t channel, std::string& record, int32_t& status) {
  Channel& c = chan();
  record.assign(static_cast<std::size_t>(c.reclen), ' ');
  if (channel != 1 || !c.file) {
    status = -2;
    return;
  }
  // The channel is this thread's alone: characters are taken without the stream's lock.
  int32_t n = 0;
  bool lineEnd = false;
  int ch = 0;
  while (n < c.reclen && (ch = getc_unlocked(c.file)) != EOF) {
    if (c.delimited && ch == '\n') {
      lineEnd = true;
      break;
    }
    if (c.delimited && ch == '\r') {
      int next = getc_unlocked(c.file);
      if (next == '\n' || next == EOF) {
        lineEnd = true;
        break;
      }
      std::ungetc(next, c.file);
    }
    record[static_cast<std::size_t>(n++)] = static_cast<char>(ch);
  }
  if (std::ferror(c.file)) {
    status = -2;
    return;
  }
  c.lastChars = n;
  c.lastAtEof = !lineEnd && n < c.reclen;
  if (n == 0 && !lineEnd && std::feof(c.file)) {
    status = -1;
    return;
  }
  if (c.delimited && !lineEnd && n == c.reclen) {
    // A full record: its line end follows, or the line goes on into the next record.
    int next = getc_unlocked(c.file);
    if (next == '\r') {
      int after = getc_unlocked(c.file);
      if (after != '\n' && after != EOF) std::ungetc(after, c.file);
    } else if (next != '\n' && next != EOF) {
      std::ungetc(next, c.file);
    }
  }
  ++c.count;
  status = 0;
}

void DLG_CLOSEC(int32_t& channel) {
  DLG_INITC();
  channel = 0;
}

int32_t dlgRecordsRead() { return chan().count; }
bool dlgRecordCut(int32_t columns) { return chan().lastAtEof && chan().lastChars < columns; }
