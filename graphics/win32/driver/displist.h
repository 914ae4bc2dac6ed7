// Display lists: the driver's view of a map display. An ordered list of layers, each showing
// one feature class of its coverages; each coverage holds a feature tree per map window, made by
// the feature-capture module. This module holds the layer operations, the selections that decide
// which features of a tree are shown, the dirty flags of the map windows and the units; dldraw
// draws the trees. The capture module and the map display are reached through one table of
// routines (DlServices) so that tests can stand in for them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

inline constexpr size_t kDlNameLength = 129;
// Feature classes by number; 0, 5 and 7 to 10 have no name.
inline constexpr int32_t kDlPoint = 1, kDlArc = 2, kDlPoly = 3, kDlNode = 4, kDlAnno = 6, kDlRegion = 11;

struct DisplayItem {
  int32_t first;  // not read
  int32_t size;
  int32_t enabled;
  int32_t anchorKind;  // 0 display-list units, 1 and 2 anchored at the box
  int32_t ymin, xmin, ymax, xmax;
  const int32_t* commands;
  int32_t commandWords;  // words of the stream; reading never goes past them
};

struct TreeNode {
  DisplayItem* item;
  int32_t side;  // 1: the left child of its parent
  TreeNode* parent;
  TreeNode* left;
  TreeNode* right;
};

struct MapWindowTree {
  int32_t words[4];
  TreeNode* root;
};

struct FeatureTree {
  int32_t windows;
  MapWindowTree* perWindow;
};

struct DisplayCoverage {
  char name[kDlNameLength];
  char subclass[kDlNameLength];
  FeatureTree* tree;
  DisplayCoverage* next;
};

struct DisplayLayer {
  int32_t id;
  char name[kDlNameLength];
  char subclass[kDlNameLength];
  int32_t featureClass;
  int32_t selectionClass;
  int32_t state;  // 0 off, 1 on
  DisplayCoverage* coverages;
  DisplayLayer* next;
};

// What the display list asks of the capture module and the map display.
struct DlServices {
  void (*setAllSelections)(FeatureTree* tree, int32_t on);
  void (*selectFeature)(FeatureTree* tree, int32_t id);
  void (*windowQuery)(FeatureTree* tree, int32_t window, const int32_t box[4]);
  FeatureTree* (*createSingleFeatureTree)(FeatureTree* tree, int32_t feature);
  void (*freeFeatureTree)(FeatureTree* tree);
  void (*errorMessage)(const char* text);
  // The selection set: counts, then the ids one after another until 0.
  void (*selectionCounts)(const char* coverage, int32_t cls, const char* subclass, int32_t& selected,
                          int32_t& total);
  int32_t (*nextSelected)();
  // The map display: a question, a window selection, and the extent of a map window.
  int32_t (*question)(int32_t n);
  int32_t (*selectWindow)(int32_t window);
  void (*transform)(int32_t value);
  void (*mapExtent)(int32_t window, double extent[4]);
};
// The absent modules' routines: nothing selected, no tree, every question answered 0.
const DlServices& dlDefaultServices();
void dlSetServices(const DlServices& services);
const DlServices& dlServices();

// Module state, shared with the drawing.
struct DlState {
  DisplayLayer* display = nullptr;
  double x0 = 0, y0 = 0;
  double scale = 0;
  int32_t resolution = 100;
  int16_t* dirty = nullptr;
  int32_t dirtyCount = 0;
};
DlState& dlState();
void dlResetState();

void dlSetDisplay(DisplayLayer* display);
void dlSetExtent(double x0, double y0, double x1, double y1);
void dlSetScale(double s);
int32_t dlSetResolution(int32_t percentage);
int32_t dlGetResolution(int32_t& percentage);
// The layers one entry after another into the text (NUL-terminated, at most size - 1
// characters); an entry that does not fit is cut there and the listing stops.
void dlListLayers(char* text, size_t size);
void dlListVisibleLayers(char* text, size_t size);
void dlPrintLayers();
void dlPrintVisibleLayers();
void dlSetAllLayersState(int32_t state);
void dlSetLayerState(int32_t id, int32_t state, int32_t& status);
void dlLayerExists(int32_t id, int32_t& status);
void dlSelectAll();
void dlSelectAllInCoverage(const char* name, int32_t ignored1, int32_t cls, const char* subclass, int32_t ignored2);
void dlApplySelections();
void dlApplyCoverageSelection(const char* name, int32_t ignored1, int32_t cls, const char* subclass,
                              int32_t ignored2);
void dlDrawCoverage(const char* name, int32_t ignored1, int32_t cls, const char* subclass, int32_t ignored2,
                    int32_t feature);
void dlInitWindowFlags();
void dlMarkWindowsDirty();
void dlQueryWindow(int32_t window, const double extent[4]);
// The class name of a feature class ("" for the unnamed ones).
const char* dlClassName(int32_t cls);

// ---- drawing (dldraw.cpp) ----
// Draws every visible layer's tree for the map window into the current canvas; extent
// {xmin, ymin, xmax, ymax} in world units. The status of the current canvas lookup, else 1.
Status16 InitTraverseFeatures(int32_t window, const double extent[4], int32_t ignored, int32_t clear);
void dlRedrawTree(TreeNode* root, int32_t cls, int32_t ignored);
// Walks the tree whose traversal the caller set (dlTraverseStart) and draws its items.
void dlDrawTree(float sigma, float g, float fx1, float fx2, float fy1, float fy2, float px1, float py2, float dyPix,
                int32_t cls);
void dlTraverseStart(TreeNode* root);
// The walk's next node (left subtree, node, right subtree; no stack) into visited (null at the
// end), and its item.
DisplayItem* dlNextItem(TreeNode** visited = nullptr);
// The size and segment thresholds of the level of detail for the class at S pixels a unit.
void dlThresholds(int32_t cls, float s, float& tsize, float& tseg);
