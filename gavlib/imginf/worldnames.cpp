/*
 * Finds the world file of an image by trying candidate names in order and reading six numbers from
 * the first one that opens. Both lookups hand their names to firstOf and then fill world, either
 * with the file found or with the name to create. No state is kept between calls.
 */
#include "gavlib/imginf/worldnames.h"

#include <cstdio>

namespace {
// 0 when the file does not open, 1 when it opens and holds six numbers, -1 when it opens
// without them (no later name is tried then).
int holdsSix(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  double v[6];
  int n = std::fscanf(f, "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  std::fclose(f);
  return n == 6 ? 1 : -1;
}

int firstOf(std::initializer_list<std::string> names, std::string& world) {
  for (const std::string& n : names) {
    int r = holdsSix(n);
    if (r == 0) continue;
    if (r == 1) world = n;
    return r;
  }
  return -1;
}
}  // namespace

std::string worldName83(const std::string& name) {
  std::size_t dot = name.rfind('.');
  // The dot counts as one of the five: .tifw passes, .jpegw has six and stays.
  if (dot == std::string::npos || name.size() - dot != 5) return name;
  char last = name.back();
  if (last != 'w' && last != 'W') return name;
  std::string out = name.substr(0, dot + 1);
  out += name[dot + 1];
  // The middle letter is skipped: t, i, f, w becomes t, f, w.
  out += name[dot + 3];
  out += 'w';
  return out;
}

int worldFileNew(const std::string& image, std::string& world) {
  std::string found;
  if (firstOf({image + "w", image + "W", image + ".world", image + ".WORLD"}, found) == 1) {
    world = found;
    return 1;
  }
  world = image + "w";
  return -1;
}

int worldFile83(const std::string& image, std::string& world) {
  std::string found;
  if (firstOf({worldName83(image + "w"), worldName83(image + "W")}, found) == 1) {
    world = found;
    return 1;
  }
  world = worldName83(image + "w");
  return -1;
}
