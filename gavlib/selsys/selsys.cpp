// The current selection and the search of the selection file. A saved selection is three
// records: a 160-byte header, the bit set, and a record this module does not read.
#include "gavlib/selsys/selsys.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/virtfile.h"
#include "platform/gvfeat/tablo.h"

namespace {

constexpr int32_t kHeaderWords = 40;  // 160 bytes

// The members are not in file order: in the record the subclass (byte 140) comes before the state
// word (byte 156). readHeader therefore copies each member from its own offset instead of the
// record as a whole.
struct Header {
  Chars<128> owner;
  int32_t cls = 0, first = 0, second = 0, state = 0;
  Chars<16> subclass;
};

// Reads the header of saved selection p: the status of VREADR (-2 no such record).
int32_t readHeader(int32_t file, int32_t p, Header& h) {
  std::array<int32_t, kHeaderWords> words{};
  int32_t n = 0, status = 0;
  // Saved selection p owns records 3p - 2 to 3p, so the headers are records 1, 4, 7, ...
  VREADR(file, 3 * p - 2, std::span<int32_t>(words), n, status);
  if (status != 0) return status;
  // A short header record reads as blanks and zeros beyond its end.
  std::array<char, kHeaderWords * 4> bytes{};
  std::memcpy(bytes.data(), words.data(), static_cast<std::size_t>(n) * 4);
  // n counts words. With n = 10 the name has 40 bytes from the file, and bytes 40 to 127 become
  // blanks so that it compares as a padded name. The numbers behind it stay 0 from the
  // initialisation.
  if (n * 4 < 128) std::fill(bytes.begin() + n * 4, bytes.begin() + 128, ' ');
  std::memcpy(h.owner.data(), bytes.data(), 128);
  std::memcpy(&h.cls, bytes.data() + 128, 4);
  std::memcpy(&h.first, bytes.data() + 132, 4);
  std::memcpy(&h.second, bytes.data() + 136, 4);
  std::memcpy(h.subclass.data(), bytes.data() + 140, 16);
  std::memcpy(&h.state, bytes.data() + 156, 4);
  return 0;
}

// The classes for which SELSEK compares the subclass stored in the header. For other classes the
// subclass asked for has no effect.
bool classHasSubclass(int32_t c) { return c == 6 || c == 7 || c == 8 || c == 11; }

// The composite name of the attribute table of a class and subclass of the coverage named.
void coverageTableName(CText cover, int32_t cls, CText subclass, bool expandDir, Text out) {
  // TBLGAV splits the coverage name, and TBLCOV makes the table name from the prefix, class and
  // subclass. With expandDir the directory also goes through ANAME, which SELSEK asks for and
  // SELGIB does not.
  Chars<128> dir, expanded;
  Chars<8> user;
  Chars<32> prefix, table;
  TBLGAV(cover, dir, user, prefix);
  TBLCOV(prefix, cls, subclass, table);
  if (expandDir) {
    ANAME(dir, expanded, 0);
    selCompositeName(expanded, user, table, out);
  } else {
    selCompositeName(dir, user, table, out);
  }
}

// Hands out a new set, so the caller can change or free it without touching the current selection.
void copyCurrent(int32_t& bitset) {
  int32_t status = 0;
  BITCRE(bitset);
  BITCPY(selState().current, bitset, status);
}

}  // namespace

SelectionState& selState() {
  static SelectionState s;
  return s;
}
// Overwrites the file handle without closing the file.
void selReset() { selState() = SelectionState(); }
GAV_REGISTER_RESET("selection state", selReset);

void selTestUse(const SelectionState& state) { selState() = state; }

// Opens into a local handle first, so a failure leaves the state untouched. On success the handle
// replaces the file of the given state, while the saved count and pointer are taken from it as
// they are.
void selTestOpen(const SelectionState& state, CText file, int32_t& status) {
  int32_t h = 0;
  VOPEN(h, file, 0, 0, status);
  if (status != 0) return;
  selState() = state;
  selState().file = h;
}

void selCompositeName(CText dir, CText user, CText table, Text out) {
  // The user is cut to 8 characters before its leading blanks are dropped, so those blanks count
  // towards the 8.
  std::string u = Field::str(user).substr(0, 8);
  std::size_t b = u.find_first_not_of(' ');
  u = b == std::string::npos ? std::string() : u.substr(b);
  std::string t(table.data(), std::min<std::size_t>(table.size(), 32));
  // The table always fills 32 characters: "/data", "GAV" and "PARCELS" give "/data!GAV!PARCELS"
  // followed by 25 blanks.
  t.resize(32, ' ');
  std::string d = Field::str(dir);
  b = d.find_first_not_of(' ');
  d = b == std::string::npos ? std::string() : d.substr(b);
  Field::set(out, d + "!" + u + "!" + t);
}

// Options 10 to 12 are texts and end in the default branch like any unknown code. That branch
// returns no value, so it relies on FATAL not coming back.
int32_t VALSEL(int32_t& option) {
  const SelectionState& s = selState();
  switch (option) {
    case 1: return s.value1;
    case 2: return s.value2;
    case 3: return s.cls;
    case 4: return s.state;
    case 5: return s.flag5 ? 1 : 0;
    case 6: return s.saved;
    case 7: return s.value7;
    case 8: return s.value8;
    case 9: return s.pointer;
    case 13: return s.value13;
    default:
      MESRTN(Field::of("VALSEL"));
      MESINT(option);
      FATAL(Field::of("Illegal option code: %1%"));
  }
}

