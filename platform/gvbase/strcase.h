// The small text helpers of std::string values: case folding (ASCII, locale-free), blank
// trimming and blank padding. Every module uses these; none keeps a copy of its own.
#pragma once
#include <cctype>
#include <string>
#include <string_view>

namespace gvtext {
inline std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}
inline std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}
// The text without leading and trailing blanks (spaces only).
inline std::string trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}
// Without leading blanks / without trailing blanks.
inline std::string ltrim(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}
inline std::string rtrim(std::string_view s) {
  std::size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}
// Without trailing blanks and NULs: the text of a fixed-length field.
inline std::string rtrimField(std::string_view s) {
  std::size_t e = s.find_last_not_of(std::string_view(" \0", 2));
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}
// Without leading and trailing white space (blanks, tabs, CR and LF): a line of a text file.
inline std::string trimSpace(std::string_view s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}
// The text with blanks appended up to the width; a longer text stays whole.
inline std::string padded(std::string_view s, std::size_t width) {
  std::string r(s);
  if (r.size() < width) r.append(width - r.size(), ' ');
  return r;
}
}  // namespace gvtext
