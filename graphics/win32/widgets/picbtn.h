// Form controls that need more than a plain control: picture buttons (owner-drawn buttons whose
// face shows a bitmap), sliders (a horizontal scroll bar with a value scale and two range labels)
// and icon cells (a picture painted on the dialog in a control's place). Each kind keeps one
// record per control in its registry list until its dialog is removed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// Registry lists and record markers.
inline constexpr int16_t kSliderList = 2, kIconCellList = 4, kPictureButtonList = 9;
inline constexpr int16_t kSliderMarker = 89, kIconCellMarker = 92, kPictureButtonMarker = 97;

// ---- picture buttons (picbtn.cpp) ----
struct PictureButton {
  int16_t number;
  int32_t dialog;
  HBITMAP bitmap;  // owned by the record
  HWND dialogWindow;
  HWND button;
  RECT face;       // the button's client rectangle
  RECT image;      // where the bitmap is drawn when raised
  int32_t pressed; // 0 raised, 1 pressed
  int16_t marker;  // 97
};

// Source 0: a .bmp file stretched into the face inset by 3; source 1: a bitmap text file, the
// button sized to the image plus 6 each way. The loader's status when the picture fails.
Status16 picBtnCreate(int32_t dialog, int16_t number, const char* path, int16_t source);
// Paints the button (WM_DRAWITEM); toggle 1 inverts the pressed state first. The DC is not used.
Status16 picBtnDraw(HWND button, HDC dc, int32_t enabled, int32_t focused, int32_t toggle);
// Draws the focus rectangle by inversion (twice removes it).
Status16 picBtnDrawFocus(HWND button, HDC dc);
Status16 picBtnFreeDialog(int32_t dialog);
Status16 picBtnFind(int32_t dialog, int16_t number, PictureButton*& record);
Status16 picBtnFindByWindow(HWND button, PictureButton*& record);
Status16 picBtnRemove(int32_t dialog, int16_t number);

// ---- sliders (slider.cpp) ----
struct Slider {
  int16_t number;
  int32_t dialog;
  HWND bar;
  int32_t integer;              // 1 integer slider, 0 real
  float initial, minimum, maximum, step;  // real sliders; 0 for integer ones
  int32_t position, minPosition, maxPosition, positionStep;
  int16_t minLabel, maxLabel;   // 0 until laid out
  int16_t marker;               // 89
};

// Records a slider over the control's horizontal scroll bar and sets its range and position;
// 999 without memory, 0 when the control does not exist.
Status16 sliderCreate(int32_t dialog, int16_t number, int32_t integer, float minimum, float maximum, float step,
                      float initial);
// WM_HSCROLL of a slider's bar: moves it by the code and posts the slider's number to the dialog.
Status16 sliderScroll(HWND bar, int16_t code, int16_t position);
// Creates the range labels and places labels and bar on one character row.
Status16 sliderLayoutWithLabels(int32_t dialog, int16_t minLabel, int16_t maxLabel, int16_t number, int32_t row,
                                int32_t column, int32_t length);
// Moves an enabled slider to the value; a disabled one keeps its position.
Status16 sliderSetValue(int32_t dialog, int16_t number, float value);
Status16 sliderGetValue(int32_t dialog, int16_t number, float& value);
// "%d" for integer sliders, "%.3f" for real ones.
Status16 sliderGetText(int32_t dialog, int16_t number, char* text, size_t size);
Status16 sliderFreeDialog(int32_t dialog);
// 1 when the number is a slider's or one of its labels'; 0 otherwise, also without sliders.
Status16 sliderOwnsNumber(int16_t number);
// 1 when the number is a slider's minimum label; 0 otherwise, also without sliders.
Status16 sliderIsMinLabel(int16_t number);
Status16 sliderFind(int32_t dialog, int16_t number, Slider*& record);
Status16 sliderFindByWindow(HWND bar, Slider*& record);
// The scale: position of a value, value of a position.
int32_t sliderPositionOf(const Slider& s, float value);
float sliderValueOf(const Slider& s, int32_t position);

// ---- icon cells (iconctrl.cpp) ----
inline constexpr int32_t kCellIcon = 0, kCellBitmap = 1, kCellBitmapText = 2;

struct IconCell {
  int32_t kind;     // 0 icon file, 1 .bmp file, 2 bitmap text file
  int16_t number;
  int32_t dialog;
  HICON icon;
  HBITMAP bitmap;
  HWND dialogWindow;
  char* source;     // owned copy of the file name; null: no picture
  RECT rect;        // in the dialog's client pixels
  int16_t marker;   // 92
};

Status16 iconCellCreateIcon(int32_t dialog, int16_t number, const char* path, int32_t left, int32_t top,
                            int32_t right, int32_t bottom);
Status16 iconCellCreateBitmap(int32_t dialog, int16_t number, const char* path, int32_t left, int32_t top,
                              int32_t right, int32_t bottom);
Status16 iconCellCreateBitmapText(int32_t dialog, int16_t number, const char* path, int32_t left, int32_t top,
                                  int32_t right, int32_t bottom);
// Erases the old picture, takes the new source (null or empty: none) and shows it.
Status16 iconCellSetSource(int32_t dialog, int16_t number, const char* path);
Status16 iconCellPaintAll(HWND dialogWindow);
// Paints the cell's loaded picture into its control (the control's own surface covers the
// dialog where the picture lies): 1, or 0 when the control has no cell with a picture.
Status16 iconCellPaintControl(int32_t dialog, int16_t number, HDC controlDc);
Status16 iconCellFollowControl(int32_t dialog, int16_t number);
Status16 iconCellExists(int32_t dialog, int16_t number, int32_t& flag);
Status16 iconCellFreeDialog(int32_t dialog);
// Paints the cell's place in the button face: choice 1 the control's rectangle, 0 the recorded one.
Status16 iconCellErase(IconCell& cell, int32_t choice);
Status16 iconCellFind(int32_t dialog, int16_t number, IconCell*& cell);
