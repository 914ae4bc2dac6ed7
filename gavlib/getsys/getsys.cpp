// The channels, their shared table slots and the shared record buffer. A failing open releases
// what it took, so no table, slot or lookup table stays open behind a refused channel.
#include "gavlib/getsys/getsys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gavlib/ctxsys/ctxsys.h"
#include "gavlib/evtsys/evtsys.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/tablo.h"

namespace {

// Serves single attribute items by channel number: GETOPE binds an item to a channel, GETVAL and
// GETSTR read through it, and GETCLS gives it back. One GetState holds the channels, the table
// slots they share and one record buffer. A read goes through readMain, which refills the buffer
// when it holds some other record, then decodes the item and, with a lookup table, searches there
// for the decoded value. A channel is free while its unit is 0, and a table stays open while its
// slot's use count is above 0.
constexpr std::size_t kItemText = 320;
constexpr int32_t kMaxStacked = 20;

// A main table open for one or more channels. The three names identify it, uses counts its
// channels, and a unit of 0 or below marks the slot free.
struct TableSlot {
  Chars<32> table;
  Chars<128> dir;
  Chars<8> user;
  int32_t unit = 0, count = 0, reclen = 0, uses = 0;
};

// The unit is 0 for a free channel, kGetConstant for a number, and otherwise that of the shared
// slot. A lookup table belongs to its channel alone and takes no slot. The text holds the spelling
// of a constant or a list and stays blank for a single item, which is how GETSTR tells the two
// apart.
struct ItemChannel {
  int32_t unit = 0, lookupUnit = 0;
  int32_t count = 0, reclen = 0, lookupCount = 0, lookupReclen = 0;
  std::array<TblItem, kMaxStacked> items{};
  TblItem key{}, value{};
  // Number of items in use; separators[k - 1] stands between items k - 1 and k.
  int32_t stacked = 1;
  std::array<char, kMaxStacked> separators{};
  double constant = 0;
  Chars<kItemText> text;
  // Counts from 1; 0 means the channel holds no slot.
  int32_t slot = 0;
  std::vector<char> lookupRecord;  // sized by the lookup table's record length
};

struct GetState {
  std::array<ItemChannel, kGetChannels> channels{};
  std::array<TableSlot, kGetSlots> slots{};
  // The shared record buffer, sized by the longest record read, and the record it holds.
  std::vector<char> buffer;
  // Both are 0 while the buffer holds no valid record.
  int32_t bufUnit = 0, bufRecord = 0;
  // Units whose table options were set since the table was opened.
  std::map<int32_t, bool> optionsSet;
};
GetState& gs() {
  static GetState s;
  return s;
}
void resetGetsys() { gs() = GetState(); }

// Null for a number outside 1 to kGetChannels. A channel that is not open still gives a pointer,
// so callers must test its unit too.
ItemChannel* channelOf(int32_t n) {
  if (n < 1 || n > kGetChannels) return nullptr;
  return &gs().channels[static_cast<std::size_t>(n - 1)];
}

// Gives back the channel's share of its table; the last share closes the table. Because c.slot is
// cleared first, a second call on the same channel does nothing.
void freeSlotUse(ItemChannel& c) {
  GetState& s = gs();
  if (c.slot < 1 || c.slot > kGetSlots) return;
  TableSlot& t = s.slots[static_cast<std::size_t>(c.slot - 1)];
  c.slot = 0;
  if (t.uses > 0) --t.uses;
  if (t.uses > 0) return;
  if (t.unit > 0) {
    TBLCLS(t.unit);
    // A later open could get the same unit number, and readMain would then take the old table's
    // record for one of the new table.
    if (s.bufUnit == t.unit) s.bufUnit = s.bufRecord = 0;
    s.optionsSet.erase(t.unit);
  }
  t = TableSlot();
}

// The way out of a failed open. It can run at any stage, since units and slots not yet taken are
// still 0 and are passed over.
void release(ItemChannel& c, int32_t& status) {
  status = -2;
  if (c.lookupUnit > 0) TBLCLS(c.lookupUnit);
  c.unit = c.lookupUnit = 0;
  freeSlotUse(c);
}

void notWithin(CText item, CText where) {
  MESCHR(item);
  MESCHR(where);
  NONFTL(Field::of("%1% does not exist within %2%"));
}

// Relies on the numeric type codes lying together between kTblInt and kTblFloat.
bool isNumeric(int32_t type) { return type >= kTblInt && type <= kTblFloat; }

// Reports a TBLDEC failure as its callers do; true when the status was 0.
bool decodeOk(int32_t status, bool stringForm) {
  if (status == 0) return true;
  // Status -3 fails without a message here.
  if (status == -3) return false;
  if (stringForm) {
    NONFTL(Field::of("Cannot decode TABLO item"));
    return false;
  }
  if (status == -1) NONFTL(Field::of("Illegal item type."));
  else if (status == -2) NONFTL(Field::of("Bad numeric value."));
  else NONFTL(Field::of("Cannot decode TABLO item"));
  return false;
}

// Reads the main record into the shared buffer unless it is there already: 0, -3 or -10.
int32_t readMain(const ItemChannel& c, int32_t record) {
  GetState& s = gs();
  // Record 0 reads nothing. GETVAL and GETSTR stop on it when the first item's start is positive,
  // so it matters for items with other starts.
  if (record <= 0) return 0;
  if (s.bufUnit == c.unit && s.bufRecord == record) return 0;
  // Done once, ahead of the first real read after an open; TBLOPT is skipped when the event
  // environment has a count.
  if (!s.optionsSet[c.unit]) {
    int32_t events = 0;
    EVTVQG(events);
    if (events == 0) TBLOPT(c.unit, 0, 3);
    s.optionsSet[c.unit] = true;
  }
  // The buffer grows and does not shrink, so mainRecord has to cut the view to the length of this
  // table's records.
  if (s.buffer.size() < static_cast<std::size_t>(std::max(c.reclen, 1)))
    s.buffer.resize(static_cast<std::size_t>(std::max(c.reclen, 1)), ' ');
  int32_t st = 0;
  TBLGET(c.unit, record, Text(s.buffer.data(), s.buffer.size()), st);
  if (st != 0) {
    // Marks the buffer empty, so the next call reads again instead of trusting what the failed
    // read left.
    s.bufUnit = s.bufRecord = 0;
    return st == -2 ? -10 : -3;
  }
  s.bufUnit = c.unit;
  s.bufRecord = record;
  return 0;
}

// The view holds until the next readMain, which can resize the buffer or put another record in it.
CText mainRecord(const ItemChannel& c) {
  const GetState& s = gs();
  return CText(s.buffer.data(), std::min<std::size_t>(s.buffer.size(), static_cast<std::size_t>(std::max(c.reclen, 0))));
}

// Looks the decoded value up and decodes the channel's value item from the lookup record.
bool lookupValue(ItemChannel& c, double& value, Text text, bool stringForm, int32_t& status) {
  std::vector<char>& rec = c.lookupRecord;
  rec.resize(static_cast<std::size_t>(std::max(c.lookupReclen, 1)), ' ');
  int32_t found = 0, recno = 0;
  // value and text bring the search key in; the decode below replaces them with the channel's
  // value item.
  TBLBIN(c.lookupUnit, value, text, c.key, c.lookupCount, found, recno, Text(rec.data(), rec.size()));
  // With three records, a code beyond the last key gets position 4, which is reported and then set
  // back to 3.
  if (found == 0 && recno > c.lookupCount) {
    MESINT(recno);
    MESINT(c.lookupCount);
    WARN(Field::of("Attribute value for record %1% exceeds lookup table/&Last record (# %2%) in lookup table will be used"));
    recno = c.lookupCount;
  }
  int32_t st = 0;
  TBLGET(c.lookupUnit, recno, Text(rec.data(), rec.size()), st);
  if (st != 0) {
    MESINT(recno);
    NONFTL(Field::of("Error reading record #%1% from lookup table"));
    status = -2;
    return false;
  }
  TBLDEC(CText(rec.data(), rec.size()), c.lookupReclen, c.value, value, text, st);
  if (!decodeOk(st, stringForm)) {
    status = -2;
    return false;
  }
  return true;
}

// Writes a decoded value by the writing words (type, decimals, date form) into the text.
void writeValue(double value, int32_t type, int32_t decimals, int32_t dateForm, Text text) {
  // Character values match neither branch: the decode has already put them in the text.
  if (isNumeric(type)) {
    // The context word is an integer carrying the bits of a float. Integers, and all numbers under
    // free format, use the item's decimals: 7.25 with two decimals gives 7.25 under free format
    // but 7 under precision 0.
    float precision = std::bit_cast<float>(VALCTX(15));
    if (type == kTblInt || type == kTblBin || precision == static_cast<float>(kCtxFreeFormat))
      CHRNUM(value, decimals, text);
    else
      CTXNUM(value, text);
  } else if (type == kTblDate) {
    Chars<6> format;
    MESRDF(format);
    int32_t st = 0;
    DTECHR(value, format, dateForm, text, st);
  }
}

// Splits tablo!GAV!PARCELS into directory tablo, user GAV and table PARCELS.
void splitPath(CText path, Chars<128>& dir, Chars<8>& user, Chars<32>& table) {
  int32_t st = 0;
  TBLPTH(path, dir, user, table, st);
}

}  // namespace

