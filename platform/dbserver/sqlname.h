// Names and values as SQL text, for every statement that the link, the server and the database
// store write: an identifier always goes in quoted (a reserved word such as ORDER or USER, or a
// name holding "#", "@", "$" or a quote, stays one name), a value as a quoted literal. Header
// only, so that the link and the feature library use it without linking the server.
#pragma once
#include <string>
#include <string_view>

namespace sqlname {
// The name as a quoted SQL identifier: "name", inner quotes doubled.
inline std::string identifier(std::string_view n) {
  std::string q = "\"";
  for (char c : n) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}
// The text as a quoted SQL literal: 'text', inner apostrophes doubled.
inline std::string literal(std::string_view v) {
  std::string q = "'";
  for (char c : v) {
    if (c == '\'') q += '\'';
    q += c;
  }
  return q + "'";
}
}  // namespace sqlname
