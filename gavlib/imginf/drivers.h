// Operations of the CIB, CADRG and NITF drivers of the driver table (ImageDriver).
#pragma once
#include <cstdint>
#include <span>
#include <string>

struct ImageDriverInfo;

int32_t cibIdentify(const char* path, std::string& out);
int32_t cibOpen(const char* path, int32_t band, int32_t red, int32_t green, int32_t blue, ImageDriverInfo& info);
int32_t cibClose();
int32_t cibRead(int32_t row, std::span<unsigned char> buffer);
int32_t cadrgIdentify(const char* path, std::string& out);
int32_t cadrgOpen(const char* path, int32_t band, int32_t red, int32_t green, int32_t blue, ImageDriverInfo& info);
int32_t cadrgClose();
int32_t cadrgRead(int32_t row, std::span<unsigned char> buffer);
int32_t nitfIdentify(const char* path, std::string& out);
int32_t nitfOpen(const char* path, int32_t band, int32_t red, int32_t green, int32_t blue, ImageDriverInfo& info);
int32_t nitfClose();
int32_t nitfRead(int32_t row, std::span<unsigned char> buffer);
// A packed angle ddmmss or dddmmss to decimal degrees.
double dmsToDegrees(int32_t value);