GAV_REGISTER_RESET("item-value channels", resetGetsys);

void GETINT() {
  GetState& s = gs();
  s.channels = {};
  s.slots = {};
  CTXPRE(kCtxFreeFormat);
}

void GETOPN(int32_t& channel, CText name, const int32_t& cls, CText item, CText lookup,
            CText lookupItem, int32_t& status) {
  GETOPE(channel, name, cls, Field::of(" "), item, lookup, lookupItem, status);
}

// Constants are settled before any table is touched; then come the main table, the lookup table
// and the items in both. From the first table open on, each failure leaves through release. A
// failure with status -2 still hands back the channel number, although that channel is free again.
void GETOPE(int32_t& channel, CText name, const int32_t& cls, CText subclass, CText item,
            CText lookup, CText lookupItem, int32_t& status) {
  GetState& s = gs();
  channel = 0;
  for (int32_t i = 1; i <= kGetChannels && channel == 0; ++i)
    if (s.channels[static_cast<std::size_t>(i - 1)].unit == 0) channel = i;
  if (channel == 0) {
    status = -1;
    MESRTN(Field::of("GETOPN"));
    NONFTL(Field::of("No free channels"));
    return;
  }
  ItemChannel& c = *channelOf(channel);
  // A closed or refused channel keeps its old fields until here. A leftover text would make GETSTR
  // treat a single item as a list.
  c = ItemChannel();
  if (cls >= 100 || cls < 0) {
    NONFTL(Field::of("Invalid coverage type (GETOPE) "));
    status = -2;
    return;
  }
  double number = 0;
  int32_t st = 0;
  DECSTR(item, number, st);
  // An item that decodes as a number needs no table. 12 becomes kTblBin, while 12.0, which has a
  // point, and 3000000000, which is out of range, become kTblFloat.
  if (st == 0) {
    c.constant = number;
    bool whole = Field::view(item).find('.') == std::string_view::npos &&
                 number > -2147483647.0 && number < 2147483647.0;
    if (whole) c.constant = std::round(number);  // halves away from zero
    c.items[0].type = whole ? kTblBin : kTblFloat;
    c.unit = kGetConstant;
    Field::set(c.text, Field::view(item));
    status = 0;
    return;
  }
  std::string_view itemText = Field::view(item);
  bool stacked = itemText.find_first_of("\\|") != std::string_view::npos;
  if (stacked) Field::set(c.text, itemText);

  Chars<128> dir, ldir;
  Chars<8> user, luser;
  Chars<32> table, ltable;
  if (cls == 0) {
    splitPath(name, dir, user, table);
  } else {
    Chars<32> prefix;
    TBLGAV(name, dir, user, prefix);
    TBLCOV(prefix, cls, subclass, table);
  }
  splitPath(lookup, ldir, luser, ltable);
  // A list gets no lookup table, even when the caller names one.
  bool hasLookup = Field::len(lookup) > 0 && !stacked;

  // A table that is already open is found first, so another channel on it opens even when all
  // slots are taken.
  int32_t slotNo = 0;
  for (int32_t i = 1; i <= kGetSlots && slotNo == 0; ++i) {
    const TableSlot& t = s.slots[static_cast<std::size_t>(i - 1)];
    if (t.unit > 0 && Field::equal(t.table, table) && Field::equal(t.dir, dir) && Field::equal(t.user, user))
      slotNo = i;
  }
  if (slotNo == 0) {
    for (int32_t i = 1; i <= kGetSlots && slotNo == 0; ++i)
      if (s.slots[static_cast<std::size_t>(i - 1)].unit <= 0) slotNo = i;
    if (slotNo == 0) {
      // Nothing has been taken yet and c.unit is still 0, so there is nothing to release.
      status = -1;
      channel = 0;
      MESRTN(Field::of("GETOPN"));
      NONFTL(Field::of("No free channels"));
      return;
    }
    TableSlot& t = s.slots[static_cast<std::size_t>(slotNo - 1)];
    int32_t mode = 1;
    TBLOPN(table, dir, user, mode, t.unit, t.count, t.reclen, st);
    if (st != 0) {
      // TBLOPN writes straight into the slot, so a failure must wipe it. c.slot is still 0, and
      // release therefore leaves the slots alone.
      t = TableSlot();
      MESCHR(table);
      NONFTL(Field::of("Cannot open TABLO file %1%"));
      return release(c, status);
    }
    t.table = table;
    t.dir = dir;
    t.user = user;
  }
  TableSlot& t = s.slots[static_cast<std::size_t>(slotNo - 1)];
  c.unit = t.unit;
  c.count = t.count;
  c.reclen = t.reclen;
  // Set together with the count below, so that release and GETCLS give back exactly this share.
  c.slot = slotNo;
  ++t.uses;

  if (hasLookup) {
    int32_t mode = 1;
    TBLOPN(ltable, ldir, luser, mode, c.lookupUnit, c.lookupCount, c.lookupReclen, st);
    if (st != 0) {
      c.lookupUnit = 0;
      MESCHR(lookup);
      NONFTL(Field::of("Cannot open TABLO file %1%"));
      return release(c, status);
    }
  }

  int32_t exists = 0;
  if (stacked) {
    std::size_t end = itemText.size();
    int32_t seps = 0;
    std::string list(itemText);
    for (std::size_t i = 0; i < end; ++i) {
      if (list[i] != '\\' && list[i] != '|') continue;
      // Twenty items need 19 separators. When a twentieth turns up, seps is 19 and 19 + 1 reaches
      // the limit.
      if (seps + 1 >= kMaxStacked) {
        MESINT(kMaxStacked);
        NONFTL(Field::of("Maximum number of stacked items exceeds limit of %1%"));
        return release(c, status);
      }
      c.separators[static_cast<std::size_t>(seps++)] = list[i];
      // With one separator in the working copy, the split below looks for a single character;
      // c.separators remembers which one stood there.
      list[i] = '\\';
    }
    std::size_t pos = 0;
    c.stacked = 0;
    // Two separators give three passes. stacked grows only after an item is found, so it also
    // serves as the index of the next one.
    while (c.stacked <= seps) {
      while (pos < end && list[pos] == ' ') ++pos;
      std::size_t stop = list.find('\\', pos);
      if (stop == std::string::npos) stop = end;
      std::string one = list.substr(pos, stop - pos);
      TBLEX2(c.unit, Field::of(one), c.items[static_cast<std::size_t>(c.stacked)], exists);
      if (exists == 0) {
        notWithin(Field::of(one), table);
        return release(c, status);
      }
      ++c.stacked;
      pos = stop + 1;
    }
  } else {
    TBLEX2(c.unit, item, c.items[0], exists);
    if (exists == 0) {
      notWithin(item, table);
      return release(c, status);
    }
  }

  if (hasLookup) {
    // The lookup table is searched for the part after the last "//": X//CODE needs an item CODE
    // there, and a name without "//" is used whole.
    std::size_t slash = itemText.rfind("//");
    std::string_view keyItem = slash == std::string_view::npos ? itemText : itemText.substr(slash + 2);
    TBLEX2(c.lookupUnit, Field::of(keyItem), c.key, exists);
    if (exists == 0) {
      notWithin(Field::of(keyItem), lookup);
      return release(c, status);
    }
    // Two different numeric types may be paired, but a character item needs a character key.
    if ((c.items[0].type == kTblChar) != (c.key.type == kTblChar)) {
      MESCHR(item);
      NONFTL(Field::of("%1% is character in one file and numeric in the other"));
      return release(c, status);
    }
    TBLEX2(c.lookupUnit, lookupItem, c.value, exists);
    if (exists == 0) {
      notWithin(lookupItem, lookup);
      return release(c, status);
    }
  }
  status = 0;
  // An open on a shared table clears the mark too, so readMain goes through the options again
  // before its next real read.
  if (c.unit > 0) s.optionsSet[c.unit] = false;
}

