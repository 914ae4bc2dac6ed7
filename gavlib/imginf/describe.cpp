// The description of one image (class, format, flags, depth, bands, size, statistics, extent
// and cell size) and the "Description of Image" report that prints it.
#include <cmath>
#include <string>

#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textclean.h"

namespace {
// Marks a number that could not be found; PRTIMG compares with it to decide whether there are
// statistics to print.
constexpr float kNone = -9999.0f;

// An information message with a name in it; the name is a value, never part of the template.
void informWith(const char* templ, const std::string& value) {
  // The value has to be queued before the message is issued, because the template takes its %1%
  // from the queue.
  meschrC(value.c_str());
  informC(templ);
}

// Turns a yes/no/failed answer into the stored flag: 1 stays 1, 0 becomes 2, and anything else
// becomes 0 for unknown. A failed query is thus not mistaken for a "no".
int32_t flagOf(int32_t answer) { return answer == 1 ? 1 : answer == 0 ? 2 : 0; }

// The index is the class number set at the end of imgDescribe; numbers outside 1 to 5 read as
// UNKNOWN.
const char* classText(int32_t c) {
  static const char* const kTexts[] = {"UNKNOWN", "MONOCHROME", "GRAYSCALE", "PSEUDOCOLOR", "MULTIBAND", "TRUECOLOR"};
  return c >= 1 && c <= 5 ? kTexts[c] : "UNKNOWN";
}
const char* flagText(int32_t f) { return f == 1 ? "TRUE" : f == 2 ? "FALSE" : "UNKNOWN"; }
}  // namespace

// Gives 1 when the description is complete and -1 after a message at the first required step that
// fails. The fields found before that step keep their values and the later ones stay at the
// unknown marks set here.
int32_t imgDescribe(const char* name, ImageDescription& d) {
  d.imageClass = d.colourMap = d.compressed = d.rotated = d.depth = d.bands = 0;
  d.size = {0, 0};
  d.statistics = {kNone, kNone, kNone, kNone};
  d.box = {kNone, kNone, kNone, kNone};
  d.cellSize = {kNone, kNone};

  std::string path;
  int32_t type = kImgUnknown;
  if (imgIdentifyName(name, path, type) != 1) return informWith("Unable to identify image %1%", name ? name : ""), -1;
  if (imgTypeName(d.format, type) != 1) d.format.clear();

  ImageTransform t{};
  if (imgTransform(type, path.c_str(), t) != 1) return informC("Unable to get image to map transformation"), -1;
  d.rotated = imgIsRotated(t) == 1 ? 1 : 2;
  if (imgCellSize(type, path.c_str(), d.cellSize[0], d.cellSize[1]) != 1)
    return informWith("Unable to get image cell size for %1%", path), -1;
  if (imgExtent(type, path.c_str(), d.box) != 1) return informWith("Unable to get image extent for %1%", path), -1;
  int32_t rows = 0, columns = 0;
  // The tests for failure differ: the transform, cell size and extent calls must answer 1, while
  // size, bands and depth fail just below zero.
  if (imgSize(type, path.c_str(), rows, columns) < 0) return informC("Unable to get image extent"), -1;
  // Columns come first here, the reverse of the order in which imgSize delivers them; PRTIMG
  // relies on this.
  d.size = {columns, rows};
  if (imgBandCount(type, path.c_str(), d.bands) < 0) return informC("Unable to get image band number"), -1;
  if (imgDepth(type, path.c_str(), d.depth) < 0) return informC("Unable to get image depth"), -1;
  // Missing statistics do not fail the description. All four are reset so that a partly filled set
  // is not reported.
  if (imgStatistics(type, path.c_str(), d.statistics) < 1) d.statistics = {kNone, kNone, kNone, kNone};
  std::string compression;
  d.compressed = flagOf(imgCompression(type, path.c_str(), compression));
  d.colourMap = flagOf(imgColormapFlag(type, path.c_str()));

  // The order decides. Two or more bands win over a colour map, and an unknown colour map (0)
  // leaves the class unknown whatever the depth. The last three classes therefore need a definite
  // "no colour map": an 8-bit Sun raster without one is class 2, a 24-bit one class 5.
  if (d.bands >= 2) d.imageClass = 4;
  else if (d.colourMap == 1) d.imageClass = 3;
  else if (d.colourMap != 2) d.imageClass = 0;
  else if (d.depth == 1) d.imageClass = 1;
  else if (type == kImgGrafile || (type == kImgSunRaster && d.depth >= 24)) d.imageClass = 5;
  else d.imageClass = 2;
  return 1;
}

