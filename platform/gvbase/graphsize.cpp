// The graphics window size that the base library keeps for its plot routines.
#include "platform/gvbase/graphsize.h"

namespace {
int32_t sizeWidth = 0, sizeHeight = 0, sizeWindow = -1;
}

void IGLRESIZE(int32_t& width, int32_t& height, int32_t& window) {
  sizeWidth = width;
  sizeHeight = height;
  sizeWindow = window;
}

void gvGraphicsWindowSize(int32_t& width, int32_t& height, int32_t& window) {
  width = sizeWidth;
  height = sizeHeight;
  window = sizeWindow;
}
