// The node, area and line readers of the selected category. Lines become arcs of at most 500
// vertices, transformed while they are read; every feature's pairs go to the pair scratch.
#include <cmath>
#include <string>

#include "app/dlgconvert/internal.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"

namespace {
constexpr int32_t kArcVertices = 500;
constexpr int32_t kAbsent = -99999;

enum class Eof { Abandon, Report };

// One reader's access to the records: its letter, its messages and its end-of-file rule.
struct FeatureReader {
  char letter;
  const char* routine;
  const char* readError;
  const char* pairWarning;
  bool warned = false;
  bool eof = false;  // set for LINES, which reports an early end itself

  // The next record; false at end of file (LINES) or never (the others end the command).
  bool next(std::string& rec, bool lines) {
    int32_t st = 0;
    DLG_READC(dlgcov().channel, rec, st);
    if (st == 0) return true;
    if (st == -1) {
      if (lines) {
        eof = true;
        return false;
      }
      MESRTN(Field::of(routine));
      dlgAbandon("Premature E-O-F in DLG");
    }
    dlgAbandon(readError);
  }
  // The next record of this reader's kind, passing over any other.
  bool nextOfKind(std::string& rec, bool lines) {
    for (;;) {
      if (!next(rec, lines)) return false;
      if (rec[0] == letter) return true;
    }
  }
  // A record cut by the end of the file before the columns its fields need: an early end of
  // the file like a missing record (false for LINES, which reports it; the others end here).
  bool cut(int32_t columns, bool lines) {
    if (!dlgRecordCut(columns)) return false;
    if (lines) {
      eof = true;
      return true;
    }
    MESRTN(Field::of(routine));
    dlgAbandon("Premature E-O-F in DLG");
  }
  // The records of a list of six-column values, `perRecord` to a record.
  bool skip(int32_t values, int32_t perRecord, bool lines) {
    std::string rec;
    for (int32_t done = 0; done < values; done += perRecord)
      if (!next(rec, lines) || cut(6 * std::min(perRecord, values - done), lines)) return false;
    return true;
  }
  // The pairs of a feature: six (optional) or twelve (standard) to a record. A record that does
  // not decode leaves the feature without pairs; the records are read all the same.
  bool pairs(int32_t format, int32_t count, std::vector<int32_t>& out, bool lines) {
    out.clear();
    int32_t per = format == 1 ? 12 : 6;
    bool good = true;
    std::string rec;
    for (int32_t done = 0; done < count; done += per) {
      int32_t n = std::min(per, count - done);
      if (!next(rec, lines) || cut(12 * n, lines)) return false;
      std::vector<int32_t> v(static_cast<std::size_t>(2 * n));
      if (good && gvFormatReadText(rec, format == 1 ? "(24I6)" : "(12I6)", {std::span<int32_t>(v)}) != kFmtOk)
        good = false;
      if (good) out.insert(out.end(), v.begin(), v.end());
    }
    if (!good) {
      if (!warned) NONFTL(Field::of(pairWarning));
      warned = true;
      out.clear();
    }
    return true;
  }
};

void ground(double X, double Y, double& x, double& y) {
  const DlgCovState& s = dlgcov();
  x = s.A[0] * X + s.A[1] * Y + s.A[2] + s.xshift;
  y = s.A[0] * Y - s.A[1] * X + s.A[3] + s.yshift;
}

void putLabel(int32_t h, int32_t id, int32_t poly, double x, double y, std::array<double, 4>& box) {
  LabelRecord l;
  l.id = id;
  l.poly = poly;
  l.x = x;
  l.y = y;
  l.box = {x, y, x, y};
  int32_t recno = 0;
  LABWT(h, recno, l);
  std::array<double, 4> pb = {x, y, x, y};
  BOXMAX(pb, box);
}

// The scratch records of one feature and the kind's statistics.
void keepPairs(std::vector<DlgPairRecord>& scratch, int32_t stat, int32_t number,
               const std::vector<int32_t>& pairs, int32_t kind) {
  DlgCovState& s = dlgcov();
  int32_t n = static_cast<int32_t>(pairs.size() / 2);
  if (n == 0) scratch.push_back({number, kAbsent, kAbsent, kind});
  for (int32_t i = 0; i < n; ++i)
    scratch.push_back({number, pairs[2 * i], pairs[2 * i + 1], kind});
  s.maxPairs[static_cast<std::size_t>(stat)] = std::max(s.maxPairs[static_cast<std::size_t>(stat)], n);
}

bool nonNegative(std::initializer_list<int32_t> counts) {
  for (int32_t c : counts)
    if (c < 0) return false;
  return true;
}
}  // namespace