// For a list, the value is that of its first item.
void GETVAL(const int32_t& channel, const int32_t& record, double& value, int32_t& status) {
  value = 0;
  ItemChannel* c = channelOf(channel);
  if (!c || c->unit == 0) {
    MESRTN(Field::of("GETVAL"));
    NONFTL(Field::of("Channel not open"));
    status = -1;
    return;
  }
  if (c->items[0].start > 0 && record == 0) FATAL(Field::of("NO ID FOR NON-RELATED ITEM (GETVAL)"));
  if (c->unit == kGetConstant) {
    value = c->constant;
    status = 0;
    return;
  }
  // With a lookup table it is the value item that must be numeric, so a character item can still
  // lead to a number.
  int32_t type = c->lookupUnit > 0 ? c->value.type : c->items[0].type;
  if (type < kTblInt) {
    NONFTL(Field::of("The TABLO item is not numeric."));
    status = -2;
    return;
  }
  if ((status = readMain(*c, record)) != 0) return;
  Chars<kItemText> text;
  int32_t st = 0;
  TBLDEC(mainRecord(*c), c->reclen, c->items[0], value, text, st);
  if (!decodeOk(st, false)) {
    value = 0;
    status = -2;
    return;
  }
  status = 0;
  if (c->lookupUnit > 0 && !lookupValue(*c, value, text, false, status)) value = 0;
}

