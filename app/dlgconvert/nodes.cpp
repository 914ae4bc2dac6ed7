// Node tables: for each node the head of a list threaded through the arcs that meet it, so the
// N record can list every line at the node. Lists are signed: negative where an arc leaves a
// node at its from end, positive where it arrives. Nodes are kept by number in a map, so a
// coverage's node numbers may be as large as they like: memory follows the nodes present.
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "app/dlgconvert/dlgconvert.h"
#include "app/dlgconvert/internal.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

namespace {
struct NodeTables {
  std::map<int32_t, int32_t> head;               // by node number
  std::vector<std::array<int32_t, 2>> next;        // by arc number: at the from end, at the to end
  std::map<int32_t, std::array<double, 2>> xy;    // by node number
  int32_t nodes = 0, highest = 0;
  std::vector<int32_t> order;              // rank r to label number
};
NodeTables& nat() {
  static NodeTables t;
  return t;
}

template <class T>
T& at(std::vector<T>& v, int32_t i) {
  if (static_cast<std::size_t>(i) >= v.size()) v.resize(static_cast<std::size_t>(i) + 1, T{});
  return v[static_cast<std::size_t>(i)];
}

// The pair items of an attribute table: the count of consecutive MAJORk and MINORk.
int32_t pairItems(int32_t h, std::vector<std::array<TblItem, 2>>& items) {
  items.clear();
  for (int32_t k = 1;; ++k) {
    Chars<16> num;
    CHRNUM(k, 0, num);
    std::array<TblItem, 2> it{};
    int32_t e1 = 0, e2 = 0;
    TBLEXI(h, Field::of("MAJOR" + num.str()), it[0], e1);
    TBLEXI(h, Field::of("MINOR" + num.str()), it[1], e2);
    if (!e1 || !e2) break;
    items.push_back(it);
  }
  return static_cast<int32_t>(items.size());
}
}  // namespace

std::vector<int32_t> dlgRecordPairs(int32_t h, int32_t rec,
                                    const std::vector<std::array<TblItem, 2>>& items) {
  std::vector<int32_t> out;
  if (h == 0 || rec <= 0 || items.empty()) return out;
  int32_t reclen = TBLINF(h, 2);
  if (reclen <= 0) return out;
  std::string buf(static_cast<std::size_t>(reclen), ' ');
  int32_t st = 0;
  TBLGET(h, rec, Text(buf.data(), buf.size()), st);
  if (st != 0) return out;
  for (const auto& it : items) {
    double major = 0, minor = 0;
    Chars<32> txt;
    TBLDEC(CText(buf.data(), buf.size()), reclen, it[0], major, txt, st);
    if (st != 0) continue;
    if (std::trunc(major) == -99999) continue;
    TBLDEC(CText(buf.data(), buf.size()), reclen, it[1], minor, txt, st);
    if (st != 0) minor = 0;
    out.push_back(static_cast<int32_t>(std::trunc(major)));
    out.push_back(static_cast<int32_t>(std::trunc(minor)));
  }
  return out;
}
int32_t dlgPairItems(int32_t h, std::vector<std::array<TblItem, 2>>& items) {
  return pairItems(h, items);
}

void NATINT() {
  NodeTables& t = nat();
  t.head.clear();
  t.next.assign(1, {0, 0});
  t.xy.clear();
  t.nodes = t.highest = 0;
}

int32_t NATVAL(int32_t kind) {
  if (kind == 1) return nat().nodes;
  if (kind == 2) return nat().highest;
  MESRTN(Field::of("NATVAL"));
  FATAL(Field::of(" BAD KINFO"));
  return 0;
}

void NATADD(int32_t arc, int32_t from, int32_t to, int32_t& status) {
  if (arc <= 0) {
    status = -1;
    return;
  }
  if (from <= 0 || to <= 0) {
    status = -2;
    return;
  }
  NodeTables& t = nat();
  if (t.head[from] == 0) ++t.nodes;
  if (to != from && t.head[to] == 0) ++t.nodes;
  t.highest = std::max({t.highest, from, to});
  at(t.next, arc)[0] = t.head[from];
  t.head[from] = -arc;
  at(t.next, arc)[1] = t.head[to];
  t.head[to] = arc;
  status = 0;
}

void NATDEL() {
  NodeTables& t = nat();
  t.head.clear();
  t.next.clear();
  t.xy.clear();
}

const std::vector<int32_t>& dlgPointOrder() { return nat().order; }

