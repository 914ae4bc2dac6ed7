// secsys: the section tables of a coverage's route subclasses. secenv holds 30 channels of four
// words {TABLO handle (0 free), record length in bytes, record count, last record read}.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// One channel: all four words 0 while it is free.
using SectionChannel = std::array<int32_t, 4>;
std::array<SectionChannel, 30>& secenv();
constexpr int32_t kSecChannels = 30;
constexpr int32_t kSecMaxBytes = 4096;  // a record passes through a 1024-word buffer

// Frees every channel.
void SECBD();
// Opens the subclass's section table on the lowest free channel: status 0, or -1.
void SECOPN(int32_t& chan, CText cov, CText sub, const int32_t& mode, int32_t& status);
void SECOPN2(int32_t& chan, CText cov, CText sub, const int32_t& mode, int32_t& status);
// Creates a section table, with the items of the template channel's table when that is above 0.
void SECCRE(int32_t& chan, CText cov, CText sub, const int32_t& tmpl, int32_t& status);
void SECCRE2(int32_t& chan, CText cov, CText sub, const int32_t& tmpl, int32_t& status);
// Reads the record after the last one read (record length bytes into rec): 0, else the table's
// status with nothing copied.
void SECRD(const int32_t& chan, int32_t& recno, std::span<int32_t> rec, int32_t& status);
void SECRD2(const int32_t& chan, int32_t& recno, std::span<int32_t> rec, int32_t& status);
// Appends a record as number count + 1 (recno out).
void SECWT(const int32_t& chan, int32_t& recno, std::span<const int32_t> rec, int32_t& status);
// Closes the channel's table and frees it.
void SECCLS(const int32_t& chan);
void SECCLS2(const int32_t& chan);
// kind 1: record length in bytes; 2: the TABLO handle; another kind is fatal.
int32_t SECINF(const int32_t& chan, const int32_t& kind);
// Sorts the table of channel in into channel out (they may be the same) by route link,
// from-measure and to-measure, numbering the records (word 6) 1, 2, ...
void SECSRT(const int32_t& in, const int32_t& out, std::span<int32_t> work, const int32_t& size, int32_t& status);

// Builds the piece index (old arc -> new arcs) from the arc origin file; second is -1 when no
// second input coverage takes part.
void ARCPCS(const int32_t& origin, const int32_t& pieces, const int32_t& second, std::span<int32_t> work,
            const int32_t& size);
// Moves every section of the output coverage's route subclasses onto its new arcs (mode 7):
// status 0, else the status of the failure it reported.
void MAINSC(const int32_t& newArcs, const int32_t& origin, const int32_t& relpos, CText in, CText in2,
            CText out, const int32_t& mode, int32_t& status);
