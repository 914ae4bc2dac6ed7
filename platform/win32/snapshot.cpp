// Snapshots: a window with its frame and visible children composed into one picture and
// written as an 8-bit RGB PNG file (written to a temporary name, then renamed). The frame is
// drawn plainly in the system colours, with the caption's title, the menu bar's item texts and
// the scroll bars' thumbs; the client areas are the pixels drawn into them.
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/win32/gdiint.h"

namespace win32 {
namespace {

void fill(Surface& img, RECT r, RECT clip, uint32_t c) {
  RECT x;
  if (!IntersectRect(&x, &r, &clip)) return;
  for (int y = x.top; y < x.bottom; ++y)
    for (int xx = x.left; xx < x.right; ++xx) img.put(xx, y, c);
}

// Draws the window with its top left at (ox, oy) of the picture, inside clip.
void compose(Surface& img, Window& w, int ox, int oy, RECT clip) {
  int ww = w.rect.right - w.rect.left, wh = w.rect.bottom - w.rect.top;
  RECT outer{ox, oy, ox + ww, oy + wh};
  RECT in = ncInsets(w.style, false);
  in.top += menuRows(w) * metric(SM_CYMENU);
  RECT c = clientInWindow(w);
  if (in.left || in.top || in.right || in.bottom || (w.style & (WS_VSCROLL | WS_HSCROLL))) {
    fill(img, outer, clip, GetSysColor((w.style & WS_THICKFRAME) ? COLOR_ACTIVEBORDER : COLOR_BTNFACE));
    if (w.style & WS_BORDER) {
      fill(img, RECT{outer.left, outer.top, outer.right, outer.top + 1}, clip, GetSysColor(COLOR_WINDOWFRAME));
      fill(img, RECT{outer.left, outer.bottom - 1, outer.right, outer.bottom}, clip, GetSysColor(COLOR_WINDOWFRAME));
      fill(img, RECT{outer.left, outer.top, outer.left + 1, outer.bottom}, clip, GetSysColor(COLOR_WINDOWFRAME));
      fill(img, RECT{outer.right - 1, outer.top, outer.right, outer.bottom}, clip, GetSysColor(COLOR_WINDOWFRAME));
    }
    int top = oy + in.left;  // the frame is as thick at the top as at the sides
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
      int cap = metric(SM_CYCAPTION);
      bool active = st().active == rootOf(w.self);
      RECT bar{ox + in.left, top, ox + ww - in.right, top + cap};
      fill(img, bar, clip, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
      // The title in the caption font, from the left, centred in the bar's height.
      FontModel f = systemUiFont(true);
      RECT inside;
      if (IntersectRect(&inside, &bar, &clip))
        surfaceText(img, inside, bar.left + 3, top + (cap - f.height()) / 2, w.title, f,
                    GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      top += cap;
    }
    if (int rows = menuRows(w)) {
      RECT bar{ox + in.left, top, ox + ww - in.right, top + rows * metric(SM_CYMENU)};
      fill(img, bar, clip, GetSysColor(COLOR_MENU));
      // Each item's text where the bar's layout places it, 8 pixels in from the item's left.
      FontModel f = systemUiFont(false);
      RECT inside;
      if (IntersectRect(&inside, &bar, &clip))
        for (const MenuBarItem& i : menuBarItems(w)) {
          RECT cell{bar.left + i.rect.left, bar.top + i.rect.top, bar.left + i.rect.right, bar.top + i.rect.bottom}, at;
          if (IntersectRect(&at, &cell, &inside))
            surfaceText(img, at, cell.left + 8, cell.top + (cell.bottom - cell.top - f.height()) / 2, i.text, f,
                        GetSysColor(i.greyed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        }
    }
    auto bar = [&](RECT r, bool vertical, const ScrollInfo& si) {
      fill(img, r, clip, GetSysColor(COLOR_SCROLLBAR));
      // A bar whose range and position were never set (a list that fits) shows no thumb.
      RECT thumb;
      if (!si.used || !scrollThumb(r, vertical, si, thumb)) return;
      fill(img, thumb, clip, GetSysColor(COLOR_WINDOWFRAME));
      fill(img, RECT{thumb.left + 1, thumb.top + 1, thumb.right - 1, thumb.bottom - 1}, clip, GetSysColor(COLOR_BTNFACE));
    };
    if (w.style & WS_VSCROLL)
      bar(RECT{ox + c.right, oy + c.top, ox + c.right + metric(SM_CXVSCROLL), oy + c.bottom}, true, w.scroll[SB_VERT]);
    if (w.style & WS_HSCROLL)
      bar(RECT{ox + c.left, oy + c.bottom, ox + c.right, oy + c.bottom + metric(SM_CYHSCROLL)}, false, w.scroll[SB_HORZ]);
  }
  RECT client{ox + c.left, oy + c.top, ox + c.right, oy + c.bottom};
  RECT cc;
  if (!IntersectRect(&cc, &client, &clip)) return;
  Surface& s = windowSurface(w.self);
  for (int y = cc.top; y < cc.bottom; ++y)
    for (int x = cc.left; x < cc.right; ++x) {
      int sx = x - client.left, sy = y - client.top;
      if (s.inside(sx, sy)) img.put(x, y, s.get(sx, sy));
    }
  std::vector<HWND> kids = w.children;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Window* k = win(*it);
    if (!k || !(k->style & WS_VISIBLE)) continue;
    compose(img, *k, client.left + k->rect.left, client.top + k->rect.top, cc);
  }
}

bool writePng(const Surface& img, const std::string& path) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(tmp.c_str());
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(img.w), static_cast<png_uint_32>(img.h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(img.w) * 3);
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      uint32_t c = img.get(x, y);
      row[static_cast<size_t>(x) * 3] = GetRValue(c);
      row[static_cast<size_t>(x) * 3 + 1] = GetGValue(c);
      row[static_cast<size_t>(x) * 3 + 2] = GetBValue(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  bool ok = std::fclose(f) == 0;
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

void snapshotAll() {
  const std::string& dir = config().snapshotDir;
  if (dir.empty()) return;
  std::vector<std::string> used;
  for (HWND t : desktop().children) {
    Window* w = win(t);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    winSnapshot(t, (std::filesystem::path(dir) / (uniqueFileName(w->title, used) + ".png")).string());
  }
}

}  // namespace win32

using namespace win32;

bool winSnapshot(HWND hwnd, const std::string& path) {
  Window* w = win(hwnd);
  if (!w || w == &desktop()) return false;
  int64_t ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
  if (ww * wh > kMaxPixels) return false;
  Surface img;
  img.resize(static_cast<int>(ww), static_cast<int>(wh), 0);
  if (img.w == 0 || img.h == 0) return false;
  compose(img, *w, 0, 0, RECT{0, 0, img.w, img.h});
  return writePng(img, path);
}