void GETSTR(const int32_t& channel, const int32_t& record, Text text, int32_t& length,
            int32_t& status) {
  length = 0;
  auto fail = [&](int32_t st) {
    Field::blank(text);
    length = 0;
    status = st;
  };
  ItemChannel* c = channelOf(channel);
  if (!c || c->unit == 0) {
    MESRTN(Field::of("GETSTR"));
    NONFTL(Field::of("Channel not open"));
    return fail(-1);
  }
  if (c->items[0].start > 0 && record == 0) FATAL(Field::of("NO ID FOR NON-RELATED ITEM (GETSTR)"));
  if (c->unit == kGetConstant) {
    Field::set(text, c->text.view());
    length = static_cast<int32_t>(Field::len(text));
    status = 0;
    return;
  }
  // The type, decimals and output width come from the item that supplies the final value.
  const TblItem& w = c->lookupUnit > 0 ? c->value : c->items[0];
  if (int32_t st = readMain(*c, record); st != 0) return fail(st);
  double value = 0;
  int32_t st = 0;
  if (c->text.len() > 0) {
    std::string joined;
    for (int32_t k = 0; k < c->stacked; ++k) {
      const TblItem& it = c->items[static_cast<std::size_t>(k)];
      Chars<kItemText> piece;
      TBLDEC(mainRecord(*c), c->reclen, it, value, piece, st);
      if (!decodeOk(st, true)) return fail(-2);
      writeValue(value, it.type, it.decimals, it.outWidth, piece);
      if (k == 0) {
        joined.append(piece.view());
        continue;
      }
      // A backslash is kept and a bar is dropped: NAME\CODE|P-ID with ELM, 20 and 2 gives ELM\202.
      if (c->separators[static_cast<std::size_t>(k - 1)] == '\\') joined.push_back('\\');
      // An empty piece keeps one blank place, so the positions of later pieces stay.
      if (piece.len() == 0) joined.push_back(' ');
      else joined.append(piece.view());
    }
    Field::set(text, joined);
    // Taken from joined and not from Field::len, so a blank standing for an empty last piece still
    // counts.
    length = static_cast<int32_t>(std::min(joined.size(), text.size()));
    status = 0;
    return;
  }
  TBLDEC(mainRecord(*c), c->reclen, c->items[0], value, text, st);
  if (!decodeOk(st, true)) return fail(-2);
  if (c->lookupUnit > 0 && !lookupValue(*c, value, text, true, st)) return fail(-2);
  writeValue(value, w.type, w.decimals, w.outWidth, text);
  length = static_cast<int32_t>(Field::len(text));
  status = 0;
}

