// Memory channels: a table of record stores indexed by channel number (from 1). Records are
// stored contiguously, reclen words each, in memory; a channel that grows with the data may keep
// only an eighth of the spill bound in memory and the rest in a scratch file (memSpillBeyond),
// so that a channel of one record per feature keeps memory flat. A deleted channel's slot is
// reused.
#include "platform/gvbase/memchan.h"

#include "platform/gvbase/resets.h"

#include <algorithm>
#include <vector>

#include "platform/gvbase/spill.h"

namespace {
struct Channel {
  bool open = false;
  int32_t reclen = 0;
  SpillBytes words;
  std::size_t bytes() const { return static_cast<std::size_t>(reclen) * 4; }
  int32_t count() const { return reclen > 0 ? static_cast<int32_t>(words.size() / bytes()) : 0; }
  std::size_t at(int32_t recno) const { return static_cast<std::size_t>(recno - 1) * bytes(); }
};
std::vector<Channel>& channels() {
  static std::vector<Channel> s;
  return s;
}
Channel* find(int32_t c) {
  if (c < 1 || c > static_cast<int32_t>(channels().size())) return nullptr;
  Channel& ch = channels()[static_cast<std::size_t>(c - 1)];
  return ch.open ? &ch : nullptr;
}
}  // namespace

void MEMINI() {}

void MEMCRE(const int32_t& reclen, int32_t& channel, int32_t& status) {
  status = -1;
  channel = 0;
  if (reclen < 1) return;
  std::size_t slot = 0;
  while (slot < channels().size() && channels()[slot].open) ++slot;
  if (slot == channels().size()) channels().emplace_back();
  Channel& ch = channels()[slot];
  ch = Channel{};
  ch.open = true;
  ch.reclen = reclen;
  ch.words.holdAtMost(SpillBytes::kUnbounded);
  channel = static_cast<int32_t>(slot) + 1;
  status = 0;
}

void MEMGET(const int32_t& channel, const int32_t& recno, std::span<int32_t> rec, int32_t& status) {
  Channel* ch = find(channel);
  if (!ch) {
    status = -1;
    return;
  }
  if (recno < 1 || recno > ch->count()) {
    status = -2;
    return;
  }
  std::size_t n = std::min(rec.size(), static_cast<std::size_t>(ch->reclen));
  ch->words.read(ch->at(recno), rec.data(), n * 4);
  status = 0;
}

void MEMPUT(const int32_t& channel, const int32_t& recno, std::span<const int32_t> rec,
            int32_t& status) {
  Channel* ch = find(channel);
  if (!ch) {
    status = -1;
    return;
  }
  if (recno < 1 || recno > ch->count() + 1) {
    status = -2;
    return;
  }
  std::size_t n = std::min(rec.size(), static_cast<std::size_t>(ch->reclen));
  if (recno == ch->count() + 1) {
    ch->words.append(rec.data(), n * 4);
    ch->words.appendFill(0, ch->bytes() - n * 4);
  } else {
    ch->words.write(ch->at(recno), rec.data(), n * 4);
  }
  status = 0;
}

void MEMPUT(const int32_t& channel, const int32_t& recno, std::span<const int32_t> rec) {
  int32_t status = 0;
  MEMPUT(channel, recno, rec, status);
}

void memSpillBeyond(int32_t channel) {
  if (Channel* ch = find(channel)) ch->words.holdAtMost(SpillBytes::limit() / 8);
}

int32_t MEMCNT(const int32_t& channel) {
  Channel* ch = find(channel);
  return ch ? ch->count() : 0;
}

void MEMDEL(const int32_t& channel) {
  if (Channel* ch = find(channel)) *ch = Channel{};
}

void MEMXOPENCHANNEL(int32_t& channel, CText, const int32_t&, const int32_t&, const int32_t& reclen,
                     int32_t& status) {
  MEMCRE(reclen, channel, status);
}

void memReset() { channels().clear(); }
GAV_REGISTER_RESET("memory channels", memReset);
