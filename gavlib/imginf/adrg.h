// ADRG files: file kinds, georeference, zones and tile index maps, read from fixed positions
// of the ISO 8211 records of an image's companion files (.GEN, .THF, .SOU).
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>

// Zone of the last image read, or 9 / 18 for a north / south polar overview.
extern int32_t adrgZone;

// 1 .CPH, 2 .IMG, 3 .OVR, 4 .Lxx; -1 otherwise.
int32_t adrgFileKind(const char* path);
// Corners (upper-left x, y; lower-right x, y), tile columns and rows, tiled flag. 1 or -1.
int32_t adrgGeoref(const char* path, double& ulx, double& uly, double& lrx, double& lry, int32_t& tileColumns,
                   int32_t& tileRows, int32_t& tiled);
int32_t adrgCphGeoref(const char* path, double& ulx, double& uly, double& lrx, double& lry, int32_t& tileColumns,
                      int32_t& tileRows, int32_t& tiled);
int32_t adrgImgGeoref(const char* path, double& ulx, double& uly, double& lrx, double& lry, int32_t& tileColumns,
                      int32_t& tileRows, int32_t& tiled);
int32_t adrgOvrGeoref(const char* path, double& ulx, double& uly, double& lrx, double& lry, int32_t& tileColumns,
                      int32_t& tileRows, int32_t& tiled);
int32_t adrgLegendGeoref(const char* path, double& ulx, double& uly, double& lrx, double& lry,
                         int32_t& tileColumns, int32_t& tileRows, int32_t& tiled);
// rows x columns tile numbers, row by row. 1 or -1.
int32_t adrgTileIndex(const char* path, std::span<int16_t> entries, int32_t tileRows, int32_t tileColumns);
int32_t adrgImgTileIndex(const char* path, std::span<int16_t> entries, int32_t tileRows, int32_t tileColumns);
int32_t adrgOvrTileIndex(const char* path, std::span<int16_t> entries, int32_t tileRows, int32_t tileColumns);
int32_t adrgLegendTileIndex(const char* path, std::span<int16_t> entries, int32_t tileRows, int32_t tileColumns);
// Standard latitude of adrgZone in radians; nonPolar 0 for zones 9 and 18. 0.
int32_t adrgZoneLatitude(double& latitude, int32_t& nonPolar);
// A packed DDDMMSS.SS text to degrees.
void adrgParseAngle(const char* text, double& degrees);
// ISO 8211: skips a record; skips leader and directory, answering the field area's length (-1).
int32_t iso8211SkipRecord(std::FILE* stream);
int32_t iso8211SkipDirectory(std::FILE* stream);
