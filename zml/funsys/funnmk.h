// The name filter of directory listings.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// 1 when a directory entry's name is listed: every name is.
int32_t FUNNMK(CText name);
