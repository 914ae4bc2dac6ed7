// The grid-stack description behind &DESCRIBE: one record of the last stack described, from
// which the STK$ variables are read, and, when asked, the stack report. The record does not
// travel to the next command.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

// The geometry of a stack: data type (1 integer, 2 floating point), cell sizes, size {rows,
// columns}, common bounds {xmin, ymin, xmax, ymax}, layer count and the record length of its
// index table (-1: the substitute keeps none). 0, or -1 with "Stack %1% not found" or "The
// layers in the stack %1% have no common area." (non-fatal).
int32_t stkgeoC(const char* name, int32_t& type, std::array<double, 2>& cellSize, std::array<int32_t, 2>& size,
                std::array<double, 4>& box, int32_t& layers, int32_t& indexBytes);
void STKGEO(CText name, int32_t& type, std::array<double, 2>& cellSize, std::array<int32_t, 2>& size,
            std::array<double, 4>& box, int32_t& layers, int32_t& indexBytes, int32_t& status);
// The stack report: status 0, or 1 when a line could not be written.
void PRTSTK(CText name, const int32_t& type, const std::array<double, 2>& cellSize,
            const std::array<int32_t, 2>& size, const std::array<double, 4>& box, const int32_t& layers,
            const int32_t& indexBytes, int32_t& status);
// Describes the stack; print 1 also prints the report. Status 0 described, -1 failed (with
// print: "Unable to describe stack %1%"), 1 the printed report was cut short.
void RPTSTK(CText name, const int32_t& print, int32_t& status);
// Values of the record: integers 1 columns, 2 rows, 3 layers, 4 data type, 5 attribute bytes;
// doubles 1-2 cell sizes, 3-6 xmin, ymin, xmax, ymax; texts 1 name, 2 full name. A code out of
// range is a fatal internal error.
int32_t RPKINT(const int32_t& code);
double RPKDBL(const int32_t& code);
void RPKCHR(Text field, const int32_t& code);
int32_t RPKQDS();
void RPKCLR();
