// The parent key is read from the environment each time: tests set and clear it.
#include "platform/gvbase/toplevel.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

const char* gvDbParentKey() {
  const char* v = std::getenv("GAV_DB_PARENT_KEY");
  if (!v || !*v || std::strlen(v) > 15) return "";
  for (const char* p = v; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return "";
  return v;
}

bool bAm_I_Zedo() { return *gvDbParentKey() == '\0'; }
