// Section-table channels: each public entry forwards to its "2" implementation; the lowest free
// channel is taken; a record read goes through a 1024-word buffer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gavlib/secsys/secsys.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/tablo.h"

namespace {
// Keeps up to kSecChannels section tables open in the slots of secenv(), with channel numbers
// starting at 1. A slot holds the table handle, the record length in bytes, the record count and
// the last record read; a handle of 0 marks it free. Opening or creating fills a slot, reads move
// forward one record at a time, writes append behind the count, and closing zeroes the slot.
enum { kHandle = 0, kLength = 1, kCount = 2, kLast = 3 };
constexpr int32_t kSectionKind = 7;

SectionChannel* channelOf(int32_t chan) {
  if (chan < 1 || chan > kSecChannels) return nullptr;
  SectionChannel& c = secenv()[static_cast<std::size_t>(chan - 1)];
  return c[kHandle] == 0 ? nullptr : &c;
}
// Nothing is reserved here: the slot stays free until the caller stores a handle, so a failed open
// has nothing to give back.
int32_t freeChannel() {
  for (int32_t i = 0; i < kSecChannels; ++i)
    if (secenv()[static_cast<std::size_t>(i)][kHandle] == 0) return i + 1;
  NONFTL(Field::of("Not enough SECSYS channels"));
  return 0;
}
}  // namespace

void SECOPN(int32_t& chan, CText cov, CText sub, const int32_t& mode, int32_t& status) {
  SECOPN2(chan, cov, sub, mode, status);
}
void SECOPN2(int32_t& chan, CText cov, CText sub, const int32_t& mode, int32_t& status) {
  chan = freeChannel();
  if (chan == 0) return status = -1, void();
  int32_t h = 0;
  TBLOAT(h, cov, kSectionKind, sub, mode, status);
  if (status != 0 || h == 0) {
    chan = 0;
    return status = -1, void();
  }
  // With the last record read at 0, the first SECRD returns record 1.
  secenv()[static_cast<std::size_t>(chan - 1)] = {h, TBLINF(h, 2), TBLINF(h, 6), 0};
  status = 0;
}

void SECCRE(int32_t& chan, CText cov, CText sub, const int32_t& tmpl, int32_t& status) {
  SECCRE2(chan, cov, sub, tmpl, status);
}
void SECCRE2(int32_t& chan, CText cov, CText sub, const int32_t& tmpl, int32_t& status) {
  chan = freeChannel();
  if (chan == 0) return status = -1, void();
  // The template is optional: a number of 0 or less, or a closed channel, gives handle 0 and no
  // header is copied.
  const SectionChannel* t = tmpl > 0 ? channelOf(tmpl) : nullptr;
  int32_t th = t ? (*t)[kHandle] : 0;
  int32_t h = 0;
  TBLCAT(h, cov, kSectionKind, sub, th, status);
  if (status != 0 || h == 0) {
    chan = 0;
    return status = -1, void();
  }
  if (th != 0) {
    int32_t st = 0;
    TBLHCP(th, h, st);
  }
  secenv()[static_cast<std::size_t>(chan - 1)] = {h, TBLINF(h, 2), 0, 0};
  status = 0;
}

void SECRD(const int32_t& chan, int32_t& recno, std::span<int32_t> rec, int32_t& status) {
  SECRD2(chan, recno, rec, status);
}
void SECRD2(const int32_t& chan, int32_t& recno, std::span<int32_t> rec, int32_t& status) {
  SectionChannel* c = channelOf(chan);
  if (!c) return status = -1, void();
  // The position moves on after a successful read, so a failed one leaves it and recno unchanged.
  int32_t next = (*c)[kLast] + 1;
  std::vector<char> buf(static_cast<std::size_t>(kSecMaxBytes), '\0');
  int32_t len = std::clamp((*c)[kLength], 0, kSecMaxBytes);
  TBLGET((*c)[kHandle], next, std::span<char>(buf).first(static_cast<std::size_t>(len)), status);
  if (status != 0) return;
  // A short rec receives the front of the record; words of rec past the record length keep their
  // old contents, so callers that reuse rec clear it first.
  std::size_t n = std::min(static_cast<std::size_t>(len), rec.size_bytes());
  std::memcpy(rec.data(), buf.data(), n);
  recno = next;
  (*c)[kLast] = next;
}

void SECWT(const int32_t& chan, int32_t& recno, std::span<const int32_t> rec, int32_t& status) {
  SectionChannel* c = channelOf(chan);
  if (!c) return status = -1, void();
  int32_t len = std::clamp((*c)[kLength], 0, static_cast<int32_t>(rec.size_bytes()));
  // The count goes up after a successful write, so a failed number is used again by the next call.
  recno = (*c)[kCount] + 1;
  TBLPUT((*c)[kHandle], recno, CText(reinterpret_cast<const char*>(rec.data()), static_cast<std::size_t>(len)), status);
  if (status == 0) (*c)[kCount] = recno;
}

void SECCLS(const int32_t& chan) { SECCLS2(chan); }
void SECCLS2(const int32_t& chan) {
  SectionChannel* c = channelOf(chan);
  if (!c) return;
  TBLCLS((*c)[kHandle]);
  *c = {0, 0, 0, 0};
}

// Kind 1 gives the record length in bytes and kind 2 the table handle; a closed channel gives 0
// for both.
int32_t SECINF(const int32_t& chan, const int32_t& kind) {
  if (kind != 1 && kind != 2) {
    MESINT(kind);
    MESRTN(Field::of("SECINF"));
    FATAL(Field::of("%1% is not a legal value for KIND."));
  }
  const SectionChannel* c = channelOf(chan);
  if (!c) return 0;
  return kind == 1 ? (*c)[kLength] : (*c)[kHandle];
}
