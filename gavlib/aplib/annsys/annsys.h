// Annotation output: one annotation subclass of a coverage open at a time, a current level,
// and one annotation written per call through the feature library. Level 0 or a closed
// subclass makes every write a no-op.
#pragma once
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// The annotation state of the command.
struct AnnState {
  int32_t handle;  // annotation subclass (0 none open)
  int32_t table;   // its attribute table (0 none open)
  int32_t level;   // current level; 0 suppresses writing
  Chars<128> cover;
  Chars<128> subclass;
  void reset();
};
extern AnnState anncmn;

// Nothing open, level 1, names blank (start-up of both IGDS commands).
void ANNINI();
// Opens the subclass of the coverage for update, or creates it. Status 0; -2 the coverage
// does not exist; -1 the subclass could neither be opened nor created.
void ANNCOV(CText cover, CText subclass, int32_t& status);
// Sets the current level.
void ANNLEV(int32_t level);
// Closes the subclass and its attribute table.
void ANNEND();
// Writes one annotation of count characters of the text at the point: one placement point
// when the angle (degrees) is 0, else two along the angle, count x height apart.
void ANNWRT(int32_t id, int32_t count, CText text, int32_t textlen, std::span<const double, 2> point,
            int32_t symbol, double angle, double height, float size, int32_t position);
