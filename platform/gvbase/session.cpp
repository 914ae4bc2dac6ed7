// Session sections and the base library's own small state. Receivers read exactly what their
// sender wrote; the count word lets a reader check a section before it looks inside.
#include "platform/gvbase/session.h"

#include <algorithm>
#include <cstring>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/stream.h"
#include "platform/gvbase/text.h"

namespace {
// Carries session state across a word stream: the SND routines write it and the matching RCV
// routines read it back and check it. Most parts are sections of tag, count and words; the
// interpreter's and the plot state are untagged frames that end in a check word. Receivers must
// run in the order of the senders, as each takes its part from the current stream position.
// Content that fails a check ends in damaged, which does not return.
constexpr const char* kLibraryVersion = "7.1.2";
// A limit in bytes shared by both sides: gvPackText cuts longer texts to it and gvUnpackText
// refuses a greater length.
constexpr std::size_t kMaxText = 1024;

struct BaseState {
  std::string self;
};
BaseState& bs() {
  static BaseState b;
  return b;
}

// Receivers go on after their checks as if the data were good, so they rely on this never
// returning.
[[noreturn]] void damaged(const char* routine) {
  MESRTN(Field::of(routine));
  MESCHR(Field::of(routine));
  FATAL("Cannot read session state (%1%)");
}

std::vector<int32_t> textSection(const std::string& s) {
  std::vector<int32_t> w;
  gvPackText(s, w);
  return w;
}

// A text section: empty content is the default (an empty text).
bool readTextSection(int32_t tag, std::string& out) {
  std::vector<int32_t> w;
  if (gvReadSection(tag, w) != 0) return false;
  out.clear();
  if (w.empty()) return true;
  std::size_t pos = 0;
  // The text must use up the section exactly; words left over count as damage.
  return gvUnpackText(w, pos, out) == 0 && pos == w.size();
}
}  // namespace

SessionState& gvSession() {
  static SessionState s;
  return s;
}
namespace {
void sessionReset() { gvSession().reset(); }
GAV_REGISTER_RESET("session state", sessionReset);
}  // namespace

void BASEINIT(int32_t& status) {
  // Besides the session this clears the name stored by MESIAM, which the registered reset does not
  // touch.
  gvSession().reset();
  bs() = BaseState();
  status = 0;
}

void BASQRY(int32_t item, Text value, int32_t& status) {
  Field::blank(value);
  status = -1;
  if (item != 12) return;
  auto v = QUOR_getenv("GAV_LIBRARY_VERSION");
  Field::set(value, v ? *v : std::string(kLibraryVersion));
  status = 0;
}

void MESIAM(CText name) { bs().self = Field::str(name); }

void MESWHO(Text name, int32_t& length) {
  Field::set(name, bs().self);
  length = static_cast<int32_t>(std::min(bs().self.size(), name.size()));
}

void meswhoC(char* name, int32_t len) {
  if (!name || len <= 0) return;
  const std::string& self = bs().self;
  // One byte is kept for the NUL, which string::copy does not add: with len 4, "abcdef" becomes
  // "abc".
  std::size_t n = std::min(self.size(), static_cast<std::size_t>(len - 1));
  self.copy(name, n);
  name[n] = '\0';
}

int32_t QIACOPEN() {
  auto fn = CALL_GetBase<kBaseIacOpen>();
  return fn ? fn() : 0;
}

void GVSRVR_DISCONNECT() {
  auto fn = CALL_GetBase<kBaseIacDisconnect>();
  if (fn) fn();
}

std::string gvAccessWord() {
  auto v = QUOR_getenv("GAV_ACCESS_WORD");
  return v && !v->empty() ? *v : std::string("TANGLER");
}

