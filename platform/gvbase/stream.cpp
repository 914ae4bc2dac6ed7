// Stream files: a header of two words ("GVSF" and the format version 1), then the words.
// Reading loads the whole file, so a count read from it can be checked against what is left.
#include "platform/gvbase/stream.h"

#include <fcntl.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/gvbase/bytes.h"

namespace {
constexpr int32_t kMagic = 0x46535647;  // "GVSF" in little-endian byte order
constexpr int32_t kVersion = 1;

struct StreamState {
  std::string selected;
  std::string path;
  bool reading = false;
  bool writing = false;
  std::vector<int32_t> words;        // read: the file's words; write: the words so far
  std::size_t pos = 0;               // next word to read
  std::vector<std::size_t> limits;   // ends of the open read frames
  std::vector<std::vector<int32_t>> captures;
};
StreamState& ss() {
  static StreamState s;
  return s;
}

std::size_t readEnd() {
  auto& s = ss();
  return s.limits.empty() ? s.words.size() : s.limits.back();
}

void putWord(std::string& bytes, int32_t w) {
  char b[4];
  gvPutBytes(std::span<char>(b), 0, ByteOrder::Little, w);
  bytes.append(b, 4);
}
}  // namespace

int gvWordFileRead(const std::string& path, std::vector<int32_t>& words) {
  words.clear();
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return -1;
  std::string bytes;
  char buf[65536];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, fp)) > 0) bytes.append(buf, got);
  bool bad = std::ferror(fp);
  std::fclose(fp);
  if (bad || bytes.size() % 4 != 0 || bytes.size() < 8) return -1;
  words.resize(bytes.size() / 4);
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = gvI32(std::span<const char, 4>(bytes.data() + 4 * i, 4), ByteOrder::Little);
  }
  if (words[0] != kMagic || words[1] != kVersion) {
    words.clear();
    return -1;
  }
  words.erase(words.begin(), words.begin() + 2);
  return 0;
}

int gvWordFileWrite(const std::string& path, std::span<const int32_t> words) {
  std::string bytes;
  bytes.reserve(4 * (words.size() + 2));
  putWord(bytes, kMagic);
  putWord(bytes, kVersion);
  for (int32_t w : words) putWord(bytes, w);
  // A reader never sees half a stream: the words go to a temporary name first.
  // Made afresh: a name that exists (a planted link among them) is refused, never followed.
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  std::FILE* fp = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!fp) {
    if (fd >= 0) ::close(fd), std::remove(tmp.c_str());
    return -1;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  ok = (std::fclose(fp) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return -1;
  }
  return 0;
}

void SSETFIL(CText name) { ss().selected = Field::str(name); }

void SOPEN(int32_t& status) {
  auto& s = ss();
  SCLOSE();
  status = -1;
  if (s.selected.empty()) return;
  if (gvWordFileRead(s.selected, s.words) != 0) return;
  s.path = s.selected;
  s.reading = true;
  s.pos = 0;
  status = 0;
}

void SCREAT(int32_t& status) {
  auto& s = ss();
  SCLOSE();
  status = -1;
  if (s.selected.empty()) return;
  s.path = s.selected;
  s.words.clear();
  s.writing = true;
  status = 0;
}

void SREAD(int32_t n, std::span<int32_t> words, int32_t& status) {
  auto& s = ss();
  status = -1;
  if (!s.reading || n < 0) return;
  if (static_cast<std::size_t>(n) > words.size()) {
    status = -2;
    return;
  }
  std::size_t end = readEnd();
  if (s.pos > end || static_cast<std::size_t>(n) > end - s.pos) return;
  for (int32_t i = 0; i < n; ++i) words[static_cast<std::size_t>(i)] = s.words[s.pos++];
  status = 0;
}

void SWRITE(int32_t n, std::span<const int32_t> words) {
  auto& s = ss();
  if (!s.writing || n < 0 || static_cast<std::size_t>(n) > words.size()) return;
  auto& dst = s.captures.empty() ? s.words : s.captures.back();
  dst.insert(dst.end(), words.begin(), words.begin() + n);
}

void SCLOSE() {
  auto& s = ss();
  if (s.writing) {
    while (!s.captures.empty()) {
      auto c = std::move(s.captures.back());
      s.captures.pop_back();
      auto& dst = s.captures.empty() ? s.words : s.captures.back();
      dst.insert(dst.end(), c.begin(), c.end());
    }
    gvWordFileWrite(s.path, s.words);
  }
  s.reading = s.writing = false;
  s.words.clear();
  s.limits.clear();
  s.captures.clear();
  s.pos = 0;
}

void GENSFN(Text sfile, Text status, CText base) {
  std::string b = Field::str(base);
  std::size_t first = b.find_first_not_of(' ');
  b = first == std::string::npos ? std::string() : b.substr(first);
  Field::set(sfile, b.empty() ? std::string() : b + ".sfile");
  Field::set(status, b.empty() ? std::string() : b + ".status");
}

void gvStreamCaptureBegin() { ss().captures.emplace_back(); }

std::vector<int32_t> gvStreamCaptureEnd() {
  auto& s = ss();
  if (s.captures.empty()) return {};
  auto c = std::move(s.captures.back());
  s.captures.pop_back();
  return c;
}

int gvStreamLimitBegin(int32_t n) {
  auto& s = ss();
  std::size_t end = readEnd();
  if (!s.reading || n < 0 || s.pos > end || static_cast<std::size_t>(n) > end - s.pos) return -1;
  s.limits.push_back(s.pos + static_cast<std::size_t>(n));
  return 0;
}

void gvStreamLimitEnd() {
  auto& s = ss();
  if (s.limits.empty()) return;
  if (s.pos < s.limits.back()) s.pos = s.limits.back();
  s.limits.pop_back();
}

int64_t gvStreamRemaining() {
  auto& s = ss();
  if (!s.reading) return -1;
  std::size_t end = readEnd();
  return s.pos > end ? 0 : static_cast<int64_t>(end - s.pos);
}

int64_t gvStreamPosition() { return ss().reading ? static_cast<int64_t>(ss().pos) : -1; }

int gvStreamPeek(int32_t n, std::vector<int32_t>& words) {
  auto& s = ss();
  words.clear();
  if (!s.reading || n < 0 || gvStreamRemaining() < n) return -1;
  words.assign(s.words.begin() + static_cast<std::ptrdiff_t>(s.pos),
               s.words.begin() + static_cast<std::ptrdiff_t>(s.pos + static_cast<std::size_t>(n)));
  return 0;
}

std::vector<int32_t> gvStreamWordsSince(int64_t from) {
  auto& s = ss();
  if (!s.reading || from < 0 || static_cast<std::size_t>(from) > s.pos) return {};
  return std::vector<int32_t>(s.words.begin() + from, s.words.begin() + static_cast<std::ptrdiff_t>(s.pos));
}

bool gvStreamIsOpen() { return ss().reading || ss().writing; }
bool gvStreamIsWriting() { return ss().writing; }
