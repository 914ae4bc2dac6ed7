// File-bound memory channels, bit channels, word files and the big-endian swap routines.
#include "platform/gvbase/filechan.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "platform/gvbase/bigendian.h"
#include "platform/gvbase/cfiles.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/vwords.h"
#include "tests/support/gavtest.h"

namespace {
void writeBytes(const std::string& p, const std::string& b) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << b;
}
int32_t rec(MemChannel* c, int32_t n) {
  int32_t v = -1;
  MEM_Get(c, n, &v, 0);
  return v;
}
}  // namespace

TEST(FileChannel, ModesLoadAndKeepAsTheyShould) {
  TempDir tmp;
  std::string f = tmp.file("ch.dat");
  int32_t one = 1, two = 2;
  // 1: new, written at close 3 with record n at (n - 1) x size.
  MemChannel* c = MEM_OpenChannel(f.c_str(), 1, 4);
  ASSERT_TRUE(c);
  EXPECT_TRUE(MEM_ChannelBound(c));
  EXPECT_EQ(MEM_Put(c, 2, &two, 0), 0);  // record 1 comes into being as zeros
  EXPECT_EQ(MEM_ChannelCount(c), 2);
  EXPECT_EQ(MEM_ChannelBytes(c), 8);
  EXPECT_STREQ(MEM_ChannelName(c), f.c_str());
  EXPECT_EQ(MEM_CloseChannel(c, 3), 0);
  EXPECT_EQ(fileBytes(f), std::string("\0\0\0\0\2\0\0\0", 8));
  // 2: read; changes are never written.
  c = MEM_OpenChannel(f.c_str(), 2, 4);
  ASSERT_TRUE(c);
  EXPECT_EQ(rec(c, 2), 2);
  MEM_Put(c, 1, &one, 0);
  MEM_CloseChannel(c, 3);
  EXPECT_EQ(fileBytes(f).substr(0, 4), std::string(4, '\0'));
  // 3: update, kept by close 3 and discarded by close 2.
  c = MEM_OpenChannel(f.c_str(), 3, 4);
  MEM_Put(c, 1, &one, 0);
  MEM_CloseChannel(c, 2);
  EXPECT_EQ(fileBytes(f).substr(0, 4), std::string(4, '\0'));
  c = MEM_OpenChannel(f.c_str(), 3, 4);
  MEM_Put(c, 1, &one, 0);
  EXPECT_EQ(MEM_ReSizeChannel(c, 1), 0);
  MEM_CloseChannel(c, 3);
  EXPECT_EQ(fileBytes(f), std::string("\1\0\0\0", 4));
  // 4: update or create.
  std::string g = tmp.file("new.dat");
  c = MEM_OpenChannel(g.c_str(), 4, 8);
  ASSERT_TRUE(c);
  EXPECT_EQ(MEM_ChannelCount(c), 0);
  MEM_CloseChannel(c, 3);
  EXPECT_EQ(VexistC(g.c_str()), 1);  // created even though empty
  // 0: no file behind it.
  c = MEM_OpenChannel(tmp.file("none").c_str(), 0, 4);
  ASSERT_TRUE(c);
  EXPECT_FALSE(MEM_ChannelBound(c));
  MEM_Put(c, 1, &one, 0);
  MEM_CloseChannel(c, 3);
  EXPECT_EQ(VexistC(tmp.file("none").c_str()), 0);
}

TEST(FileChannel, RefusesWhatItCannotHold) {
  TempDir tmp;
  std::string f = tmp.file("odd.dat");
  writeBytes(f, "12345");  // not a whole number of 4-byte records
  EXPECT_EQ(MEM_OpenChannel(f.c_str(), 2, 4), nullptr);
  EXPECT_EQ(MEM_OpenChannel(tmp.file("missing").c_str(), 2, 4), nullptr);
  EXPECT_EQ(MEM_OpenChannel(tmp.file("missing").c_str(), 3, 4), nullptr);
  EXPECT_EQ(MEM_OpenChannel(tmp.path().string().c_str(), 2, 4), nullptr);  // a directory
  MemChannel* c = MEM_OpenChannel("", 2, 4);  // anonymous whatever the mode
  ASSERT_TRUE(c);
  int32_t v = 7;
  EXPECT_EQ(MEM_Get(c, 1, &v, 0), -1);
  EXPECT_EQ(v, 0);  // a record that does not exist reads as zeros
  EXPECT_EQ(MEM_Put(c, 0, &v, 0), -1);
  EXPECT_EQ(MEM_Put(c, 0x7FFFFFFF, &v, 0), -2);  // 8 GB: refused, not allocated
  EXPECT_EQ(MEM_ReSizeChannel(c, 0x7FFFFFFF), -2);
  EXPECT_EQ(MEM_ChannelCount(c), 0);
  MEM_CloseChannel(c, 2);
}

