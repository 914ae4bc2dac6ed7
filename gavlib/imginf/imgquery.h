// What the image library tells about an identified image (a type code and the path that
// identification found): per-type answers, georeference and world files, and the
// "Description of Image" report. Lower-case routines answer 1 (or 0 or more) or -1.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/gvbase/field.h"

// A, D, B, E, C, F: x = A c + B r + C, y = D c + E r + F for the centre of column c, row r.
using ImageTransform = std::array<double, 6>;

// ---- Per-type answers ----
// 1 colour map, 0 none, -1 failure.
int32_t imgColormapFlag(int32_t code, const char* path);
// 1 compressed (name written), 0 not, -1 failure.
int32_t imgCompression(int32_t code, const char* path, std::string& name);
// 1 statistics (minimum, maximum, mean, standard deviation of band 1) written, 0 none, -1 failure.
int32_t imgStatistics(int32_t code, const char* path, std::array<float, 4>& statistics);
// 0 or more with the depth in bits written, -1 failure.
int32_t imgDepth(int32_t code, const char* path, int32_t& depth);
// 1 or 0 with the bands written, -1 failure.
int32_t imgBandCount(int32_t code, const char* path, int32_t& bands);
// 0 or more with rows and columns written, -1 failure.
int32_t imgSize(int32_t code, const char* path, int32_t& rows, int32_t& columns);
// Box {xmin, ymin, xmax, ymax} and cell size {dx, dy} of a grid or stack: 1 or -1.
int32_t gridGeoreference(const char* path, std::array<double, 4>& box, std::array<double, 2>& cellSize);
// Forgets the last JFIF header read (for tests that rewrite a file under the same name).
void imgForgetJfifHeader();

// ---- TIFF and ADRG ----
int32_t tiffSize(const char* path, int32_t& rows, int32_t& columns);
int32_t tiffBands(const char* path, int32_t& bands);
int32_t tiffIsLzw(const char* path);
// 1 whenever the first directory was read, else -1.
int32_t tiffTransform(const char* path, ImageTransform& transform);
int32_t tiffColormap(const char* path);
int32_t tiffCompression(const char* path, std::string& name);
int32_t tiffDepth(const char* path, int32_t& depth);
int32_t adrgSize(const char* path, int32_t& rows, int32_t& columns);
int32_t adrgTransform(const char* path, ImageTransform& transform);

// ---- Georeference ----
int32_t imgTransform(int32_t type, const char* path, ImageTransform& transform);
int32_t imgExtent(int32_t type, const char* path, std::array<double, 4>& box);
int32_t imgCellSize(int32_t type, const char* path, double& dx, double& dy);
int32_t imgIsRotated(const ImageTransform& transform);
int32_t imgWorld(int32_t type, const char* path, ImageTransform& transform);
int32_t imgBandCountVia(int32_t type, const char* path, int32_t& bands);
// Reads the first world file that opens (8.3 names first): 1 with six numbers, else -1.
int32_t imgReadWorldFile(const char* path, ImageTransform& transform);
// Writes path + "w" (8.3 form in a workspace of 8.3 names), one "%35.14f \n" line per number.
int32_t worldWrite(const char* path, const ImageTransform& transform);
int32_t imgWriteWorld(int32_t type, const char* path, const ImageTransform& transform);
// A 1, E -1, F rows - 1, the rest 0; 1.
int32_t imgDefaultTransform(int32_t rows, ImageTransform& transform);
int32_t imgBoxFromTransform(int32_t rows, int32_t columns, const ImageTransform& transform, std::array<double, 4>& box);

// Upper-case entries; names are blank-padded fields, status 0 or -1.
void IMGWLD(const int32_t& type, CText name, ImageTransform& transform, int32_t& status);
void IMGTRF(const int32_t& type, CText name, ImageTransform& transform, int32_t& status);
void IMGBOX(const int32_t& type, CText name, std::array<double, 4>& box, int32_t& status);
void IMGCEL(const int32_t& type, CText name, double& dx, double& dy, int32_t& status);
void IMGISR(const ImageTransform& transform, int32_t& rotated);
void IMGNBN(const int32_t& type, CText name, int32_t& bands, int32_t& status);
void IMGSIZ(const int32_t& type, CText name, int32_t& rows, int32_t& columns, int32_t& status);
void IMGWWF(const int32_t& type, CText name, const ImageTransform& transform, int32_t& status);
// The table of transforms held for names (30 entries).
void IMGEPH(CText name, ImageTransform& transform, int32_t& found);
// Status 0, or 1 when the table is full and the name not in it.
void IMGEPP(CText name, const ImageTransform& transform, int32_t& status);
void IMGEPR(CText name);
void IMGEPD(CText name);
void imgTransformF(int32_t type, CText name, int32_t length, ImageTransform& transform, int32_t& status);
void imgSizeF(int32_t type, CText name, int32_t length, int32_t& rows, int32_t& columns, int32_t& status);
void imgBandCountF(int32_t type, CText name, int32_t length, int32_t& bands, int32_t& status);
void worldWriteF(int32_t type, CText name, int32_t length, const ImageTransform& transform, int32_t& status);

// ---- Description ----
struct ImageDescription {
  int32_t imageClass = 0;  // 0 UNKNOWN, 1 MONOCHROME, 2 GRAYSCALE, 3 PSEUDOCOLOR, 4 MULTIBAND, 5 TRUECOLOR
  std::string format;
  int32_t compressed = 0, colourMap = 0, rotated = 0;  // 1 true, 2 false, 0 not determined
  int32_t depth = 0, bands = 0;
  std::array<int32_t, 2> size{};                       // columns, rows
  std::array<float, 4> statistics{};
  std::array<double, 4> box{};
  std::array<double, 2> cellSize{};
};
// 1, or -1 after an information message (the values set so far stay).
int32_t imgDescribe(const char* name, ImageDescription& d);
void IMGINF(CText name, int32_t& imageClass, Text format, int32_t& compressed, int32_t& colourMap, int32_t& rotated,
            int32_t& depth, int32_t& bands, std::array<int32_t, 2>& size, std::array<float, 4>& statistics,
            std::array<double, 4>& box, std::array<double, 2>& cellSize, int32_t& status);
// Prints the report; status 0, or 1 when a line could not be written.
void PRTIMG(CText name, CText format, const int32_t& imageClass, const int32_t& compressed, const int32_t& colourMap,
            const int32_t& rotated, const int32_t& depth, const int32_t& bands, const std::array<int32_t, 2>& size,
            const std::array<float, 4>& statistics, const std::array<double, 4>& box,
            const std::array<double, 2>& cellSize, int32_t& status);
