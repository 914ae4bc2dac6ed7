// DROPFEATURES: removes a feature class, or every subclass of a subclassed class that matches a
// pattern ("region.*"), from a coverage, keeping geometry that other classes still use.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// geometry 1 also removes geometry and index files. Status 0, or -10 after a reported failure
// or when nothing matched.
void DROPFEATURES(CText cov, CText cls, const int32_t& geometry, int32_t& status);
