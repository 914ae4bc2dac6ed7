// Ring assembly of one polygon from its arcs by topology alone: arcs are chained backwards
// through nodes passed once, chains are joined at branch nodes in a fixed order, and the rings
// found are written in reverse traversal order (clockwise, outer ring first).
// One algorithm serves both stores: plain vectors up to kArcpalSlots, memory channels beyond.
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "general/polrtn/assemble.h"
#include "general/polrtn/polrtn.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"

namespace {
// A local node: global number, arrivals still open (also the size of its block), departures
// (the fill cursor while placing), first slot of its block.
struct Node {
  int32_t global = 0, in = 0, out = 0, first = 0;
};
// A slot: arc entry, end and start node (local; the end is global for an interior arc),
// adjacent polygon, area, link to the previous arc in traversal order, chain start and last slot.
struct Seg {
  int32_t entry = 0, end = 0, start = 0, adj = 0;
  double area = 0.0;
  int32_t link = 0, chainStart = 0, chainLast = 0;
};

// The in-memory store of a call.
class VecStore {
 public:
  explicit VecStore(int32_t n) : segs_(std::size_t(n) + 1), nodes_(1) { nodes_.reserve(std::size_t(2 * n) + 1); }
  static constexpr const char* kWho = "ARCPAL_new";
  Node node(int32_t i) const { return nodes_[std::size_t(i)]; }
  void setNode(int32_t i, const Node& v) { nodes_[std::size_t(i)] = v; }
  int32_t addNode(int32_t global) {
    nodes_.push_back(Node{global, 0, 0, 0});
    return static_cast<int32_t>(nodes_.size() - 1);
  }
  Seg seg(int32_t i) const { return segs_[std::size_t(i)]; }
  void setSeg(int32_t i, const Seg& v) { segs_[std::size_t(i)] = v; }
  int32_t local(int32_t global) const {
    auto it = map_.find(global);
    return it == map_.end() ? 0 : it->second;
  }
  void setLocal(int32_t global, int32_t l) { map_[global] = l; }
  void pushRing(int32_t head) { rings_.push_back(head); }
  int32_t rings() const { return static_cast<int32_t>(rings_.size()); }
  int32_t ring(int32_t i) const { return rings_[std::size_t(i - 1)]; }
  void setRing(int32_t i, int32_t head) { rings_[std::size_t(i - 1)] = head; }

 private:
  std::vector<Seg> segs_;
  std::vector<Node> nodes_;
  std::unordered_map<int32_t, int32_t> map_;
  std::vector<int32_t> rings_;
};

// The channel store: "NODKAN" (4 words a node), "TRNKAN" (the node map, 1 word a global node),
// "SEGKAN" (9 words a slot) and a ring list; all four are deleted when the call ends.
class ChanStore {
 public:
  static constexpr const char* kWho = "ARCPAL";
  // Slots are placed out of order, so all n are written (zero) first.
  explicit ChanStore(int32_t n) {
    int32_t st = 0;
    MEMXOPENCHANNEL(nod_, Field::of("NODKAN"), 6, 1, 4, st);
    if (st == 0) MEMXOPENCHANNEL(trn_, Field::of("TRNKAN"), 6, 1, 1, st);
    if (st == 0) MEMXOPENCHANNEL(seg_, Field::of("SEGKAN"), 6, 1, 9, st);
    if (st == 0) MEMCRE(1, ring_, st);
    if (st != 0) FATAL(Field::of("Cannot create work channels (ARCPAL)"));
    for (int32_t i = 1; i <= n; ++i) setSeg(i, Seg{});
  }
  ~ChanStore() {
    MEMDEL(nod_);
    MEMDEL(trn_);
    MEMDEL(seg_);
    MEMDEL(ring_);
  }
  ChanStore(const ChanStore&) = delete;
  ChanStore& operator=(const ChanStore&) = delete;

