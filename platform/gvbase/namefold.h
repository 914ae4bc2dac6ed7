// Folding of a data-set name field into the form in which the environment compares names:
// the name's own (last) component lower-cased; the directories keep their case, as the file
// system tells them apart.
#pragma once
#include "platform/gvbase/field.h"

void CHRFLW(Text field);