// Each legal option sets both results, blanking the text for a number and zeroing the value for a
// text, so nothing is left over from an earlier call. Only options 1 to 9 are passed on to VALSEL,
// so an illegal code is reported under the name VALSEL2.
void VALSEL2(int32_t& option, int32_t& value, Text text) {
  const SelectionState& s = selState();
  if (option >= 1 && option <= 9) {
    value = VALSEL(option);
    Field::blank(text);
  } else if (option == 10 || option == 11 || option == 12) {
    value = 0;
    Field::set(text, option == 10 ? s.subclass.view() : option == 11 ? s.dataSet.view() : s.textA.view());
  } else if (option == 13) {
    value = s.value13;
    Field::blank(text);
  } else {
    MESRTN(Field::of("VALSEL2"));
    MESINT(option);
    FATAL(Field::of("Illegal option code: %1%"));
  }
}

void SELSTA(int32_t& word) { selState().state = word; }

void SELCB4(CText table, CText directory, CText user, int32_t& bitset) {
  SELGIB(table, directory, user, bitset);
}

// Tries the current selection first and the selection file second. Both are matched by the
// composite name built from the expanded directory, user and table.
void SELGIB(CText table, CText directory, CText user, int32_t& bitset) {
  SelectionState& s = selState();
  Chars<128> expanded, request;
  ANAME(directory, expanded, 0);
  selCompositeName(expanded, user, table, request);
  // With class 0, dataSet already holds a composite table name and can be compared directly. With
  // another class it holds a coverage, whose table name must be built first.
  if (s.cls == 0 && Field::equal(request, s.dataSet)) return copyCurrent(bitset);
  if (s.cls != 0) {
    Chars<128> own;
    coverageTableName(s.dataSet, s.cls, s.subclass, false, own);
    if (Field::equal(own, request)) return copyCurrent(bitset);
  }
  // SELSEK leaves the pointer on the selection it found, and the read below needs it there. It is
  // put back afterwards so that this lookup does not change where the next search starts.
  int32_t remembered = s.pointer;
  int32_t first = 0, second = 0, found = 0;
  SELSEK(request, -1, Field::of(" "), s.state, first, second, found);
  if (found != 1) {
    bitset = 0;
    return;
  }
  int32_t status = 0;
  // The bit set is the record after the header: for saved selection 3 the header is record 7 and
  // the set record 8.
  BITRDR(s.file, 3 * s.pointer - 1, bitset, status);
  if (status != 0) {
    MESRTN(Field::of("SELGIB"));
    FATAL(Field::of("Error in reading selection file."));
  }
  s.pointer = remembered;
}

// Goes once round the saved selections from the pointer. An exact match ends the search at once.
// With class -1 the first coverage selection whose attribute table is the one named is kept as a
// candidate, and is used only if the whole round brings no exact match.
void SELSEK(CText name, const int32_t& cls, CText subclass, const int32_t& state, int32_t& first,
            int32_t& second, int32_t& found) {
  SelectionState& s = selState();
  found = first = second = 0;
  int32_t keyClass = cls == -1 ? 0 : cls;
  Chars<128> key;
  // Class 0 means the name is a table path, which is split and rebuilt in the composite form of
  // the file. For other classes it is a coverage name and only needs expanding.
  if (keyClass == 0) {
    Chars<128> dir, expanded;
    Chars<8> user;
    Chars<32> table;
    int32_t status = 0;
    TBLPTH(name, dir, user, table, status);
    ANAME(dir, expanded, 0);
    selCompositeName(expanded, user, table, key);
  } else {
    ANAME(name, key, 0);
  }
  Chars<16> sub;
  Field::set(sub, Field::view(subclass));
  CHRFCS(key);
  CHRFCS(sub);
  Chars<128> given;
  // Candidates are compared with the name as given, folded but not expanded, so the caller must
  // pass a full composite name to find one. SELGIB does.
  Field::set(given, Field::view(name));
  CHRFCS(given);
  if (s.saved <= 0) return;
  if (s.pointer > s.saved || s.pointer < 1) s.pointer = 1;
  int32_t start = s.pointer, candidate = 0, cFirst = 0, cSecond = 0;
  do {
    Header h;
    int32_t status = readHeader(s.file, s.pointer, h);
    // Status -2, no such record, is passed over as a gap in the file. Other failures are fatal.
    if (status != 0 && status != -2) {
      MESCHR(Field::of("(SELSEK)"));
      FATAL(Field::of("Error in reading selection file. %1%"));
    }
    if (status == 0) {
      if (Field::equal(h.owner, key) && h.cls == keyClass && h.state == state) {
        // For a class without subclasses sub is compared with itself, which always holds.
        CText compared = classHasSubclass(h.cls) ? CText(h.subclass.span()) : CText(sub.span());
        if (Field::equal(compared, sub)) {
          first = h.first;
          second = h.second;
          found = 1;
          return;
        }
      }
      // Only the first candidate is kept, and the state word is not compared for it.
      if (cls == -1 && candidate == 0 && h.cls != 0) {
        Chars<128> composite;
        coverageTableName(h.owner, h.cls, h.subclass, true, composite);
        CHRFCS(composite);
        if (Field::equal(composite, given)) {
          candidate = s.pointer;
          cFirst = h.first;
          cSecond = h.second;
        }
      }
    }
    // Wraps from the last to the first: with 3 saved and a start at 2 the order is 2, 3, 1.
    // Without a match the pointer ends where it began.
    s.pointer = s.pointer >= s.saved ? 1 : s.pointer + 1;
  } while (s.pointer != start);
  if (cls == -1 && candidate != 0) {
    s.pointer = candidate;
    first = cFirst;
    second = cSecond;
    found = 1;
  }
}
