// The layer prompt and the layer table: which conversions each layer wants, its colour and line
// type from the drawing's layer table, and its annotation level. The end of the input at any
// question of the prompt ends the dialogue, so a script that runs dry never loops.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/dxfimport/dxfimport.h"
#include "general/dxfile/dxfile.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/hashtab.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"

DxfLayers DXFLYT;

void DxfLayers::reset() {
  int32_t h = hash;
  *this = DxfLayers{};
  hash = h;
}

namespace {

struct Keyword {
  const char* word;
  int32_t code;
};
// Alphabetical, as the line interpreter's vocabulary must be.
constexpr Keyword kKeywords[] = {
    {"ALL", kOptAll},           {"ANNOTATIONS", 40},         {"ARCS", kOptArcs},
    {"ATANNOTATIONS", kOptAtAnno}, {"ATPOINTS", kOptAtPoints}, {"BLOCKS", kOptBlocks},
    {"GRAPHICS", 3},            {"INSERTS", kOptInserts},     {"NONE", kOptNone},
    {"POINTS", kOptPoints},     {"TEXTANNOTATIONS", kOptTextAnno},
    {"TEXTPOINTS", kOptTextPoints},
};

bool isKeywordCode(int32_t kind) {
  return std::any_of(std::begin(kKeywords), std::end(kKeywords),
                     [&](const Keyword& k) { return k.code == kind; });
}

// The hash record: the name blank-padded to 32 bytes, then the layer number.
constexpr int32_t kKeyLen = 32, kRecLen = 36;

void makeKey(CText name, std::array<char, kRecLen>& rec) {
  rec.fill(' ');
  std::string_view v = Field::view(name);
  std::memcpy(rec.data(), v.data(), std::min<std::size_t>(v.size(), 31));
}

// The names last found in the table: entities come in runs on a few layers, so the table is
// asked once a run. Every store into the table and its close forget them.
struct Found {
  std::array<char, kKeyLen> key{};
  int32_t number = 0;  // 0: an empty entry
};
struct FoundNames {
  std::array<Found, 8> entries{};
  std::size_t next = 0;  // the entry the next name found replaces
  std::size_t last = 0;  // the entry found last: mostly the one asked for next
  int32_t hash = -1;
  void forget() { entries.fill(Found{}); }
};
FoundNames recent;

// True when the entry holds the key of the name. A name of 31 characters or more is its key
// as it stands (a name shorter than its field has blanks after it, like the key): it is
// compared where it lies, without a key put together first.
bool holds(const Found& f, CText name, const std::array<char, kRecLen>* rec) {
  if (f.number <= 0) return false;
  if (rec) return std::memcmp(rec->data(), f.key.data(), kKeyLen) == 0;
  // 31 bytes in four words, the last overlapping the third.
  const char* a = name.data();
  const char* b = f.key.data();
  uint64_t w[8];
  std::memcpy(w, a, 8), std::memcpy(w + 1, a + 8, 8), std::memcpy(w + 2, a + 16, 8), std::memcpy(w + 3, a + 23, 8);
  std::memcpy(w + 4, b, 8), std::memcpy(w + 5, b + 8, 8), std::memcpy(w + 6, b + 16, 8), std::memcpy(w + 7, b + 23, 8);
  return f.key[kKeyLen - 1] == ' ' && ((w[0] ^ w[4]) | (w[1] ^ w[5]) | (w[2] ^ w[6]) | (w[3] ^ w[7])) == 0;
}

void storeRecord(std::array<char, kRecLen>& rec, int32_t& exists, int32_t& st) {
  recent.forget();
  HSHFUN(DXFLYT.hash, rec, 0, exists, st);
}

int32_t lookup(CText name) {
  if (DXFLYT.hash < 0) return -1;
  std::array<char, kRecLen> rec;
  const bool whole = name.size() >= static_cast<std::size_t>(kKeyLen - 1);
  if (!whole) makeKey(name, rec);
  if (recent.hash == DXFLYT.hash) {
    const std::array<char, kRecLen>* key = whole ? nullptr : &rec;
    if (holds(recent.entries[recent.last], name, key)) return recent.entries[recent.last].number;
    for (std::size_t i = 0; i < recent.entries.size(); ++i)
      if (holds(recent.entries[i], name, key)) {
        recent.last = i;
        return recent.entries[i].number;
      }
  }
  if (whole) makeKey(name, rec);
  int32_t exists = 0, st = 0;
  HSHFUN(DXFLYT.hash, rec, 2, exists, st);
  if (st != 0 || !exists) return -1;
  int32_t n = 0;
  std::memcpy(&n, rec.data() + kKeyLen, 4);
  if (n <= 0) return -1;  // a forgotten name is stored with 0
  if (recent.hash != DXFLYT.hash) {
    recent.forget();
    recent.hash = DXFLYT.hash;
  }
  recent.last = recent.next;
  Found& f = recent.entries[recent.next];
  recent.next = (recent.next + 1) % recent.entries.size();
  std::memcpy(f.key.data(), rec.data(), kKeyLen);
  f.number = n;
  return n;
}

enum class Answer { Yes, No, End };
Answer ask(const char* question) {
  int32_t yes = 0, st = 0;
  YESNO(Field::of(question), yes, st);
  if (st != 0) return Answer::End;
  return yes ? Answer::Yes : Answer::No;
}

void optionsExpected() {
  NONFTL("ARCS,POINTS,TEXTPOINT,TEXTANNO,ATPOINT,ATANNO,BLOCKS,");
  NONFTL("INSERT,GRAPHICS,ANNOTATION,ALL or NONE expected");
}

// Reads the options after the layer name. 0 with the mask; 1 a token that is no option;
// -1 a failed read.
int32_t readOptions(int32_t& mask) {
  mask = 0;
  int32_t count = 0;
  bool none = false;
  for (;;) {
    int32_t kind = 0, st = 0;
    PRSPEK(1, kind, st);
    if (kind == 10001 || st == -10001) return -1;
    if (kind == 9999) break;
    ++count;
    if (!isKeywordCode(kind)) return 1;
    PRSTOK(1, kind, st);
    if (kind == kOptNone) none = true;
    mask |= kind;
  }
  if (none)
    mask = 0;
  else if (count == 0)
    mask = kOptAll;
  if (mask & kOptTextPoints) DXFLYT.textPointsUsed = 1;
  if (mask & kOptAtPoints) DXFLYT.atPointsUsed = 1;
  if (mask & kOptInserts) DXFLYT.insertsUsed = 1;
  if (mask & kOptBlocks) {
    DXFLYT.blocksUsed = 1;
    DXFLYT.insertsUsed = 0;
    mask &= ~kOptInserts;
  }
  return 0;
}

}  // namespace

