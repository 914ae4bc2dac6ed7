// Whether this process owns the external-database servers of its run. A command started by
// gavexec owns them for its own run; a command started below another one that owns them is
// handed that process's key in GAV_DB_PARENT_KEY and forwards its connects there.
#pragma once

// True unless GAV_DB_PARENT_KEY holds a parent key (a decimal number).
bool bAm_I_Zedo();
// The parent key text of GAV_DB_PARENT_KEY, or empty when it names none.
const char* gvDbParentKey();
