#include "platform/gvbase/i18n.h"

#include "platform/gvbase/codepage.h"

void I18NDOM(const int32_t&) {}
void I18NSUB(Text, int32_t&) {}
int32_t EUCCHK() { return ceucchk(); }
