// The resource library. On this platform there is nothing to link; resources that the display
// layers load come from their own tables.
#pragma once

// Links the resource library at start-up.
void GV_DLL_LINK();
