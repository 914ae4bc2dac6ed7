// The inputs of bench/compare.sh: N elements, a quarter each of lines, four-point line strings,
// texts and points, on four layers (levels), as a DXF drawing, an IGDS design file and a GeoJSON
// file of the same geometry, and a design file of N/4 lines with attribute linkages.
// Usage: geninputs N DIR (writes DIR/in.dxf, in.dgn, in.geojson, links.dgn).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/igds/dgnbuild.h"

namespace {
using namespace dgnfix;

struct Place {
  double x, y;
};
Place placeOf(long i) { return {static_cast<double>(i % 1000), static_cast<double>(i / 1000)}; }

void writeDxf(const std::string& path, long n) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fputs("  0\nSECTION\n  2\nENTITIES\n", f);
  for (long i = 0; i < n; ++i) {
    Place p = placeOf(i);
    int layer = static_cast<int>(i % 4);
    switch (layer) {
      case 0:
        std::fprintf(f, "  0\nLINE\n  8\nLINES\n 10\n%.1f\n 20\n%.1f\n 30\n0.0\n 11\n%.1f\n 21\n%.1f\n 31\n0.0\n",
                     p.x, p.y, p.x + 0.5, p.y + 0.5);
        break;
      case 1:
        std::fputs("  0\nPOLYLINE\n  8\nSTRINGS\n 66\n     1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n", f);
        for (int k = 0; k < 4; ++k)
          std::fprintf(f, "  0\nVERTEX\n  8\nSTRINGS\n 10\n%.2f\n 20\n%.2f\n 30\n0.0\n", p.x + 0.25 * k,
                       p.y + (k % 2) * 0.25);
        std::fputs("  0\nSEQEND\n  8\nSTRINGS\n", f);
        break;
      case 2:
        std::fprintf(f, "  0\nTEXT\n  8\nTEXTS\n 10\n%.1f\n 20\n%.1f\n 30\n0.0\n 40\n0.2\n  1\nT%ld\n", p.x,
                     p.y, i);
        break;
      default:
        std::fprintf(f, "  0\nPOINT\n  8\nPOINTS\n 10\n%.1f\n 20\n%.1f\n 30\n0.0\n", p.x, p.y);
        break;
    }
  }
  std::fputs("  0\nENDSEC\n  0\nEOF\n", f);
  std::fclose(f);
}

// Design units: 1000 UORs to the master unit.
void writeDgn(const std::string& path, long n) {
  DesignFile d;
  d.add(d.header(Units{}));
  for (long i = 0; i < n; ++i) {
    Place p = placeOf(i);
    double x = p.x * 1000, y = p.y * 1000;
    int layer = static_cast<int>(i % 4);
    switch (layer) {
      case 0: d.add(d.line({x, y}, {x + 500, y + 500}).lv(1)); break;
      case 1: {
        std::vector<Pt> pts;
        for (int k = 0; k < 4; ++k) pts.push_back({x + 250.0 * k, y + (k % 2) * 250.0});
        d.add(d.lineString(pts).lv(2));
        break;
      }
      case 2: d.add(d.text({x, y}, std::string("T").append(std::to_string(i)), 200).lv(3)); break;
      default: d.add(d.line({x, y}, {x, y}).lv(4)); break;
    }
  }
  d.write(path);
}

// Lines with attribute linkages (a DMRS, a database or a user linkage by turns, some with two),
// for the linkage tables of igdsimport and their way back through igdsexport.
void writeLinkedDgn(const std::string& path, long n) {
  DesignFile d;
  d.add(d.header(Units{}));
  for (long i = 0; i < n; ++i) {
    Place p = placeOf(i);
    double x = p.x * 1000, y = p.y * 1000;
    auto low = [&](long v) { return static_cast<uint16_t>(v & 0xFFFF); };
    Element e = d.line({x, y}, {x + 500, y}).lv(1 + static_cast<int>(i % 5));
    if (i % 3 == 0) e.link({0x0001, low(5 + i % 7), low(i), low(i >> 16)});
    if (i % 3 == 1) e.link({0x1007, 6513, low(i % 9), 3, 1, low(i), 0, 0});
    if (i % 5 == 2) e.link({0x0003, 0x2222, low(i % 13), 4});
    d.add(e);
  }
  d.write(path);
}

void writeGeoJson(const std::string& path, long n) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fputs("{\"type\":\"FeatureCollection\",\"features\":[\n", f);
  for (long i = 0; i < n; ++i) {
    Place p = placeOf(i);
    if (i) std::fputs(",\n", f);
    switch (i % 4) {
      case 0:
        std::fprintf(f, "{\"type\":\"Feature\",\"properties\":{\"Level\":1},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[%.1f,%.1f],[%.1f,%.1f]]}}",
                     p.x, p.y, p.x + 0.5, p.y + 0.5);
        break;
      case 1:
        std::fprintf(f, "{\"type\":\"Feature\",\"properties\":{\"Level\":2},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[%.2f,%.2f],[%.2f,%.2f],[%.2f,%.2f],[%.2f,%.2f]]}}",
                     p.x, p.y, p.x + 0.25, p.y + 0.25, p.x + 0.5, p.y, p.x + 0.75, p.y + 0.25);
        break;
      case 2:
        std::fprintf(f, "{\"type\":\"Feature\",\"properties\":{\"Level\":3,\"Text\":\"T%ld\",\"OGR_STYLE\":\"LABEL(t:\\\"T%ld\\\",s:0.2g)\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[%.1f,%.1f]}}",
                     i, i, p.x, p.y);
        break;
      default:
        std::fprintf(f, "{\"type\":\"Feature\",\"properties\":{\"Level\":4},\"geometry\":{\"type\":\"Point\",\"coordinates\":[%.1f,%.1f]}}",
                     p.x, p.y);
        break;
    }
  }
  std::fputs("\n]}\n", f);
  std::fclose(f);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: geninputs N DIR\n");
    return 2;
  }
  long n = std::atol(argv[1]);
  std::string dir = argv[2];
  // The directory must exist and take files: each writer assumes its file opens.
  std::string probe = dir + "/in.dxf";
  if (std::FILE* f = std::fopen(probe.c_str(), "w")) {
    std::fclose(f);
  } else {
    std::fprintf(stderr, "geninputs: cannot write in %s\n", dir.c_str());
    return 1;
  }
  writeDxf(dir + "/in.dxf", n);
  writeDgn(dir + "/in.dgn", n);
  writeGeoJson(dir + "/in.geojson", n);
  writeLinkedDgn(dir + "/links.dgn", n / 4);
  return 0;
}
