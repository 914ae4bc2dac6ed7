// The grid description behind &DESCRIBE: one record of the last grid described, from which the
// GRD$ and LAT$ variables are read, and, when asked, the grid library's report. The record
// travels to the next command without its described flag, so GRD$ reads as not set there.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

// Describes the grid; print 1 also prints the report. Status 0 described, -1 failed (with
// print: "Unable to describe grid %1%"); with print the report's status.
void RPTGRD(CText name, const int32_t& print, int32_t& status);
// Values of the record: integers 1 columns, 2 rows, 3 classes, 4 cell type, 5 value-table
// record length; doubles 1-2 cell sizes, 3-6 xmin, ymin, xmax, ymax, 7 zmin, 8 zmax, 9 mean,
// 10 standard deviation; texts 1 name, 2 full name. A code out of range is a fatal internal
// error.
int32_t RPGINT(const int32_t& code);
double RPGDBL(const int32_t& code);
void RPGCHR(Text field, const int32_t& code);
// 1 after a successful description.
int32_t RPGQDS();
// Marks the record as not described (a &DESCRIBE of something that is no grid).
void RPGCLR();
// The record in its environment layout: 25 words (doubles 1-10, integers 1-5) and the name and
// full name as 256 characters; the flag is not carried.
void rptGridPack(std::array<int32_t, 25>& words, std::array<char, 256>& names);
void rptGridUnpack(const std::array<int32_t, 25>& words, const std::array<char, 256>& names);