void gvPackText(std::string_view text, std::vector<int32_t>& out) {
  if (text.size() > kMaxText) text = text.substr(0, kMaxText);
  int32_t len = static_cast<int32_t>(text.size());
  out.push_back(len);
  // The word count must match the one gvUnpackText works out from the length: 7 characters give 2
  // words, 8 give 3, and an empty text still gives 1.
  std::vector<int32_t> w(static_cast<std::size_t>(len / 4 + 1));
  CHRSTR(CText(text.data(), text.size()), len, w);
  out.insert(out.end(), w.begin(), w.end());
}

int gvUnpackText(const std::vector<int32_t>& words, std::size_t& pos, std::string& text) {
  if (pos >= words.size()) return -1;
  int32_t len = words[pos];
  if (len < 0 || static_cast<std::size_t>(len) > kMaxText) return -1;
  std::size_t nw = static_cast<std::size_t>(len / 4 + 1);
  // The check on pos above keeps this subtraction from wrapping. With three words, pos 0 and
  // length 8, three text words are needed but two remain, so the answer is -1.
  if (nw > words.size() - pos - 1) return -1;
  text.assign(static_cast<std::size_t>(len), ' ');
  STRCH(std::span<const int32_t>(words.data() + pos + 1, nw), len, Text(text.data(), text.size()));
  // The position moves only on success, to just past this text, so that callers can read on or
  // check for the end.
  pos += 1 + nw;
  return 0;
}

void gvWriteSection(int32_t tag, const std::vector<int32_t>& words) {
  int32_t head[2] = {tag, static_cast<int32_t>(words.size())};
  SWRITE(2, std::span<const int32_t>(head));
  SWRITE(static_cast<int32_t>(words.size()), std::span<const int32_t>(words));
}

int gvReadSection(int32_t tag, std::vector<int32_t>& words) {
  int32_t head[2];
  int32_t st;
  words.clear();
  SREAD(2, std::span<int32_t>(head), st);
  // The count is held against what the stream still has before the resize, so a damaged count
  // cannot ask for a huge allocation.
  if (st != 0 || head[0] != tag || head[1] < 0 || head[1] > gvStreamRemaining()) return -1;
  words.resize(static_cast<std::size_t>(head[1]));
  SREAD(head[1], std::span<int32_t>(words), st);
  return st == 0 ? 0 : -1;
}

int gvReadFrame(std::vector<int32_t>& words) {
  // A frame has no tag, only its count, and for checked frames that count includes the check word.
  int32_t n = 0;
  int32_t st;
  words.clear();
  SREAD(1, n, st);
  if (st != 0 || n < 0 || n > gvStreamRemaining()) return -1;
  words.resize(static_cast<std::size_t>(n));
  SREAD(n, std::span<int32_t>(words), st);
  return st == 0 ? 0 : -1;
}

void MESSND() { gvWriteSection(kSecMessages, {VALMES()}); }

void MESRCV() {
  std::vector<int32_t> w;
  if (gvReadSection(kSecMessages, w) != 0 || w.size() > 1) damaged("MESRCV");
  // A section without words stands for level 0, which turns messages on.
  int32_t level = w.empty() ? 0 : w[0];
  if (level < 0 || level > 2) damaged("MESRCV");
  if (level == 0)
    MESON();
  else
    MESOFF(level);
}

void WRKSND() { gvWriteSection(kSecWorkspace, textSection(gvSession().workspace)); }
void WRKRCV() {
  if (!readTextSection(kSecWorkspace, gvSession().workspace)) damaged("WRKRCV");
}

void PRJSND() { gvWriteSection(kSecProjection, gvSession().projection); }
void PRJRCV() {
  if (gvReadSection(kSecProjection, gvSession().projection) != 0) damaged("PRJRCV");
}

void LOGSND(int32_t kind) {
  // The kind goes first and the packed text after it, which is why LOGRCV starts unpacking at
  // position 1.
  std::vector<int32_t> w{kind};
  gvPackText(gvSession().logName, w);
  gvWriteSection(kSecLog, w);
}
void LOGRCV(int32_t) {
  std::vector<int32_t> w;
  if (gvReadSection(kSecLog, w) != 0) damaged("LOGRCV");
  auto& s = gvSession();
  s.logName.clear();
  // Name and kind are cleared first, so an empty section leaves the defaults and not the values of
  // an earlier session.
  s.logKind = 0;
  if (w.empty()) return;
  std::size_t pos = 1;
  if (gvUnpackText(w, pos, s.logName) != 0 || pos != w.size()) damaged("LOGRCV");
  s.logKind = w[0];
}

