// The layer table of igdsimport: the prompt that fills it, the element key and the entry
// match that the scan and the translation share. The end of the input at any question of the
// prompt ends the dialogue (status -2), so a script that runs dry never asks for ever.
#include <algorithm>
#include <string>
#include <vector>

#include "app/igdscore/igdscore.h"
#include "app/igdsimport/igdsimport.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/coverage.h"

// Fills the layer table from a dialogue and finds the entry an element belongs to. igdsVocabulary
// supplies the keyword codes by which GETLAY tells options and special words apart. Each line
// becomes an entry through symbology and then options, and is stored only when both succeed. Once
// the user accepts the table, igdsopt holds the union of all options. igdsElementKey and igdsMatch
// then compare the element in the reader's buffer with the stored values and masks.
LayerSelection igdslay;
IgdsFlags igdsopt;
IgdsArgs igdsarg;

void LayerSelection::reset() { *this = LayerSelection{}; }

// Replaces all eight flags at once, so nothing of the previous options remains; 0x2A switches on
// item, point and annotext alone.
void IgdsFlags::set(int32_t o) {
  savez = (o & kOptSaveZ) != 0;
  item = (o & kOptItem) != 0;
  file = (o & kOptFile) != 0;
  point = (o & kOptPoint) != 0;
  symbol = (o & kOptSymbol) != 0;
  annotext = (o & kOptAnnoText) != 0;
  textpoint = (o & kOptTextPoint) != 0;
  annokeep = (o & kOptAnnoKeep) != 0;
}

int32_t IgdsFlags::bits() const {
  return (savez ? kOptSaveZ : 0) | (item ? kOptItem : 0) | (file ? kOptFile : 0) |
         (point ? kOptPoint : 0) | (symbol ? kOptSymbol : 0) | (annotext ? kOptAnnoText : 0) |
         (textpoint ? kOptTextPoint : 0) | (annokeep ? kOptAnnoKeep : 0);
}

