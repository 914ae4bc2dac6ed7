// Linkage words of exported elements: the linkage words rebuilt from the coverage's
// .DMRS, .STDDB and .USER tables (or read from its linkage word file), and the appending of a
// feature's linkage words.
// An element never grows beyond 768 words: a longer linkage is cut.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/igdscore/acode.h"
#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/byteorder.h"
#include "platform/gvbase/extsort.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/wordfile.h"
#include "platform/gvfeat/tablo.h"

namespace {
constexpr int32_t kBuf = 4096;
constexpr int32_t kMaxRecWords = 64;

// One linkage record as the loaders gather it: a user id and at most 64 words.
struct LinkRec {
  int32_t id = 0, count = 0;
  std::array<uint16_t, kMaxRecWords> w{};
};

// The linkage records of the tables, in the order filed (a memory channel of a record each:
// its id, its word count and its words two to a channel word), and their order by user id (a
// channel of id and record pairs, the filing order kept among records of one id): memory flat
// however many there are.
struct LinkRecords {
  static constexpr int32_t kRecWords = 2 + kMaxRecWords / 2;
  int32_t filed = 0, byId = 0, count = 0;
  LinkRecords() {
    int32_t st = 0;
    MEMCRE(kRecWords, filed, st);
    memSpillBeyond(filed);
  }
  ~LinkRecords() {
    if (filed) MEMDEL(filed);
    if (byId) MEMDEL(byId);
  }
  LinkRecords(const LinkRecords&) = delete;
  LinkRecords& operator=(const LinkRecords&) = delete;
  void file(const LinkRec& r) {
    std::array<int32_t, kRecWords> c{};
    int32_t n = std::clamp(r.count, 0, kMaxRecWords);
    c[0] = r.id;
    c[1] = n;
    std::memcpy(c.data() + 2, r.w.data(), static_cast<std::size_t>(n) * 2);
    MEMPUT(filed, ++count, c);
  }
  // False when the records could not be ordered (a scratch file failed).
  bool index() {
    int32_t pairs = 0, st = 0;
    MEMCRE(2, pairs, st);
    memSpillBeyond(pairs);
    std::array<int32_t, kRecWords> c{};
    for (int32_t i = 1; i <= count; ++i) {
      MEMGET(filed, i, std::span<int32_t>(c).first(1), st);
      MEMPUT(pairs, i, std::array<int32_t, 2>{c[0], i});
    }
    byId = srtIdPairs(pairs, SrtKeep::All);
    MEMDEL(pairs);
    return byId != 0;
  }
  // The words of every record of the user id, one record after another, at most an element's.
  void wordsOf(int32_t key, std::vector<uint16_t>& out) const {
    out.clear();
    std::array<int32_t, 2> p{};
    std::array<int32_t, kRecWords> c{};
    std::array<uint16_t, kMaxRecWords> w{};
    int32_t st = 0;
    for (int32_t at = srtFindId(byId, key); at > 0 && at <= MEMCNT(byId); ++at) {
      MEMGET(byId, at, p, st);
      if (st != 0 || p[0] != key) break;
      MEMGET(filed, p[1], c, st);
      std::memcpy(w.data(), c.data() + 2, sizeof w);
      for (int32_t k = 0; k < c[1] && out.size() < static_cast<std::size_t>(kIgdsMaxWords); ++k)
        out.push_back(w[static_cast<std::size_t>(k)]);
    }
  }
};

struct Loader {
  LinkRecords* recs = nullptr;
  TblItem idItem;
};

uint16_t low16(int64_t v) { return static_cast<uint16_t>(v & 0xFFFF); }

struct Row {
  Chars<kBuf> buf;
  double num(const TblItem& it) const {
    if (it.width == 0) return 0;
    double v = 0;
    int32_t st = 0;
    tblItemValue(buf, kBuf, it, v, st);
    return st == 0 ? v : 0;
  }
  std::string text(const TblItem& it) const {
    return igxItemText(buf, kBuf, it);
  }
};

TblItem lookup(int32_t h, const char* name) {
  TblItem it;
  int32_t found = 0;
  TBLEXI(h, Chars<16>(name), it, found);
  if (!found) it = TblItem{};
  return it;
}

// Appends words to the record; false once it would hold more than 64 words (reported once).
bool append(LinkRec& r, bool& overflow, std::initializer_list<uint16_t> words) {
  if (overflow) return false;
  if (r.count + static_cast<int32_t>(words.size()) > kMaxRecWords) {
    MESINT(8 + 2 * (r.count + static_cast<int32_t>(words.size())));
    NONFTL(Field::of("Exceed allocated hash buffer size (%1%)."));
    overflow = true;
    return false;
  }
  for (uint16_t w : words) r.w[static_cast<std::size_t>(r.count++)] = w;
  return true;
}

// A header word in hexadecimal as "%x" reads it (blanks, a sign, an optional 0x, the digits
// up to the first other character, the value cut to 32 bits); 0 when there is none.
int32_t hexValue(const std::string& s) {
  const char* p = s.c_str();
  char* end = nullptr;
  unsigned long v = std::strtoul(p, &end, 16);
  if (end == p) return 0;
  return static_cast<int32_t>(static_cast<unsigned>(v));
}

// Up to four decimal numbers as "%d%d%d%d" reads them: each after blanks, with a sign, up to the
// first other character; the first that is not a number ends the reading, the rest stay 0.
void fourNumbers(const std::string& s, std::array<int, 4>& v) {
  const char* p = s.c_str();
  for (int& x : v) {
    char* end = nullptr;
    long n = std::strtol(p, &end, 10);
    if (end == p) return;
    x = static_cast<int>(n);
    p = end;
  }
}

// The three loaders: kind 1 .DMRS, 2 .STDDB, 3 .USER.
void load(int32_t h, const Loader& l, int32_t kind) {
  if (h == 0) return;
  TblItem header = lookup(h, kLinkHeader), entity = lookup(h, kLinkEntity), occur = lookup(h, kLinkOccur);
  TblItem primary = lookup(h, kLinkPrimaryId), secondary = lookup(h, kLinkSecondaryId);
  TblItem mslink = lookup(h, kLinkMslink), linkId = lookup(h, kLinkLinkId);
  TblItem block = lookup(h, kLinkFourWordBlock);
  const TblItem& idItem = l.idItem;
  LinkRec rec;
  bool have = false, overflow = false;
  int32_t lastId = 0, lastLink = 0, wanted = 0;
  // A .USER record holds as many words as its header word gives, whatever the rows hold.
  auto put = [&] {
    if (!have || overflow) return;
    if (kind == 3) {
      if (wanted > kMaxRecWords) {
        MESINT(8 + 2 * wanted);
        NONFTL(Field::of("Exceed allocated hash buffer size (%1%)."));
        return;
      }
      rec.count = wanted;
    }
    l.recs->file(rec);
  };
  Row row;
  for (int32_t n = 1;; ++n) {
    int32_t st = 0;
    TBLGET(h, n, row.buf, st);
    if (st != 0) break;
    int32_t id = igxTrunc32(row.num(idItem));
    int32_t link = kind == 3 ? igxTrunc32(row.num(linkId)) : 0;
    if (!have || id != lastId || (kind == 3 && link != lastLink)) {
      put();
      rec = LinkRec{};
      rec.id = id;
      have = true;
      overflow = false;
      lastId = id;
      lastLink = link;
    }
    if (kind == 1) {
      int64_t occ = static_cast<int64_t>(igxTrunc32(row.num(occur)));
      append(rec, overflow, {low16(hexValue(row.text(header))), low16(igxTrunc32(row.num(entity))),
                             low16(occ), low16(occ >> 16)});
    } else if (kind == 2) {
      int64_t ms = static_cast<int64_t>(igxTrunc32(row.num(mslink)));
      append(rec, overflow,
             {low16(hexValue(row.text(header))), low16(igxTrunc32(row.num(primary))),
              low16(igxTrunc32(row.num(secondary))), low16(igxTrunc32(row.num(entity))), low16(ms),
              low16(ms >> 16), 0, 0});
    } else {
      std::array<int, 4> v{};
      fourNumbers(row.text(block), v);
      if (rec.count == 0) wanted = (v[0] & 255) + 1;
      // Rows beyond the 64 words that a record holds are dropped; the length still counts.
      if (rec.count + 4 <= kMaxRecWords)
        for (int x : v) rec.w[static_cast<std::size_t>(rec.count++)] = low16(x);
    }
  }
  put();
}

// Opens one linkage table: handle 0 when there is none to use; -2 without the id item.
void ALKOPN(CText name, CText dir, CText user, int32_t& h, int32_t& count, CText idName,
            int32_t& status) {
  status = 0;
  int32_t reclen = 0, st = 0, th = -1;
  TBLOPN(name, dir, user, 1, th, count, reclen, st);
  h = 0;
  if (st != 0) return;
  if (count <= 0) {
    TBLCLS(th);
    return;
  }
  TblItem it;
  int32_t found = 0;
  TBLEXI(th, idName, it, found);
  if (!found) {
    TBLCLS(th);
    status = -2;
    return;
  }
  // Handles are shifted by one so that 0 can mean none.
  h = th + 1;
}
}  // namespace

