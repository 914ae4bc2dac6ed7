// Region subclasses: the region attribute tables (CRERPT, WRTRPT, CLSRPT), the copy of RXP
// files between coverages, and the rebuild of region PAL files and tables after the polygons of
// a coverage were rebuilt (REGREP). Failures inside the rebuild end the command.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Rebuilds every region subclass of the output coverage. action 1: the input's region table is
// made when missing and loses its non-external items at the end; 2: it must exist; 3: input
// and overlay both supply region tables whose items must agree.
void REGREP(CText in, CText overlay, CText out, const int32_t& action);
// Rebuilds one region subclass.
void REGPLT(CText in, CText overlay, CText out, CText sub);
// Opens the source region tables of the subclass and defines the output's: 0, or -1 when the
// item definitions of input and overlay disagree (action 3).
void CRERPT(CText in, CText overlay, CText out, CText sub, int32_t& status);
// Writes output row `row` for the region read as `source` (negative: from the overlay).
void WRTRPT(const int32_t& source, const double& area, const double& perimeter, const int32_t& row);
// Closes the region tables (action 1 also drops the non-external items of the output's table).
void CLSRPT(CText out, CText sub);
// The "-ID" item of every row gets the row number.
void REG_SETID();
// The subclass rebuilt in component mode (every connected group of polygons its own region).
void REG_SETCMP(CText name);
// Copies the RXP file of every region subclass of in to out: 0, or -1 after its message.
void RXPCPP(CText in, CText out, int32_t& status);
// The region-table state back to its start (start-up and tests).
void regReset();
