// Fixture workspaces for vdxconvert, written with the same code-table layout as the converter.
#include "tests/vdx/vdxfixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/vdxconvert/vdxconvert.h"
#include "platform/gvbase/field.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"

namespace {
// Fills one code table and gives up at the first nonzero status or absent label item. Row r takes
// ids[r] as its key, so rows must follow the order of the arcs or label points: ids 7 and 9 go to
// the first two rows, and a third row without an id gets its own number, 3.
bool putRows(const std::string& cov, const char* suffix, const std::vector<VdxFixRow>& rows,
             const std::vector<int32_t>& ids) {
  Chars<128> c(cov);
  int32_t h = 0, st = 0;
  vdxDefineCodeTable(c, suffix, h, st);
  if (st != 0) return false;
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(c, dir, user, prefix);
  Chars<32> key(std::string(prefix.view()) + "-ID");
  std::vector<char> buf(kVdxRowBytes);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    TBLIBF(h, buf, kVdxRowBytes, st);
    const VdxFixRow& v = rows[r];
    // Index i reads this array and kVdxItems together, so their orders must agree. The closing 0.0
    // fills the slot of LABEL, whose content goes in as v.label.
    const double values[] = {v.xlabel, v.ylabel, v.size, v.angle, double(v.szlbl), double(v.ifontf), 0.0};
    TblItem info;
    int32_t exists = 0;
    TBLEXI(h, key, info, exists);
    TBLENC(info, double(r < ids.size() ? ids[r] : int32_t(r + 1)), Field::of(""), 0, kVdxRowBytes, buf, st);
    if (st != 0) return false;
    for (int i = 0; i < kVdxLabelItems; ++i) {
      TBLEXI(h, Field::of(kVdxItems[static_cast<std::size_t>(i)].name), info, exists);
      TBLENC(info, values[i], Field::of(v.label), static_cast<int32_t>(v.label.size()), kVdxRowBytes, buf, st);
      if (!exists || st != 0) return false;
    }
    TBLPUT(h, static_cast<int32_t>(r + 1), buf, st);
    if (st != 0) return false;
  }
  TBLCLS(h);
  return true;
}
}  // namespace

// Everything already under ws is deleted first, so pass a scratch path.
void vdxFixWorkspace(const std::string& ws) {
  std::filesystem::remove_all(ws);
  std::filesystem::create_directories(ws);
  int32_t st = 0;
  CREIFT(Field::of(ws + "/DUMMY"), st);
}

// Geometry comes first because the ids gathered on the way become the keys of the table rows. An
// absent optional makes no table, while a present but empty one still makes a table, without rows.
bool vdxFixCover(const std::string& ws, const VdxFixCover& cover) {
  std::string cov = ws + "/" + cover.name;
  Chars<128> c(cov);
  int32_t st = 0;
  CCREAT(c, st);
  if (st != 0) return false;
  COVCRE(c, st);
  if (st != 0) return false;
  std::vector<int32_t> arcIds, labelIds;
  for (const VdxFixArc& a : cover.arcs) {
    // The vector holds x and y in turn, so 6 numbers make 3 points.
    PUTLIN(a.id, static_cast<int32_t>(a.xy.size() / 2), a.xy);
    arcIds.push_back(a.id);
  }
  for (const VdxFixLabel& l : cover.labels) {
    std::array<double, 2> pt = {l.x, l.y};
    PUTPNT(l.id, pt);
    labelIds.push_back(l.id);
  }
  COVCLS(c);
  if (cover.acode && !putRows(cov, "ACODE", *cover.acode, arcIds)) return false;
  if (cover.pcode && !putRows(cov, "PCODE", *cover.pcode, labelIds)) return false;
  return true;
}

bool vdxFixSample(const std::string& ws) {
  vdxFixWorkspace(ws);
  // At 1000 units to a table unit from BORDER's corner, x 101500 lies (101500 - 1000) / 1000 =
  // 100.5 units right and y 20000 lies (20000 - 2000) / 1000 = 18 units up.
  VdxFixCover roads{"ROADSMAIN",
                    {{7, {1500, 2500, 2500, 3500, 101500, 2000}},
                     {9, {1000, 2000, 2000, 2000, 3000, 2000, 4000, 2000, 5000, 2000, 6000, 3000}}},
                    {{11, 1500, 2600}, {12, 3000, 20000}},
                    std::vector<VdxFixRow>{{1.5, 2.25, 0.12, 45, 3, 1, "MAIN ST"}, {0, 0, 0, 0, 0, 0, "IGNORED"}},
                    std::vector<VdxFixRow>{{0.5, 0.6, 0.25, 90, 2, 3, "LABEL ONE"}, {2, 198, 0.1, 0, 1, 0, "TWO"}}};
  return vdxFixCover(ws, {"BORDER", {{1, {1000, 2000, 11000, 2000, 11000, 9000, 1000, 9000, 1000, 2000}}}, {}, {}, {}}) &&
         vdxFixCover(ws, roads) &&
         vdxFixCover(ws, {"RIVERS", {{3, {2000, 3000, 4000, 5000}}}, {{5, 2500, 3500}}, {}, {}});
}

