// The TIN description behind &DESCRIBE: one record of the last TIN described, from which the
// TIN$ variables are read, and, when asked, the TIN report. The record travels to the next
// command with its described flag, so TIN$ stays readable there.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

// Describes the TIN through the table of active TINs; print 1 also writes the report. Status 0
// described, -1 failed ("Unable to load environment for %1%", with or without print), 1 the
// printed report was cut short. A failure leaves the previous description readable.
void RPTTIN(CText name, const int32_t& print, int32_t& status);
// Values of the record: integers 1 nodes, 2 triangles; reals 1 zmin, 2 zmax; doubles 1-4
// xmin, ymin, xmax, ymax; texts 1 name, 2 full name. A code out of range is a fatal internal
// error.
int32_t RTIINT(const int32_t& code);
float RTIRL(const int32_t& code);
double RTIDBL(const int32_t& code);
void RTICHR(Text field, const int32_t& code);
// 1 once a TIN was described.
int32_t RTIQDS();
// The record in its environment layout: 13 words (doubles 1-4, reals 1-2, integers 1-2, the
// flag) and the name and full name as 256 characters.
void rptTinPack(std::array<int32_t, 13>& words, std::array<char, 256>& names);
void rptTinUnpack(const std::array<int32_t, 13>& words, const std::array<char, 256>& names);
