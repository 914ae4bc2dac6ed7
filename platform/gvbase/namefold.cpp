// Name folding over the same rule as the data sets' directories (gvLowerName).
#include "platform/gvbase/namefold.h"

#include "platform/gvbase/files.h"

void CHRFLW(Text field) { Field::set(field, gvLowerName(Field::view(field))); }