// Checks only the range of the number, so a closed channel answers too, with 0 for code 9. Codes
// without a case of their own, 1 among them, give the record count.
int32_t GETINF(const int32_t& channel, const int32_t& code) {
  const ItemChannel* c = channelOf(channel);
  if (!c) {
    MESRTN(Field::of("GETINF"));
    NONFTL(Field::of("Illegal GETSYS channel number"));
    return 0;
  }
  switch (code) {
    case 0: return 0;
    case 2: return c->reclen;
    case 3: return c->items[0].type;
    case 4: return c->items[0].decimals;
    case 5: return c->key.type;
    case 6: return c->lookupCount;
    case 7: return c->lookupReclen;
    case 8: return c->value.type;
    case 9: return c->unit;
    case 10: return c->items[0].start;
    case 11: return 0;
    default: return c->count;
  }
}

// Does nothing for a free or unknown channel. The lookup table closes at once, the main table when
// no other channel shares its slot.
void GETCLS(const int32_t& channel) {
  ItemChannel* c = channelOf(channel);
  if (!c || c->unit == 0) return;
  c->unit = 0;
  if (c->lookupUnit > 0) TBLCLS(c->lookupUnit);
  c->lookupUnit = 0;
  freeSlotUse(*c);
}

void getintC() { GETINT(); }

