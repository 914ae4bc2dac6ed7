// Upper-case entries of image identification: blank-padded fields in, status out. A name of
// 128 significant characters or more is refused before anything is looked at.
#include <string>

#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/text.h"

namespace {
// Turns name fields into strings, passes them to the image identification functions and writes the
// answers back into fields and status arguments. IMGIDN and IMGEXI measure the name with LENCHR
// and delegate to imgIdentifyF and IMGFMT. A name that is too long returns early there, so the
// blank path or UNKNOWN set beforehand remains.
constexpr int32_t kMaxName = 128;
}

void imgIdentifyF(CText name, int32_t length, Text path, int32_t& type, int32_t& status) {
  if (length >= kMaxName) {
    status = -1;
    return;
  }
  // The length is clamped between 0 and the field size, so a negative length gives an empty name
  // and first() stays in range.
  std::string n(Field::view(name.first(std::min<std::size_t>(name.size(), std::size_t(std::max(length, 0))))));
  std::string found;
  status = imgIdentifyName(n.c_str(), found, type) == 1 ? 0 : -1;
  Field::set(path, found);
}

void IMGIDN(int32_t& type, CText name, Text path, int32_t& status) {
  type = -1;
  Field::blank(path);
  status = 0;
  imgIdentifyF(name, LENCHR(name), path, type, status);
}

void IMGFMT(CText name, int32_t length, Text format, int32_t& exists, int32_t& status) {
  if (length >= kMaxName) {
    exists = -1;
    status = -1;
    return;
  }
  status = 0;
  std::string n(Field::view(name.first(std::min<std::size_t>(name.size(), std::size_t(std::max(length, 0))))));
  std::string f;
  // An unrecognised format is exists 0 with status 0; status -1 is kept for names that are too
  // long.
  exists = imgFormatName(n.c_str(), f) ? 1 : 0;
  Field::set(format, f);
}

void IMGEXI(CText name, Text format, int32_t& exists) {
  exists = 0;
  Field::set(format, "UNKNOWN");
  int32_t status = 0;
  IMGFMT(name, LENCHR(name), format, exists, status);
}

void IMGCHK(CText name, int32_t& byExtension, int32_t& result) {
  result = 0;
  if (LENCHR(name) >= kMaxName) return;
  std::string n = Field::str(name);
  result = imgCheckName(n.c_str(), byExtension) == 1 ? 1 : 0;
}
