// Region subclasses: the region attribute tables (CRERPT, WRTRPT, CLSRPT), the copy of RXP
// files between coverages, and the rebuild of region PAL files and tables after the polygons of
// a coverage were rebuilt (REGREP). Failures inside the rebuild end the command.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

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

// ---- Inside the rebuild (REGPLT), for each subclass ----
// The alias table of connected components (record k of component k: positive a root, -m a
// link to component m). REG_ALCRE makes it, next component 1; REG_ALNEW the next component,
// its own root; REG_ALGET the root of a component; REG_ALIAS joins two groups under the
// smaller root; REG_ALDEL drops the table. A broken link is fatal.
void REG_ALCRE();
void REG_ALNEW(int32_t& component);
void REG_ALGET(const int32_t& component, int32_t& root);
void REG_ALIAS(const int32_t& a, const int32_t& b, int32_t& root);
void REG_ALDEL();
// Completes region-arc record recno of the channel (component, arc, from, to, side, region)
// with the node that follows it: a negative arc becomes positive with its nodes turned and
// side +1.
void ADNODE(const int32_t& channel, const int32_t& recno, const int32_t& node);
// Sorts component index entries (component, position) by component.
void SRTPAI(std::vector<std::array<int32_t, 2>>& entries);
// The region sort's call-backs (SRTFIL): RXARD gives the current region's records, RXACMP
// orders them by arc, RXAWT takes them in arc order and writes the region after its last.
void RXARD(int32_t& unused, std::span<int32_t> record, int32_t& end);
int32_t RXACMP(std::span<const int32_t> a, std::span<const int32_t> b);
void RXAWT(int32_t& unused, std::span<const int32_t> record);
// The same for the component mode's (region, polygon) pairs, written back to the RXP file.
void RXURD(int32_t& unused, std::span<int32_t> record, int32_t& end);
int32_t RXUCMP(std::span<const int32_t> a, std::span<const int32_t> b);
void RXUWT(int32_t& unused, std::span<const int32_t> record);
