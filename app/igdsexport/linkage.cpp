// Linkage words of exported elements: the temporary linkage word file rebuilt from the
// coverage's .DMRS, .STDDB and .USER tables, and the appending of a feature's linkage words.
// An element never grows beyond 768 words: a longer linkage is cut.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/igdscore/acode.h"
#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/byteorder.h"
#include "platform/gvbase/hashtab.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/scratch.h"
#include "platform/gvbase/wordfile.h"
#include "platform/gvfeat/tablo.h"

namespace {
constexpr int32_t kBuf = 4096;
constexpr int32_t kRecBytes = 136;  // key, count and at most 64 words
constexpr int32_t kMaxRecWords = 64;

// One record of the linkage hash table.
struct LinkRec {
  int32_t id = 0, count = 0;
  std::array<uint16_t, kMaxRecWords> w{};
};
static_assert(sizeof(LinkRec) == kRecBytes);

struct Loader {
  int32_t hash = 0;  // linkage table
  TblItem idItem;
};

uint16_t low16(int64_t v) { return static_cast<uint16_t>(v & 0xFFFF); }

struct Row {
  Chars<kBuf> buf;
  double num(const TblItem& it) const {
    if (it.width == 0) return 0;
    double v = 0;
    Chars<320> t;
    int32_t st = 0;
    TBLDEC(buf, kBuf, it, v, t, st);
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

// Files the record; false after the message when the table refuses it, so that no feature's
// linkage is dropped without a word.
bool store(int32_t hash, LinkRec& r) {
  int32_t found = 0, st = 0;
  HSHFUN(hash, std::span<char>(reinterpret_cast<char*>(&r), kRecBytes), 0, found, st);
  if (st == 0) return true;
  MESINT(r.id);
  NONFTL(Field::of("Unable to store the attribute linkage of user-ID %1% in the hash table"));
  return false;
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

int32_t hexValue(const std::string& s) {
  unsigned v = 0;
  if (std::sscanf(s.c_str(), "%x", &v) != 1) return 0;
  return static_cast<int32_t>(v);
}

// The three loaders: kind 1 .DMRS, 2 .STDDB, 3 .USER. False when a record was refused.
bool load(int32_t h, const Loader& l, int32_t kind) {
  if (h == 0) return true;
  TblItem header = lookup(h, kLinkHeader), entity = lookup(h, kLinkEntity), occur = lookup(h, kLinkOccur);
  TblItem primary = lookup(h, kLinkPrimaryId), secondary = lookup(h, kLinkSecondaryId);
  TblItem mslink = lookup(h, kLinkMslink), linkId = lookup(h, kLinkLinkId);
  TblItem block = lookup(h, kLinkFourWordBlock);
  const TblItem& idItem = l.idItem;
  LinkRec rec;
  bool have = false, overflow = false, refused = false;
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
    if (!refused && !store(l.hash, rec)) refused = true;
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
      int a = 0, b = 0, c = 0, d = 0;
      std::string t = row.text(block);
      std::sscanf(t.c_str(), "%d%d%d%d", &a, &b, &c, &d);
      if (rec.count == 0) wanted = (a & 255) + 1;
      // Rows beyond the 64 words that a record holds are dropped; the length still counts.
      if (rec.count + 4 <= kMaxRecWords)
        for (int v : {a, b, c, d}) rec.w[static_cast<std::size_t>(rec.count++)] = low16(v);
    }
  }
  put();
  return !refused;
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
// What ALKTMP has open while it builds the temporary linkage file. close() releases what the
// build only used; drop() also removes what it made (the offset hash and the temporary file),
// so that a failed build leaves features without linkages rather than with wrong ones.
struct LinkBuild {
  int32_t& built;
  std::array<int32_t, 3> h{};  // .DMRS, .STDDB, .USER: table handle + 1, 0 not open
  int32_t linkHash = 0;
  int32_t unit = -1;
  void drop() {
    built = 0;
    if (igs.offsetHash) HSHCLS(igs.offsetHash);
    igs.offsetHash = 0;
    if (unit >= 0) {
      IGDCLS(unit);
      unit = -1;
      int32_t d = 0;
      IGDDEL(igs.tempName, d);
    }
  }
  void close() {
    if (unit >= 0) IGDCLS(unit);
    for (int32_t x : h)
      if (x) TBLCLS(x - 1);
    if (linkHash) HSHCLS(linkHash);
  }
  void abandon() {
    drop();
    close();
  }
};

// Opens the linkage tables of the coverage; false when there is none. rows: the linkage rows
// present, so that no more records than these are filed.
bool openLinkTables(LinkBuild& b, const Chars<32>& prefix, CText dir, CText user, CText idName,
                    int64_t& rows) {
  const char* suffix[3] = {".DMRS", ".STDDB", ".USER"};
  const char* msg[3] = {"DMRS: Coverage USER-ID item doesnt exist",
                        "STDDB: Coverage USER-ID item doesnt exist",
                        "USER: Coverage USER-ID item doesnt exist"};
  bool any = false;
  rows = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    int32_t count = 0, st = 0;
    ALKOPN(Chars<64>(prefix.str() + suffix[k]), dir, user, b.h[k], count, idName, st);
    if (st == -2) NONFTL(Field::of(msg[k]));
    any = any || b.h[k] != 0;
    if (b.h[k] != 0) rows += std::max(count, 0);
  }
  return any;
}

// Files every linkage record of the open tables in the link hash; the status of a refusal.
int32_t loadLinkTables(LinkBuild& b, int64_t rows, CText idName) {
  int32_t st = 0;
  Chars<128> scratch;
  SCRNAM(scratch);
  // Sized by the rows present: a fixed size would refuse every feature past it.
  const int32_t linkEntries = static_cast<int32_t>(std::clamp<int64_t>(rows, 1, INT32_MAX));
  HSHOPN(scratch, 128, 5, 4, kRecBytes, linkEntries, b.linkHash, st);
  if (st != 0) {
    NONFTL(Field::of("Unable to create hash table for attri. linkage"));
    b.linkHash = 0;
    return st;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    int32_t th = b.h[k];
    if (!th) continue;
    Loader l;
    l.hash = b.linkHash;
    int32_t f = 0;
    TBLEXI(th - 1, idName, l.idItem, f);
    if (!load(th - 1, l, static_cast<int32_t>(k) + 1)) return kLinkRefused;
  }
  return 0;
}

// The temporary file (a scratch name with the extension ALINK) and the offset hash of its
// records. Status: IGDCRE's (nothing made), or 1 when the offset hash could not be made.
int32_t createLinkFile(LinkBuild& b) {
  Chars<128> scratch, tdir, tname, joined, withExt;
  SCRNAM(scratch);
  EDIRS(scratch, tdir);
  ENAMES(scratch, tname);
  EEXTNDS(tname, Field::of("ALINK"), withExt);
  EJOINS(tdir, withExt, joined);
  igs.tempName = joined;
  int32_t status = 0;
  IGDCRE(b.unit, igs.tempName, status);
  if (status != 0) {
    b.unit = -1;
    NONFTL(Field::of("Unable to create temporary .ALINK file."));
    return status;
  }
  SCRNAM(scratch);
  // One offset per .ACODE row at most.
  const int32_t offsetEntries = std::max({igs.records, TBLINF(igs.table, 6), 1});
  int32_t st = 0;
  HSHOPN(scratch, 128, 1, 4, 8, offsetEntries, igs.offsetHash, st);
  if (st != 0) {
    igs.offsetHash = 0;
    MESINT(st);
    NONFTL(Field::of("Unable to create hash table for ATTPTR (%1%)"));
    return 1;
  }
  return 0;
}

// The linkage words of a user-ID gathered from the link hash.
std::vector<uint16_t> linkWordsOf(int32_t linkHash, int32_t id) {
  std::vector<uint16_t> words;
  LinkRec r;
  r.id = id;
  int32_t fnd = 0, hs = 0;
  HSHFUN(linkHash, std::span<char>(reinterpret_cast<char*>(&r), kRecBytes), 2, fnd, hs);
  // The next-record fetch delivers the last record with found 0: a record was delivered
  // when the count placed in front of the fetch was overwritten.
  bool delivered = fnd > 0;
  while (delivered) {
    int32_t n = std::clamp(r.count, 0, kMaxRecWords);
    for (int32_t i = 0; i < n && words.size() < static_cast<std::size_t>(kIgdsMaxWords); ++i)
      words.push_back(r.w[static_cast<std::size_t>(i)]);
    if (fnd <= 0) break;
    r = LinkRec{};
    r.id = id;
    r.count = -1;
    HSHFUN(linkHash, std::span<char>(reinterpret_cast<char*>(&r), kRecBytes), 4, fnd, hs);
    delivered = r.count != -1;
  }
  return words;
}

// ALKWRT: the linkage words of every .ACODE record, in record order. Status kLinkRefused when
// an offset could not be stored; written: the records written; writeError: a write failed.
int32_t writeLinkages(LinkBuild& b, const TblItem& acodeId, int32_t& written, bool& writeError) {
  int32_t next = 1;
  written = 0;
  writeError = false;
  Row row;
  for (int32_t rec = 1; !writeError; ++rec) {
    int32_t rs = 0;
    TBLGET(igs.table, rec, row.buf, rs);
    if (rs != 0) break;
    int32_t id = igxTrunc32(row.num(acodeId));
    std::vector<uint16_t> words = linkWordsOf(b.linkHash, id);
    auto n = static_cast<int32_t>(words.size());
    if (n == 0) continue;
    if (n > 748 || n % 4 != 0) {
      MESINT(n);
      INFORM(Field::of("%1% Attribute linkage ignored due to invalid size"));
      continue;
    }
    std::vector<uint16_t> out;
    out.push_back(static_cast<uint16_t>(n));
    out.insert(out.end(), words.begin(), words.end());
    for (uint16_t& w : out) SWI2NL(w);
    int32_t ws = 0;
    MXFER(b.unit, next, 1, std::span<uint16_t>(out), n + 1, ws);
    if (ws != 0) {
      MESINT(ws);
      NONFTL(Field::of("Error %1% writing to temporary .ALINK file"));
      writeError = true;
      break;
    }
    std::array<int32_t, 2> o{id, next - 1};
    int32_t f2 = 0, s2 = 0;
    HSHFUN(igs.offsetHash, std::span<char>(reinterpret_cast<char*>(o.data()), 8), 0, f2, s2);
    if (s2 != 0) {
      MESINT(id);
      NONFTL(Field::of("Unable to store the attribute linkage of user-ID %1% in the hash table"));
      return kLinkRefused;
    }
    next += n + 1;
    ++written;
  }
  return 0;
}
}  // namespace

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
  LinkBuild b{built};
  int64_t rows = 0;
  bool any = openLinkTables(b, prefix, dir, user, idName, rows);
  if (!any) return;
  built = 1;
  if (int32_t st = loadLinkTables(b, rows, idName); st != 0) {
    status = st;
    b.abandon();
    return;
  }
  if (int32_t st = createLinkFile(b); st != 0) {
    // A temporary file that could not be made leaves nothing to drop.
    if (b.unit < 0) {
      status = st;
      b.close();
      return;
    }
    b.abandon();
    return;
  }
  int32_t written = 0;
  bool writeError = false;
  if (int32_t st = writeLinkages(b, acodeId, written, writeError); st != 0) {
    status = st;
    b.abandon();
    return;
  }
  if (written == 0 && !writeError) {
    b.abandon();
    status = 0;
    return;
  }
  igs.tempBuilt = true;
  status = 0;
  b.close();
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
  int32_t st = 0;
  MXFER(igs.linkUnit, igs.linkPtr + 1, 2, std::span<uint16_t>(w), 1, st);
  if (st != 0) return 0;
  SWI2LN(w[0]);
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
    int32_t st = 0;
    MXFER(igs.linkUnit, igs.linkPtr + 1, 2, std::span<uint16_t>(lw), 1, st);
    if (st != 0) {
      MESINT(st);
      NONFTL(Field::of("Error %1% reading from .ALINK file"));
      status = -1;
      return;
    }
    SWI2LN(lw[0]);
    int32_t n = lw[0];
    if (length + 1 + n > kIgdsMaxWords) {
      NONFTL(Field::of("Invalid attribute linkage length, truncating"));
      n = std::max(0, kIgdsMaxWords - 2 - (length + 1));
    }
    if (n == 0) return;
    auto dest = std::span<uint16_t>(igx.eb.w).subspan(static_cast<std::size_t>(length),
                                                      static_cast<std::size_t>(n));
    MXFER(igs.linkUnit, igs.linkPtr + 2, 2, dest, n, st);
    if (st != 0) {
      MESINT(st);
      NONFTL(Field::of("Error %1% reading from .ALINK file"));
      status = -1;
      return;
    }
    for (uint16_t& w : dest) SWI2LN(w);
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
  if (!igs.tempBuilt) return;
  if (igs.offsetHash) HSHCLS(igs.offsetHash);
  igs.offsetHash = 0;
  if (igs.linkOpen && igs.linkUnit >= 0) IGDCLS(igs.linkUnit);
  igs.linkOpen = false;
  igs.linkUnit = -1;
  int32_t d = 0;
  IGDDEL(igs.tempName, d);
  igs.tempBuilt = false;
}
