// Helpers shared by the files of dlgconvert only: attribute pair items of TABLO tables and the
// pairs of one record.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/gvfeat/tablo.h"

using DlgPairItems = std::vector<std::array<TblItem, 2>>;

// The pair items of an open table: consecutive MAJORk and MINORk from k = 1; their count.
int32_t dlgPairItems(int32_t h, DlgPairItems& items);
// The pairs of a record, major and minor in turn; majors of -99999 are absent pairs.
std::vector<int32_t> dlgRecordPairs(int32_t h, int32_t rec, const DlgPairItems& items);
