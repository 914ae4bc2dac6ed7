// NITF byte builder for tests: a file header and one image subheader as ordered lists of named
// text fields, rendered byte for byte. Any field can be given any text (a later version, a
// negative count), so damaged headers are as easy to make as good ones.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace nitffix {

struct Fields {
  std::vector<std::pair<std::string, std::string>> items;
  // The text of a field; it must exist.
  std::string& at(const std::string& name);
  // Replaces a field's text (its width is whatever the text is).
  Fields& set(const std::string& name, const std::string& text);
  // Inserts a field after another one.
  Fields& insertAfter(const std::string& after, const std::string& name, const std::string& text);
  Fields& remove(const std::string& name);
  std::string bytes() const;
};

// A text left-justified and blank-padded (or cut) to the width; a number zero-filled.
std::string pad(const std::string& text, std::size_t width);
std::string num(long long value, std::size_t width);

// A NITF 2.0 file header with one image segment and no other segments.
Fields fileHeader();
// An image subheader: uncompressed, one band of 8 bits, blocks of the whole image, ICORDS "G".
Fields imageSubheader(int rows, int cols);
// Sets the per-band fields for n bands (IREPBAND, ISUBCAT, IFC, IMFLT, NLUTS 0).
void setBands(Fields& image, int n);

// The whole file: the file header with HL, LISH001, LI001 and FL filled in (unless
// keepLengths), the image subheader and the data.
std::string build(Fields file, const Fields& image, const std::string& data, bool keepLengths = false);

}  // namespace nitffix
