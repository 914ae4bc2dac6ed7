// Feature-class texts of the base library ("ARC", "POLY", "ANNO.ROADS", "REGION.*") decoded to
// class codes, and the word matcher used on subclass names.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Decodes a class text into its code (1 points, 2 arcs, 3 polygons, 4 nodes, 5 tics,
// 6 annotation, 7 sections, 8 routes, 9 links, 11 regions; 0 unknown) and the subclass after
// the point. A subclassed class whose subclass holds "*" or "?" gives the negative code, the
// subclass then being the pattern.
void FC2COD(CText text, int32_t& code, Text subclass);
// Matches a name against a pattern with "*" and "?" (case folded): status 0 on a match, else 1.
void CHRMWD(CText pattern, CText name, int32_t& status);
