// Coverages of the feature library: a coverage is a directory in its workspace holding feature
// files; its attribute tables live in the workspace's TABLO directory (tablo.h). Boxes are four
// doubles xmin, ymin, xmax, ymax; an empty box has xmin > xmax. Status 0 success, negative failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/gvbase/field.h"

using Box = std::span<double, 4>;
using CBox = std::span<const double, 4>;

// Precision of the coverages created next: single (coordinates kept as 4-byte reals) or double.
// Coverages are double unless C32BIT was called.
void C32BIT();
void C64BIT();
// Precision settings: code 2 that of the coverages created next (1 single, 2 double), code 3
// that of the arithmetic (3 highest); 0 for other codes.
int32_t CVAL(int32_t code);
// Creates a coverage directory with empty tic and boundary files: 0; -1 it exists; -2 failed.
void CCREAT(CText name, int32_t& status);
// Creates the coverage when missing (features put into an existing one are appended) and makes it
// the current coverage that PUTLIN, PUTPNT, PUTLAB and PUTTXT write to: 0 or -1.
void COVCRE(CText name, int32_t& status);
// Opens a coverage for reading with GETLIN and GETPNT: 0; -1 missing; -2 damaged.
void COVOPN(CText name, int32_t& status);
// Closes the current coverage, writing what was put into it.
void COVCLS(CText name);
// exists out: 1 when the name is a coverage, else 0.
void CEXIST(CText name, int32_t& exists);
int cexistC(const char* name);  // 1 or 0
// Why a coverage of the name cannot be created because of one already there, for the line
// after the creating command's failure: another live run is making it (with its process id),
// the name as typed differs only by case from a coverage's ("Keep" for "keep", whose tables are
// the same), or it exists. Empty when none of these holds.
std::string gvCoverageInUse(CText name);
// The same, or that a directory on the coverage's path is missing or a file: the reason for the
// line after "Unable to create coverage %1%."; empty when none of these holds.
std::string gvCoverageCreateFailure(CText name);
// Why a coverage of the name cannot be read whole now: another live run is still making it
// (with its process id), the name is a directory or a file that is no coverage, or nothing of
// that name exists. Empty when it is a coverage no other run holds.
std::string gvCoverageReadRefusal(CText name);
// Deletes a coverage and its attribute tables: 0; -1 no such coverage; -2 failed.
void CDELET(CText name, int32_t& status);
// Copies a coverage with its attribute tables (renamed to the new prefix): 0; -1 no source;
// -2 target exists; -3 failed.
void CCOPY(CText from, CText to, int32_t& status);
// Renames a coverage and its tables: 0; -1 no source; -2 target exists; -3 failed.
void CRENAM(CText from, CText to, int32_t& status);
// type out: 1 single precision, 2 double precision, 0 no coverage.
void CTYPE(CText name, int32_t& type);
// Completes the boundary and tic files from the coverage's features (code 4; other codes the
// same): BND when missing or empty, four corner tics when none, and the coverage's ".TIC" and
// ".BND" tables; 0, -1 no coverage, -2 failed.
void EXTCOV(CText name, const int32_t& code, int32_t& status);
// Records the coverage's class (where its features came from, e.g. "DXF").
void COVCLA(CText name, CText cls);
// Makes sure the TABLO directory of the coverage's workspace exists: 0 or -1.
void CREIFT(CText name, int32_t& status);
// Removes the TABLO entries of a coverage that no longer exists (mode not used): 0 or -1.
void KLTABLO(CText name, const int32_t& mode, int32_t& status);
// Path of the coverage's projection file (code not used) into path; status 0, -1 no coverage.
void PRJPTH(CText name, const int32_t& code, Text path, int32_t& status);
// Copies the projection file of one coverage to another: 0; -1 none to copy; -2 failed.
void PRJCPY(CText from, CText to, int32_t& status);
// Builds the ".TIC" and ".BND" tables of a coverage (code and the further names not used): 0, -1.
void BLDEXS(const int32_t& code, CText path, CText path2, CText prefix, CText table, int32_t& status);
// Registers a data set's tables with the TABLO directory of its workspace: 0 or -1.
void EXTABLO(CText name, int32_t& status);
// exists out: 1 when the directory is a workspace (holds a TABLO directory), else 0.
void WRKEXI(CText name, int32_t& exists);

