// Terminal lines and the command line of the process (read from /proc/self/cmdline unless set).
#include "platform/gvbase/terminal.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/gvbase/messages.h"

namespace {
// An optional, so that a command line set to no words still takes the place of the process's own.
std::optional<std::vector<std::string>>& setWords() {
  static std::optional<std::vector<std::string>> w;
  return w;
}

// Each word in /proc/self/cmdline ends with a NUL, so words keep their blanks, and two NULs in a
// row give an empty word.
std::vector<std::string> processWords() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t nul = all.find('\0', pos);
    // A last word without its NUL runs to the end of the data.
    if (nul == std::string::npos) nul = all.size();
    words.push_back(all.substr(pos, nul - pos));
    pos = nul + 1;
  }
  if (!words.empty()) words.erase(words.begin());  // the program name
  return words;
}
}  // namespace

void TTINIT() {}

void TTWLIN(CText text, int32_t length) {
  // A positive length is cut to the field and keeps trailing blanks; otherwise the line ends at
  // the last non-blank character.
  std::size_t n = length > 0 ? std::min<std::size_t>(static_cast<std::size_t>(length), text.size())
                             : Field::len(text);
  gvEmitLine(Severity::Report, std::string(text.data(), n));
}

void TTEND() {}

void OSLINE(int32_t n, Text word, int32_t& status) {
  std::vector<std::string> words = setWords() ? *setWords() : processWords();
  Field::blank(word);
  status = -1;
  // The test for n < 1 comes first, as the cast would make a negative n huge. Word 1 is words[0].
  if (n < 1 || static_cast<std::size_t>(n) > words.size()) return;
  Field::set(word, words[static_cast<std::size_t>(n) - 1]);
  status = 0;
}

void gvSetCommandLine(std::vector<std::string> words) { setWords() = std::move(words); }