std::string vdxFixRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The directory file "gav.dir" holds 380-byte records: the name in columns 0-31 and the data
// file's number after "GAV" in columns 35-38.
bool vdxFixCutTable(const std::string& ws, const std::string& table) {
  namespace fs = std::filesystem;
  fs::path tablo = fs::path(ws) / "tablo";
  std::string dir = vdxFixRead((tablo / "gav.dir").string());
  // An unreadable directory file arrives as "", so the loop is skipped and the result is false; a
  // partial record at the end is ignored too.
  for (std::size_t at = 0; at + 380 <= dir.size(); at += 380) {
    std::string name = dir.substr(at, 32);
    // For an all-blank name find_last_not_of gives npos, and npos + 1 wraps to 0, so the name
    // becomes empty.
    name.erase(name.find_last_not_of(' ') + 1);
    if (name != table) continue;
    fs::path data = tablo / ("gav" + dir.substr(at + 35, 4) + ".dat");
    if (!fs::exists(data)) return false;
    // This overload throws when the resize fails; it does not lead to a false result.
    fs::resize_file(data, 5);
    return true;
  }
  return false;
}

namespace {
// Text beyond 255 characters is cut. The arguments pass through C varargs, so a std::string has to
// go in as c_str().
std::string fmt(const char* f, auto... v) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, v...);
  return buf;
}
// The flush precedes the test so that a failure to write buffered bytes counts; a failed open also
// gives false.
bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}
}  // namespace

// The directory must exist already, since opening a file does not create it. Fields sit in fixed
// columns, so a changed width or run of blanks shifts all that follows on the line.
bool vdxFixLayerSet(const std::string& dir, int n) {
  // The header: title, units, the projection (UTM zone 17, metres) and four control points.
  std::string h = "VDX MANY LAYERS\n" + std::string(47, ' ') + fmt("%3d", 1) + std::string(11, ' ') + fmt("%3d", 0) + "\n\n\n";
  for (int i = 0; i < 3; ++i) {
    h += std::string(10, ' ');
    for (int k = 0; k < 5; ++k) h += fmt("%15.4f", 0.0);
    h += "\n";
  }
  h += std::string(10, ' ') + fmt("%5d", 17) + std::string(10, ' ') + fmt("%5d", 2) + "\n";
  // This 4 has to match the number of points in the loop below.
  h += std::string(47, ' ') + fmt("%3d", 4) + "\n\n\n\n";
  // Each point takes two lines, with ground x and ground y both starting after 54 columns (7 + 16
  // + 31 on the first line). Point (10, 8) gives 10000 and 8000.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 8.0}, {0.0, 8.0}})
    h += std::string(7, ' ') + fmt("%8.3f%8.3f", x, y) + std::string(31, ' ') + fmt("%19.8f", x * 1000) + "\n" +
         std::string(54, ' ') + fmt("%19.8f", y * 1000) + "\n";
  std::string menus = fmt("%5d", n) + "\n";
  bool ok = writeText(dir + "/many.abc", h) &&
            writeText(dir + "/abc.border", fmt("%5d", 5) + "\n   0.000   0.000  10.000   0.000  10.000   8.000   0.000   8.000   0.000   0.000\n");
  for (int i = 1; ok && i <= n; ++i) {
    std::string name = fmt("L%04d", i), file = dir + "/abc." + fmt("l%04d", i);
    menus += name + "\n";
    // The remainders keep x within 0.5 to 8.5 and y within 0.5 to 6.5, inside the border; staying
    // below 10 also keeps the %4.2f field of the label line at 4 columns.
    double x = (i % 9) + 0.5, y = (i % 7) + 0.5;
    auto arc = [&](int id, double x0, double y0, const char* label) {
      return fmt("%6d%4d%5d%5d%5d%5.2f%s%10.2f", id, 1, 2, 0, 0, 0.0, "LC", 0.0) +
             "  0.000  0.000  0.000  0.000  0.000  0.000\n" + fmt("      %7.3f%7.3f%7.3f%7.3f\n", x0, y0, x0 + 0.25, y0 + 0.5) +
             fmt("        %4.2f%6.2f  0.12 45.00  31%s\n", x0, y0, label);
    };
    // The leading 2 counts the records that follow. Arc ids 2i and 2i + 1 never repeat between
    // layers: layer 1 has 2 and 3, layer 2 has 4 and 5. Annotation ids step by 3 for the same
    // reason.
    ok = writeText(file + ".c", fmt("%5d%6d%4d\n", 2, 0, 0) + arc(2 * i, x, y, fmt("ROAD %d", i).c_str()) +
                                    arc(2 * i + 1, y, x / 2, fmt("LANE %d", i).c_str())) &&
         writeText(file + ".a", fmt("%5d%6d%4d\n", 2, 0, 0) +
                                    fmt("%6d%5d%6.3f%6.3f%6.2f%6.2f%2d%1d", 3 * i, 99, x, y, 0.25, 90.0, 2, 3) + fmt("TOWN %d\n", i) +
                                    fmt("%6d%5d%6.3f%6.3f%6.2f%6.2f%2d%1d", 3 * i + 1, 98, y, x / 2, 0.1, 0.0, 1, 0) + fmt("HILL %d\n", i));
  }
  return ok && writeText(dir + "/abc.menus", menus);
}