void CPGSND() { gvWriteSection(kSecCodePage, textSection(gvSession().codePage)); }
void CPGRCV() {
  if (!readTextSection(kSecCodePage, gvSession().codePage)) damaged("CPGRCV");
}

// The launcher keeps the interpreter's frames as they are between commands, unread: a byte
// changed in the kept state is found by the check word, before the interpreter takes it, and
// the state is set aside.
int32_t gvFrameCheck(std::span<const int32_t> words) {
  // This is the 32-bit FNV-1a hash.
  uint32_t h = 2166136261u;
  for (int32_t w : words)
    for (int i = 0; i < 4; ++i) {
      // Bytes are taken by shifting, lowest first, so the result does not depend on the machine's
      // byte order: 0x01020304 feeds 4, 3, 2, 1.
      h ^= (static_cast<uint32_t>(w) >> (8 * i)) & 0xffu;
      h *= 16777619u;
    }
  return static_cast<int32_t>(h);
}

namespace {
int32_t frameCheck(std::span<const int32_t> words) { return gvFrameCheck(words); }

// [length][words][check], or [0] for no words.
void writeCheckedFrame(const std::vector<int32_t>& words) {
  // The check word is counted: three words give a length of 4 and five words on the stream in all.
  // A length of 1 is never written, so the readers treat it as damage.
  int32_t n = words.empty() ? 0 : static_cast<int32_t>(words.size()) + 1;
  SWRITE(1, n);
  if (n == 0) return;
  SWRITE(n - 1, std::span<const int32_t>(words));
  SWRITE(1, frameCheck(words));
}
}  // namespace

void ZMLSND(int32_t force) {
  auto fn = CALL_GetBase<kBaseZmlSend>();
  std::vector<int32_t> inside;
  if (fn) {
    // The length goes ahead of the words but is known only once the call-back has written them, so
    // its output is captured first.
    gvStreamCaptureBegin();
    int32_t f = force;
    fn(f);
    inside = gvStreamCaptureEnd();
  }
  writeCheckedFrame(inside);
}

void ZMLRCV() {
  int32_t n = 0;
  int32_t st;
  SREAD(1, n, st);
  if (st != 0 || n < 0 || n == 1) damaged("ZMLRCV");
  // Peeking leaves the words on the stream, so the check is made before the call-back reads them.
  std::span<const int32_t> framed = gvStreamPeekView(n);
  if (n > 0 && (framed.empty() || frameCheck(framed.first(framed.size() - 1)) != framed.back())) damaged("ZMLRCV");
  // The limit leaves out the check word: with n = 4 the call-back gets three words, and the last
  // SREAD takes the fourth after the limit ends.
  if (gvStreamLimitBegin(n > 0 ? n - 1 : 0) != 0) damaged("ZMLRCV");
  auto fn = CALL_GetBase<kBaseZmlReceive>();
  // An empty frame: no environment yet, the interpreter starts fresh.
  if (fn && n > 0) fn();
  gvStreamLimitEnd();
  if (n > 0) SREAD(1, n, st);  // the check word
}

void P23SND() { writeCheckedFrame(gvSession().plot); }

void P23RCV() {
  auto& plot = gvSession().plot;
  if (gvReadFrame(plot) != 0 || plot.size() == 1) damaged("P23RCV");
  if (plot.empty()) return;
  int32_t check = plot.back();
  // The check word was read into the session's plot with the rest; it must come off before the sum
  // is taken, as the sender did not include it.
  plot.pop_back();
  if (frameCheck(plot) != check) damaged("P23RCV");
}
