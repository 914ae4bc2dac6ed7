// Short ways in for the statement loop: &SETVAR of a statement already split into its name and
// the rest of its line, and the store of a loop index, each through a reference the caller
// keeps, so that a loop body setting the same variables on every pass writes straight into
// their values.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zml/zml/symbols.h"

// The name token of &SETVAR as the directive reads it from the 1-based position of line (pos
// moved past it) when it is a plain word (no quoted string or its marks, no NUL); else empty
// with pos unchanged, and the directive itself must read the line.
std::string_view zmlSetvarName(std::string_view line, int32_t& pos);
// &SETVAR of a statement whose name is the plain word zmlSetvarName read and whose rest is the
// statement line after that word to its end (leading blanks may be left out). target is a
// reference the caller keeps for this name (a caller whose name changes starts from a new one).
// Does exactly what the directive does for that line: "=" or ":=" passed over, an empty value
// stored as one blank, a value with blanks computed as an expression (the same messages, status
// -1 after an error), the name's 128-character limit, program, global and local variables.
// Returns false, doing nothing, where the directive must read the line itself: a '$' in name or
// rest (a parked string may be in the line), or the statement would be echoed.
bool zmlSetvarSplit(SymbolRef& target, std::string_view name, std::string_view rest, int32_t& status);

// A loop index variable, its reference and the whole number written last with its text, so
// that the next of a loop counting up by one is that text with its last digits carried.
struct IndexStore : NamedSymbolRef {
  long long whole = -1;  // -1: no whole number written last (or a negative one)
  std::array<char, 24> text{};
  std::size_t textLength = 0;
};
// The store of the index variable the last loop wrote (taken over when another name comes, so
// nested loops with other index names take turns).
IndexStore& zmlIndexStore(std::string_view name);
// The index set to the whole number v (|v| < 1e15), written as CHRDBL writes it.
void symputWhole(IndexStore& r, std::string_view name, long long v);
// The index set to a text (a fraction, a list item, a computed value).
void symputText(IndexStore& r, std::string_view name, std::string_view value);
