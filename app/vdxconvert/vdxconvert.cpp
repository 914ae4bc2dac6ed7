// The direction word of vdxconvert.
#include "app/vdxconvert/vdxconvert.h"

// "VDX" only, as the word stands: "vdx" converts the other way.
bool vdxDirectionIsVdx(CText word) { return Field::equal(word, Field::of("VDX")); }
