// IGDS element types and the fixed places in an element, named once for the reader and the writer.
// Types are the 7-bit codes of word 1 bits 14..8; words are numbered from 1 as in the file.
#pragma once
#include <cstdint>

// Element types.
constexpr int32_t kIgdsEndOfDesign = -1;        // the end word (all ones) as the reader reports it
constexpr int32_t kIgdsCellLibraryHeader = 1;
constexpr int32_t kIgdsCellHeader = 2;
constexpr int32_t kIgdsLine = 3;
constexpr int32_t kIgdsLineString = 4;
constexpr int32_t kIgdsGroupData = 5;
constexpr int32_t kIgdsShape = 6;
constexpr int32_t kIgdsTextNode = 7;
constexpr int32_t kIgdsDigitizerSetup = 8;
constexpr int32_t kIgdsDesignHeader = 9;        // the type control block
constexpr int32_t kIgdsLevelSymbology = 10;
constexpr int32_t kIgdsCurve = 11;
constexpr int32_t kIgdsComplexChain = 12;
constexpr int32_t kIgdsConic = 13;
constexpr int32_t kIgdsComplexShape = 14;
constexpr int32_t kIgdsEllipse = 15;
constexpr int32_t kIgdsArc = 16;
constexpr int32_t kIgdsText = 17;
constexpr int32_t kIgdsSurfaceHeader = 18;
constexpr int32_t kIgdsSolidHeader = 19;
constexpr int32_t kIgdsBsplinePole = 21;
constexpr int32_t kIgdsPointString = 22;
constexpr int32_t kIgdsCone = 23;
constexpr int32_t kIgdsBsplineSurfaceHeader = 24;
constexpr int32_t kIgdsBsplineSurfaceBoundary = 25;
constexpr int32_t kIgdsBsplineKnot = 26;
constexpr int32_t kIgdsBsplineCurveHeader = 27;
constexpr int32_t kIgdsBsplineWeightFactor = 28;
constexpr int32_t kIgdsApplication = 66;
constexpr int32_t kIgdsRasterHeader = 87;
constexpr int32_t kIgdsRasterComponent = 88;
constexpr int32_t kIgdsMaxType = 127;
// Not an IGDS type: a complex chain (written as type 12) whose components are curves.
constexpr int32_t kIgdsComplexCurve = 20;

// The end-of-design word that ends the file (and every pass over it).
constexpr uint16_t kIgdsEndWord = 0xFFFF;

// Element length: the longest element, and the valid words to follow (word 2).
constexpr int32_t kIgdsMaxWords = 768;
constexpr int32_t kIgdsMinFollow = 12;
constexpr int32_t kIgdsMaxFollow = 766;

// Words of the element header shared by every graphic element.
constexpr int32_t kIgdsGroupWord = 15;        // graphic group
constexpr int32_t kIgdsAttrIndexWord = 16;    // words from word 17 to the attribute area
constexpr int32_t kIgdsPropertiesWord = 17;   // properties bits 15..4, class in bits 3..0
constexpr int32_t kIgdsSymbologyWord = 18;    // colour 15..8, weight 7..3, style 2..0
// Line strings, shapes and curves: the vertex count, then the vertices.
constexpr int32_t kIgdsVertexCountWord = 19;
constexpr int32_t kIgdsVerticesWord = 20;

// The word at which a complex header's count of words in description stands (the complex element
// ends at its first word + this + the count; one word more for the 32-bit counts of types 27, 87).
constexpr int32_t kIgdsComplexCountWord = 19;
// Words 20-21 of a cell header: the cell name in Radix-50.
constexpr int32_t kIgdsCellNameWord = 20;
// The word of a text element holding its character count (low byte); the characters follow.
constexpr int32_t kIgdsTextCountWord2d = 30;
constexpr int32_t kIgdsTextCountWord3d = 38;

// Byte offsets in the design file header (type 9).
constexpr int32_t kIgdsHeaderMasterPerDesignByte = 1108;  // 32-bit: master units per design unit
constexpr int32_t kIgdsHeaderSubPerMasterByte = 1112;     // 32-bit: sub-units per master unit
constexpr int32_t kIgdsHeaderUorPerSubByte = 1116;        // 32-bit: UORs per sub-unit
constexpr int32_t kIgdsHeaderMasterNameByte = 1120;       // two characters: master unit name
constexpr int32_t kIgdsHeaderSubNameByte = 1122;          // two characters: sub-unit name
constexpr int32_t kIgdsHeaderTextSizeByte = 1172;         // two 32-bit values: text height, width
constexpr int32_t kIgdsHeaderJustificationByte = 1184;    // low 7 bits: text node justification
constexpr int32_t kIgdsHeaderFontByte = 1186;             // bits 14..8: active font
constexpr int32_t kIgdsHeaderNextGroupByte = 1188;       // next graphic group number
constexpr int32_t kIgdsHeaderDimensionByte = 1214;        // bit 6 set: three-dimensional
constexpr int32_t kIgdsHeaderOriginByte = 1240;           // three VAX doubles: global origin x, y, z
constexpr int32_t kIgdsHeaderNextTextNodeByte = 1286;     // next text node number
