// Encoded menu files: until the interpreter's encoded-file routines are linked, a ".emf" file
// cannot be read and every other file is plain.
#include "zml/mnmenu/encoded.h"

#include <string>

void mnEncodedOpen(CText file, int32_t, int32_t, int32_t& version, int32_t& status) {
  std::string n(Field::view(file));
  version = 0;
  status = 0;
  if (n.size() >= 4 && n.compare(n.size() - 4, 4, ".emf") == 0) status = -3;
}

void mnEncodedDecode(int32_t, Text, int32_t&) {}
