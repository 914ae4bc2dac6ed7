// The map-display link of the scrolled bitmap canvases: forwarders to the map display's empty
// routines. The out-arguments keep what the caller put there.
#pragma once
#include <cstdint>

void mapLinkIdNumber(int32_t id, int32_t& number);
void mapLinkIdRelease(int32_t id, int32_t& number);
void mapLinkPick(int32_t id, double x, double y, int32_t& answer);