void NATBLD(CText cover, CText pointCover, int32_t /*option*/, int32_t& status) {
  NATINT();
  NodeTables& t = nat();
  t.order.clear();
  int32_t h = 0, st = 0, lastArc = 0;
  ARCOPN(h, cover, 1, 0, st);
  if (st == 0) {
    for (;;) {
      int32_t recno = 0;
      ArcRecord a;
      ARCRD(h, recno, a, st);
      if (st != 0) break;
      NATADD(recno, a.from, a.to, st);
      if (st != 0) {
        ARCCLS(h);
        status = -2;
        return;
      }
      lastArc = recno;
      if (a.npts() > 0) {
        t.xy[a.from] = {a.xy[0], a.xy[1]};
        t.xy[a.to] = {a.xy[a.xy.size() - 2], a.xy[a.xy.size() - 1]};
      }
    }
    ARCCLS(h);
  }
  if (Field::len(pointCover) > 0) {
    int32_t lh = 0;
    LABOPN(lh, pointCover, 1, 0, st);
    if (st != 0) {
      status = -1;
      return;
    }
    int32_t base = t.highest;
    // Points are entered in file order: this feature library keeps no point sort order file.
    for (int32_t i = 1;; ++i) {
      int32_t recno = 0;
      LabelRecord l;
      LABRD(lh, recno, l, st);
      if (st != 0) break;
      // A point's node number follows the highest node: past the 32-bit range there is none.
      if (base > std::numeric_limits<int32_t>::max() - i) {
        LABCLS(lh);
        status = -2;
        return;
      }
      NATADD(lastArc + i, base + i, base + i, st);
      if (st != 0) {
        LABCLS(lh);
        status = -2;
        return;
      }
      t.xy[base + i] = {l.x, l.y};
    }
    LABCLS(lh);
  }
  status = 0;
}

std::vector<int32_t> dlgNodeList(int32_t node) {
  NodeTables& t = nat();
  std::vector<int32_t> list;
  auto found = t.head.find(node);
  if (node <= 0 || found == t.head.end()) return list;
  int32_t s = found->second;
  // Every arc appears at most twice in one node's list; the bound stops a broken chain.
  std::size_t bound = 2 * t.next.size() + 2;
  while (s != 0 && list.size() < bound) {
    list.push_back(-s);
    int32_t arc = std::abs(s);
    if (static_cast<std::size_t>(arc) >= t.next.size()) break;
    s = t.next[static_cast<std::size_t>(arc)][s < 0 ? 0 : 1];
  }
  return list;
}

void DLGNOD(int32_t unit, CText cover, const DlgOutputTransform& xf, double xshift,
            double yshift, int32_t& status) {
  status = 0;
  int32_t h = 0, st = 0;
  std::vector<std::array<TblItem, 2>> items;
  TBLOAT(h, cover, 4, Field::of(""), 1, st);
  if (st != 0) {
    h = 0;
    WARN(Field::of("Node attribute file does not exist or cannot be opened. "));
    WARN(Field::of("Node attributes cannot be written."));
  } else if (pairItems(h, items) == 0) {
    MESCHR(cover);
    WARN(Field::of("NAT file for %1% lacks proper MAJOR/MINOR pairs."));
    WARN(Field::of("Node attributes cannot be written."));
    TBLCLS(h);
    h = 0;
  }
  NodeTables& t = nat();
  // Nodes in ascending number, only those present.
  for (const auto& [node, first] : t.head) {
    if (node <= 0 || first == 0) continue;
    std::vector<int32_t> list = dlgNodeList(node);
    for (int32_t v : list) {
      if (v < -99999) {
        // The caller reports it after removing the DLG file.
        if (h) TBLCLS(h);
        status = -1;
        return;
      }
    }
    std::vector<int32_t> pairs = dlgRecordPairs(h, node, items);
    const std::array<double, 2> p = t.xy.count(node) ? t.xy.at(node) : std::array<double, 2>{0, 0};
    double x = xf.scale * (p[0] + xshift) + xf.xoff;
    double y = xf.scale * (p[1] + yshift) + xf.yoff;
    DlgRecords out;
    out.add("(A1,I5,2F12.2,6X,I6,6X,2I6)",
            {"N", node, x, y, static_cast<int32_t>(list.size()), static_cast<int32_t>(pairs.size() / 2), 0});
    out.add("(12I6)", {std::span<const int32_t>(list)});
    if (!pairs.empty()) out.add("(6(2I6))", {std::span<const int32_t>(pairs)});
    if (out.overflowed() && (!dlgFits("node number", "I5", node) || !dlgFits("node x", "F12.2", x) ||
                             !dlgFits("node y", "F12.2", y) || !dlgFitsAll("node attribute", "I6", pairs))) {
      if (h) TBLCLS(h);
      status = -3;
      return;
    }
    out.write(unit);
  }
  if (h) TBLCLS(h);
}