void dxfVocabulary() {
  std::vector<VocWord> words;
  for (const Keyword& k : kKeywords) words.push_back({k.word, k.code});
  lntSetVocabulary(1, words);
}

void DXFLYR(CText name, int32_t& number) {
  int32_t n = lookup(name);
  if (n > 0) {
    number = n;
    return;
  }
  if (DXFLYT.count >= DxfLayers::kMax || DXFLYT.hash < 0) return;
  std::array<char, kRecLen> rec;
  makeKey(name, rec);
  n = DXFLYT.count + 1;
  std::memcpy(rec.data() + kKeyLen, &n, 4);
  int32_t found = 0, st = 0;
  storeRecord(rec, found, st);
  if (st != 0) return;
  DXFLYT.count = n;
  std::size_t i = static_cast<std::size_t>(n);
  DXFLYT.name[i].set(Field::view(name));
  DXFLYT.mask[i] = DXFLYT.mask[0];
  DXFLYT.color[i] = DXFENT.color;
  DXFLYT.ltype[i] = Chars<10>();
  DXFLYT.annoLevel[i] = -1;
  number = n;
}

void DXFLYF(CText name, int32_t& number) { number = lookup(name); }

bool DXFOPT(const int32_t& number, const int32_t& bits) {
  if (number < 1 || number > DXFLYT.count) return false;
  return (DXFLYT.mask[static_cast<std::size_t>(number)] & bits) != 0;
}

