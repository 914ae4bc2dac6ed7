// The base library's show list of choice texts. The choice texts of this system live in the
// interpreter's list buffer, so the show list never holds anything of its own.
#pragma once

// Releases the show list after an interaction: nothing is held here, so nothing is freed.
void SHWFRE();
