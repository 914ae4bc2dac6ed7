// NITF byte builder: fields in file order, rendered as given.
#include "tests/nitf/nitfbuild.h"

#include <cstdio>
#include <stdexcept>

namespace nitffix {

// Returns the first field with exactly this name, as a reference into the vector; an insertion or
// removal may invalidate it. A missing name throws, so a misspelt field cannot pass unnoticed.
std::string& Fields::at(const std::string& name) {
  for (auto& [n, t] : items)
    if (n == name) return t;
  throw std::runtime_error("no NITF field " + name);
}
// The width is not checked: a text longer or shorter than the old one shifts every field after it.
Fields& Fields::set(const std::string& name, const std::string& text) {
  at(name) = text;
  return *this;
}
// The new name is not checked for duplicates; at() would go on finding whichever field comes
// first.
Fields& Fields::insertAfter(const std::string& after, const std::string& name, const std::string& text) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].first == after) {
      items.insert(items.begin() + long(i) + 1, {name, text});
      return *this;
    }
  throw std::runtime_error("no NITF field " + after);
}
Fields& Fields::remove(const std::string& name) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].first == name) {
      items.erase(items.begin() + long(i));
      return *this;
    }
  throw std::runtime_error("no NITF field " + name);
}
// Names are not written and nothing separates the texts, so item order and text widths alone fix
// each field's offset.
std::string Fields::bytes() const {
  std::string s;
  for (auto& it : items) s += it.second;
  return s;
}

// Longer text is cut and shorter text filled with blanks, so the result has exactly the given
// width.
std::string pad(const std::string& text, std::size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}
// The width is a minimum: num(7, 3) gives 007, but num(1234, 3) keeps all four digits and widens
// the field.
std::string num(long long value, std::size_t width) {
  char b[32];
  std::snprintf(b, sizeof b, "%0*lld", int(width), value);
  return b;
}

// Header for a file with one image segment. FL, HL, LISH001 and LI001 are zeros of the right width
// until build() fills them in.
Fields fileHeader() {
  Fields f;
  f.items = {{"FHDR", "NITF02.00"},      {"CLEVEL", "03"},        {"STYPE", "BF01"},
             {"OSTAID", pad("GAVTEST", 10)}, {"FDT", "20261226120000"}, {"FTITLE", pad("test image", 80)},
             {"FSCLAS", "U"},          {"FSCODE", pad("", 40)},  {"FSCTLH", pad("", 40)},
             {"FSREL", pad("", 40)},   {"FSCAUT", pad("", 20)},  {"FSCTLN", pad("", 20)},
             {"FSDWNG", pad("", 6)},   {"FSCOP", "00000"},       {"FSCPYS", "00000"},
             {"ENCRYP", "0"},          {"ONAME", pad("", 27)},   {"OPHONE", pad("", 18)},
             {"FL", num(0, 12)},       {"HL", num(0, 6)},        {"NUMI", "001"},
             {"LISH001", num(0, 6)},   {"LI001", num(0, 10)},    {"NUMS", "000"},
             {"NUML", "000"},          {"NUMT", "000"},          {"NUMDES", "000"},
             {"NUMRES", "000"},        {"UDHDL", "00000"},       {"XHDL", "00000"}};
  return f;
}

