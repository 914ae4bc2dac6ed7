// JPEG streams of NITF blocks, made with libjpeg.
#include "tests/nitf/jpegblock.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace nitffix {

// One JPEG stream of a block: w x h pixels of comps components (RGB without transform).
std::string jpegBlock(int w, int h, int comps, const std::function<int(int, int, int)>& v, int quality,
                      const unsigned* quant) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = comps;
  c.in_color_space = comps == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  if (comps == 3) jpeg_set_colorspace(&c, JCS_RGB);
  c.write_JFIF_header = FALSE;
  jpeg_set_quality(&c, quality, TRUE);
  if (quant) jpeg_add_quant_table(&c, 0, quant, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> line(std::size_t(w * comps));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < comps; ++k) line[std::size_t(x * comps + k)] = JSAMPLE(v(k, y, x));
    JSAMPROW rp = line.data();
    jpeg_write_scanlines(&c, &rp, 1);
  }
  jpeg_finish_compress(&c);
  std::string s(reinterpret_cast<char*>(mem), size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return s;
}

}  // namespace nitffix