namespace {

// Option keywords: the code's high byte is ANDed into the options, its low byte ORed.
constexpr VocWord kOptionWords[] = {
    {"NOSAVEZ", 0xFE00},  {"SAVEZ", 0xFF01},     {"NOATTS", 0xF900},   {"ITEM", 0xFB02},
    {"FILE", 0xFD04},     {"ATTBOTH", 0xFF06},   {"NOCELLS", 0xE700},  {"POINT", 0xEF08},
    {"SYMBOL", 0xF710},   {"CELLBOTH", 0xFF18},  {"NOTEXT", 0x1F00},   {"ANNOTEXT", 0x3F20},
    {"TEXTPOINT", 0x5F40}, {"TEXTBOTH", 0x7F60}, {"ANNOKEEP", 0x1F80},
};

bool isOption(int32_t kind) {
  return std::any_of(std::begin(kOptionWords), std::end(kOptionWords),
                     [&](const VocWord& w) { return w.code == kind; });
}

// End is kept apart from No so that GETLAY can stop with status -2 instead of asking again.
enum class Answer { Yes, No, End };
Answer ask(const char* question) {
  int32_t yes = 0, st = 0;
  YESNO(Field::of(question), yes, st);
  if (st != 0) return Answer::End;
  return yes ? Answer::Yes : Answer::No;
}

// A text token upper-cased and left-justified into the field.
template <std::size_t N>
void takeName(Chars<N>& field, int32_t& status) {
  Chars<N> raw;
  int32_t len = 0;
  PRSSTR(1, raw, len, status);
  // A failed read gives a blank name rather than a partly filled one.
  if (status != 0) raw = Chars<N>();
  CHRFCS(raw);
  std::string_view v = raw.view();
  // An all-blank token finds no first character; limiting the position to the size makes substr
  // return an empty name instead of throwing.
  std::size_t b = std::min(v.find_first_not_of(' '), v.size());
  field.set(v.substr(b));
}

void validOptions() {
  INFORM("Valid options are:");
  INFORM("  NOSAVEZ or SAVEZ");
  INFORM("  ITEM, FILE, NOATTS, or ATTBOTH");
  INFORM("  POINT, SYMBOL, NOCELLS, or CELLBOTH");
  INFORM("  ANNOTEXT, ANNOKEEP, TEXTPOINT, NOTEXT, or TEXTBOTH");
  INFORM("  ALL or DEFAULT");
}

// What reading one entry came to.
enum class Entry { Done, Again, Ended };

// Level, colour, style, weight and type, each "*" or an integer; then a cell's name.
Entry symbology(LayerEntry& e) {
  static const char* const kInvalid[] = {"Invalid level", "Invalid color", "Invalid style",
                                         "Invalid weight", "Invalid type"};
  // In the order the fields are typed, each mask clears one field of the key: level and type in
  // the high word, colour, weight and style in the low word.
  static const uint32_t kClear[] = {0x7F00FFFF, 0x7F3F00FF, 0x7F3FFFF8, 0x7F3FFF07, 0x003FFFFF};
  std::array<uint32_t, 5> v{};  // level, colour, style, weight, type
  for (std::size_t f = 0; f < 5; ++f) {
    int32_t kind = 0, st = 0;
    // The token is only looked at here, because "*" must be taken as a keyword and anything else
    // left for PRSINT.
    PRSPEK(1, kind, st);
    if (kind == kTokReadFailed) return Entry::Ended;
    if (kind == kKwAny) {
      PRSTOK(1, kind, st);
      // The masks accumulate over several "*" fields, and the field's value stays 0.
      e.mask &= kClear[f];
      continue;
    }
    int32_t value = 0;
    PRSINT(1, value, st);
    if (st == kPrsReadFailed) return Entry::Ended;
    if (st != 0) {
      NONFTL(Field::of(kInvalid[f]));
      return Entry::Again;
    }
    v[f] = static_cast<uint32_t>(value);
  }
  // A cell name is read only after an explicit type 2. A "*" type leaves v[4] at 0, and the cell
  // name keeps the "*" set by GETLAY.
  if (v[4] == 2) {
    int32_t kind = 0, st = 0;
    PRSPEK(1, kind, st);
    if (kind == kTokReadFailed) return Entry::Ended;
    // Some keywords still pass as cell names: ALL (126) and END (9996) do, while option words such
    // as SAVEZ (0xFF01) lie outside the ranges and are refused.
    bool name = kind < -1 || kind == 0 || (kind >= 1 && kind <= 999) || kind == kTokInteger ||
                (kind >= 1004 && kind <= 9996);
    if (kind == kKwAny) {
      PRSTOK(1, kind, st);
    } else if (name) {
      takeName(e.cell, st);
    } else {
      NONFTL("Invalid cell name");
      return Entry::Again;
    }
  }
  // Field values are not range-checked: bits outside a field are dropped by the mask or run
  // into the next field, as the key itself is laid out.
  uint32_t high = (v[4] << 8) + v[0];
  // Level 10, colour 3, style 1, weight 2 and type 3 give high 0x030A and low 0x0311, so the value
  // is 0x030A0311.
  uint32_t low = (v[1] << 8) + (v[3] << 3) + v[2];
  // igdsMatch masks only the element's key, so the value must be masked here or a leftover bit
  // would keep the entry from ever matching.
  e.value = ((high << 16) | low) & e.mask;
  return Entry::Done;
}

// The options after the symbology, up to the end of the line or ALL / DEFAULT.
Entry options(LayerEntry& e) {
  for (;;) {
    int32_t kind = 0, st = 0;
    PRSPEK(1, kind, st);
    if (kind == kTokReadFailed) return Entry::Ended;
    if (kind == kTokEndOfLine) return Entry::Done;
    if (kind == kKwAll || kind == kKwDefault) {
      PRSTOK(1, kind, st);
      // The keyword's code is itself the option bits: ALL, 126, adds everything but SAVEZ and
      // ANNOKEEP. Options given earlier on the line stay set.
      e.options |= kind;
      return Entry::Done;  // the rest of the line is not read
    }
    if (!isOption(kind)) {
      validOptions();
      return Entry::Again;
    }
    PRSTOK(1, kind, st);
    // The high byte clears the choices the keyword replaces. SYMBOL, 0xF710, turns the default
    // 0x2A into 0x22 by dropping POINT and then into 0x32. Keywords apply in the order typed, so a
    // later one wins.
    e.options = (e.options & ((kind >> 8) & 0xFF)) | (kind & 0xFF);
  }
}

}  // namespace

void igdsVocabulary() {
  std::vector<VocWord> words(std::begin(kOptionWords), std::end(kOptionWords));
  // The codes of ALL and DEFAULT double as option bits, so renumbering them would change what they
  // select.
  words.push_back({"ALL", kKwAll});
  words.push_back({"DEFAULT", kKwDefault});
  words.push_back({"END", kKwEnd});
  words.push_back({"$REST", kKwRest});
  words.push_back({"*", kKwAny});
  lntSetVocabulary(1, words);
}

