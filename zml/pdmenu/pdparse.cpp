// The &BEGIN_MENU block format: &BEGIN_BLOCK "header" ... &END_BLOCK, with &MENUITEM "text"
// command, &SEPARATOR, nested &BEGIN_BLOCK "text" blocks and &REF %name references. Keywords
// may be written in any case; text between double quotes is taken as written.
#include <cctype>
#include <string>

#include "zml/mnmenu/menufile.h"
#include "zml/pdmenu/pdmenu.h"

namespace {
struct Parser {
  int32_t unit;
  int32_t& counter;
  const MenuBarSink& sink;
  int32_t& error;
  int32_t& eof;
  Text line;
  int32_t firstChoice = 0;

  // The next line that is not blank, keywords upper-cased outside double quotes; false at the
  // end of the file or on a read error.
  bool next(std::string& out) {
    for (;;) {
      MNREAD(unit, counter, error, eof, line);
      if (error || eof) return false;
      std::string s(Field::view(line));
      if (s.find_first_not_of(" \t\b\n") == std::string::npos) continue;
      bool quoted = false, keyword = false;
      for (char& c : s) {
        if (c == '"') quoted = !quoted, keyword = false;
        else if (quoted) continue;
        else if (c == '&') keyword = true;
        else if (keyword && (std::isalpha(static_cast<unsigned char>(c)) || std::ispunct(static_cast<unsigned char>(c))))
          c = char(std::toupper(static_cast<unsigned char>(c)));
        else keyword = false;
      }
      out = s;
      return true;
    }
  }

  // The text between the first two double quotes; false when there are not two.
  static bool quoted(const std::string& s, std::string& text, std::size_t& after) {
    std::size_t a = s.find('"');
    std::size_t b = a == std::string::npos ? a : s.find('"', a + 1);
    if (b == std::string::npos) return false;
    text = s.substr(a + 1, b - a - 1);
    after = b + 1;
    return true;
  }
  // The reference name after &REF %: 0 none, 1 found, -9 no "%".
  static int reference(const std::string& s, std::string& name, std::size_t& end) {
    std::size_t r = s.find("&REF");
    if (r == std::string::npos) return 0;
    std::size_t p = s.find_first_not_of(" \t", r + 4);
    if (p == std::string::npos || s[p] != '%') return -9;
    end = s.find_first_of(" \t", p + 1);
    if (end == std::string::npos) end = s.size();
    name = s.substr(p + 1, end - p - 1);
    return 1;
  }
  static std::string trimmed(std::string s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
  }

  // Entries of a block until its &END_BLOCK.
  int32_t block() {
    for (;;) {
      std::string s;
      if (!next(s)) return -1;
      int32_t kind;
      if (s.find("&END_BLOCK") != std::string::npos) {
        int32_t st = 0;
        sink.choice(Field::of(""), Field::of(""), Field::of(""), kPdEndBlock, firstChoice, st);
        return st;
      }
      if (s.find("&MENUITEM") != std::string::npos) kind = kPdItem;
      else if (s.find("&SEPARATOR") != std::string::npos) kind = kPdSeparator;
      else if (s.find("&BEGIN_BLOCK") != std::string::npos) kind = kPdNested;
      else return -4;
      std::string text, ref, command;
      if (kind != kPdSeparator) {
        std::size_t after = 0, refEnd = 0;
        int r = reference(s, ref, refEnd);
        if (r < 0) return r;
        if (!quoted(s, text, after)) return -6;
        std::size_t from = after;
        if (r == 1 && s.find("&REF", after) != std::string::npos) {
          std::size_t gap = s.find_first_of(" \t", s.find('%', after));
          from = gap == std::string::npos ? s.size() : gap + 1;
          if (refEnd > from) from = refEnd;
        }
        if (kind == kPdItem && from < s.size()) command = trimmed(s.substr(from));
      }
      int32_t st = 0;
      sink.choice(Field::of(text), Field::of(ref), Field::of(command), kind, firstChoice, st);
      if (st != 0) return st;
      if (kind == kPdNested) {
        st = block();
        if (st != 0) return st;
      }
    }
  }

  int32_t menu() {
    std::string s;
    if (!next(s)) return -1;
    if (s.find("&BEGIN_MENU") == std::string::npos) return -2;
    for (;;) {
      if (!next(s)) return -1;
      int32_t st = 0;
      if (s.find("&END_MENU") != std::string::npos) {
        sink.header(Field::of(""), Field::of(""), kPdEndMenu, firstChoice, st);
        return st;
      }
      if (s.find("&BEGIN_BLOCK") == std::string::npos) return -4;
      std::string text, ref;
      std::size_t after = 0, refEnd = 0;
      int r = reference(s, ref, refEnd);
      if (r < 0) return r;
      if (!quoted(s, text, after)) return -6;
      sink.header(Field::of(text), Field::of(ref), 0, firstChoice, st);
      if (st != 0) return st;
      st = block();
      if (st != 0) return st;
    }
  }
};
}  // namespace

void pdParseMenu(const int32_t& unit, int32_t& counter, const MenuBarSink& sink, int32_t& error, int32_t& eof,
                 Text line, int32_t& status) {
  error = eof = 0;
  Parser p{unit, counter, sink, error, eof, line};
  status = p.menu();
}