namespace {
// The linkage tables ALKTMP has open while it gathers their records.
struct LinkBuild {
  std::array<int32_t, 3> h{};  // .DMRS, .STDDB, .USER: table handle + 1, 0 not open
  LinkRecords recs;
  void close() {
    for (int32_t& x : h)
      if (x) TBLCLS(x - 1), x = 0;
  }
  ~LinkBuild() { close(); }
};

// Opens the linkage tables of the coverage; false when there is none.
bool openLinkTables(LinkBuild& b, const Chars<32>& prefix, CText dir, CText user, CText idName) {
  const char* suffix[3] = {".DMRS", ".STDDB", ".USER"};
  const char* msg[3] = {"DMRS: Coverage USER-ID item doesnt exist",
                        "STDDB: Coverage USER-ID item doesnt exist",
                        "USER: Coverage USER-ID item doesnt exist"};
  bool any = false;
  for (std::size_t k = 0; k < 3; ++k) {
    int32_t count = 0, st = 0;
    ALKOPN(Chars<64>(prefix.str() + suffix[k]), dir, user, b.h[k], count, idName, st);
    if (st == -2) NONFTL(Field::of(msg[k]));
    any = any || b.h[k] != 0;
  }
  return any;
}

// Gathers every linkage record of the open tables; false when they could not be ordered.
bool loadLinkTables(LinkBuild& b, CText idName) {
  for (std::size_t k = 0; k < 3; ++k) {
    int32_t th = b.h[k];
    if (!th) continue;
    Loader l;
    l.recs = &b.recs;
    int32_t f = 0;
    TBLEXI(th - 1, idName, l.idItem, f);
    load(th - 1, l, static_cast<int32_t>(k) + 1);
  }
  return b.recs.index();
}

// ALKWRT: the linkage words of every .ACODE record, in record order, each as its count and its
// words; the offset of a user id is that of its last record. Gives the records written, -1
// when the offsets could not be ordered.
int32_t writeLinkages(const LinkBuild& b, const TblItem& acodeId) {
  int32_t written = 0;
  SpillBytes& out = igs.tempWords;
  out.clear();
  out.holdAtMost(SpillBytes::limit() / 8);
  int32_t offsets = 0, st = 0, n = 0;
  MEMCRE(2, offsets, st);
  memSpillBeyond(offsets);
  Row row;
  std::vector<uint16_t> words;
  for (int32_t rec = 1;; ++rec) {
    int32_t rs = 0;
    TBLGET(igs.table, rec, row.buf, rs);
    if (rs != 0) break;
    int32_t id = igxTrunc32(row.num(acodeId));
    b.recs.wordsOf(id, words);
    auto count = static_cast<int32_t>(words.size());
    if (count == 0) continue;
    if (count > 748 || count % 4 != 0) {
      MESINT(count);
      INFORM(Field::of("%1% Attribute linkage ignored due to invalid size"));
      continue;
    }
    MEMPUT(offsets, ++n, std::array<int32_t, 2>{id, static_cast<int32_t>(out.size() / 2)});
    auto head = static_cast<uint16_t>(count);
    out.append(&head, 2);
    out.append(words.data(), words.size() * 2);
    ++written;
  }
  // By id, the last offset of an id standing for it.
  igs.tempOffsets = srtIdPairs(offsets, SrtKeep::Last);
  MEMDEL(offsets);
  return igs.tempOffsets != 0 ? written : -1;
}

// Words of the linkage in use from the word offset: status 0, or MXFER's.
int32_t linkWords(int32_t offset, std::span<uint16_t> dest) {
  if (igs.linkUnit < 0) {
    if (offset < 0 || (static_cast<std::size_t>(offset) + dest.size()) * 2 > igs.tempWords.size()) return kWfEnd;
    igs.tempWords.read(static_cast<std::size_t>(offset) * 2, dest.data(), dest.size() * 2);
    return 0;
  }
  int32_t st = 0;
  MXFER(igs.linkUnit, offset + 1, 2, dest, static_cast<int32_t>(dest.size()), st);
  if (st != 0) return st;
  for (uint16_t& w : dest) SWI2LN(w);
  return 0;
}
}  // namespace

