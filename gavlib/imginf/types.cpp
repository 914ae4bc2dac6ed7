// Type codes with their names and extensions, and the table of drivers of the extra formats.
#include <cctype>
#include <cstring>
#include <string_view>

#include "gavlib/imginf/drivers.h"
#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/strcase.h"

namespace {
// Position is the code; closed by an empty entry.
const char* const kNames[] = {"SAME", "RLC", "SUNRASTER", "ERDAS", "GRASS", "SVF", "LATTICE", "TIFF",
                              "BIL",  "BIP", "GRID",      "BSQ",   "IMAGINE", "ADRG", "BMP", "JFIF", ""};
// The order carries no code; the list only tells whether an extension is known. Entries are upper
// case because imgExtensionCheck folds the name before comparing, and the empty entry ends the
// loop.
const char* const kExtensions[] = {".RLC", ".GIS", ".LAN", ".SVF", ".LAT", ".TIF", ".BIL", ".BIP",
                                   ".BSQ", ".IMG", ".CPH", ".OVR", ".BMP", ".JPG", ""};

// The row order is the order of probing and of imgDriverByIndex, so moving a row can change which
// driver claims a file.
const ImageDriver kDrivers[] = {
    {kImgCib, cibIdentify, cibOpen, cibClose, cibRead, nullptr, nullptr, "CIB", ".CIB"},
    {kImgCadrg, cadrgIdentify, cadrgOpen, cadrgClose, cadrgRead, nullptr, nullptr, "CADRG", "."},
    {kImgNitf, nitfIdentify, nitfOpen, nitfClose, nitfRead, nullptr, nullptr, "NITF", ".ntf"},
};
// Must equal the number of rows in kDrivers: imgDriverByIndex uses it as its bound.
constexpr int32_t kDriverCount = 3;

using gvtext::upper;
// substr stops at the end of whole, so a prefix longer than whole simply fails; an empty prefix
// matches anything.
bool startsWith(std::string_view whole, std::string_view prefix) {
  return whole.substr(0, prefix.size()) == prefix;
}
}  // namespace

// The pointer leads into the static table, so it stays valid and is not the caller's to free.
const ImageDriver* imgDriverById(int32_t id) {
  for (const auto& d : kDrivers)
    if (d.id == id) return &d;
  return nullptr;
}
const ImageDriver* imgDriverByIndex(int32_t i) {
  return i >= 0 && i < kDriverCount ? &kDrivers[i] : nullptr;
}
// The first driver to accept the name wins and the later ones are not asked; 0 means none did.
int32_t imgProbeDrivers(const char* name, std::string& foundPath) {
  for (const auto& d : kDrivers)
    if (d.identify(name, foundPath)) return d.id;
  return 0;
}
int32_t imgDriverInfoInit(ImageDriverInfo& info) {
  info = ImageDriverInfo{};
  return 0;
}

// On -1 the text in out is left as it was.
int32_t imgTypeName(std::string& out, int32_t code) {
  if (code >= 1 && code <= 15) {
    out = kNames[code];
    return 1;
  }
  if (code == kImgGrafile) {
    out = "GRAFILE";
    return 1;
  }
  if (const ImageDriver* d = imgDriverById(code)) {
    out = d->name;
    return 1;
  }
  return -1;
}

// Any abbreviation is accepted and the first match in table order wins: "bi" gives BIL (8), not
// BIP (9). A null or empty name matches the first entry and gives 0. The built-in names come
// before the drivers.
int32_t imgTypeCode(const char* name, int32_t& code) {
  std::string n = upper(name ? name : "");
  code = -1;
  for (int32_t i = 0; *kNames[i]; ++i)
    if (startsWith(kNames[i], n)) return code = i;
  for (const auto& d : kDrivers)
    if (startsWith(d.name, n)) return code = d.id;
  return -1;
}

int32_t imgTypeExtension(int32_t code, std::string& name) {
  // Indexed by code, so it needs one entry for each of 0 to 15; a null entry leaves the name
  // unchanged, as for 2 (SUNRASTER).
  static const char* const kAppend[] = {nullptr, ".rlc", nullptr, ".gis", nullptr, ".svf", ".lat", ".tif",
                                        ".bil",  ".bip", nullptr, ".bsq", ".img",  ".img", ".bmp", ".jpg"};
  if (code >= 0 && code <= 15) {
    if (kAppend[code]) name += kAppend[code];
  } else if (code >= 1000) {
    if (const ImageDriver* d = imgDriverById(code)) {
      std::string e = d->extension;
      // The cast matters: tolower is undefined for negative char values.
      for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
      name += e;
    }
  }
  return 0;
}

// Returns the position of the last dot, so the caller can cut there: "map.tif" gives 3. A name
// without a dot has an empty extension, which matches nothing and gives -1.
int32_t imgExtensionCheck(const char* name) {
  std::string_view n = name ? name : "";
  std::size_t dot = n.rfind('.');
  std::size_t pos = dot == std::string_view::npos ? n.size() : dot;
  std::string ext = upper(n.substr(pos));
  for (int i = 0; *kExtensions[i]; ++i)
    if (ext == kExtensions[i]) return int32_t(pos);
  // The driver table keeps its extensions as stored (".ntf" in lower case never matches).
  for (const auto& d : kDrivers)
    if (ext == d.extension) return int32_t(pos);
  return -1;
}
