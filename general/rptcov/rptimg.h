// The image description behind &DESCRIBE: one record of the last image described, from which
// the IMG$ variables are read, and, when asked, the image library's printed report.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Describes the image; print 1 also prints the report. Status 0 described, -1 failed (with
// print: "Unable to describe image %1%"); with print the report's status.
void RPTIMG(CText name, const int32_t& print, int32_t& status);
// Values of the record: integers 1 depth, 2 columns, 3 rows, 4 bands; doubles 1 zmin, 2 zmax,
// 3 mean, 4 standard deviation, 5-8 xmin, ymin, xmax, ymax, 9-10 cell size; texts 1 name,
// 2 full name, 3 format, 4 image type, 5 compressed, 6 colormap, 7 rotated. A code out of
// range is a fatal internal error.
int32_t RPIINT(const int32_t& code);
double RPIDBL(const int32_t& code);
void RPICHR(Text field, const int32_t& code);
// 1 after a successful description.
int32_t RPIQDS();
// Marks the record as not described (a &DESCRIBE of something that is no image).
void RPICLR();
