// Adaptive tiling. Points coincide when they lie closer than 1/1024 of the root box's width
// in x and of its height in y; coincident points merge into one (their weights add), so a
// cluster of duplicates never splits a node down to the depth limit.
#include "vaultix/adaptive.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "gavlib/getsys/getsys.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/history.h"
#include "vaultix/tiling.h"

namespace {
constexpr int kMaxDepth = 20;

struct Point {
  double x = 0, y = 0;
  int64_t weight = 0;  // a 32-bit weight, or the sum of merged ones
};

// The item value truncated to a 32-bit weight; values beyond the range count as its ends.
int64_t weightOf(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

struct Node {
  double box[4] = {};
  int32_t number = 1, depth = 0, axis = 0;
  std::vector<int32_t> points;  // indexes into the point table, in list order
  int64_t weight = 0;
  bool merge = false;
};

struct Tree {
  std::vector<Point> points;
  double tol[2] = {0, 0};
};

// Merges coincident points of the node once (while its merge flag is set): true when the node
// is then a single point.
bool mergeOnce(Tree& t, Node& n) {
  if (n.merge) {
    n.merge = false;
    std::vector<int32_t> kept;
    for (int32_t p : n.points) {
      const Point& a = t.points[static_cast<std::size_t>(p)];
      bool merged = false;
      for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        Point& b = t.points[static_cast<std::size_t>(*it)];
        if (std::fabs(a.x - b.x) < t.tol[0] && std::fabs(a.y - b.y) < t.tol[1]) {
          b.weight += a.weight;
          merged = true;
          break;
        }
      }
      if (!merged) kept.push_back(p);
    }
    n.points = std::move(kept);
  }
  return n.points.size() == 1;
}

// Splits the node once: true with the new child, false when it cannot be split (the node is
// then as it was, or holds the child's single point).
bool split(Tree& t, Node& n, Node& child) {
  if (n.points.size() <= 1 || n.depth >= kMaxDepth) return false;
  Node saved = n;
  int a = n.axis;
  double mid = (n.box[a] + n.box[a + 2]) * 0.5;
  child = Node();
  std::copy(n.box, n.box + 4, child.box);
  child.box[a + 2] = mid;
  n.box[a] = mid;
  n.axis = child.axis = 1 - a;
  n.depth = child.depth = saved.depth + 1;
  n.number = saved.number * 2;
  child.number = n.number + 1;
  child.merge = n.merge;
  std::vector<int32_t> stay;
  std::deque<int32_t> moved;
  for (int32_t p : n.points) {
    const Point& pt = t.points[static_cast<std::size_t>(p)];
    if ((a == 0 ? pt.x : pt.y) < mid) {
      moved.push_front(p);
      child.weight += pt.weight;
    } else {
      stay.push_back(p);
    }
  }
  n.points = std::move(stay);
  n.weight -= child.weight;
  child.points.assign(moved.begin(), moved.end());
  if (child.points.empty()) {
    if (mergeOnce(t, n)) {
      bool flag = n.merge;
      std::vector<int32_t> pts = std::move(n.points);
      n = saved;
      n.points = std::move(pts);
      n.merge = flag;
      return false;
    }
  } else if (n.points.empty()) {
    if (mergeOnce(t, child)) {
      std::vector<int32_t> pts = std::move(child.points);
      int64_t w = child.weight;
      bool flag = child.merge;
      n = saved;
      n.points = std::move(pts);
      n.weight = w;
      n.merge = flag;
      return false;
    }
  }
  return true;
}
}  // namespace

int32_t Tiling_Adaptive(const char* path, const char* location, const char* coverage, const char* item,
                        double limit, const double extent[4]) {
  std::string loc = location ? location : "";
  if (loc.find_first_not_of(' ') == std::string::npos) {
    mesrtnC("Tiling_Adaptive");
    fatalC("Blank location.");
    return 1;
  }
  // An extent that is not ordered (or not numbers) makes no scheme: no loader would take it.
  if (!extent || !(extent[0] <= extent[2]) || !(extent[1] <= extent[3])) return 1;
  std::string cov = coverage ? coverage : "";
  int32_t labels = labopnC(cov.c_str(), 1, 1);
  if (labels <= 0) return 2;
  int32_t channel = getopnC(cov.c_str(), 3, item ? item : "", " ", " ");
  if (channel < 1) {
    LABCLS(labels);
    return 9;
  }
  Tree t;
  Node root;
  std::copy(extent, extent + 4, root.box);
  root.axis = extent[2] - extent[0] >= extent[3] - extent[1] ? 0 : 1;
  root.merge = true;
  t.tol[0] = (extent[2] - extent[0]) / 1024.0;
  t.tol[1] = (extent[3] - extent[1]) / 1024.0;
  for (;;) {
    LabelRecord lab;
    if (labrdC(labels, lab) != 0) break;
    double value = 0;
    if (getvalC(channel, lab.id, &value) != 0) {
      LABCLS(labels);
      getclsC(channel);
      return 10;
    }
    Point p{lab.x, lab.y, weightOf(value)};
    root.points.push_back(static_cast<int32_t>(t.points.size()));
    root.weight += p.weight;
    t.points.push_back(p);
  }
  LABCLS(labels);
  getclsC(channel);

  std::vector<Node> leaves;
  std::deque<Node> toSplit;
  if (root.points.size() <= 1 || static_cast<double>(root.weight) <= limit) leaves.push_back(std::move(root));
  else toSplit.push_front(std::move(root));
  auto place = [&](Node&& n) {
    if (n.points.size() > 1 && static_cast<double>(n.weight) > limit) toSplit.push_front(std::move(n));
    else leaves.push_back(std::move(n));
  };
  while (!toSplit.empty()) {
    Node n = std::move(toSplit.front());
    toSplit.pop_front();
    Node child;
    if (!split(t, n, child)) {
      leaves.push_back(std::move(n));
      continue;
    }
    place(std::move(n));
    place(std::move(child));
  }
  std::vector<int32_t> nodes;
  int32_t largest = 0;
  for (const Node& n : leaves) {
    if (n.number < 1) {
      mesrtnC("Tiling_Adaptive");
      mesintC(n.number);
      fatalC("Illegal node ID (%1%).");
      return 5;
    }
    nodes.push_back(n.number);
    largest = std::max(largest, n.number);
  }
  std::sort(nodes.begin(), nodes.end());
  int32_t level = 0;
  for (int32_t v = largest; v > 1; v >>= 1) ++level;
  return tilingWriteFile(path, extent, level, largest, nodes);
}