// Boxes.
void BOXEMP(Box box);                                                   // empty
void BOXFD2(std::span<const double> xy, const int32_t& n, Box box);     // box of n x-y pairs
void BOXFND(std::span<const double> x, std::span<const double> y, const int32_t& n, Box box);
void MAXBX2(CBox box, Box extent);  // widens extent by box
void BOXMAX(CBox box, Box extent);  // the same
// 0 inside the box, 1 crossing its boundary, 2 outside; test is the range being checked.
int32_t BOXCMP(CBox box, CBox test);
// The stored boundary (BND): 0; -1 no coverage or no boundary; -2 damaged.
void BOXGET(CText name, Box box, int32_t& status);
void BNDGET(CText name, Box box, int32_t& status);
// Stores the boundary: 0; -1 no coverage; -2 failed.
void BOXSET(CText name, CBox box, int32_t& status);
// The box of the coverage's arcs, labels, links and annotation: 0; -1 no coverage or no features.
void BOXCOV(CText name, Box box, int32_t& status);

// The simple writers and readers of the current coverage (COVCRE, COVOPN).
void PUTLIN(const int32_t& id, const int32_t& n, std::span<const double> xy);
void PUTPNT(const int32_t& id, std::span<const double, 2> pt);
// A label point whose box keeps the scale (box xmin) and the angle in degrees (box ymin).
void PUTLAB(const int32_t& id, const int32_t& poly, std::span<const double, 2> pt,
            const double& angle, const double& scale);
// Annotation in the blank subclass: id, characters, text, placement points (1 or 2 and more),
// colour (symbol), angle, height, size, level.
void PUTTXT(const int32_t& id, const int32_t& nchars, CText text, const int32_t& npts,
            std::span<const double> x, std::span<const double> y, const int32_t& symbol,
            const double& angle, const double& height, const double& size, const int32_t& level);
// Next arc of the open coverage: 0; -1 end; -2 no coverage open; -3 more points than the buffer.
void GETLIN(int32_t& id, int32_t& n, std::span<double> xy, int32_t& status);
// Next label point: 0; -1 end; -2 no coverage open.
void GETPNT(int32_t& id, std::span<double, 2> pt, int32_t& status);

// Densifies a curve through n control points (x-y pairs) with the given density parameter (the
// larger, the more points per span): status 0; -1 the output would exceed the capacity (raise the
// parameter); 1 improperly formed (fewer than two points or a zero-length span).
void SPLINE(const int32_t& n, std::span<const double> xy, const double& density,
            const int32_t& capacity, int32_t& nout, std::span<double> out, int32_t& status);
// Vertices of a circular arc from the start to the end angle (degrees, counter-clockwise) of the
// radius about the centre, about `spacing` apart, at most max: 0, or -1 on a bad argument.
void GENARC(const double& start, const double& end, const double& radius, const double& cx,
            const double& cy, const double& spacing, const int32_t& max, int32_t& n,
            std::span<double> xy, int32_t& status);

// Settings and state of the library (start-up, tests).
void gvfeatSet83(bool on);   // the base library's 8.3 switch: on gives the NEW names (default)
void RESETTABLO83();         // forgets the name format found in each TABLO directory
// Writes and closes every open file and table (TBLEND): false when a write failed in the run.
bool gvfeatCloseAll();
// True when a write or close of a feature file or table failed in this run (each failure was
// reported with the system's reason): the command must fail, though COVCLS and TBLCLS return
// no status.
bool gvfeatFailed();
// The end status of the command (1 normal, 2 error, 3 fatal), for the end handler to give before
// FEATEND. FEATEND writes what is still open after a normal end; after an error end it drops it,
// so a failed command leaves no feature file or table with only part of its features.
void gvfeatEndStatus(int32_t status);
// What FEATEND does with the files and tables still open; false when a write of the run failed.
bool gvfeatEnd();
void gvfeatReset();          // drops every open file without writing (start-up and tests)

// The coverage directory that a name resolves to (the directory as it exists, else the name with
// its last component lower-cased), and the path of a coverage file by base name ("arc", "lab").
std::string gvCoverageDir(std::string_view name);
std::string gvCoverageFile(const std::string& covdir, std::string_view base);
// The subclass file of a coverage: "roads.pat" (NEW) or "roadspat" (PRE-7.0).
std::string gvSubclassFile(const std::string& covdir, std::string_view sub, std::string_view ext);
