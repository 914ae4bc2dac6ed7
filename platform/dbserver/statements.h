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
#include "platform/gvbase/strcase.h"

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
// A quoted parameter name ("?\"$X#Y@Z\"", a name that is no identifier) starting at `at` (the
// opening quote): the position after its closing quote and the name, or 0 when there is none.
std::size_t quotedParameter(const std::string& text, std::size_t at, std::string* name = nullptr);
// The link's name of a parameter as SQLite gives it (":NAME", or a quoted name as sqliteText
// wrote it), without its mark; empty for a parameter without a name.
std::string parameterName(const char* bound);

// Statement texts as the backends read them.
namespace sqltext {
using gvtext::lower;
// Without leading white space and trailing white space or semicolons: the statement itself.
std::string trimStatement(const std::string& s);
// Lower case, runs of blanks collapsed: the form in which control words are compared.
std::string words(const std::string& s);
// The position of a top-level keyword (outside quotes and parentheses), or npos.
std::size_t findTopLevel(const std::string& text, const std::string& word);
// Appends a statement text to the file GAV_DBSERVER_LOG names, one line each.
void logStatement(const std::string& text);
// A create statement without its storage clause (a quoted text after the column list).
std::string withoutStorageClause(const std::string& body);
// The control statements of the dialect.
enum class Control { None, AutocommitOn, AutocommitOff, DisconnectCommit, DisconnectRollback, Commit, Rollback, Unknown };
Control controlOf(const std::string& text);
// The answer of a commit or rollback that closed `dropped` open statements (999 when any).
Answer endAnswer(int dropped, bool commit);
// Cuts a trailing top-level "for update ..." off the text; whether there was one.
bool dropForUpdate(std::string& text);
}  // namespace sqltext

class Statements {
 public:
  explicit Statements(SqliteBackend& db) : db_(db) {}
  ~Statements();
  Answer execute(unsigned char* seg, int area);
  Answer fetch(unsigned char* seg, int area);
  Answer end(int area);
  // Request 5: inserts the rows first .. first + count - 1 of the insert block, or, for an
  // updatable select, of its row buffers (the new row ids go into the ROWID column).
  Answer insert(unsigned char* seg, int area);
  // Requests 4 and 6: updates (from the row buffers) and deletes rows of an updatable select
  // by their row ids.
  Answer update(unsigned char* seg, int area);
  Answer remove(unsigned char* seg, int area);
  // Request 8: the current row's blob data as files named through the blob block's locators.
  Answer blob(unsigned char* seg, int area);
  // The scratch directory of the blob files (made on first use); removed with the server when empty.
  std::string blobDirectory();
  const std::string& blobDirectoryMade() const { return blobDir_; }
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
    bool ended = false;     // request 7 ended the cursor; a first-block fetch opens it again
    std::string table;      // an updatable select: its table and the columns' own names
    std::vector<std::string> origins;
    std::size_t blobBlock = 0;           // the blob block's offset, and the blob columns
    std::vector<int> blobCols;
    std::vector<std::vector<std::string>> blobData;  // per row of the block, per blob column
    std::vector<Col> ins;   // the insert block's columns, in parameter order
    int insRows = 0;        // rows the insert buffers hold
  };
  void drop(int area);
  Answer control(const std::string& text, int area, bool& handled);
  // Opens the write transaction before a statement that writes (st nullptr: a write by
  // request); `always` also under autocommit (a load's batches).
  Answer beginWrite(sqlite3_stmt* st, bool always);
  Answer bindRow(unsigned char* seg, const Slot& s, const std::vector<Col>& cols, std::size_t n, int row,
                 sqlite3_stmt* into);
  Answer rowsChange(unsigned char* seg, int area, const char* what, std::size_t rowField, std::size_t countField);
  Answer layout(unsigned char* seg, int area, Slot& s, std::size_t textEnd);
  Answer deliverBlob(unsigned char* seg, const Slot& s, int row, std::size_t entry);
  Answer bindParameters(unsigned char* seg, int area, Slot& s);
  Answer insertBlock(unsigned char* seg, Slot& s, const std::string& sql, std::size_t& pos, std::size_t limit, std::size_t at);
  SqliteBackend& db_;
  std::string blobDir_;
  std::array<Slot, 10> slots_{};
};
