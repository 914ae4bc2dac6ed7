// Polygon routines shared by the polygon build and the converters: ring assembly of a polygon's
// arcs into its arc list (ARCPAL), the polygon output records (REC*) and MEASUR.
// Channels are base-library memory channels (platform/gvbase/memchan.h).
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// One arc of a polygon, a 6-word record of the arc channel given to ARCPAL and RECPAL.
// nbr is the right polygon when the polygon lies on the arc's left, minus the left polygon when
// it lies on the right, the polygon itself when it lies on both sides; area is the arc's area
// contribution with the sign of the polygon's side (positive for the polygon on the right).
struct ArcSlot {
  int32_t arc = 0, from = 0, to = 0, nbr = 0;
  double area = 0.0;
};
static_assert(sizeof(ArcSlot) == 24);
// One arc-list entry, a 3-word record of the entry channel: {signed arc, node, adjacent polygon}.
using PalWord3 = std::array<int32_t, 3>;

// Assembles polygon `poly` from slots 1..n of the arc channel into entries 1..count of the entry
// channel: rings clockwise, the outer ring first, islands and interior arcs after a zero entry.
// Code 1 only; a bad count, code or topology is FATAL.
void ARCPAL(const int32_t& code, const int32_t& poly, const int32_t& n, const int32_t& arcChannel,
            int32_t& count, const int32_t& entryChannel);
// Slot capacity of the in-memory assembler; larger polygons go through memory channels.
constexpr int32_t kArcpalSlots = 2048;

// Area, length, x- and y-moments and box (xmin, ymin, xmax, ymax) of the vertex line of n
// points (x-y pairs). Area is positive for a clockwise ring; moment / (6 area) is the centroid.
void MEASUR(const int32_t& n, std::span<const double> xy, double& area, double& length, double& xmom,
            double& ymom, std::span<double, 4> box);

// A label's statistic entry for RECSTA: two keys and a running value.
struct StatEntry {
  int32_t key1 = 0, key2 = 0;
  double value = 0.0;
};

// Starts the output records of a polygon build into the output coverage: centroid (CNT), PAL and
// polygon reference file (name code 12). Creation failures are FATAL.
void RECINI(CText incov, CText cov2, CText outcov, const int32_t& labelMode, const int32_t& xrefMode,
            const int32_t& statMode, const int32_t& labnumMode);
// Chooses the polygon's user-id and second id from its labels' statistic entries.
void RECSTA(const int32_t& poly, std::span<const StatEntry> entries, const int32_t& count, int32_t& userId,
            int32_t& secondId);
// Writes the polygon's centroid record with up to 100 label numbers.
void RECLAB(const int32_t& poly, const double& cx, const double& cy, std::span<const int32_t> labels,
            const int32_t& nlab, const int32_t& userId, const int32_t& secondId, int32_t& labId,
            int32_t& secondLabId, std::span<const double, 4> labBox);
// A label beyond the hundredth (nothing to do in label mode 0).
void RECLABX(const int32_t& poly, const int32_t& label, const int32_t& userId, const int32_t& secondId,
             std::span<const double, 4> labBox);
// Assembles the polygon's rings from nslots slots of the arc channel and writes its PAL record.
void RECPAL(const int32_t& poly, std::span<const double, 4> box, const int32_t& arcChannel,
            const int32_t& nslots);
// Writes the polygon reference record (AREA, PERIMETER, number, number - 1, user-id).
void RECREP(const int32_t& poly, const int32_t& userId, const int32_t& secondId, const double& area,
            const double& perimeter, const int32_t& labId, const int32_t& secondLabId);
// Closes the files RECINI opened.
void RECCLS();
// Forgets the record state (start-up and tests).
void recReset();
