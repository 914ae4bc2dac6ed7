// The show list release: the list texts stay in the interpreter's list buffer.
#include "platform/gvbase/showlist.h"

void SHWFRE() {}