void dxfLayersClose() {
  recent.forget();
  if (DXFLYT.hash >= 0) HSHCLS(DXFLYT.hash);
  DXFLYT.hash = -1;
}

void DXFLAY(int32_t& status) {
  status = -1;
  MESRTN("DXFLAY");
  if (DXFLYT.hash < 0) {
    int32_t st = 0, h = -1;
    Chars<128> scratch("dxflayers");
    HSHOPN(scratch, 128, 1, kKeyLen, kRecLen, DxfLayers::kMax, h, st);
    if (st != 0) {
      MESINT(st);
      NONFTL("Unable to create hash table for Layer Name (%1%)");
      return;
    }
    DXFLYT.hash = h;
  }
  INFORM(" ");
  INFORM("Enter layer names and options (type END or $REST when done)");
  INFORM("===========================================================");
  DXFLYT.count = 0;
  DXFLYT.mask[0] = 0;
  DXFLYT.textPointsUsed = DXFLYT.atPointsUsed = DXFLYT.blocksUsed = DXFLYT.insertsUsed = 0;

  for (;;) {
    if (DXFLYT.count >= DxfLayers::kMax) {
      char line[64];
      std::snprintf(line, sizeof line, "Only %3d layers may be processed.", DxfLayers::kMax);
      INFORM(Field::of(line));
      break;
    }
    Chars<16> ordinal;
    ORDERT(DXFLYT.count + 1, ordinal);
    std::string prompt = "Enter the " + ordinal.str() + " layer and options ";
    PRMSTR(Field::of(prompt), static_cast<int32_t>(prompt.size()));
    Chars<31> name;
    int32_t len = 0, st = 0;
    PRSSTR(0, name, len, st);
    if (st == -10001) {
      status = -2;
      return;
    }
    if (st != 0) name = Chars<31>();
    CHRFCS(name);
    name.set(std::string(name.view().substr(std::min(name.view().find_first_not_of(' '),
                                                      name.view().size()))));
    if (name.len() == 0) {
      Answer a = ask("Done entering layer names and options");
      if (a == Answer::End) {
        status = -2;
        return;
      }
      if (a == Answer::Yes) break;
      continue;
    }
    if (name.view() == "END") break;
    int32_t number = 0;
    DXFLYR(name, number);
    if (number < 1) break;
    std::size_t i = static_cast<std::size_t>(number);
    if (DXFLYT.mask[i] != 0) {
      MESCHR(name);
      NONFTL("You already entered %1%");
      continue;
    }
    int32_t mask = 0;
    int32_t r = readOptions(mask);
    if (r < 0) {
      status = -2;
      return;
    }
    if (r > 0) {
      optionsExpected();
      // The layer named on the line is forgotten; the prompt asks for the same number again.
      if (number == DXFLYT.count) {
        std::array<char, kRecLen> rec;
        makeKey(name, rec);
        int32_t zero = 0;
        std::memcpy(rec.data() + kKeyLen, &zero, 4);
        int32_t found = 0;
        storeRecord(rec, found, st);
        --DXFLYT.count;
      }
      continue;
    }
    DXFLYT.mask[i] = mask;
    if (name.view() == "$REST") {
      DXFLYT.mask[0] = mask;
      break;
    }
  }
  Answer a = ask("Do you wish to use the above layers and options");
  if (a == Answer::End) {
    status = -2;
    return;
  }
  // A list accepted with no layer in it is no refusal: the run fails as one whose layers match
  // nothing does.
  status = a != Answer::Yes ? -1 : DXFLYT.count > 0 ? 0 : -3;
}
