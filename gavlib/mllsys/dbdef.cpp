// Definition files are small text files; keywords and the character-set values may be
// abbreviated, so "loc", "n" and "d#" stand for LOCATION, NODE and DATABASE#.
#include "gavlib/mllsys/dbdef.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/text.h"

namespace {

// The order must match the Key values below, because keyOf turns the array index straight into a
// Key and uses kNone as the number of entries. The keywords all begin with different letters, so a
// single letter already selects one; a new keyword sharing a first letter would make the earlier
// entry win.
constexpr const char* kKeywords[] = {"LOCATION", "NODE",    "DATABASE#", "CHARACTER-SET",
                                     "TIMEOUT",  "EXTENDED", "POSIX",    "USER"};
enum Key { kLocation, kNode, kNumber, kCharset, kTimeout, kExtended, kPosix, kUser, kNone };

using gvtext::upper;

// The first keyword of which the word is a prefix (case ignored). A word ending in "#" is an
// abbreviation of a keyword ending in "#" ("d#" for DATABASE#).
Key keyOf(const std::string& word) {
  std::string w = upper(word);
  if (w.empty()) return kNone;
  for (int k = 0; k < kNone; ++k) {
    std::string_view key = kKeywords[k];
    // A word longer than the keyword fails here too: substr stops at the keyword's end, and the
    // two lengths then differ.
    if (key.substr(0, w.size()) == w) return static_cast<Key>(k);
    // For "d#" the plain prefix test compares "DA" with "D#" and fails; without the "#" the stem
    // "D" matches DATABASE#. A lone "#" is excluded because its empty stem would match.
    if (w.size() > 1 && w.back() == '#' && key.back() == '#' &&
        key.substr(0, w.size() - 1) == std::string_view(w).substr(0, w.size() - 1))
      return static_cast<Key>(k);
  }
  return kNone;
}

bool readInt(const std::string& s, long long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number. The end check refuses trailing text such as "12x".
  errno = 0;
  v = std::strtoll(s.c_str(), &end, 10);
  return end && *end == '\0' && errno != ERANGE;
}

std::optional<VxDatabase> readFile(std::ifstream& in, const std::string& name) {
  VxDatabase db;
  // Only the recorded name is cut; the file has already been opened under the full one.
  db.name = name.substr(0, 16);
  bool haveLoc = false, haveNode = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 1023) line.resize(1023);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string first, value;
    if (!(words >> first)) continue;
    if (first[0] == '#' || first.rfind("/*", 0) == 0) continue;
    // Words after the second are ignored, so a location containing blanks keeps only its first
    // piece.
    bool hasValue = static_cast<bool>(words >> value);
    switch (keyOf(first)) {
      case kLocation:
        // A longer location would name another directory once cut: the file is refused.
        if (haveLoc || !hasValue || value.size() > 255) return std::nullopt;
        db.location = value;
        haveLoc = true;
        break;
      case kNode:
        if (haveNode || !hasValue || value.size() > 65) return std::nullopt;
        db.node = value;
        haveNode = true;
        break;
      case kNumber: {
        long long v = 0;
        // Number 0 doubles as "not set yet", which is how a repeated line is noticed. The upper
        // limit keeps the cast to 16 bits exact.
        if (db.number != 0 || !hasValue || !readInt(value, v) || v < 0 || v > 65535) return std::nullopt;
        db.number = static_cast<uint16_t>(v);
        break;
      }
      case kCharset: {
        // The value is looked up in the same keyword table, so "ext" gives EXTENDED. A missing
        // value becomes kNone and refuses the file. Unlike the location and node, a repeated line
        // is accepted and the last one counts.
        Key k = hasValue ? keyOf(value) : kNone;
        if (k == kExtended) db.charset = 1;
        else if (k == kPosix) db.charset = 2;
        else return std::nullopt;
        break;
      }
      case kTimeout: {
        long long v = 0;
        // The range is checked on the 64-bit value, before the cast could change it.
        if (!hasValue || !readInt(value, v) || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        db.timeout = static_cast<int32_t>(v);
        break;
      }
      // The line is accepted with or without a value, and nothing is kept from it.
      case kUser:
        break;
      // EXTENDED and POSIX are values only; as the first word of a line they end up here like an
      // unknown word.
      default:
        return std::nullopt;
    }
  }
  if (db.location.empty() || db.node.empty() || db.number == 0) return std::nullopt;
  return db;
}

