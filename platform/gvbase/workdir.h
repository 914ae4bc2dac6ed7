// The current directory as a name service: the directory a name without one refers to.
#pragma once
#include "platform/gvbase/field.h"

// The current directory, lower-case letters kept as they are, into the field.
void ECWD(Text dir);