// The image is a single block of 8-bit pixels, so the block size repeats the image size. Rows and
// columns up to 9999 fit the four digits of NPPBV and NPPBH.
Fields imageSubheader(int rows, int cols) {
  Fields f;
  f.items = {{"IM", "IM"},
             {"IID", pad("IMAGE1", 10)},
             {"IDATIM", "20261226120000"},
             {"TGTID", pad("", 17)},
             {"ITITLE", pad("", 80)},
             {"ISCLAS", "U"},
             {"ISCODE", pad("", 40)},
             {"ISCTLH", pad("", 40)},
             {"ISREL", pad("", 40)},
             {"ISCAUT", pad("", 20)},
             {"ISCTLN", pad("", 20)},
             {"ISDWNG", pad("", 6)},
             {"ENCRYP", "0"},
             {"ISORCE", pad("", 42)},
             {"NROWS", num(rows, 8)},
             {"NCOLS", num(cols, 8)},
             {"PVTYPE", "INT"},
             {"IREP", pad("MONO", 8)},
             {"ICAT", pad("VIS", 8)},
             {"ABPP", "08"},
             {"PJUST", "R"},
             {"ICORDS", "G"},
             {"IGEOLO", "450000N0100000E450000N0110000E440000N0110000E440000N0100000E"},
             {"NICOM", "0"},
             {"IC", "NC"},
             {"NBANDS", "1"},
             {"ISYNC", "0"},
             {"IMODE", "B"},
             {"NBPR", "0001"},
             {"NBPC", "0001"},
             {"NPPBH", num(cols, 4)},
             {"NPPBV", num(rows, 4)},
             {"NBPP", "08"},
             {"IDLVL", "001"},
             {"IALVL", "000"},
             {"ILOC", "0000000000"},
             {"IMAG", "1.0 "},
             {"UDIDL", "00000"},
             {"IXSHDL", "00000"}};
  // The list above holds no per-band fields; this puts them in right after NBANDS.
  setBands(f, 1);
  return f;
}

// Drops the old band fields before adding new ones, so it can be called again with another count.
// Changes made earlier to single band fields are lost.
void setBands(Fields& image, int n) {
  std::vector<std::pair<std::string, std::string>> kept;
  for (auto& it : image.items) {
    // rfind(prefix, 0) == 0 tests whether the name starts with the prefix, which catches every
    // band number as well as look-up table fields.
    bool band = it.first.rfind("IREPBAND", 0) == 0 || it.first.rfind("ISUBCAT", 0) == 0 ||
                it.first.rfind("IFC", 0) == 0 || it.first.rfind("IMFLT", 0) == 0 || it.first.rfind("NLUTS", 0) == 0 ||
                it.first.rfind("NELUT", 0) == 0 || it.first.rfind("LUTD", 0) == 0;
    if (!band) kept.push_back(it);
  }
  image.items = kept;
  image.set("NBANDS", std::to_string(n));
  std::string after = "NBANDS";
  for (int b = 1; b <= n; ++b) {
    std::string k = std::to_string(b);
    // Exactly three bands are marked R, G and B; with any other count each band is M.
    std::string rep = n == 3 ? std::string(b == 1 ? "R " : b == 2 ? "G " : "B ") : "M ";
    for (auto [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"IREPBAND" + k, rep}, {"ISUBCAT" + k, pad("", 6)}, {"IFC" + k, "N"}, {"IMFLT" + k, "   "},
             {"NLUTS" + k, "0"}}) {
      image.insertAfter(after, name, text);
      // Moving the anchor on keeps the fields in listed order, band by band; a fixed anchor would
      // reverse them.
      after = name;
    }
  }
}

// The header is taken by value, so the caller's copy keeps its own lengths. With keepLengths set,
// the header is written with whatever lengths the caller gave.
std::string build(Fields file, const Fields& image, const std::string& data, bool keepLengths) {
  std::string sub = image.bytes();
  if (!keepLengths) {
    file.set("LISH001", num(static_cast<long long>(sub.size()), 6));
    file.set("LI001", num(static_cast<long long>(data.size()), 10));
    // The header can be measured before HL and FL are known because their new texts normally keep
    // the same widths. With the default fields, an 8 x 8 image and 64 bytes of data, HL is 404,
    // LISH001 is 499 and FL is 404 + 499 + 64 = 967.
    std::size_t hl = file.bytes().size();
    file.set("HL", num(static_cast<long long>(hl), 6));
    file.set("FL", num(static_cast<long long>(hl + sub.size() + data.size()), 12));
  }
  return file.bytes() + sub + data;
}

}  // namespace nitffix
