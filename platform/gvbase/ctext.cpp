// NUL-terminated text and path utilities. Every writer is bounded by the size its caller gives.
#include "platform/gvbase/ctext.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"

namespace {
// Copies what fits and ends it with a NUL, so after -1 for a long text the buffer still holds its
// first outlen - 1 characters. With outlen 16, 15 characters fit and 16 are cut. A null buffer or
// a length below 1 is refused with nothing written.
int32_t copyOut(const std::string& s, char* out, int32_t outlen) {
  if (!out || outlen <= 0) return -1;
  bool fits = s.size() < static_cast<std::size_t>(outlen);
  std::size_t n = fits ? s.size() : static_cast<std::size_t>(outlen) - 1;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  return fits ? static_cast<int32_t>(n) : -1;
}
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
}  // namespace

void chrcasC(char* text) {
  // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
  // can hold.
  for (; text && *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}
void chrlowC(char* text) {
  for (; text && *text; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}


int32_t part2full(const char* name, char* out, int32_t outlen) {
  std::string n = name ? name : "";
  // An empty name stays empty with length 0; without this it would become the current directory.
  if (n.empty()) return copyOut(n, out, outlen);
  std::filesystem::path p(n);
  if (p.is_relative()) {
    std::error_code ec;
    p = std::filesystem::current_path(ec) / p;
  }
  // The path is tidied as text only, without looking at the disk, so ".." is folded even after a
  // link. The loop below drops the slash that "/x/./y/" would otherwise keep, but leaves a lone
  // "/".
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return copyOut(s, out, outlen);
}

// Scans once from left to right. Each branch that finds a reference sets the name's bounds and
// next, the position after it; next still 0 means the character is plain and is copied. Values go
// straight to the result and are not scanned again, so a "$" inside a value stays.
std::string gvSubEnv(const std::string& t) {
  std::string r;
  for (std::size_t i = 0; i < t.size();) {
    char c = t[i];
    std::size_t start = 0, end = 0, next = 0;
    if (c == '$' && i + 1 < t.size() && t[i + 1] == '{') {
      std::size_t close = t.find('}', i + 2);
      if (close != std::string::npos) start = i + 2, end = close, next = close + 1;
    } else if (c == '$') {
      std::size_t j = i + 1;
      while (j < t.size() && nameChar(t[j])) ++j;
      if (j > i + 1) start = i + 1, end = j, next = j;
    } else if (c == '%') {
      std::size_t close = t.find('%', i + 1);
      // "%%" encloses no name and "50% off" has no second "%", so neither counts as a reference.
      if (close != std::string::npos && close > i + 1) start = i + 1, end = close, next = close + 1;
    }
    if (next != 0) {
      std::string var = t.substr(start, end - start);
      if (auto v = QUOR_getenv(var.c_str())) {
        r += *v;
        i = next;
        continue;
      }
      // The whole reference is copied at once, so the closing "%" of an unset name cannot open
      // another reference.
      r.append(t, i, next - i);
      i = next;
      continue;
    }
    r += c;
    ++i;
  }
  return r;
}

int32_t sub_env(char* text, int32_t len) {
  if (!text || len <= 0) return -1;
  std::string r = gvSubEnv(text);
  // The test counts the NUL: with len 8, a result of seven characters fits and one of eight does
  // not.
  if (r.size() >= static_cast<std::size_t>(len)) return -1;
  std::memcpy(text, r.c_str(), r.size() + 1);
  return 0;
}

int32_t ejoinC(const char* dir, const char* name, char* out, int32_t outlen) {
  std::string d = dir ? dir : "", n = name ? name : "";
  std::string s = d.empty() ? n : (d.back() == '/' ? d + n : d + "/" + n);
  // On -1 for a long path, out holds the cut path, not its former content.
  return copyOut(s, out, outlen) < 0 ? -1 : 0;
}

int32_t prmstrC(const char* text, int32_t) {
  std::string s = text ? text : "";
  if (!s.empty() && s.back() == '\n') s.pop_back();
  gvEmitLine(Severity::Report, s);
  return 0;
}
