/*
 * Maps a level of 0 or below to MESON, others to MESOFF.
 */
#include "platform/gvbase/mesoff.h"

#include "platform/gvbase/messages.h"

void mesoffC(int32_t code) {
  if (code <= 0) MESON();
  else MESOFF(code);
}