TEST(FileChannel, SaveWritesEveryRecordElsewhere) {
  TempDir tmp;
  MemChannel* c = MEM_OpenChannel("", 0, 4);
  for (int32_t i = 1; i <= 3; ++i) MEM_Put(c, i, &i, 0);
  EXPECT_EQ(MEM_SaveChannel(c, tmp.file("s.dat").c_str(), 4), 0);
  EXPECT_EQ(fileBytes(tmp.file("s.dat")).size(), 12u);
  EXPECT_EQ(MEM_SaveChannel(c, tmp.file("no/such/dir").c_str(), 4), -1);
  MEM_CloseChannel(c, 2);
}

TEST(FileChannel, BitsSetResetAndGet) {
  MemChannel* c = MEM_OpenChannel("sel", 0, 4);
  EXPECT_EQ(MEM_GetBit(c, 40), 0);
  EXPECT_EQ(MEM_ReSetBit(c, 40), 0);
  EXPECT_EQ(MEM_ChannelCount(c), 0);  // resetting a bit never set stores nothing
  MEM_SetBit(c, 1);
  MEM_SetBit(c, 32);
  MEM_SetBit(c, 33);
  EXPECT_EQ(MEM_ChannelCount(c), 2);
  uint32_t w = 0;
  MEM_Get(c, 1, &w, 0);
  EXPECT_EQ(w, 0x80000001u);
  EXPECT_EQ(MEM_GetBit(c, 33), 1);
  MEM_ReSetBit(c, 33);
  EXPECT_EQ(MEM_GetBit(c, 33), 0);
  EXPECT_EQ(MEM_GetBit(c, 32), 1);
  MEM_CloseChannel(c, 2);
}

TEST(VWordFile, WordsByNumberAndAChannelBoundFromAWord) {
  TempDir tmp;
  std::string f = tmp.file("w.dat");
  int32_t u = VcreatC(f.c_str(), 0, 2, 1, 2, 0);
  ASSERT_GT(u, 0);
  int32_t head = 9, words[3] = {1, 2, 3};
  EXPECT_EQ(VwritrC(u, 2, words, 3), 0);
  EXPECT_EQ(VwritrC(u, 1, &head, 1), 0);
  EXPECT_EQ(VwritrC(u, 0, &head, 1), -3);
  EXPECT_EQ(VcloseC(u), 0);
  EXPECT_EQ(fileBytes(f).size(), 16u);
  int32_t n = 0, flags = 0;
  u = VopenC(f.c_str(), n, 1, 2, flags);
  ASSERT_GT(u, 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(VwritrC(u, 1, &head, 1), -5);  // opened for reading
  MemChannel* c = MEM_OpenVrecord(u, 2, 2, 4);
  ASSERT_TRUE(c);
  EXPECT_EQ(MEM_ChannelCount(c), 3);
  EXPECT_EQ(rec(c, 3), 3);
  EXPECT_EQ(MEM_ChannelUnit(c), u);
  EXPECT_TRUE(MEM_ChannelBound(c));
  MEM_CloseChannel(c, 2);
  VcloseC(u);
  // Update: the channel is cut to two words and saved back from word 2; the file is cut too.
  u = VopenC(f.c_str(), n, 2, 2, flags);
  c = MEM_OpenVrecord(u, 2, 3, 4);
  MEM_ReSizeChannel(c, 1);
  EXPECT_EQ(MEM_SaveVrecord(c, u, 2), 0);
  MEM_CloseChannel(c, 2);
  EXPECT_EQ(VcloseC(u), 0);
  EXPECT_EQ(fileBytes(f), std::string("\x09\0\0\0\x01\0\0\0", 8));
  EXPECT_EQ(VopenC(tmp.file("none").c_str(), n, 1, 2, flags), 0);
  writeBytes(tmp.file("odd"), "123");
  EXPECT_LT(VopenC(tmp.file("odd").c_str(), n, 1, 2, flags), 0);
  EXPECT_EQ(VdeletC(f.c_str()), 0);
  EXPECT_EQ(VexistC(f.c_str()), 0);
  EXPECT_EQ(VdeletC(f.c_str()), -1);
}

TEST(BigEndian, SwapRoutinesGiveFileOrder) {
  int32_t i = 70001;
  SWI4NB(i);
  unsigned char b[8];
  std::memcpy(b, &i, 4);
  EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{0x00, 0x01, 0x11, 0x71}));
  SWI4BN(i);
  EXPECT_EQ(i, 70001);
  float f = 6.1f;
  SWR4NB(f);
  std::memcpy(b, &f, 4);
  EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{0x40, 0xC3, 0x33, 0x33}));
  float z = -3.4028235e38f;  // the no-data z survives as a bit pattern
  SWR4NG(z);
  std::memcpy(b, &z, 4);
  EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{0xFF, 0x7F, 0xFF, 0xFF}));
  SWR4GN(z);
  EXPECT_EQ(z, -3.4028235e38f);
  double d[2] = {1.0, -2.0};
  SWD8NB(d, 1);  // only the first
  std::memcpy(b, &d[0], 8);
  EXPECT_EQ(b[0], 0x3F);
  EXPECT_EQ(b[1], 0xF0);
  EXPECT_EQ(d[1], -2.0);
  SWD8BN(std::span<double>(d, 1), 5);  // a count beyond the buffer stops at its end
  EXPECT_EQ(d[0], 1.0);
}