  Node node(int32_t i) const {
    Node v;
    int32_t st = 0;
    memGetRec(nod_, i, v, st);
    return v;
  }
  void setNode(int32_t i, const Node& v) { memPutRec(nod_, i, v); }
  int32_t addNode(int32_t global) {
    setNode(++nnodes_, Node{global, 0, 0, 0});
    return nnodes_;
  }
  Seg seg(int32_t i) const {
    int32_t w[9], st = 0;
    MEMGET(seg_, i, w, st);
    Seg s;
    s.entry = w[0], s.end = w[1], s.start = w[2], s.adj = w[3];
    std::memcpy(&s.area, &w[4], sizeof(double));
    s.link = w[6], s.chainStart = w[7], s.chainLast = w[8];
    return s;
  }
  void setSeg(int32_t i, const Seg& s) {
    int32_t w[9] = {s.entry, s.end, s.start, s.adj, 0, 0, s.link, s.chainStart, s.chainLast};
    std::memcpy(&w[4], &s.area, sizeof(double));
    MEMPUT(seg_, i, w);
  }
  // A node number never stored in the map reads as 0.
  int32_t local(int32_t global) const {
    int32_t w = 0, st = 0;
    MEMGET(trn_, global, std::span<int32_t>(&w, 1), st);
    return st != 0 ? 0 : w;
  }
  // Channels grow one record at a time: the map is filled with zeros up to the node.
  void setLocal(int32_t global, int32_t l) {
    const int32_t zero = 0;
    for (int32_t i = MEMCNT(trn_) + 1; i < global; ++i) MEMPUT(trn_, i, std::span<const int32_t>(&zero, 1));
    MEMPUT(trn_, global, std::span<const int32_t>(&l, 1));
  }
  void pushRing(int32_t head) { setRing(++nrings_, head); }
  int32_t rings() const { return nrings_; }
  int32_t ring(int32_t i) const {
    int32_t w = 0, st = 0;
    MEMGET(ring_, i, std::span<int32_t>(&w, 1), st);
    return w;
  }
  void setRing(int32_t i, int32_t head) { MEMPUT(ring_, i, std::span<const int32_t>(&head, 1)); }