void NODES(int32_t format) {
  DlgCovState& s = dlgcov();
  FeatureReader r{'N', "NODES", "Error in reading Nodes from DLG file",
                  "Error in Reading NODE Attributes - bad attribute format, continuing..."};
  std::string rec;
  std::vector<int32_t> pairs;
  for (int32_t i = 0; i < s.nodes; ++i) {
    r.nextOfKind(rec, false);
    r.cut(format == 1 ? 26 : 54, false);
    int32_t number = 0, nareas = 0, nlines = 0, npairs = 0;
    double X = 0, Y = 0;
    int32_t fs = kFmtOk;
    if (format == 1) {
      int32_t ix = 0, iy = 0;
      fs = gvFormatReadText(rec, "(2X,4I6)", {number, ix, iy, npairs});
      X = ix;
      Y = iy;
    } else {
      fs = gvFormatReadText(rec, "(1X,I5,2F12.2,2I6,6X,I6)", {number, X, Y, nareas, nlines, npairs});
    }
    if (fs != kFmtOk || !nonNegative({nareas, nlines, npairs})) dlgAbandon(r.readError);
    r.skip(nareas, 12, false);
    r.skip(nlines, 12, false);
    r.pairs(format, npairs, pairs, false);
    if (!s.nodeCover) continue;
    double x = 0, y = 0;
    ground(X, Y, x, y);
    putLabel(s.nodeLabels, number, 0, x, y, s.nodeBox);
    keepPairs(s.nodePairs, 0, number, pairs, 0);
  }
}

void AREAS(int32_t format, int32_t areaOption) {
  DlgCovState& s = dlgcov();
  FeatureReader r{'A', "AREAS", "Error in reading Areas from DLG file",
                  "Error in Reading AREA Attributes - bad attribute format, continuing..."};
  std::string rec;
  std::vector<int32_t> pairs;
  for (int32_t i = 0; i < s.areas; ++i) {
    r.nextOfKind(rec, false);
    r.cut(format == 1 ? 26 : 54, false);
    int32_t number = 0, nnodes = 0, nlines = 0, ncoords = 0, npairs = 0;
    double X = 0, Y = 0;
    int32_t fs = kFmtOk;
    if (format == 1) {
      int32_t ix = 0, iy = 0;
      fs = gvFormatReadText(rec, "(2X,4I6)", {number, ix, iy, npairs});
      X = ix;
      Y = iy;
    } else {
      fs = gvFormatReadText(rec, "(1X,I5,2F12.2,4I6)", {number, X, Y, nnodes, nlines, ncoords, npairs});
    }
    if (fs != kFmtOk || !nonNegative({nnodes, nlines, ncoords, npairs})) dlgAbandon(r.readError);
    r.skip(nnodes, 12, false);
    r.skip(nlines, 12, false);
    // Coordinate pairs take twelve columns (standard) or twenty-four (optional).
    r.skip(format == 1 ? 2 * ncoords : 4 * ncoords, format == 1 ? 24 : 12, false);
    r.pairs(format, npairs, pairs, false);
    bool first = i == 0;
    if (areaOption == 3 && first && pairs.size() >= 2 && pairs[0] == 0 && pairs[1] == 0) pairs.clear();
    if ((areaOption == 3 && pairs.empty()) || (areaOption == 1 && first)) continue;
    double x = 0, y = 0;
    ground(X, Y, x, y);
    putLabel(s.labels, number, 0, x, y, s.coverBox);
    keepPairs(s.areaPairs, 1, number, pairs, 0);
  }
}

