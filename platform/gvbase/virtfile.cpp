// Virtual files: records live in memory per handle; a close writes them to the file as a count
// followed by (length, words...) per record. Record numbers are bounded so a stray number
// cannot grow the table without limit.
#include "platform/gvbase/virtfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {
// Checked in put, before the table grows; load bounds its record count by the file's size instead.
constexpr int32_t kMaxRecords = 50'000'000;

// An empty optional is a record never written, which differs from a written record of zero words;
// the two stay distinct in memory and in the file.
struct VFile {
  std::string path;
  std::vector<std::optional<std::vector<int32_t>>> recs;
  std::size_t cursor = 0;  // next record index of VREAD
};
std::vector<std::optional<VFile>>& table() {
  static std::vector<std::optional<VFile>> t;
  return t;
}
// Handles start at 1, so handle h lives in slot h - 1 and 0 never names a file. The pointer refers
// into the table, and a later take may move the slots, so it must not be kept across one.
VFile* fileOf(int32_t h) {
  auto& t = table();
  if (h < 1 || static_cast<std::size_t>(h) > t.size() || !t[static_cast<std::size_t>(h - 1)]) return nullptr;
  return &*t[static_cast<std::size_t>(h - 1)];
}
// The lowest slot freed by VCLOSE is used again before the table grows, so a handle number can
// come to mean another file after a close.
int32_t take(VFile f) {
  auto& t = table();
  for (std::size_t i = 0; i < t.size(); ++i)
    if (!t[i]) {
      t[i] = std::move(f);
      return static_cast<int32_t>(i + 1);
    }
  t.push_back(std::move(f));
  return static_cast<int32_t>(t.size());
}
std::string nameOf(CText name, std::size_t len) {
  return Field::str(name.first(std::min(name.size(), len)));
}
// The records go to a temporary name beside the target and are renamed over it only once complete,
// so a failed write leaves the earlier file as it was.
bool save(const VFile& f) {
  // Made afresh: a name that exists (a planted link among them) is refused, never followed.
  std::string tmp = f.path + ".~" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  std::FILE* o = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!o) {
    if (fd >= 0) ::close(fd), std::remove(tmp.c_str());
    return false;
  }
  bool ok = true;
  auto put = [&](int32_t w) { ok = ok && std::fwrite(&w, 4, 1, o) == 1; };
  put(static_cast<int32_t>(f.recs.size()));
  for (const auto& r : f.recs) {
    // Length -1 marks a gap. With record 1 holding two words, 2 never written and 3 empty, the
    // file's words are 3, 2, w, w, -1, 0, in the machine's own byte order.
    put(r ? static_cast<int32_t>(r->size()) : -1);
    if (r && !r->empty()) ok = ok && std::fwrite(r->data(), 4, r->size(), o) == r->size();
  }
  // fclose stands first so that it runs even after a failed write; it also reports errors from
  // flushing the buffered words.
  ok = std::fclose(o) == 0 && ok;
  if (ok && std::rename(tmp.c_str(), f.path.c_str()) == 0) return true;
  std::remove(tmp.c_str());
  return false;
}
bool load(VFile& f) {
  std::ifstream in(f.path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  auto size = static_cast<long long>(in.tellg());
  in.seekg(0);
  auto get = [&](int32_t& w) { return static_cast<bool>(in.read(reinterpret_cast<char*>(&w), 4)); };
  int32_t n = 0;
  // Each record takes at least its length word, so a count needing more bytes than the file has is
  // refused before resize allocates for it.
  if (!get(n) || n < 0 || static_cast<long long>(n) * 4 > size) return false;
  f.recs.resize(static_cast<std::size_t>(n));
  for (auto& r : f.recs) {
    int32_t len = 0;
    if (!get(len) || len < -1 || static_cast<long long>(len) * 4 > size) return false;
    if (len < 0) continue;
    r.emplace(static_cast<std::size_t>(len));
    if (len > 0 && !in.read(reinterpret_cast<char*>(r->data()), 4LL * len)) return false;
  }
  return true;
}
void put(VFile& f, int32_t recno, std::span<const int32_t> data, int32_t count) {
  if (recno < 1 || recno > kMaxRecords) return;
  // A negative count becomes 0 and stores an empty record; a count beyond the data is cut to what
  // the span holds.
  std::size_t n = std::min(data.size(), static_cast<std::size_t>(std::max(count, 0)));
  if (static_cast<std::size_t>(recno) > f.recs.size()) f.recs.resize(static_cast<std::size_t>(recno));
  f.recs[static_cast<std::size_t>(recno - 1)].emplace(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
}
}  // namespace

void VCREAT(int32_t& handle, CText name, const int32_t& namelen, const int32_t&, const int32_t&,
            const int32_t&, const int32_t&, const int32_t&, int32_t& status) {
  VFile f;
  // A negative namelen is raised to 0 first; cast to size_t it would turn into a huge length and
  // take in the whole name.
  f.path = nameOf(name, static_cast<std::size_t>(std::max(namelen, 0)));
  handle = take(std::move(f));
  status = 0;
}

void VOPEN(int32_t& handle, CText name, const int32_t&, const int32_t&, int32_t& status) {
  VFile f;
  f.path = Field::str(name);
  handle = 0;
  if (!load(f)) return status = -2, void();
  handle = take(std::move(f));
  status = 0;
}

void VWRITR(const int32_t& handle, const int32_t& recno, std::span<const int32_t> data, const int32_t& count) {
  if (VFile* f = fileOf(handle)) put(*f, recno, data, count);
}
void VWRITR(const int32_t& handle, const int32_t& recno, std::span<const float> data, const int32_t& count) {
  std::vector<int32_t> w(data.size());
  // The float's bits are stored unchanged, so the float VREADR gives back exactly the same value.
  for (std::size_t i = 0; i < data.size(); ++i) w[i] = std::bit_cast<int32_t>(data[i]);
  VWRITR(handle, recno, std::span<const int32_t>(w), count);
}
void VWRITE(const int32_t& handle, int32_t& recno, std::span<const int32_t> data, const int32_t& count) {
  VFile* f = fileOf(handle);
  recno = 0;
  if (!f) return;
  // Numbering follows the highest record and fills no gaps: with only records 1 and 5 written, the
  // new one is 6.
  recno = static_cast<int32_t>(f->recs.size()) + 1;
  put(*f, recno, data, count);
}

void VREADR(const int32_t& handle, const int32_t& recno, std::span<int32_t> data, int32_t& count, int32_t& status) {
  count = 0;
  VFile* f = fileOf(handle);
  if (!f) return status = -1, void();
  if (recno < 1 || static_cast<std::size_t>(recno) > f->recs.size() || !f->recs[static_cast<std::size_t>(recno - 1)])
    return status = -2, void();
  const auto& r = *f->recs[static_cast<std::size_t>(recno - 1)];
  // A record longer than the caller's span is cut, and count gives the words copied; VRECLN gives
  // the full length.
  std::size_t n = std::min(r.size(), data.size());
  std::copy(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(n), data.begin());
  count = static_cast<int32_t>(n);
  status = 0;
}
void VREADR(const int32_t& handle, const int32_t& recno, std::span<float> data, int32_t& count, int32_t& status) {
  std::vector<int32_t> w(data.size());
  VREADR(handle, recno, std::span<int32_t>(w), count, status);
  // A failed read leaves count at 0, so the caller's floats stay untouched.
  for (int32_t i = 0; i < count; ++i) data[static_cast<std::size_t>(i)] = std::bit_cast<float>(w[static_cast<std::size_t>(i)]);
}

// An empty record gives 0 just as a missing one does; the status of VREADR tells them apart.
int32_t VRECLN(const int32_t& handle, const int32_t& recno) {
  VFile* f = fileOf(handle);
  if (!f || recno < 1 || static_cast<std::size_t>(recno) > f->recs.size() || !f->recs[static_cast<std::size_t>(recno - 1)])
    return 0;
  return static_cast<int32_t>(f->recs[static_cast<std::size_t>(recno - 1)]->size());
}

void VREAD(const int32_t& handle, int32_t& recno, std::span<int32_t> data, int32_t& count, int32_t& status) {
  count = 0;
  VFile* f = fileOf(handle);
  if (!f) return status = -1, void();
  while (f->cursor < f->recs.size() && !f->recs[f->cursor]) ++f->cursor;
  if (f->cursor >= f->recs.size()) return status = -1, void();
  // The raised cursor is both this record's number and the index of the next: with record 1 never
  // written, the cursor skips to 1, then becomes 2 and record 2 is read.
  recno = static_cast<int32_t>(++f->cursor);
  VREADR(handle, recno, data, count, status);
}

void VREWND(const int32_t& handle) {
  if (VFile* f = fileOf(handle)) f->cursor = 0;
}

int32_t VRECS(const int32_t& handle) {
  VFile* f = fileOf(handle);
  return f ? static_cast<int32_t>(f->recs.size()) : 0;
}

void VCLOSE(const int32_t& handle) {
  VFile* f = fileOf(handle);
  if (!f) return;
  if (!f->path.empty()) save(*f);
  // Comes after save, since f points into this slot; emptying it frees the handle for take.
  table()[static_cast<std::size_t>(handle - 1)].reset();
}

void VDELET(CText name, int32_t& status) {
  status = std::remove(Field::str(name).c_str()) == 0 ? 0 : -1;
}