 private:
  int32_t nod_ = 0, trn_ = 0, seg_ = 0, ring_ = 0, nnodes_ = 0, nrings_ = 0;
};

[[noreturn]] void fail(const char* what, const char* who) {
  FATAL(Field::of(std::string(what) + " (" + who + ")"));
}

ArcSlot readSlot(int32_t channel, int32_t i, const char* who) {
  ArcSlot a;
  int32_t st = 0;
  memGetRec(channel, i, a, st);
  if (st != 0) fail("Bad polygon topology", who);
  return a;
}

template <class S>
int32_t localOf(S& st, int32_t global, const char* who) {
  if (global < 1) fail("Bad polygon topology", who);
  int32_t l = st.local(global);
  if (l == 0) {
    l = st.addNode(global);
    st.setLocal(global, l);
  }
  return l;
}

// One step along a chain headed by segment `first` (its copy `head` is stored by the caller):
// the node's arrival is linked after `cur`, its area added to the head, the node used up.
template <class S>
void followChain(S& st, int32_t first, Seg& head, Node node, int32_t& cur, int32_t& startNode) {
  int32_t h = node.first;
  if (cur == first) {
    head.link = h;
  } else {
    Seg c = st.seg(cur);
    c.link = h;
    st.setSeg(cur, c);
  }
  Seg hs = st.seg(h);
  head.area += hs.area;
  node.in = 0;
  st.setNode(startNode, node);
  cur = h;
  startNode = hs.start;
}

// The counts of a polygon's arcs: interior arcs, boundary arcs, local nodes.
struct ArcCounts {
  int32_t ni = 0, nb = 0, nn = 0;
};

template <class S>
ArcCounts classifyArcs(S& st, int32_t poly, int32_t n, int32_t arcChannel) {
  const char* who = S::kWho;
  // 1. Classify: interior arcs take slots 1..ni; boundary arcs count at their nodes.
  ArcCounts c;
  int32_t& ni = c.ni;
  int32_t& nb = c.nb;
  int32_t& nn = c.nn;
  for (int32_t s = 1; s <= n; ++s) {
    ArcSlot a = readSlot(arcChannel, s, who);
    if (std::abs(int64_t(a.nbr)) == poly) {
      Seg g;
      g.entry = a.nbr == poly ? -a.arc : a.arc;
      g.end = a.to;
      g.adj = poly;
      st.setSeg(++ni, g);
      continue;
    }
    int32_t lf = localOf(st, a.from, who), lt = localOf(st, a.to, who);
    nn = std::max({nn, lf, lt});
    int32_t ls = a.nbr >= 0 ? lf : lt, le = a.nbr >= 0 ? lt : lf;
    Node ns = st.node(ls);
    ++ns.out;
    st.setNode(ls, ns);
    Node ne = st.node(le);
    ++ne.in;
    st.setNode(le, ne);
    ++nb;
  }
  return c;
}

// The branch nodes (passed more than once).
template <class S>
std::vector<int32_t> giveBlocks(S& st, const ArcCounts& c) {
  const char* who = S::kWho;
  // 2. Check the counts and give every node its block.
  std::vector<int32_t> branch;
  int32_t next = c.ni + 1;
  for (int32_t i = 1; i <= c.nn; ++i) {
    Node v = st.node(i);
    if (v.in != v.out) fail("Bad polygon topology", who);
    if (v.in > 1) branch.push_back(i);
    v.first = next;
    next += v.in;
    st.setNode(i, v);
  }
  return branch;
}

template <class S>
void placeBoundaryArcs(S& st, int32_t poly, int32_t n, int32_t arcChannel) {
  const char* who = S::kWho;
  // 3. Place each boundary arc into the block of its end node, from the block's last slot down.
  for (int32_t s = 1; s <= n; ++s) {
    ArcSlot a = readSlot(arcChannel, s, who);
    if (std::abs(int64_t(a.nbr)) == poly) continue;
    int32_t lf = st.local(a.from), lt = st.local(a.to);
    int32_t ls = a.nbr >= 0 ? lf : lt, le = a.nbr >= 0 ? lt : lf;
    Node ne = st.node(le);
    int32_t pos = ne.first + ne.out - 1;
    --ne.out;
    st.setNode(le, ne);
    Seg g;
    g.entry = a.nbr < 0 ? a.arc : -a.arc;
    g.end = le;
    g.start = ls;
    g.adj = std::abs(a.nbr);
    g.area = a.area;
    g.chainLast = pos;
    st.setSeg(pos, g);
  }
}

template <class S>
void buildChains(S& st, const std::vector<int32_t>& branch) {
  // 4. Chains: from every slot of a branch node, walk back through nodes passed once.
  for (int32_t b : branch) {
    Node nb0 = st.node(b);
    for (int32_t k = nb0.first; k < nb0.first + nb0.in; ++k) {
      Seg head = st.seg(k);
      int32_t cur = k, startNode = head.start;
      for (;;) {
        Node sn = st.node(startNode);
        if (sn.in != 1) break;
        followChain(st, k, head, sn, cur, startNode);
      }
      head.chainStart = startNode;
      head.chainLast = cur;
      st.setSeg(k, head);
    }
  }
}

template <class S>
void resolveBranches(S& st, std::vector<int32_t> branch) {
  const char* who = S::kWho;
  // 5. Resolve the branch nodes: close rings through a node, append chains of nodes left with
  //    one arrival, in passes until every branch node is used up.
  while (!branch.empty()) {
    bool progress = false;
    std::vector<int32_t> keep;
    for (int32_t b : branch) {
      Node bn = st.node(b);
      if (bn.in == 0) {
        progress = true;
        continue;
      }
      int32_t f0 = bn.first, l0 = bn.first + bn.in - 1;
      for (int32_t p = f0; p <= l0 && bn.in > 0; ++p) {
        Seg k = st.seg(p);
        if (k.chainStart == b) {
          int32_t f = bn.first;
          Seg fs = st.seg(f);
          if (fs.chainLast == f) fs.chainLast = p;
          st.setSeg(p, fs);
          st.setSeg(f, k);
          st.pushRing(f);
          --bn.in;
          ++bn.first;
          st.setNode(b, bn);
          progress = true;
          continue;
        }
        Node qn = st.node(k.chainStart);
        if (qn.in != 1) continue;
        int32_t h = qn.first;
        Seg hs = st.seg(h);
        if (k.chainLast == p) {
          k.link = h;
        } else {
          Seg last = st.seg(k.chainLast);
          last.link = h;
          st.setSeg(k.chainLast, last);
        }
        int32_t q = k.chainStart;
        k.area += hs.area;
        k.chainStart = hs.chainStart;
        k.chainLast = hs.chainLast;
        st.setSeg(p, k);
        qn.in = 0;
        st.setNode(q, qn);
        progress = true;
      }
      if (bn.in > 0) keep.push_back(b);
    }
    // Chains that neither close nor join cannot come from planar topology.
    if (!progress) fail("Bad polygon topology", who);
    branch.swap(keep);
  }
}

template <class S>
void closeCycles(S& st, int32_t nn) {
  const char* who = S::kWho;
  // 6. Simple cycles through nodes passed once, lowest node first.
  int32_t prev = 0;
  for (;;) {
    int32_t n0 = prev + 1;
    while (n0 <= nn && st.node(n0).in <= 0) ++n0;
    if (n0 > nn) break;
    Node sn = st.node(n0);
    int32_t h0 = sn.first, cur = h0;
    sn.in = 0;
    st.setNode(n0, sn);
    Seg head = st.seg(h0);
    int32_t startNode = head.start;
    for (;;) {
      Node v = st.node(startNode);
      if (v.in <= 0) break;
      followChain(st, h0, head, v, cur, startNode);
    }
    st.setSeg(h0, head);
    if (startNode != n0) fail("Un-closed polygon.", who);
    st.pushRing(h0);
    prev = n0;
  }
}

template <class S>
void checkRings(S& st, int32_t nb) {
  const char* who = S::kWho;
  // Every boundary arc must sit in exactly one ring; a link walk longer than that is damage.
  int32_t placed = 0;
  for (int32_t r = 1; r <= st.rings(); ++r)
    for (int32_t s = st.ring(r); s != 0; s = st.seg(s).link)
      if (++placed > nb) fail("Bad polygon topology", who);
  if (placed != nb) fail("Hidden segments", who);
}

template <class S>
void outerRingFirst(S& st, int32_t poly) {
  // 7. An outer ring first, except for the universe polygon.
  if (poly != 1 && st.rings() > 0 && st.seg(st.ring(1)).area <= 0.0) {
    for (int32_t r = 2; r <= st.rings(); ++r) {
      if (st.seg(st.ring(r)).area > 0.0) {
        int32_t first = st.ring(1);
        st.setRing(1, st.ring(r));
        st.setRing(r, first);
        break;
      }
    }
  }
}

template <class S>
void assemble(S& st, int32_t poly, int32_t n, int32_t arcChannel, int32_t& count, int32_t entryChannel) {
  const ArcCounts counts = classifyArcs(st, poly, n, arcChannel);
  std::vector<int32_t> branch = giveBlocks(st, counts);
  placeBoundaryArcs(st, poly, n, arcChannel);
  buildChains(st, branch);
  resolveBranches(st, std::move(branch));
  closeCycles(st, counts.nn);
  checkRings(st, counts.nb);
  outerRingFirst(st, poly);
  const int32_t ni = counts.ni;
  // 8. Output: rings along their links, then the interior arcs.
  count = 0;
  auto put = [&](int32_t a, int32_t b, int32_t c) {
    PalWord3 e{a, b, c};
    MEMPUT(entryChannel, ++count, e);
  };
  for (int32_t r = 1; r <= st.rings(); ++r) {
    int32_t h = st.ring(r);
    if (st.seg(h).area <= 0.0) put(0, 0, 0);
    for (int32_t s = h; s != 0;) {
      Seg g = st.seg(s);
      put(g.entry, st.node(g.end).global, g.adj);
      s = g.link;
    }
  }
  for (int32_t s = 1; s <= ni; ++s) {
    Seg g = st.seg(s);
    put(0, 0, 0);
    put(g.entry, g.end, g.adj);
  }
}
}  // namespace

void ARCPAL(const int32_t& code, const int32_t& poly, const int32_t& n, const int32_t& arcChannel,
            int32_t& count, const int32_t& entryChannel) {
  if (n < 1) FATAL(Field::of("BAD NARCS ARGUMENT (ARCPAL)"));
  if (code != 1) FATAL(Field::of("Old usage called (ARCPAL)"));
  arcpalAssemble(n > kArcpalSlots, poly, n, arcChannel, count, entryChannel);
}

void arcpalAssemble(bool channels, int32_t poly, int32_t n, int32_t arcChannel, int32_t& count,
                    int32_t entryChannel) {
  count = 0;
  if (!channels) {
    VecStore st(n);
    assemble(st, poly, n, arcChannel, count, entryChannel);
  } else {
    ChanStore st(n);
    assemble(st, poly, n, arcChannel, count, entryChannel);
  }
}
