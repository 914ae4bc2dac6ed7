// Key menus: the four words of key-menu state that start-up clears.
#pragma once
#include <array>
#include <cstdint>

struct KyCommon {
  std::array<int32_t, 4> state{};
  void reset() { *this = KyCommon(); }
};
KyCommon& kycmn();

// Start-up initialiser: the key-menu state becomes 0.
void KYBD();

// Reads the rest of an open key menu file (after its header line) into the key working copy
// and closes the file: line 2 the number of help lines, then the help lines, then one line per
// key ("c line"). Status 0, -2 (read or format error) or -3, each after its message.
void KYREAD(const int32_t& unit, int32_t& status);

// Lists the keys of the key working copy as INFORM messages: its help text as one message,
// or one "%1% - %2%" line per bound key, a lower-case letter left out when its capital has
// the same line.
void KY2HLP();