TEST(TinNames, EveryCodeIsItsOwnFileAndTheGenerationsApart) {
  TempDir tmp;
  std::string dir = tmp.file("MyTin");
  std::set<std::string> seen;
  for (int32_t code : {51, 52, 53, 54, 55, 74, 75, 81, 82, 83, 84, 85, 87, 88}) {
    std::string p = gvExpandName(dir, code);
    EXPECT_EQ(p.rfind(tmp.file("mytin") + "/", 0), 0u) << code;  // a new data set: lower-cased
    EXPECT_TRUE(seen.insert(p).second) << code;
  }
  std::filesystem::create_directory(dir);  // an existing data set keeps its case
  EXPECT_EQ(gvExpandName(dir, 75).rfind(dir + "/", 0), 0u);
  char folded[512];
  std::snprintf(folded, sizeof folded, "%s", dir.c_str());
  chrflwC(folded);
  EXPECT_EQ(std::string(folded), dir);
  std::snprintf(folded, sizeof folded, "%s", tmp.file("Other").c_str());
  chrflwC(folded);
  EXPECT_EQ(std::string(folded), tmp.file("other"));
  EXPECT_EQ(dexistC(dir.c_str()), 1);
  EXPECT_EQ(dcreatC(dir.c_str()), -1);
  EXPECT_EQ(mexistC(tmp.file("nothing").c_str()), 0);
}

TEST(FileChannel, RecordsInPlaceForReadersAndWriters) {
  TempDir tmp;
  std::string f = tmp.file("place.dat");
  MemChannel* c = MEM_OpenChannel(f.c_str(), 1, 4);
  ASSERT_TRUE(c);
  EXPECT_EQ(MEM_RecordAt(c, 1), nullptr);  // nothing stored yet
  EXPECT_EQ(MEM_RecordForWrite(c, 0), nullptr);
  EXPECT_EQ(MEM_RecordForWrite(nullptr, 1), nullptr);
  auto* r = static_cast<unsigned char*>(MEM_RecordForWrite(c, 3));  // 1 and 2 come as zeros
  ASSERT_TRUE(r);
  std::memcpy(r, "\1\2\3\4", 4);
  EXPECT_EQ(MEM_ChannelCount(c), 3);
  EXPECT_EQ(std::memcmp(MEM_RecordAt(c, 3), "\1\2\3\4", 4), 0);
  EXPECT_EQ(MEM_RecordAt(c, 4), nullptr);
  // A large channel keeps its records through the moves of its storage.
  for (int32_t n = 4; n <= 3000000; ++n) {
    int32_t v = n;
    ASSERT_EQ(MEM_Put(c, n, &v, 0), 0);
  }
  EXPECT_EQ(rec(c, 2), 0);
  EXPECT_EQ(std::memcmp(MEM_RecordAt(c, 3), "\1\2\3\4", 4), 0);
  EXPECT_EQ(rec(c, 2999999), 2999999);
  EXPECT_EQ(MEM_CloseChannel(c, 3), 0);
  EXPECT_EQ(fileBytes(f).size(), 12000000u);
  EXPECT_EQ(fileBytes(f).substr(8, 4), std::string("\1\2\3\4"));
}

