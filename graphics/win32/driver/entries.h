// The upper-case graphics interface: drawing state and drawing on the canvases. Every entry takes
// its arguments by reference and runs one driver routine; a colour comes as a ColourSpec of three
// words (index, M, K in the high halves; C, Y, spare in the low ones) that the entry swaps to read
// and swaps back, so the caller's words are unchanged. Results are the driver routine's status.
#pragma once
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

using ColourWords = std::span<int32_t, 3>;

// ---- transforms ----
// Page matrix and its inverse, each 2 rows x 3 columns stored column by column.
void IGLTRANS(std::span<const float, 6> page, std::span<const float, 6> inverse);
// The map matrix and its inverse, six doubles each, row by row.
void MAPTRANS(std::span<const double, 12> matrices);

// ---- drawing (points in window pixels, y upwards, unless said) ----
int32_t DRAWLINE(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
// n (x, y) pairs in the canvas's units; above 510 an assertion is reported and all are drawn.
int32_t DRAWLINES(int32_t& n, std::span<const float> pairs);
// n pairs; above 5010 an assertion is reported and all are filled.
int32_t FILLPOLYGON(int32_t& n, std::span<const float> pairs);
// Filled with the tile pattern: transparent (mode 2) after a negative pattern number.
int32_t TILEPOLYGON(int32_t& n, std::span<const float> pairs);
int32_t DRAWBOX(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t DRAWDOT(int32_t& x, int32_t& y, int32_t& size, ColourWords colour);
int32_t CLEARVIEW();
// rows x columns words of a 1-bit raster, the colour read in memory order; 1.
int32_t rasdsp(const uint16_t* words, int32_t width, int32_t height, ColourWords colour, int32_t x, int32_t y);

// ---- drawing state ----
int32_t SETLINECOLOR(ColourWords colour);
// Also remembered as the fill pixel that RESETFILLPIXEL puts back.
int32_t SETFILLCOLOR(ColourWords colour);
int32_t SETFILLPIXEL(uint32_t value);
int32_t RESETFILLPIXEL();
// The fill colour of the colour index in the low 16 bits of n.
int32_t SETFILLPAT(int32_t& n);
int32_t WINDOWWAIT(int32_t flag);
// Width 0 draws one pixel wide.
int32_t SETLINEWIDTH(int32_t& width);
// 1 round, 2 square, anything else flat (512); only while the geometric pen setting is on.
int32_t SETGVLINECAP(int32_t& kind);
// 1 round, 2 bevel, anything else mitre (8192).
int32_t SETGVLINEJOIN(int32_t& kind);
int32_t DRAGMODE(int32_t& flag);
int32_t GETDRAGMODE(int32_t& flag);
void PANMODE(int32_t& ignored);
int32_t DRAWBATCHING(int32_t& flag);
void GETBWID(double& width, int32_t& status);
int32_t SETBRUSHCOLOR(ColourWords colour);
int32_t GETDYNPAN(int32_t& flag);
int32_t SETCLIPEDGE(int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2);
int32_t RASINI(int32_t& ignored);
// Nonzero mode: inverting drawing; mode 2 also sets the line width.
int32_t setxorline(int32_t mode, int32_t width);
// Colour B is the tile zero colour, colour A the tile one colour of every canvas.
int32_t SETTILEFILLLCOLOR(ColourWords colourA, ColourWords colourB);
// A CMYK colour into the colour table and palette entry index (nothing without a palette).
int32_t RESETCMAP(int32_t& index, ColourWords colour);

// ---- tile patterns ----
// Makes pattern |number| (less 10000 above 10000) of the pattern table, at rows x columns (both
// 0: its own size), the tile pattern of every canvas; a negative number tiles transparently.
// The same three values again do nothing until GRACONTEXTRESET. 0, or patGetBits's status,
// which leaves the tile pattern and the remembered values unchanged.
int32_t SETTILEPAT(int32_t& number, int32_t& rows, int32_t& columns);
// The next SETTILEPAT builds its pattern again.
void GRACONTEXTRESET();
// 1 when the last tile pattern tiles transparently.
int32_t grTileMode();
void grSetTileMode(int32_t mode);

// ---- saved areas and queries (lower level) ----
int32_t grSaveArea(double x1, double y1, double x2, double y2, int16_t& width, int16_t& height);
int32_t grRestoreArea(double x, double y);
int32_t grAreaPosition(double x, double y, int16_t& px, int16_t& py, int16_t& right, int16_t& bottom);
// 0 for a black canvas colour, 0xFFFFFF for white.
int32_t grBackgroundColour();

// ---- base call-back 75 ----
// The last button code of the canvases as a digit character, taken and cleared; 1, or 0 with
// the outputs untouched when there was none.
int32_t GetXKeyStroke(char* key, int32_t* second);

// ---- the recording channel: drawing handed to the capture module instead of the canvas ----
void grCaptureEnable(int32_t on);
void grCaptureAttributesPending();
void grCaptureSetScale(int32_t first, int32_t second);
// Where the commands go: an answer of 0 switches the channel off. The default hands them to the
// capture module of the map display and answers 1.
using CaptureSink = int32_t (*)(int32_t command, std::span<const int32_t> operands);
void grCaptureSetSink(CaptureSink sink);

// The entries' state back to its start (tests): tile cache and mode, recording channel.
void grEntriesReset();

// ---- window, position and query entries (ids: 9999 is the current graphics window) ----
// Window kinds and units codes between callers and the driver: kind 1 ordinary (0), 2 scrolled
// (1), 9 hidden; units 1 page (0), 2 map (1); other codes pass unchanged.
int32_t grKindFromUser(int32_t kind);
int32_t grKindToUser(int32_t kind);
int32_t grUnitsFromUser(int32_t units);
// The show flag of new graphics windows (1 shows).
void set_visible_display(int32_t value);
int32_t grVisibleDisplay();
// Makes the id the current graphics window; no canvas is selected.
void grSelectWindow(int32_t id);
void GVWINSTATS(int32_t& first, int32_t& second);
void SELECTCANVAS(int32_t& id, int32_t& status);
// The height in page units becomes the canvas window's height; then the canvas is selected.
void SETWINDOWHEIGHT(int32_t& id, float& height);
void SETCANVASHEIGHT(int32_t& id, float& height);
void REDRAWCANVAS(int32_t& id);
using CanvasHook = void (*)(int32_t& externalId);
void SETCALLBACK(int32_t& id, int32_t& ignored, CanvasHook hook, int32_t& status);
// Every canvas of the kind takes the units.
void WINDOWUNITS(int32_t& kind, int32_t& units);
// The id of the canvas whose frame has exactly the title (9999 for the current graphics window),
// -1 when none has; the lookup's status.
int32_t GETFRAME4LABEL(CText title, int32_t& ignored, int32_t& id);
// The canvas window's handle as "0x%x"; the lookup's status.
int32_t GETXWINID(int32_t& id, Text text);
void GETTITLEBAR(int32_t& height);
void GETBORDERWIDTH(int32_t& width);
void GETGFAC(float& factor);
// The smaller of the canvas window's client width and height.
int32_t GETZRAST(int32_t& id, float& size);
// The current drawing canvas's id, also the result (the lookup's status without one).
int32_t GEVTHN(int32_t& id);
void SCROLLFIRSTDRAW(int32_t& id);
// Overlays of the current graphics window, points in the canvas's units.
void WINDOWBEGIN(double& x, double& y);
void WINDOWDONE();
void WINDOWCIRCLE();
void WINDOWBOXES();
void WINDOWLINES();
void WINDOWPOLY(double& x1, double& y1, double& x2, double& y2);
void WINDOWPARA(double& x1, double& y1, double& x2, double& y2);
void WINDOWRATIO(double& x, double& y, double& ratio);
void CURSORCIRCLE(int32_t& flag, double& radius);
void WINDOWLINE(double& x1, double& y1, double& x2, double& y2);
void SETSYMBOLBOX(int32_t& show, int32_t& id, float& x1, float& y1, float& x2, float& y2);
// Kinds 1 to 8 give the cursor modes 1 5 2 6 7 13 3 4, any other 0; the inverted lines go.
void WINDOWCURSOR(int32_t& kind);
void TRACKAE(int32_t& flag);
void DRAGAE();
void PANAE();
void SETBRUSH();
void DISPLAYSYNC();
// The feedback positions of a digitizer: the crosshair shown at (x, y), moved, and removed.
void STARTPOSITION(double& x, double& y);
void UPDATEPOSITION(double& x, double& y);
void ENDPOSITION();
// The overlay kinds on, anchored again at the last anchored position of the current window.
void grStartFeedback(int32_t mask);
// The visible-display flag back to 1 (tests).
void grWindowEntriesReset();

// ---- window entries over the graphics frames ----
// The first graphics window of GVWININIT with a nonzero flag: the map display's size and place
// (size type flag when it gives none, the top left corner when unplaced), titled with the
// program's name, without &Quit or Close; it becomes the current graphics window. Status 0;
// with a current graphics window already nothing happens and the status is left alone.
void grOpenFirstWindow(int32_t flag, int32_t& status);
// Nonzero flag: no current graphics window, and every frame is destroyed.
void grCloseWindows(int32_t flag);
// Opens a graphics frame (kind 9: hidden, as CREATEPIXMAP); the new id (not translated).
void CREATECANVAS(CText title, int32_t& ignored, std::span<int32_t, 7> placement, std::span<int32_t, 3> size,
                  int32_t& kind, int32_t& units, CanvasHook hook, int32_t& id, int32_t& status);
// A hidden frame titled "View N".
void CREATEPIXMAP(CText title, int32_t& ignored, std::span<int32_t, 7> placement, std::span<int32_t, 3> size,
                  int32_t& kind, int32_t& units, CanvasHook hook, int32_t& id, int32_t& status);
// -1 for the current graphics window (kept), -2 for an id no frame has, -3 when the frame
// cannot be destroyed, else 0.
void DESTROYCANVAS(int32_t& id, int32_t& status);
// The frame's title, cut to the caller's field; the lookup's status.
int32_t GETWINLABEL(int32_t& id, Text title);
// Outer size and screen position of the frame window; the lookup's status.
int32_t GETWINSIZE(int32_t& id, int32_t& width, int32_t& height);
int32_t GETWINPOS(int32_t& id, int32_t& x, int32_t& y);
// The Pan/Zoom popup, or its commands, of every frame of the kind enabled or greyed.
void DISABLEZOOM(int32_t& kind, int32_t& flag);
void ZOOMMENU(int32_t& kind, int32_t& flag);
// Waits for one pick with the crosshair on: its code (also the result), window position in
// pixels (y upwards) and window id.
int32_t GETPICKLOCATION(int32_t& code, float& x, float& y, int32_t& window);
// In brush mode: collects up to maximum brushed points until the event; else only the mode.
int32_t DOBRUSH(int32_t& maximum, int32_t& count, double* xs, double* ys, int32_t& code);
void FLUSHPOINTSBUFFER();
// Behind base call-back 66: handles every pending window message; 1.
int32_t grTimerPump();

// ---- display lists (displist.h): the upper-case forms, arguments by reference ----
// Names and subclasses come as blank-padded fields; the listings go into the caller's field,
// entry after entry as far as it holds them, padded with blanks.
int32_t INITTRAVERSEFEATURES(int32_t& window, std::span<const double, 4> extent, int32_t& ignored, int32_t& clear);
void DLMARKWINDOWSDIRTY();
void DLINITWINDOWFLAGS();
void DLLISTLAYERS(Text text);
void DLLISTVISIBLELAYERS(Text text);
void DLPRINTLAYERS();
void DLPRINTVISIBLELAYERS();
void DLSETALLLAYERSSTATE(int32_t& state);
void DLSETLAYERSTATE(int32_t& id, int32_t& state, int32_t& status);
void DLLAYEREXISTS(int32_t& id, int32_t& status);
void DLDRAWCOVERAGE(CText name, int32_t& ignored1, int32_t& cls, CText subclass, int32_t& ignored2, int32_t& feature);
int32_t DLSETRESOLUTION(int32_t& percentage);
int32_t DLGETRESOLUTION(int32_t& percentage);
void DLSELECTALL();
void DLSELECTALLINCOVERAGE(CText name, int32_t& ignored1, int32_t& cls, CText subclass, int32_t& ignored2);
void DLAPPLYSELECTIONS();
void DLAPPLYCOVERAGESELECTION(CText name, int32_t& ignored1, int32_t& cls, CText subclass, int32_t& ignored2);
