// Names and values as SQL text, for every statement that the link, the server and the database
// store write: an identifier always goes in quoted (a reserved word such as ORDER or USER, or a
// name holding "#", "@", "$" or a quote, stays one name), a value as a quoted literal. Header
// only, so that the link and the feature library use it without linking the server.
#pragma once
#include <string>
#include <string_view>

namespace sqlname {
// The text between the quote characters q, inner ones doubled.
inline std::string quoted(std::string_view t, char q) {
  std::string r(1, q);
  for (char c : t) {
    if (c == q) r += q;
    r += c;
  }
  return r + q;
}
// The name as a quoted SQL identifier: "name", inner quotes doubled.
inline std::string identifier(std::string_view n) { return quoted(n, '"'); }
// The text as a quoted SQL literal: 'text', inner apostrophes doubled.
inline std::string literal(std::string_view v) { return quoted(v, '\''); }
}  // namespace sqlname
