// The description report: one pass over the drawing, counting entities per layer, then the
// paged report. Layers are listed in order of first appearance, except that a layer moves to
// the end when its first TEXT is met.
#include "app/dxfdescribe/describe.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "general/dxfile/dxfile.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/text.h"

DscLayers DSCLST;

namespace {

enum Column { kArcs, kPoints, kText, kAttrib, kAttdef, kInsert };

int32_t columnOf(std::string_view v) {
  static const std::pair<std::string_view, int32_t> kinds[] = {
      {"LINE", kArcs},     {"3DLINE", kArcs}, {"TRACE", kArcs},  {"SOLID", kArcs},
      {"CIRCLE", kArcs},   {"ARC", kArcs},    {"3DFACE", kArcs}, {"POLYLINE", kArcs},
      {"POINT", kPoints},  {"SHAPE", kPoints}, {"TEXT", kText},  {"ATTRIB", kAttrib},
      {"ATTDEF", kAttdef}, {"INSERT", kInsert},
  };
  for (const auto& [name, col] : kinds)
    if (v == name) return col;
  return -1;
}

// The layer named (first 31 characters, upper-cased), found or appended.
int32_t findOrAppend(CText name) {
  Chars<31> key;
  key.set(Field::view(name).substr(0, 31));
  auto& list = DSCLST.list;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (Field::equal(list[i].name, key)) return static_cast<int32_t>(i + 1);
  if (static_cast<int32_t>(list.size()) >= DscLayers::kMax) return DscLayers::kMax;
  DscLayer l;
  l.name = key;
  list.push_back(l);
  return static_cast<int32_t>(list.size());
}

DscLayer& layer(int32_t number) { return DSCLST.list[static_cast<std::size_t>(number - 1)]; }

// Writes one report line; false when the paged output says stop.
bool line(const std::string& text) {
  Chars<99> f(text);
  int32_t st = 0;
  P23WRT(f, 99, st);
  return st == 0;
}

std::string row(const std::string& name17, const std::array<int32_t, 6>& c, int32_t len,
                const std::string& tail) {
  char buf[160];
  std::snprintf(buf, sizeof buf, " %-17.17s%7d %7d %7d %7d %7d %7d %4d", name17.c_str(), c[0],
                c[1], c[2], c[3], c[4], c[5], len);
  return std::string(buf) + tail;
}

std::string fixed(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

void report() {
  P23INI();
  auto run = [] {
    if (!line(" ")) return;
    if (!line(std::string(66, ' ') + "TEXT DEF   DEFAULT")) return;
    if (!line(" LAYER NAME          ARCS  POINTS    TEXT  ATTRIB  ATTDEF  INSERT  LEN COLOR "
              "LINETYPE"))
      return;
    const std::string dashes =
        " ---------------- ------- ------- ------- ------- ------- -------";
    if (!line(dashes + " ---- ----- ----------")) return;
    std::array<int32_t, 6> total{};
    int32_t longest = 0;
    bool cut = false;
    for (const DscLayer& l : DSCLST.list) {
      std::string name = l.name.str();
      std::string name17 = fixed(name.substr(0, 16), 16) + (name.size() > 16 ? "*" : " ");
      cut = cut || name.size() > 16;
      char tail[32];
      std::snprintf(tail, sizeof tail, " %5d ", l.color);
      if (!line(row(name17, l.counts, l.len, tail + l.ltype.str()))) return;
      for (std::size_t k = 0; k < 6; ++k) total[k] += l.counts[k];
      longest = std::max(longest, l.len);
    }
    if (!line(dashes + " ----")) return;
    // A 16-character item in the 17-character field stands right-justified.
    std::string all = " ";  // built in steps: GCC 12 warns falsely on " " + a temporary
    all += fixed("ALL LAYERS", 16);
    if (!line(row(all, total, longest, ""))) return;
    if (!cut) return;
    if (!line(" ") || !line(" * ") || !line("  Full LAYER names truncated in the above report ") ||
        !line(" "))
      return;
    for (const DscLayer& l : DSCLST.list)
      if (l.name.len() > 16 && !line("  " + l.name.str())) return;
  };
  run();
  P23END();
}

}  // namespace

void DSCLYR(int32_t& number) { number = findOrAppend(DXFENT.layer); }

void DSCMOV(int32_t& number) {
  auto& list = DSCLST.list;
  if (number < 1 || number > static_cast<int32_t>(list.size())) return;
  DscLayer l = list[static_cast<std::size_t>(number - 1)];
  list.erase(list.begin() + (number - 1));
  list.push_back(l);
  number = static_cast<int32_t>(list.size());
}

void DXFDSC(CText file) {
  MESRTN("DXFDSC");
  DSCLST.reset();
  dxSetGroupSource(nullptr);
  int32_t release = 0, binary = 0, crflag = 0, st = 0;
  DXEXIS(file, release, binary, crflag, st);
  if (st == 0 && binary && release == 13) {
    // The group reader reads one-byte codes only; a report of such a file would be garbage.
    ERROR("Release 13 binary DXF files are not supported.");
  }
  int32_t ch = 0;
  // A file the check refused is not checked again by the open: its message is said once.
  if (st == 0) DXOPEN(ch, file, st);
  if (st != 0) {
    // A file of a few bytes did open: it is damaged or no drawing, as a longer one would be.
    if (std::string why = dxtooshort(file); !why.empty()) {
      MESCHR(Field::of(why));
      ERROR("%1%");
    }
    MESCHR(file);
    MESCHR(Field::of(dxrefusal(file)));
    FATAL("Could not open %1%/&%2%");
  }
  DxfEntity& e = DXFENT;
  int32_t code = 0, ivalue = 0;
  double real = 0;
  auto read = [&] {
    DXREAD(ch, code, e.group, real, ivalue, 255, st);
    return st >= 0;
  };
  bool ended = false;  // the ENTITIES section's ENDSEC was met
  bool inEntities = false, sawEofGroup = false;
  bool ok = read();
  while (ok && !ended) {
    if (code != 0) {
      ok = read();
      continue;
    }
    std::string v = e.group.str();
    if (v == "EOF") sawEofGroup = true;
    if (v == "LAYER") {
      DXFRD(ch, st);
      Chars<31> name;
      name.set(e.name.view().substr(0, 31));
      CHRFCS(name);
      int32_t n = findOrAppend(name);
      layer(n).color = e.color;
      layer(n).ltype = e.ltype;
      ok = st >= 0;
      continue;  // the group after the entry is examined again
    }
    if (v != "SECTION") {
      ok = read();
      continue;
    }
    if (!read()) break;
    if (e.group.str() != "ENTITIES") {
      ok = read();
      continue;
    }
    DXFRD(ch, st);
    ok = st >= 0;
    inEntities = ok;
    while (ok) {
      v = e.group.str();
      if (v == "ENDSEC") {
        ended = true;
        break;
      }
      int32_t col = columnOf(v);
      DXFRD(ch, st);
      if (st < 0) {
        ok = false;
        break;
      }
      if (col < 0) continue;
      int32_t n = 0;
      DSCLYR(n);
      if (col == kText && !layer(n).hasText) {
        DSCMOV(n);
        layer(n).hasText = true;
      }
      DscLayer& l = layer(n);
      ++l.counts[static_cast<std::size_t>(col)];
      if (col == kText || col == kAttrib || col == kAttdef)
        l.len = std::max(l.len, static_cast<int32_t>(e.text.len()));
    }
  }
  if (!ended) {
    MESCHR(file);
    NONFTL("EOF encountered on %1%");
  }
  report();
  // A drawing cut short is damaged here as it is for dxfimport: the report counts only a part.
  std::string damage = ended ? std::string() : dxdamage(file, ch, inEntities, sawEofGroup);
  DXCLOS(ch);
  if (!damage.empty()) {
    MESCHR(Field::of(damage));
    ERROR("%1%");
  }
}
