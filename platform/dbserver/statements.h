// Statements of the ten statement areas on SQLite: execute (request 2), fetch a block of
// rows (3) and end (7), with the control statements of the dialect. What the server writes
// into an area (kind, column blocks, row buffers) lies in the area after the statement text,
// at offsets from the segment's start.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbserver/sqlite.h"

struct sqlite3_stmt;

// The column type of a declared SQL type: code 1-17 and width as the protocol packs them.
struct ColumnType {
  int16_t code;
  int16_t width;
};
ColumnType columnTypeOf(const char* declared);
// The statement text in SQLite's form: "?name" parameters become ":name" and a trailing
// "for update of ..." is dropped (SQLite locks the file); quoted parts are left alone.
std::string sqliteText(const std::string& text);

class Statements {
 public:
  explicit Statements(SqliteBackend& db) : db_(db) {}
  ~Statements() { dropAll(); }
  Answer execute(unsigned char* seg, int area);
  Answer fetch(unsigned char* seg, int area);
  Answer end(int area);
  // Finalises every open statement; the number that were open.
  int dropAll();

 private:
  // A column or parameter as laid out in the area: its buffers as segment offsets.
  struct Col {
    int16_t code;
    int16_t width;
    std::size_t stride;
    std::size_t buf;
    std::size_t nul;
  };
  struct Slot {
    sqlite3_stmt* stmt = nullptr;
    std::vector<Col> cols, params;
    int32_t kind = 0;
    int rows = 0;           // rows per block
    int named = 0;          // columns the statement names (the row id may follow)
    bool pending = false;   // a stepped row not yet delivered
    bool done = false;      // the last row was delivered
  };
  Answer control(const std::string& text, int area, bool& handled);
  Answer layout(unsigned char* seg, int area, Slot& s, std::size_t textEnd);
  Answer bindParameters(unsigned char* seg, int area, Slot& s);
  SqliteBackend& db_;
  std::array<Slot, 10> slots_{};
};
