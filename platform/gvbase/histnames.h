// History names: the name of a coverage's history counterpart is the coverage's own name with
// "_hst" after it (in its last path component), so that both lie side by side in one workspace.
#pragma once
#include <cstdint>

// Mode 0 makes the history name of the name in place (a history name stays as it is); mode 1
// turns a history name back into the coverage's name. size is the buffer's size: a name that
// would not fit is left as it is. 0, or -1 when nothing could be done.
int32_t hstnam(char* name, int32_t size, int32_t mode);
// 1 when the name is a history name, else 0.
int32_t qhstnam(const char* name);
