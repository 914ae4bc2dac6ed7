// The read-decode-write bound of bench/compare.sh: the least work a converter of the file must
// do, read in large blocks, every number decoded, the coordinates written out in large blocks.
// Usage: bound dxf|dgn|geojson IN OUT [BYTES] (BYTES: at least that many bytes written, the
// decoded values written again until then), or bound any text|bin BYTES OUT IN... for the other
// conversions: every input file read (a directory: the files under it), its numbers decoded (a
// text file: every number of it; a binary file: every 32-bit word, byte-swapped), and BYTES of
// output written from them (text: the numbers formatted; bin: the words).
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {
std::string readAll(const char* path) {
  std::string s;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return s;
  char buf[1 << 20];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

struct Out {
  std::FILE* f;
  std::vector<char> buf;
  std::size_t written = 0;
  void put(const void* p, std::size_t n) {
    const char* c = static_cast<const char*>(p);
    buf.insert(buf.end(), c, c + n);
    if (buf.size() > (1 << 20)) flush();
  }
  void flush() {
    std::fwrite(buf.data(), 1, buf.size(), f);
    written += buf.size();
    buf.clear();
  }
  // Writes the block last held again until `bytes` are written in all.
  void fill(std::size_t bytes) {
    std::vector<char> last = buf;
    flush();
    if (last.size() < (1 << 16)) last.resize(1 << 16, ' ');
    while (written < bytes) {
      std::size_t n = std::min(last.size(), bytes - written);
      std::fwrite(last.data(), 1, n, f);
      written += n;
    }
  }
};

// Group code and value lines; reals (codes 10-59) decoded, texts copied.
long dxf(const std::string& s, Out& out) {
  long groups = 0;
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t e1 = s.find('\n', at);
    if (e1 == std::string::npos) break;
    std::size_t e2 = s.find('\n', e1 + 1);
    if (e2 == std::string::npos) e2 = s.size();
    const char* c = s.data() + at;
    while (*c == ' ') ++c;
    int code = 0;
    std::from_chars(c, s.data() + e1, code);
    const char* v = s.data() + e1 + 1;
    if (code >= 10 && code < 60) {
      double d = 0;
      std::from_chars(v, s.data() + e2, d);
      out.put(&d, sizeof d);
    } else {
      out.put(v, e2 - e1 - 1);
    }
    ++groups;
    at = e2 + 1;
  }
  return groups;
}

// Elements walked by their words to follow; the vertices of lines and line strings decoded.
long dgn(const std::string& s, Out& out) {
  auto word = [&](std::size_t w) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[2 * w]) | static_cast<uint8_t>(s[2 * w + 1]) << 8);
  };
  auto int32 = [&](std::size_t w) {
    return static_cast<int32_t>(static_cast<uint32_t>(word(w)) << 16 | word(w + 1));
  };
  long elements = 0;
  std::size_t w = 0, words = s.size() / 2;
  while (w + 2 <= words && word(w) != 0xFFFF) {
    int type = (word(w) >> 8) & 0x7F;
    std::size_t len = 2 + word(w + 1);
    if (w + len > words) break;
    std::size_t first = 0, count = 0;
    if (type == 3) first = w + 18, count = 2;
    if (type == 4) first = w + 19, count = word(w + 18);
    for (std::size_t k = 0; k < count && first + 4 * k + 4 <= w + len; ++k) {
      double xy[2] = {static_cast<double>(int32(first + 4 * k)), static_cast<double>(int32(first + 4 * k + 2))};
      out.put(xy, sizeof xy);
    }
    ++elements;
    w += len;
  }
  return elements;
}

// Calls f with every number of the text, decoded.
template <class F>
long eachNumber(const std::string& s, F f) {
  long numbers = 0;
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    if ((*p >= '0' && *p <= '9') || *p == '-') {
      double d = 0;
      auto r = std::from_chars(p, end, d);
      f(d);
      ++numbers;
      p = r.ptr == p ? p + 1 : r.ptr;
    } else {
      ++p;
    }
  }
  return numbers;
}

// Every number of the text decoded and written as a 32-bit design unit.
long geojson(const std::string& s, Out& out) {
  return eachNumber(s, [&](double d) {
    int32_t u = static_cast<int32_t>(d * 1000);
    out.put(&u, sizeof u);
  });
}

// A file whose first block holds a NUL or many control bytes is binary.
bool isBinary(const std::string& s) {
  std::size_t n = std::min<std::size_t>(s.size(), 4096), odd = 0;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0) return true;
    if (c < 32 && c != '\n' && c != '\r' && c != '\t') ++odd;
  }
  return odd * 20 > n;
}

int any(int argc, char** argv) {
  bool textOut = std::strcmp(argv[2], "text") == 0;
  std::size_t bytes = std::strtoull(argv[3], nullptr, 10);
  Out out{std::fopen(argv[4], "wb"), {}};
  if (!out.f) return 1;
  std::vector<std::string> files;
  for (int i = 5; i < argc; ++i) {
    if (std::filesystem::is_directory(argv[i])) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(argv[i]))
        if (e.is_regular_file()) files.push_back(e.path().string());
    } else {
      files.push_back(argv[i]);
    }
  }
  std::vector<double> values;
  for (const std::string& f : files) {
    std::string s = readAll(f.c_str());
    if (isBinary(s)) {
      for (std::size_t i = 0; i + 4 <= s.size(); i += 4) {
        uint32_t w;
        std::memcpy(&w, s.data() + i, 4);
        values.push_back(static_cast<double>(static_cast<int32_t>(__builtin_bswap32(w))));
      }
    } else {
      eachNumber(s, [&](double d) { values.push_back(d); });
    }
  }
  if (values.empty()) values.push_back(0);
  std::size_t written = 0;
  for (std::size_t i = 0; written < bytes; i = (i + 1) % values.size()) {
    char buf[32];
    std::size_t n;
    if (textOut) {
      n = static_cast<std::size_t>(std::to_chars(buf, buf + 31, values[i], std::chars_format::fixed, 2).ptr - buf);
      buf[n++] = ' ';
    } else {
      int32_t w = static_cast<int32_t>(values[i]);
      std::memcpy(buf, &w, 4);
      n = 4;
    }
    n = std::min(n, bytes - written);
    out.put(buf, n);
    written += n;
  }
  out.flush();
  std::fclose(out.f);
  std::printf("%zu\n", values.size());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 6 && std::strcmp(argv[1], "any") == 0) return any(argc, argv);
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: bound dxf|dgn|geojson IN OUT [BYTES] | bound any text|bin BYTES OUT IN...\n");
    return 2;
  }
  std::string s = readAll(argv[2]);
  Out out{std::fopen(argv[3], "wb"), {}};
  if (!out.f) return 1;
  long n = std::strcmp(argv[1], "dxf") == 0 ? dxf(s, out) : std::strcmp(argv[1], "dgn") == 0 ? dgn(s, out) : geojson(s, out);
  if (argc == 5) out.fill(std::strtoull(argv[4], nullptr, 10));
  out.flush();
  std::fclose(out.f);
  std::printf("%ld\n", n);
  return 0;
}