// Copies at most len - 1 characters and always ends the text when it writes at all; a null buffer
// or a length below 1 is left alone.
void setText(char* text, int32_t len, std::string_view s) {
  if (!text || len <= 0) return;
  std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(len - 1));
  s.copy(text, n);
  text[n] = '\0';
}

}  // namespace

std::optional<VxDatabase> vx_dbfile(const char* name, const char* dir) {
  if (!name || !*name) return std::nullopt;
  std::string n = name;
  // The name is a file name below the root's "vaultix" directory, never a path.
  if (n.find('/') != std::string::npos || n == "." || n == "..") return std::nullopt;
  std::string root = dir && *dir ? std::string(dir) : gvHome();
  std::ifstream in(root + "/vaultix/" + n);
  if (!in) return std::nullopt;
  return readFile(in, n);
}

std::optional<VxDatabase> vx_dbfind(const char* name) { return vx_dbfile(name, nullptr); }

int32_t vx_noconn(const char*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                  char* answer, int32_t answerLen) {
  nonftlC("No Vaultix database connection available.");
  setText(answer, answerLen, "");
  return -1;
}

int32_t vx_stubA(const char*, int32_t, const char*, const char*, const char*, int32_t) { return 0; }
int32_t vx_stubB(const char*) { return 0; }
int32_t vx_stubC(const char*) { return 0; }
int32_t vx_stubH(const char*) { return 0; }
int32_t vx_is_view(const char*, int32_t*) { return 0; }
int32_t vx_view_target(const char*, int32_t, int32_t, int32_t* pair, char* text, int32_t textLen) {
  if (!pair || !text) return -17;
  pair[0] = pair[1] = 0;
  // A length of 0 or less is raised to 1 so that the terminator is still written; text must
  // therefore have room for one byte whatever length is passed.
  setText(text, textLen > 0 ? textLen : 1, "");
  return 0;
}
int32_t vx_stubD(const char*, int32_t, const char*, const char*, char* text, int32_t textLen) {
  if (!text) return -17;
  setText(text, textLen > 0 ? textLen : 1, "");
  return 0;
}
int32_t vx_stubE(const char*, int32_t, int32_t) { return 0; }
// The one stub here that answers 1; its text is optional, where the other stubs with a text output
// return -17 for null.
int32_t vx_stubF(int32_t, int32_t, char* text) {
  if (text) text[0] = '\0';
  return 1;
}
int32_t vx_stubG() { return 0; }
int32_t vx_stubJ() { return 0; }
int32_t vx_stubI(const char*, int32_t) { return 0; }
int32_t vx_stubK(const char* name, int32_t value, char* t1, char* t2, char* t3, int32_t* valueOut) {
  if (!name || !t1 || !t2 || !t3 || !valueOut) return -17;
  t1[0] = t2[0] = t3[0] = '\0';
  *valueOut = value;
  return 0;
}
int32_t vx_stubL(const char* n1, const char* n2, const char* n3, int32_t, char* text) {
  if (!text || !n1 || !n2 || !n3) return -17;
  text[0] = '\0';
  return 0;
}
void vx_stubM(int32_t) {}
int32_t vx_stubN(const char*, const char*, const char*, const char*, const char*, int32_t) { return -1; }
void VX_LOCK_STUB(const char*, const char*, int32_t, int32_t*, int32_t*) {}
