// Reading and writing the argument stream. Every value is a fixed number of 32-bit words; a
// text is its length word and then length/4+1 words, whatever the length.
#include "process/argsys/argsys.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/afile/afile.h"
#include "platform/gvbase/end.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/stream.h"
#include "platform/gvbase/terminal.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/units.h"
#include "platform/gvfeat/session.h"

namespace {
constexpr int32_t kReceiveWords = 80;
constexpr int32_t kReceiveChars = 319;
constexpr int32_t kSendChars = 128;

[[noreturn]] void cannotRead(const char* routine) {
  MESRTN(Field::of(routine));
  std::string t = std::string("Cannot read argument (") + routine + ")";
  FATAL(Field::of(t));
}

void readWords(int32_t n, std::span<int32_t> dst, const char* routine) {
  int32_t st;
  SREAD(n, dst, st);
  if (st != 0) cannotRead(routine);
}

// A command started without the launcher (from a shell, with build/bin on the path) has no
// argument stream: it says how to run it, and only that (which stream is missing is the
// launcher's business, not the user's), and ends with a failed exit status, touching nothing,
// so that no status file lands beside a file the user named.
[[noreturn]] void notLaunched() {
  std::string self = program_invocation_short_name;
  gvEmitLine(Severity::Fatal, self + " is started through gavexec: gavexec " + self +
                                  " ARG ... (gavexec " + self + " --help lists its arguments)");
  EXIT(2);
}

void deleteIfThere(const std::string& name) {
  if (name.empty()) return;
  int32_t st;
  AEXIST(Field::of(name), st);
  if (st == 0) ADELET(Field::of(name), st);
}
}  // namespace

ArgCommon& argcmn() {
  static ArgCommon a;
  return a;
}
namespace {
void argcmnReset() { argcmn().reset(); }
GAV_REGISTER_RESET("argcmn", argcmnReset);
}  // namespace

void ARGRCV() {
  auto& a = argcmn();
  std::string marker = "DEBUG_" + gvAccessWord();
  int32_t st;
  AEXIST(Field::of(marker), st);
  if (st != 0) {
    OSLINE(1, a.baseName, st);
    if (st != 0) notLaunched();
    // gavexec writes the stream before it starts the command: without it the word is not a
    // base name of the launcher's.
    Chars<128> sfile, status;
    GENSFN(sfile, status, a.baseName);
    struct stat info{};
    if (::stat(sfile.str().c_str(), &info) != 0) notLaunched();
  } else {
    int32_t unit;
    AOPEN(unit, Field::of(marker), st);
    if (st != 0) {
      MESRTN("ARGRCV");
      FATAL("Could not open IPC file sent from GAVEXEC");
    }
    std::string line;
    a.baseName.set(gvUnitRead(unit, line) == 0 ? line : std::string());
    ACLOSE(unit);
    ADELET(Field::of(marker), st);
  }
  Chars<128> sfile;
  GENSFN(sfile, a.statusFile, a.baseName);
  // The status file is created with its own component lower-cased; either form is stale.
  std::string status = a.statusFile.str();
  deleteIfThere(status);
  deleteIfThere(gvLowerName(status));
  SSETFIL(sfile);
  SOPEN(st);
  if (st != 0) {
    MESRTN("ARGRCV");
    FATAL("Cannot open argument file (ARGRCV)");
  }
}

void ARGRIN(int32_t& value) {
  int32_t st;
  SREAD(1, value, st);
  if (st != 0) cannotRead("ARGRIN");
}

void ARGRRL(float& value) {
  int32_t st;
  SREAD(1, value, st);
  if (st != 0) cannotRead("ARGRRL");
}

void ARGRDB(double& value) {
  int32_t st;
  SREAD(2, value, st);
  if (st != 0) cannotRead("ARGRDB");
}

void ARGRCH(Text text) {
  int32_t len = 0;
  int32_t st;
  SREAD(1, len, st);
  if (st != 0 || len < 0) cannotRead("ARGRCH");
  int32_t words = len / 4 + 1;
  std::array<int32_t, kReceiveWords> buf{};
  int32_t first = std::min(words, kReceiveWords);
  readWords(first, buf, "ARGRCH");
  // The rest of a longer text is read and dropped, so the stream stays in step.
  std::array<int32_t, 256> rest;
  for (int32_t left = words - first; left > 0;) {
    int32_t n = std::min<int32_t>(left, static_cast<int32_t>(rest.size()));
    readWords(n, rest, "ARGRCH");
    left -= n;
  }
  STRCH(buf, std::min(len, kReceiveChars), text);
}

void AEXZML() { argcmn().zmlState = 1; }

void ARGRML() {
  ZMLRCV();
  P23RCV();
  AEXZML();
}

void ARGEND() {
  MESRCV();
  WRKRCV();
  CRCV();
  PRJRCV();
  ISPRCV();
  LOGRCV(1);
  CPGRCV();
  SCLOSE();
  argcmn().received = 1;
}

void ARGSIN(const int32_t& value) { SWRITE(1, value); }
void ARGSRL(const float& value) { SWRITE(1, value); }

void ARGSCH(CText text) {
  int32_t len = std::min<int32_t>(static_cast<int32_t>(text.size()), kSendChars);
  std::array<int32_t, kSendChars / 4 + 1> w{};
  CHRSTR(text, len, w);
  SWRITE(1, len);
  SWRITE(len / 4 + 1, std::span<const int32_t>(w));
}

void argsinC(int32_t value) { ARGSIN(value); }
void argsrlC(float value) { ARGSRL(value); }
void argschC(const char* text) { ARGSCH(Field::of(text)); }
void argrinC(int32_t* value) {
  int32_t v = 0;
  ARGRIN(v);
  if (value) *value = v;
}
void argrrlC(float* value) {
  float v = 0;
  ARGRRL(v);
  if (value) *value = v;
}
void argrchC(char* buffer, int32_t length) {
  if (!buffer || length <= 0) {
    // Nowhere to put it, but the words are still consumed.
    Chars<1> none;
    ARGRCH(none);
    return;
  }
  ARGRCH(Text(buffer, static_cast<std::size_t>(length)));
  f772cee(buffer, length);
}