// A failed open loses its channel number here, but that channel is already free and needs no
// close.
int32_t getopnC(const char* name, int32_t cls, const char* item, const char* lookup,
                const char* lookupItem) {
  int32_t channel = 0, status = 0;
  GETOPN(channel, Field::of(name), cls, Field::of(item), Field::of(lookup), Field::of(lookupItem), status);
  return status < 0 ? status : channel;
}

int32_t getopeC(int32_t* channel, const char* name, int32_t cls, const char* subclass,
                const char* item, const char* lookup, const char* lookupItem) {
  int32_t ch = 0, status = 0;
  GETOPE(ch, Field::of(name), cls, Field::of(subclass), Field::of(item), Field::of(lookup),
         Field::of(lookupItem), status);
  if (channel) *channel = ch;
  return status;
}

int32_t getvalC(int32_t channel, int32_t record, double* value) {
  double v = 0;
  int32_t status = 0;
  GETVAL(channel, record, v, status);
  if (value) *value = v;
  return status;
}

int32_t getstrC(int32_t channel, int32_t record, char* buffer) {
  int32_t length = 0, status = 0;
  GETSTR(channel, record, Text(buffer, 128), length, status);
  // GETSTR fills the first 128 bytes only, so the last one is set before f772cee takes all 129.
  buffer[128] = ' ';
  f772cee(buffer, 129);
  return status;
}

int32_t getinfC(int32_t channel, int32_t code) { return GETINF(channel, code); }

void getclsC(int32_t channel) { GETCLS(channel); }
