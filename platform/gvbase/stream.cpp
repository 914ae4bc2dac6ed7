// Stream files: a header of two words ("GVSF" and the format version 1), then the words.
// Reading loads the whole file, so a count read from it can be checked against what is left.
#include "platform/gvbase/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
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
  std::size_t lastRead = 0;          // words of the stream opened last
};
StreamState& ss() {
  static StreamState s;
  return s;
}

std::size_t readEnd() {
  auto& s = ss();
  return s.limits.empty() ? s.words.size() : s.limits.back();
}


// Words go between a file and memory as one block: a copy on a little-endian host, each word
// turned round on another. A session state is tens of thousands of words, read and written
// twice by every command run.
void wordsFromLittle(std::span<int32_t> words) {
  if constexpr (std::endian::native != std::endian::little) {
    for (int32_t& w : words) {
      char b[4];
      std::memcpy(b, &w, 4);
      w = gvI32(std::span<const char, 4>(b, 4), ByteOrder::Little);
    }
  }
}
void wordsToLittle(std::span<int32_t> words) {
  if constexpr (std::endian::native != std::endian::little) {
    for (int32_t& w : words) {
      char b[4];
      gvPutBytes(std::span<char>(b), 0, ByteOrder::Little, w);
      std::memcpy(&w, b, 4);
    }
  }
}
}  // namespace

int gvWordFileRead(const std::string& path, std::vector<int32_t>& words) {
  words.clear();
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return -1;
  struct stat st{};
  int32_t head[2] = {0, 0};
  bool ok = ::fstat(::fileno(fp), &st) == 0 && st.st_size >= 8 && st.st_size % 4 == 0 &&
            std::fread(head, 4, 2, fp) == 2;
  if (ok) {
    wordsFromLittle(head);
    ok = head[0] == kMagic && head[1] == kVersion;
  }
  if (ok) {
    words.resize(static_cast<std::size_t>(st.st_size / 4 - 2));
    ok = words.empty() || std::fread(words.data(), 4, words.size(), fp) == words.size();
    // The file must end where its size said: a file that grew or shrank meanwhile is refused.
    ok = ok && std::fgetc(fp) == EOF && !std::ferror(fp);
  }
  std::fclose(fp);
  if (!ok) {
    words.clear();
    return -1;
  }
  wordsFromLittle(words);
  return 0;
}

int gvWordFileWrite(const std::string& path, std::span<const int32_t> words) {
  int32_t head[2] = {kMagic, kVersion};
  wordsToLittle(head);
  std::vector<int32_t> turned;
  if constexpr (std::endian::native != std::endian::little) {
    turned.assign(words.begin(), words.end());
    wordsToLittle(turned);
    words = turned;
  }
  // A reader never sees half a stream: the words go to a temporary name first.
  // Made afresh: a name that exists (a planted link among them) is refused, never followed.
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  std::FILE* fp = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!fp) {
    if (fd >= 0) ::close(fd), std::remove(tmp.c_str());
    return -1;
  }
  bool ok = std::fwrite(head, 4, 2, fp) == 2 && (words.empty() || std::fwrite(words.data(), 4, words.size(), fp) == words.size());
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
  s.lastRead = s.words.size();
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
  std::copy_n(s.words.begin() + static_cast<std::ptrdiff_t>(s.pos), n, words.begin());
  s.pos += static_cast<std::size_t>(n);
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

// A captured frame (the interpreter's state) is most of the stream: room for as many words as
// the stream read last held spares it the copies of a growing buffer.
void gvStreamCaptureBegin() {
  auto& s = ss();
  s.captures.emplace_back();
  s.captures.back().reserve(s.lastRead);
}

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

std::span<const int32_t> gvStreamPeekView(int32_t n) {
  auto& s = ss();
  if (!s.reading || n <= 0 || gvStreamRemaining() < n) return {};
  return std::span<const int32_t>(s.words).subspan(s.pos, static_cast<std::size_t>(n));
}

std::vector<int32_t> gvStreamWordsSince(int64_t from) {
  auto& s = ss();
  if (!s.reading || from < 0 || static_cast<std::size_t>(from) > s.pos) return {};
  return std::vector<int32_t>(s.words.begin() + from, s.words.begin() + static_cast<std::ptrdiff_t>(s.pos));
}

bool gvStreamIsOpen() { return ss().reading || ss().writing; }
bool gvStreamIsWriting() { return ss().writing; }
