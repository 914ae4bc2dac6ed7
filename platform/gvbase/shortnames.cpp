/*
 * Answers the short-name query with a constant.
 */
#include "platform/gvbase/shortnames.h"

// The path is never read, so null also gives 0.
int32_t is83workspaceC(const char*) { return 0; }