void GETLAY(int32_t& status) {
  MESRTN("GETLAY");
  LayerSelection& t = igdslay;
  INFORM(" ");
  INFORM("Enter layer names and options (type END or $REST when done)");
  INFORM(Field::of(std::string(59, '=')));
  // Resetting the count is enough, since entries beyond it are not read.
  t.count = 0;
  t.hasDefault = 0;
  for (;;) {
    // A full table ends the entries but not the dialogue: the final question is still asked.
    if (t.count >= LayerSelection::kMax) {
      NONFTL("Only 999 layers may be processed");
      break;
    }
    Chars<16> ordinal;
    ORDERT(t.count + 1, ordinal);
    std::string prompt = "Enter the " + ordinal.str() + " layer and options ";
    PRMSTR(Field::of(prompt), static_cast<int32_t>(prompt.size()));
    int32_t kind = 0, st = 0;
    // The first token is peeked so that END, $REST or an empty line is recognised before it is
    // taken as a layer name.
    PRSPEK(0, kind, st);
    if (kind == kTokReadFailed || st == kPrsReadFailed) {
      status = -2;
      return;
    }
    if (kind == kKwEnd) break;
    if (kind == kTokEndOfLine) {
      Answer a = ask("Done entering layer names and options");
      if (a == Answer::End) {
        status = -2;
        return;
      }
      if (a == Answer::Yes) break;
      continue;
    }
    // A fresh entry for each line means a rejected one leaves nothing behind.
    LayerEntry e;
    e.cell.set("*");
    // For $REST this takes the keyword itself off the line; the name it leaves is not used, as
    // igdsMatch reports DEFAULT.
    takeName(e.name, st);
    bool rest = kind == kKwRest;
    Entry r = rest ? Entry::Done : symbology(e);
    if (r == Entry::Done) r = options(e);
    if (r == Entry::Ended) {
      status = -2;
      return;
    }
    // The count has not moved, so the same ordinal is asked for again.
    if (r == Entry::Again) continue;
    // $REST has no symbology, only options, and closes the list.
    if (rest) {
      t.dflt = e;
      t.hasDefault = 1;
      break;
    }
    t.entry[static_cast<std::size_t>(t.count)] = e;
    ++t.count;
  }
  Answer a = ask("Do you wish to use the above layers and options");
  if (a == Answer::End) {
    status = -2;
    return;
  }
  // A declined table stays filled, but igdsopt is not touched.
  if (a == Answer::No) {
    status = -1;
    return;
  }
  t.unionOptions = t.hasDefault ? t.dflt.options : 0;
  for (int32_t i = 0; i < t.count; ++i) t.unionOptions |= t.entry[static_cast<std::size_t>(i)].options;
  igdsopt.set(t.unionOptions);
  status = 0;
}

uint32_t igdsElementKey() {
  uint32_t high = igdsrd.buf[0];
  // A level-0 cell header with first word 0x0200 and a CELLEV of 5 gets 0x0205 as its high word.
  if (igdsrd.type == kIgdsCellHeader && (high & 0x3F) == 0) high = (high & 0x7F00) | uint32_t(CELLEV());
  return (high << 16) | igdsrd.buf[17];
}

// The first matching entry wins, so a narrow entry must be typed before a wider one. The returned
// pointer leads into igdslay and holds only while the table is unchanged.
const LayerEntry* igdsMatch(uint32_t key, Chars<16>& layer) {
  const LayerSelection& t = igdslay;
  for (int32_t i = 0; i < t.count; ++i) {
    const LayerEntry& e = t.entry[static_cast<std::size_t>(i)];
    if (e.value != (key & e.mask)) continue;
    // The cell name counts for cell headers alone; other types are matched on the key only.
    if (igdsrd.type == kIgdsCellHeader && e.cell.view() != "*" && e.cell.view() != igdsrd.cellName.view())
      continue;
    layer = e.name;
    return &e;
  }
  if (!t.hasDefault) return nullptr;
  layer = igdsDefaultLayer();
  return &t.dflt;
}

const Chars<16>& igdsDefaultLayer() {
  static const Chars<16> name("DEFAULT");
  return name;
}

bool igdsInBox() {
  std::array<double, 4> range{igdsrd.xlow, igdsrd.ylow, igdsrd.xhigh, igdsrd.yhigh};
  int32_t r = BOXCMP(igdsarg.box, range);
  // Result 2 is always refused, while result 1 passes only when boxCross is set.
  return !(r == 2 || (r == 1 && igdsarg.boxCross == 0));
}

bool igdsTranslated(int32_t type) {
  switch (type) {
    case kIgdsCellHeader: case kIgdsLine: case kIgdsLineString: case kIgdsShape: case kIgdsTextNode:
    case kIgdsCurve: case kIgdsComplexChain: case kIgdsComplexShape: case kIgdsEllipse: case kIgdsArc:
    case kIgdsText:
      return true;
    default:
      return false;
  }
}