// Copies the description out even when it failed, so callers get the unknown marks; the format
// text is set on success alone. A name longer than 128 characters returns before anything but
// status is set.
void IMGINF(CText name, int32_t& imageClass, Text format, int32_t& compressed, int32_t& colourMap, int32_t& rotated,
            int32_t& depth, int32_t& bands, std::array<int32_t, 2>& size, std::array<float, 4>& statistics,
            std::array<double, 4>& box, std::array<double, 2>& cellSize, int32_t& status) {
  if (Field::len(name) > 128) return status = -1, void();
  char buf[132];
  // At most 131 characters are copied, which leaves room in the 132 bytes for the blank added
  // behind them.
  std::size_t n = std::min<std::size_t>(name.size(), 131);
  std::copy_n(name.data(), n, buf);
  buf[n] = ' ';
  f772cee(buf, int32_t(n + 1));
  ImageDescription d;
  int32_t r = imgDescribe(buf, d);
  imageClass = d.imageClass;
  compressed = d.compressed;
  colourMap = d.colourMap;
  rotated = d.rotated;
  depth = d.depth;
  bands = d.bands;
  size = d.size;
  statistics = d.statistics;
  box = d.box;
  cellSize = d.cellSize;
  if (r != 1) return status = -1, void();
  Field::set(format, d.format);
  status = 0;
}

namespace {
// One report line: the template filled with the queued values in a 79-character field.
bool line(const char* templ) { return gvReportLine(templ); }
void text(const char* t) { meschrC(t); }
}  // namespace

// Status is 1 from the start and becomes 0 after the last line, so each early return reports
// failure. Values must be queued in the order of the placeholders just before the line that uses
// them.
void PRTIMG(CText name, CText format, const int32_t& imageClass, const int32_t& compressed, const int32_t& colourMap,
            const int32_t& rotated, const int32_t& depth, const int32_t& bands, const std::array<int32_t, 2>& size,
            const std::array<float, 4>& s, const std::array<double, 4>& box, const std::array<double, 2>& cellSize,
            int32_t& status) {
  status = 1;
  Chars<79> title;
  title.set("Description of Image " + Field::str(name));
  CHRJST(title, 79, 0);
  int32_t st = 0;
  P23WRT(title, 0, st);
  if (st != 0) return;
  if (!line(" ")) return;
  MESCHR(format);
  MESINT(depth);
  if (!line("Image Format :%1,-18%            Image Depth =  %2, -20%")) return;
  text(classText(imageClass));
  MESINT(bands);
  if (!line("Image Type :%1,-20%            Image Bands =  %2, -20%")) return;
  text(flagText(colourMap));
  MESINT(size[0]);
  if (!line("Image Colormap :%1, -16%            Number of Columns =  %2, -14%")) return;
  text(flagText(compressed));
  MESINT(size[1]);
  if (!line("Image Compressed :%1,-14%            Number of Rows =  %2,-17%")) return;
  text(flagText(rotated));
  MESDBL(cellSize[0], 3);
  if (!line("Image Rotated :%1,-17%            Pixel Size DX = %2,-19%")) return;
  // A blank fills the left-hand field, so the second cell size lands in the right-hand column
  // under the first.
  text(" ");
  MESDBL(cellSize[1], 3);
  if (!line("%1,-44%Pixel Size DY = %2, -19%")) return;
  if (!line(" ")) return;
  // One real statistic is enough for the full table. The comparison allows a margin of 1 instead
  // of testing floats for equality.
  bool any = false;
  for (float v : s) any = any || std::fabs(double(v) - double(kNone)) >= 1;
  if (any) {
    if (!line(bands >= 2 ? "          BOUNDARY                                 STATISTICS (1st band)"
                         : "          BOUNDARY                                 STATISTICS"))
      return;
    if (!line(" ")) return;
    const char* rows[4] = {"Xmin =%1,-26%            Minimum Value = %2,-19%",
                           "Ymin =%1,-26%            Maximum Value = %2,-19%",
                           "Xmax =%1,-26%            Mean          = %2,-19%",
                           "Ymax =%1,-26%            Standard Deviation = %2,-14%"};
    // The box order Xmin, Ymin, Xmax, Ymax and the statistics order minimum, maximum, mean,
    // deviation share the index merely to fill two columns.
    for (int i = 0; i < 4; ++i) {
      MESDBL(box[std::size_t(i)], 3);
      MESRL(s[std::size_t(i)]);
      if (!line(rows[i])) return;
    }
  } else {
    if (!line("          BOUNDARY                                 STATISTICS")) return;
    if (!line(" ")) return;
    // Xmin is printed apart because its line carries the notice about statistics; the loop below
    // therefore starts at box[1].
    MESDBL(box[0], 3);
    if (!line("Xmin =%1,-26%         No statistic information available")) return;
    const char* rows[3] = {"Ymin =%1,-26%", "Xmax =%1,-26%", "Ymax =%1,-26%"};
    for (int i = 0; i < 3; ++i) {
      MESDBL(box[std::size_t(i + 1)], 3);
      if (!line(rows[i])) return;
    }
  }
  status = 0;
}
