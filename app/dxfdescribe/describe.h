// dxfdescribe: per layer, the counts of the entity kinds in a drawing's ENTITIES section, the
// longest text, and the colour and line type of the drawing's layer table, with totals.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/gvbase/field.h"

// One layer of the report.
struct DscLayer {
  Chars<31> name;
  std::array<int32_t, 6> counts{};  // ARCS, POINTS, TEXT, ATTRIB, ATTDEF, INSERT
  int32_t len = 0;
  int32_t color = 0;
  Chars<10> ltype;
  bool hasText = false;
};
// The layer list in report order (at most 999).
struct DscLayers {
  static constexpr int32_t kMax = 999;
  std::vector<DscLayer> list;
  void reset() { list.clear(); }
};
extern DscLayers DSCLST;

// Reads the drawing and prints the report.
void DXFDSC(CText file);
// The entity record's layer in the list (appended when new); 999 once the list is full.
void DSCLYR(int32_t& number);
// Moves the layer to the end of the list; number becomes its new place.
void DSCMOV(int32_t& number);
