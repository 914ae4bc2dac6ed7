// The data-set log of an operation: STALOG marks its start, ENDLOG appends one record to the
// log file of the data set ("log" in its directory) when the operation ended well.
#pragma once
#include "platform/gvbase/field.h"

void STALOG(CText operation);
// A data set "#" or one that is no directory keeps no log.
void ENDLOG(CText dataset, CText operation);