TEST(FileChannel, EveryStoreRaisesTheChangeCount) {
  MemChannel* c = MEM_OpenChannel("", 0, 4);
  ASSERT_TRUE(c);
  int32_t v = 5;
  uint64_t was = c->changes;
  auto raised = [&] {
    bool r = c->changes > was;
    was = c->changes;
    return r;
  };
  EXPECT_EQ(MEM_Put(c, 3, &v, 0), 0);
  EXPECT_TRUE(raised());
  EXPECT_TRUE(MEM_RecordForWrite(c, 2));
  EXPECT_TRUE(raised());
  EXPECT_TRUE(MEM_RecordForWrite(c, 9));  // growing
  EXPECT_TRUE(raised());
  EXPECT_EQ(MEM_ReSizeChannel(c, 4), 0);
  EXPECT_TRUE(raised());
  EXPECT_EQ(MEM_SetBit(c, 40), 0);
  EXPECT_TRUE(raised());
  // Reads and refused stores leave it.
  EXPECT_EQ(MEM_Get(c, 3, &v, 0), 0);
  EXPECT_TRUE(MEM_RecordAt(c, 1));
  EXPECT_EQ(MEM_GetBit(c, 40), 1);
  EXPECT_EQ(MEM_Put(c, 0, &v, 0), -1);
  EXPECT_EQ(MEM_ReSizeChannel(c, 4), 0);  // the same size
  EXPECT_FALSE(raised());
  EXPECT_EQ(MEM_CloseChannel(c, 2), 0);
}

namespace {
bool allZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  return std::all_of(b, b + n, [](unsigned char v) { return v == 0; });
}
}  // namespace

TEST(ChannelStorage, GrowsShrinksAndRegrowsWithZeroBytes) {
  // Sizes in small storage, across the move into mapped storage and across several remappings.
  const std::size_t kMiB = std::size_t{1} << 20;
  for (std::size_t big : {std::size_t{100}, 3 * kMiB, 40 * kMiB}) {
    ChannelBytes b;
    ASSERT_TRUE(b.resize(big)) << big;
    EXPECT_TRUE(allZero(b.data(), big)) << big;
    std::memset(b.data(), 0xAB, big);
    ASSERT_TRUE(b.resize(big / 3));  // the bytes beyond were written: regrowth clears them
    ASSERT_TRUE(b.resize(big + 7));
    EXPECT_EQ(static_cast<unsigned char>(b.data()[big / 3 - 1]), 0xAB) << big;
    EXPECT_TRUE(allZero(b.data() + big / 3, big + 7 - big / 3)) << big;
    EXPECT_GE(b.capacity(), big + 7);
    ChannelBytes copy = b;  // copies compare by their bytes
    EXPECT_TRUE(copy == b);
    copy.data()[0] = 1;
    EXPECT_FALSE(copy == b);
    ASSERT_TRUE(b.resize(0));
    ASSERT_TRUE(b.resize(big));
    EXPECT_TRUE(allZero(b.data(), big)) << big;
    ChannelBytes moved = std::move(copy);
    EXPECT_EQ(moved.size(), big + 7);
    EXPECT_EQ(moved.data()[0], 1);
  }
  ChannelBytes none;
  EXPECT_NE(none.data(), nullptr);  // an empty buffer can still be handed to a write of 0 bytes
  EXPECT_TRUE(none == ChannelBytes());
}

