// Icons from .ico files: the first image of the file (an uncompressed DIB with its AND mask),
// read with every count and offset checked against the file; and drawing an icon through its
// mask.
#include <cstring>
#include <fstream>
#include <map>

#include "platform/gvbase/bytes.h"
#include "platform/win32/gdiint.h"

namespace win32 {
namespace {

struct IconImage {
  Surface colour, mask;
};

std::map<int32_t, IconImage>& images() {
  static std::map<int32_t, IconImage> m;
  return m;
}

// Callers check the size first; a short buffer gives 0 rather than a read past its end.
uint32_t le32(const std::vector<BYTE>& b, size_t at) {
  uint32_t v = 0;
  gvGetBytes(std::span<const BYTE>(b), at, ByteOrder::Little, v);
  return v;
}
uint16_t le16(const std::vector<BYTE>& b, size_t at) {
  uint16_t v = 0;
  gvGetBytes(std::span<const BYTE>(b), at, ByteOrder::Little, v);
  return v;
}

// Decodes the first image; false when the file is no icon file or the image is damaged.
bool decode(const std::vector<BYTE>& f, IconImage& out) {
  if (f.size() < 6 + 16 || le16(f, 0) != 0 || le16(f, 2) != 1 || le16(f, 4) == 0) return false;
  uint32_t size = le32(f, 6 + 8), offset = le32(f, 6 + 12);
  if (offset > f.size() || size > f.size() - offset || size < 40) return false;
  std::vector<BYTE> img(f.begin() + offset, f.begin() + offset + size);
  uint32_t hdr = le32(img, 0);
  if (hdr < 40 || hdr > img.size()) return false;
  int32_t w = static_cast<int32_t>(le32(img, 4)), h2 = static_cast<int32_t>(le32(img, 8));
  int bpp = le16(img, 14);
  if (w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || le32(img, 16) != 0) return false;
  int h = h2 / 2;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  size_t colours = bpp <= 8 ? (le32(img, 32) ? le32(img, 32) : (1u << bpp)) : 0;
  size_t tableAt = hdr, bitsAt = tableAt + colours * 4;
  size_t stride = (static_cast<size_t>(w) * static_cast<size_t>(bpp) + 31) / 32 * 4;
  size_t maskStride = (static_cast<size_t>(w) + 31) / 32 * 4;
  size_t need = bitsAt + stride * static_cast<size_t>(h) + maskStride * static_cast<size_t>(h);
  if (colours > 256 || need > img.size()) return false;
  out.colour.resize(w, h, 0);
  out.mask.mono = true;
  out.mask.resize(w, h, 0);
  for (int y = 0; y < h; ++y) {
    const BYTE* row = img.data() + bitsAt + stride * static_cast<size_t>(h - 1 - y);
    const BYTE* mrow = img.data() + bitsAt + stride * static_cast<size_t>(h) + maskStride * static_cast<size_t>(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      uint32_t c = 0;
      if (bpp <= 8) {
        size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bpp);
        size_t idx = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        if (idx < colours) {
          const BYTE* q = img.data() + tableAt + idx * 4;
          c = RGB(q[2], q[1], q[0]);
        }
      } else {
        const BYTE* q = row + static_cast<size_t>(x) * static_cast<size_t>(bpp / 8);
        c = RGB(q[2], q[1], q[0]);
      }
      out.colour.put(x, y, c);
      out.mask.put(x, y, (mrow[x / 8] >> (7 - x % 8)) & 1);
    }
  }
  return true;
}

}  // namespace

const Surface* iconImage(HICON icon, const Surface** mask) {
  auto it = images().find(icon.id);
  if (it == images().end()) return nullptr;
  if (mask) *mask = &it->second.mask;
  return &it->second.colour;
}

void resetIcons() { images().clear(); }

}  // namespace win32

using namespace win32;

HICON ExtractIcon(HINSTANCE, const char* file, UINT index) {
  if (failed("ExtractIcon")) return nullptr;
  if (!file || index != 0) return nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  IconImage img;
  if (!decode(bytes, img)) return HICON(1);  // the system's answer for a file that is no icon file
  HICON h = registerResource(std::string("file:") + file);
  images()[h.id] = std::move(img);
  return h;
}

BOOL DrawIcon(HDC h, int x, int y, HICON icon) {
  if (failed("DrawIcon")) return FALSE;
  Dc* d = dc(h);
  Surface* s = d ? target(*d) : nullptr;
  if (!s || !icon) return FALSE;
  const Surface* mask = nullptr;
  const Surface* colour = iconImage(icon, &mask);
  if (!colour) return TRUE;  // a named cursor or icon has no pixels here
  RECT clip = clipOf(*d, *s);
  for (int j = 0; j < colour->h; ++j)
    for (int i = 0; i < colour->w; ++i) {
      int tx = x + i, ty = y + j;
      if (tx < clip.left || ty < clip.top || tx >= clip.right || ty >= clip.bottom) continue;
      uint32_t dst = s->get(tx, ty);
      s->put(tx, ty, (dst & mask->get(i, j)) ^ forSurface(*s, *d, colour->get(i, j)));
    }
  return TRUE;
}
