// dlgconvert: between a coverage and a DLG file (optional format written; optional and standard
// read). The line interpreter of this command reads only from the file RDLOPN opened.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// ---- Line reader and vocabulary ----
// Start-up of the command's line interpreter: the vocabulary as vocabularies 1 and 2, DLGRDL as
// the line source and DUMCMS in place of the central-meridian setter.
void DLGVOC();
// Opens the file for the line reader, keeping the end text (80 characters): 0, or -1.
void RDLOPN(CText name, CText endText, int32_t& status);
// The next record of the open file; at its end the end text. Status 0, or 1 on a read error.
void DLGRDL(Text line, int32_t& status);
// Closes the line reader's file.
void RDLCLS();
// Forgets the token the parsers hold pending.
void DLGFLC();
// Makes the text (its first `length` characters) the current line, scanned next from its start.
void LINPUT(CText text, int32_t length);
// Stands where other commands set the central meridian: keeps nothing.
void DUMCMS(const double& value);

// ---- Header information and projection check ----
// Control points SW, NW, NE, SE: latitude, longitude, x, y each.
using DlgControlPoints = std::array<std::array<double, 4>, 4>;

// The header values a DLG file carries, with their defaults.
struct DlgHeaderInfo {
  Chars<50> text;
  Chars<40> mapName;
  Chars<20> category;
  Chars<10> sourceDate;
  Chars<1> qualifier;
  double resolution = 1.0;
  int32_t scale = 0;
  DlgControlPoints control{};
  Chars<3> section;
  Chars<4> largestContour, largestBathy, smallestContour, smallestBathy;
  int32_t hdatum = 0, vdatum = 0;
  double centerLat = 0, centerLon = 0;
};
// Reads the header information file into the values whose keywords occur: 0; -1 cannot be
// opened; -2 after an entry error (its message and "Error in Line: ...").
void RDHIF(CText file, DlgHeaderInfo& info, int32_t& status);
// An angle of the current line, decimal degrees or degrees minutes seconds, packed DDDMMSS.ss.
void DMSPRS(double& angle, int32_t& status);
// The coverage's projection in DLG terms: 0, or -1 when the file cannot be opened or no input
// projection was read.
void PRJVAL(CText file, int32_t& refsys, int32_t& zone, int32_t& units, std::span<double> params,
            double& xshift, double& yshift, int32_t& hdatum, int32_t& status);

// ---- Coverage to DLG ----
struct DlgOutputTransform {
  double scale = 1, xoff = 0, yoff = 0;
};
// Packed DDDMMSS.ss to the DLG's DDDMMMSSS.ss; `in` is left holding its absolute value.
void DMSPAK(double& in, double& out);
// flag 1 when all sixteen control-point values are 0.
void CTLZER(const DlgControlPoints& cp, int32_t& flag);
// Composes and writes header records 1 to 10 and the control points: 0; -1 no box (nothing
// written); -2 the header information file failed (its messages given); -3 a value does not
// fit its field (nothing written; dlgTooWide names it).
void DLGHDR(CText cover, CText pointCover, CText prjFile, CText hifFile, int32_t scaleFlag,
            int32_t categories, double& xshift, double& yshift, int32_t unit,
            DlgOutputTransform& xf, std::array<double, 4>& box, Text category, int32_t& status);
// Action 1: writes the DLG file of the coverage (and the point coverage's points); a failure
// removes the file and ends the command.
void COVDLG(CText cover, CText pointCover, double& xshift, double& yshift, CText prjFile,
            CText hifFile, int32_t scaleFlag, CText dlgFile, int32_t& status);

// ---- Node tables ----
// Creates the empty tables.
void NATINT();
// kind 1 number of nodes, 2 highest node number; other kinds end the command.
int32_t NATVAL(int32_t kind);
// Enters an arc between two nodes: 0; -1 arc number not positive; -2 node number not positive.
void NATADD(int32_t arc, int32_t from, int32_t to, int32_t& status);
void NATDEL();
// The tables from the coverage's arcs and the point coverage's points (as degenerate lines):
// 0; -1 the point coverage's labels do not open; -2 an arc or point refused.
void NATBLD(CText cover, CText pointCover, int32_t option, int32_t& status);
// The signed line list of a node, as the N record carries it.
std::vector<int32_t> dlgNodeList(int32_t node);
// Writes the N records: 0, or -1 for a line number that does not fit its field (no message).
void DLGNOD(int32_t unit, CText cover, const DlgOutputTransform& xf, double xshift,
            double yshift, int32_t& status);
// The point order: entry r the label number of rank r (empty when no order file was read).
const std::vector<int32_t>& dlgPointOrder();

// ---- Areas, lines and their attribute pairs ----
// Writes the A records of the coverage's polygons (the box is the shifted coverage box).
void DLGARE(CText cover, int32_t unit, const DlgOutputTransform& xf, double xshift, double yshift,
            const std::array<double, 4>& box, int32_t& status);
// Writes the L records of the arcs and of the point coverage's points.
void DLGLIN(CText cover, CText pointCover, int32_t unit, const DlgOutputTransform& xf,
            double xshift, double yshift, int32_t& status);

// ---- DLG to coverage ----
// Action 2: reads one category of the DLG file into the coverage (and the point and node
// coverages when named).
void DLGCOV(int32_t format, CText dlgFile, CText cover, CText pointCover, CText nodeCover,
            int32_t areaOption, double xshift, double yshift, CText category);

// Back to the start-up state (tests).
void dlgReset();