bool igxLinkOffset(int32_t id, int32_t& offset) {
  int32_t at = igs.tempOffsets ? srtFindId(igs.tempOffsets, id) : 0;
  std::array<int32_t, 2> p{};
  int32_t st = 0;
  if (at > 0) MEMGET(igs.tempOffsets, at, p, st);
  if (at == 0 || st != 0) return false;
  offset = p[1];
  return true;
}

void ALKTMP(CText cover, int32_t& built, int32_t& status) {
  built = 0;
  status = 0;
  if (!igx.acodeMode || igx.sourceMode) return;
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cover, dir, user, prefix);
  Chars<16> idName((prefix.str() + "-ID").substr(0, 16));
  TblItem acodeId;
  int32_t found = 0;
  TBLEXI(igs.table, idName, acodeId, found);
  if (!found) {
    MESCHR(idName);
    NONFTL(Field::of("ACODE: Coverage %1% item doesnt exist"));
    return;
  }
  LinkBuild b;
  if (!openLinkTables(b, prefix, dir, user, idName)) return;
  built = 1;
  bool ordered = loadLinkTables(b, idName);
  b.close();
  int32_t written = ordered ? writeLinkages(b, acodeId) : -1;
  if (written < 0) {
    // Features would lose their linkages: the conversion stops instead.
    NONFTL(Field::of("Unable to order the attribute linkages (scratch file)"));
    igxLinkCleanup();
    built = 0;
    status = kLinkRefused;
    return;
  }
  if (written == 0) {
    built = 0;  // no feature has a linkage
    igxLinkCleanup();
    return;
  }
  igs.tempBuilt = true;
  igs.offsets = true;
}