void LINES(int32_t format, int32_t& status) {
  DlgCovState& s = dlgcov();
  FeatureReader r{'L', "LINES", "Error in reading Lines from DLG file",
                  "Error in Reading LINE Attributes - bad attribute format, continuing..."};
  status = 0;
  int32_t newNode = s.nodes;
  int32_t read = 0;
  std::string rec;
  std::vector<int32_t> pairs;
  auto early = [&]() {
    MESINT(read);
    INFORM(Field::of("Last successful line read was %1%."));
    MESRTN(Field::of("LINES"));
    INFORM(Field::of("Premature E-O-F in DLG"));
    status = -1;
  };
  for (; read < s.lines; ++read) {
    if (!r.nextOfKind(rec, true) || r.cut(format == 1 ? 44 : 54, true)) return early();
    int32_t number = 0, from = 0, to = 0, left = 0, right = 0, n = 0, npairs = 0;
    int32_t fs = format == 1
                     ? gvFormatReadText(rec, "(2X,7I6)", {number, from, to, left, right, n, npairs})
                     : gvFormatReadText(rec, "(1X,I5,4I6,12X,2I6)", {number, from, to, left, right, n, npairs});
    if (fs != kFmtOk || !nonNegative({n, npairs})) dlgAbandon(r.readError);

    // Vertices, a record at a time, into pieces of at most 500 vertices.
    ArcRecord arc;
    arc.id = number;
    arc.from = from;
    arc.left = left;
    arc.right = right;
    std::array<double, 4> firstTwo{};
    int32_t per = format == 1 ? 12 : 3;
    int32_t taken = 0;
    bool degenerateCandidate = n == 2 && from == to;
    auto writeArc = [&](int32_t toNode) {
      arc.to = toNode;
      int32_t recno = 0;
      ARCWT(s.arcs, recno, arc);
      std::array<double, 4> box{};
      BOXFD2(arc.xy, arc.npts(), box);
      BOXMAX(box, s.coverBox);
    };
    while (taken < n) {
      int32_t k = std::min(per, n - taken);
      if (!r.next(rec, true) || r.cut((format == 1 ? 12 : 24) * k, true)) return early();
      std::vector<double> v(static_cast<std::size_t>(2 * k));
      if (format == 1) {
        std::vector<int32_t> iv(v.size());
        fs = gvFormatReadText(rec, "(12(2I6))", {std::span<int32_t>(iv)});
        for (std::size_t j = 0; j < iv.size(); ++j) v[j] = iv[j];
      } else {
        fs = gvFormatReadText(rec, "(3(2F12.2))", {std::span<double>(v)});
      }
      if (fs != kFmtOk) dlgAbandon(r.readError);
      for (int32_t j = 0; j < k; ++j, ++taken) {
        double X = v[static_cast<std::size_t>(2 * j)], Y = v[static_cast<std::size_t>(2 * j + 1)];
        if (taken < 2) {
          firstTwo[static_cast<std::size_t>(2 * taken)] = X;
          firstTwo[static_cast<std::size_t>(2 * taken + 1)] = Y;
        }
        double x = 0, y = 0;
        ground(X, Y, x, y);
        if (degenerateCandidate) {
          arc.xy.push_back(x);
          arc.xy.push_back(y);
          continue;
        }
        arc.xy.push_back(x);
        arc.xy.push_back(y);
        bool last = taken + 1 == n;
        if (last) {
          writeArc(to);
        } else if (arc.npts() == kArcVertices) {
          // A split: the piece ends at a new node and the next piece starts at its vertex.
          ++newNode;
          writeArc(newNode);
          if (s.nodeCover) putLabel(s.nodeLabels, newNode, 0, x, y, s.nodeBox);
          arc.xy = {x, y};
          arc.from = newNode;
        }
      }
    }
    if (!r.pairs(format, npairs, pairs, true)) return early();
    if (degenerateCandidate) {
      bool same = format == 1 ? (firstTwo[0] == firstTwo[2] && firstTwo[1] == firstTwo[3])
                              : (std::fabs(firstTwo[0] - firstTwo[2]) < 0.005 &&
                                 std::fabs(firstTwo[1] - firstTwo[3]) < 0.005);
      if (same) {
        if (s.pointCover) {
          putLabel(s.pointLabels, number, left, arc.xy[0], arc.xy[1], s.pointBox);
          keepPairs(s.linePairs, 3, number, pairs, 1);
        }
        continue;
      }
      writeArc(to);
    }
    if (n > 0) keepPairs(s.linePairs, 2, number, pairs, 2);
  }
}
