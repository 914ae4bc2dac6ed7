// The server's reading of statement texts and declared column types.
#include "platform/dbserver/statements.h"

#include <gtest/gtest.h>

// Checks how statement text is rewritten for SQLite and how a declared column type becomes a
// numeric code and a width. Each test runs a table of inputs and names the failing one in its
// message. The rewrite turns ?name into :name, leaves ?1 and quoted text as they are, and drops a
// closing FOR UPDATE clause or semicolon; parameterName then leads from the placeholder back to
// the name.
TEST(ServerStatements, TextsInSqliteForm) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"select a from t where b = ?key and c = '?not'", "select a from t where b = :key and c = '?not'"},
      {"select a from t where id = ?1", "select a from t where id = ?1"},
      {"SELECT a FROM t WHERE x = 1 FOR UPDATE OF a, b", "SELECT a FROM t WHERE x = 1"},
      {"select 'for update' from t", "select 'for update' from t"},
      {"select a from t for   update", "select a from t"},
      {"select formula from t;", "select formula from t"},
      // A quoted parameter name (no identifier) becomes identifier characters that read back.
      {"insert into \"T\" (\"$X#\") values(?\"$X#\")", "insert into \"T\" (\"$X#\") values(:gavq_245823)"},
      {"select \"?\"\"a\" from t", "select \"?\"\"a\" from t"},
  };
  for (const auto& c : cases) EXPECT_EQ(sqliteText(c.in), c.out) << c.in;
  // The digits after gavq_ are the name's characters in hex: 24 is $, 58 is X, 23 is #.
  EXPECT_EQ(parameterName(":gavq_245823"), "$X#");
  EXPECT_EQ(parameterName(":KEY"), "KEY");
  EXPECT_EQ(parameterName(nullptr), "");
}

// Decimal widths hold precision * 256 + scale, so decimal(10,2) gives 2562. Character widths are
// one above the declared length: char(20) gives 21. bigint shares code 8 with integer and differs
// only in width.
TEST(ServerStatements, DeclaredTypesToCodesAndWidths) {
  const struct {
    const char* declared;
    int16_t code, width;
  } cases[] = {{"DATE", 1, 8},           {"money", 2, 16 * 256 + 2},  {"decimal(10,0)", 3, 2560},
               {"DECIMAL(10, 2)", 3, 2562}, {"numeric(8,3)", 3, 8 * 256 + 3}, {"smallfloat", 5, 8},
               {"double precision", 6, 8}, {"SMALLINT", 7, 4},       {"integer", 8, 4},
               {"char(20)", 9, 21},       {"varchar(40)", 10, 41},   {"text", 10, 1025},
               {nullptr, 10, 1025},       {"bigint", 8, 8},        {"textblob", 12, 133},     {"byteblob", 13, 133},
               {"isodate", 14, 11},       {"isotime", 15, 9},        {"isodatetime", 16, 20},
               {"tinyint", 17, 4},        {"geometry", 11, 0}};
  for (const auto& c : cases) {
    ColumnType t = columnTypeOf(c.declared);
    EXPECT_EQ(t.code, c.code) << (c.declared ? c.declared : "(none)");
    EXPECT_EQ(t.width, c.width) << (c.declared ? c.declared : "(none)");
  }
}