int32_t ALKLEN() {
  if (igx.sourceMode) {
    if (!igs.srcFound) return 0;
    int32_t w = igx.eb(2) + 2, idx = igx.eb(kIgdsAttrIndexWord);
    int32_t len = w - (idx + 16);
    if (len < 0) {
      NONFTL(Field::of("Invalid source element attribute linkage length - truncating"));
      return 0;
    }
    if (len + w + 1 > kIgdsMaxWords) {
      NONFTL(Field::of("Invalid source element attribute linkage length - truncating"));
      len = std::max(0, kIgdsMaxWords - 1 - w);
    }
    return len;
  }
  if (!igs.linkOpen || igs.linkPtr < 0) return 0;
  std::array<uint16_t, 1> w{};
  if (linkWords(igs.linkPtr, std::span<uint16_t>(w)) != 0) return 0;
  return w[0];
}

void ALKRD(int32_t& length, int32_t& added, int32_t& status) {
  added = 0;
  status = 0;
  const ElementState& e = igx.es;
  bool own = igx.acodeMode && e.props.c[4] == '1';
  bool fromComplex = igs.linkOpen && igs.cpxId > 0 && e.props.c[4] != '1' &&
                     igs.cpxProps.c[4] == '1';
  if (own || fromComplex) {
    if (!igs.linkOpen || igs.linkPtr < 0) return;
    std::array<uint16_t, 1> lw{};
    int32_t st = linkWords(igs.linkPtr, std::span<uint16_t>(lw));
    if (st != 0) {
      MESINT(st);
      NONFTL(Field::of("Error %1% reading from .ALINK file"));
      status = -1;
      return;
    }
    int32_t n = lw[0];
    if (length + 1 + n > kIgdsMaxWords) {
      NONFTL(Field::of("Invalid attribute linkage length, truncating"));
      n = std::max(0, kIgdsMaxWords - 2 - (length + 1));
    }
    if (n == 0) return;
    auto dest = std::span<uint16_t>(igx.eb.w).subspan(static_cast<std::size_t>(length),
                                                      static_cast<std::size_t>(n));
    st = linkWords(igs.linkPtr + 1, dest);
    if (st != 0) {
      MESINT(st);
      NONFTL(Field::of("Error %1% reading from .ALINK file"));
      status = -1;
      return;
    }
    length += n;
    added = n;
    // The attribute-linkage bit: bit 11 of word 17 (properties character 5).
    igx.eb(17) = static_cast<uint16_t>(igx.eb(17) | 0x0800);
    return;
  }
  if (igx.sourceMode && igs.srcFound) {
    int32_t n = std::min(igs.srcLinkN, kIgdsMaxWords - length);
    if (n <= 0) return;
    std::copy_n(igs.srcLink.begin(), n, igx.eb.w.begin() + length);
    length += n;
    added = n;
    // Readers take the words after the element as linkage only with this bit set.
    igx.eb(17) = static_cast<uint16_t>(igx.eb(17) | 0x0800);
  }
}

int32_t ALKSRC() {
  int32_t n = ALKLEN();
  int32_t first = igx.eb(kIgdsAttrIndexWord) + 17;  // 1-based word of the attribute area
  n = std::clamp(n, 0, std::max(0, kIgdsMaxWords - first + 1));
  for (int32_t i = 0; i < n; ++i) igs.srcLink[static_cast<std::size_t>(i)] = igx.eb(first + i);
  igs.srcLinkN = n;
  return n;
}

void igxLinkCleanup() {
  igs.tempBuilt = false;
  igs.offsets = false;
  igs.tempWords.clear();
  if (igs.tempOffsets) MEMDEL(igs.tempOffsets), igs.tempOffsets = 0;
  if (igs.linkOpen && igs.linkUnit < 0) igs.linkOpen = false;
}