TEST(FileChannel, GrownRecordByRecordKeepsRecordsAndNewOnesZero) {
  TempDir tmp;
  std::string f = tmp.file("grown.dat");
  MemChannel* c = MEM_OpenChannel(f.c_str(), 1, 24);
  ASSERT_TRUE(c);
  auto fill = [](void* r, int32_t n) {
    for (int32_t k = 0; k < 6; ++k) static_cast<int32_t*>(r)[k] = n * 6 + k + 1;
  };
  auto holds = [c](int32_t n) {
    const auto* r = static_cast<const int32_t*>(MEM_RecordAt(c, n));
    for (int32_t k = 0; r && k < 6; ++k)
      if (r[k] != n * 6 + k + 1) return false;
    return r != nullptr;
  };
  // About 48 MB: the storage moves from the heap to mapped memory and remaps several times.
  const int32_t kMany = 2000000;
  uint64_t changes = c->changes;
  for (int32_t n = 1; n <= kMany; ++n) {
    void* r = MEM_RecordForWrite(c, n);
    ASSERT_TRUE(r);
    ASSERT_TRUE(allZero(r, 24)) << n;
    fill(r, n);
  }
  EXPECT_EQ(c->changes, changes + kMany);
  for (int32_t n : {1, 2, 174762, 349525, 699050, 1398101, kMany}) EXPECT_TRUE(holds(n)) << n;
  // A shrink and a regrowth past the old end: the records cut off come back as zeros.
  EXPECT_EQ(MEM_ReSizeChannel(c, 1000), 0);
  EXPECT_EQ(MEM_ChannelCount(c), 1000);
  int32_t last[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(MEM_Put(c, kMany + 1000, last, 0), 0);
  EXPECT_EQ(MEM_ChannelCount(c), kMany + 1000);
  EXPECT_TRUE(holds(1000));
  for (int32_t n : {1001, 1002, 999999, kMany, kMany + 999})
    EXPECT_TRUE(allZero(MEM_RecordAt(c, n), 24)) << n;
  EXPECT_EQ(MEM_ReSizeChannel(c, 0), 0);
  EXPECT_EQ(MEM_ReSizeChannel(c, 5), 0);
  EXPECT_TRUE(allZero(MEM_RecordAt(c, 5), 24));
  EXPECT_EQ(MEM_ReSizeChannel(c, 3), 0);
  EXPECT_EQ(MEM_CloseChannel(c, 3), 0);
  EXPECT_EQ(fileBytes(f), std::string(72, '\0'));
  // A large file loads into the channel whole and saves back unchanged.
  std::string big(30 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>(i % 251 + 1);
  writeBytes(f, big);
  c = MEM_OpenChannel(f.c_str(), 3, 4);
  ASSERT_TRUE(c);
  EXPECT_EQ(MEM_ChannelBytes(c), static_cast<int64_t>(big.size()));
  int32_t one = 1;
  EXPECT_EQ(MEM_Put(c, MEM_ChannelCount(c) + 1, &one, 0), 0);
  EXPECT_EQ(MEM_CloseChannel(c, 3), 0);
  EXPECT_EQ(fileBytes(f), big + std::string("\1\0\0\0", 4));
}

TEST(FileChannel, RefusesBeyondTheLimitAndOnExhaustedMemory) {
  // At the limit the room is only mapped, never touched: no growth clears or copies it.
  MemChannel* c = MEM_OpenChannel("", 0, 1 << 20);
  ASSERT_TRUE(c);
  EXPECT_EQ(MEM_ReSizeChannel(c, 2048), 0);  // exactly 2^31 bytes
  EXPECT_EQ(MEM_ChannelBytes(c), int64_t{1} << 31);
  EXPECT_TRUE(allZero(MEM_RecordAt(c, 2048), 1 << 20));
  uint64_t changes = c->changes;
  EXPECT_EQ(MEM_ReSizeChannel(c, 2049), -2);
  EXPECT_EQ(c->changes, changes + 1);
  std::vector<char> big(1 << 20, 'x');
  EXPECT_EQ(MEM_Put(c, 2049, big.data(), 0), -2);
  EXPECT_EQ(MEM_RecordForWrite(c, 2049), nullptr);
  EXPECT_EQ(MEM_ChannelCount(c), 2048);
  MEM_CloseChannel(c, 2);
  // With the address space used up, growth fails with -2 and the records stay as they were,
  // both for storage that would move into mapped memory and for mapped storage remapping.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    MemChannel* small = MEM_OpenChannel("", 0, 4);
    MemChannel* large = MEM_OpenChannel("", 0, 4);
    int32_t v = 7;
    bool ok = small && large && MEM_Put(small, 1000, &v, 0) == 0 && MEM_Put(large, 4000000, &v, 0) == 0;
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      ok = ok && std::fscanf(f, "%ld", &pages) == 1;
      std::fclose(f);
    }
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(pages) * 4096 + (std::size_t{16} << 20);
    ok = ok && setrlimit(RLIMIT_AS, &lim) == 0;
    ok = ok && MEM_Put(small, 100000000, &v, 0) == -2 && MEM_ChannelCount(small) == 1000;
    ok = ok && MEM_ReSizeChannel(large, 400000000) == -2 && MEM_ChannelCount(large) == 4000000;
    ok = ok && MEM_RecordForWrite(large, 300000000) == nullptr;
    ok = ok && rec(small, 1000) == 7 && rec(large, 4000000) == 7 && rec(large, 3999999) == 0;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
