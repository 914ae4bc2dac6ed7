// The polygon build: polygon topology records (PAL, CNT, polygon reference file, boundary) of a
// coverage whose arcs and labels already carry polygon numbers. Labels and arcs are collected
// into the PIT scratch table, sorted by polygon and scanned one polygon at a time.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// Builds the polygon records of the coverage with the work array (its size in words) as the
// sort's memory and the per-polygon lists. Failures are FATAL or ERROR and end the command.
void COVPAL(CText cov, std::span<int32_t> work, const int32_t& size);
// The steps of the build.
void POLCRE(CText cov);
void POLCLS();
void POLREP(CText outcov, CText cov2, CText cov, const int32_t& labelMode, const int32_t& xrefMode,
            const int32_t& statMode, const int32_t& labnumMode, std::span<int32_t> work, const int32_t& size);
void PITSRT(const int32_t& unsorted, const int32_t& sorted, CText cov, std::span<int32_t> work, const int32_t& size);
void POLSCN(CText outcov, CText cov2, CText cov, const int32_t& labelMode, const int32_t& xrefMode,
            const int32_t& statMode, const int32_t& labnumMode, std::span<int32_t> work, const int32_t& size,
            const int32_t& sorted);

// PIT scratch table. Code 1 unsorted, 2 sorted; three files each (1 statistics, 2 labels, 3 arcs)
// and a shared memory channel of per-polygon accumulation records. Creation and open failures
// return their status; wrong codes and reused handles are FATAL.
void PITCRE(int32_t& current, CText cov, const int32_t& code, int32_t& status);
void PITOPN(int32_t& current, CText cov, const int32_t& code, int32_t& status);
void PITCLS(const int32_t& code);
void PITREW(const int32_t& code);
void PITDEL(CText cov, const int32_t& code, int32_t& status);
void PITBGN(const int32_t& code);
// Next record in merge order (smallest polygon; arcs, then labels, then statistics); file out
// 1..3, record up to 7 words, end 1 when all three files are used up.
void PITNXT(const int32_t& code, int32_t& file, std::span<int32_t, 7> record, int32_t& end);
// The polygon's perimeter, moments and box; polygon -1 returns at once.
void PITACC(const int32_t& code, const int32_t& poly, double& perimeter, double& xmom, double& ymom,
            std::span<double, 4> box);
void PITARC(const int32_t& poly, const int32_t& arc, const int32_t& from, const int32_t& to, const int32_t& nbr,
            const double& area, const double& length, const double& xmom, const double& ymom,
            std::span<const double, 4> box);
void PITSTA(const int32_t& poly, const int32_t& key1, const int32_t& key2, const double& value);
void PITLAB(const int32_t& poly, const int32_t& label);
// Forgets every PIT handle (start-up and tests).
void pitReset();
