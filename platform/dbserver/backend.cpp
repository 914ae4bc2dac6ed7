// The backends of this build: SQLite.
#include "platform/dbserver/backend.h"

#include "platform/dbserver/sqlite.h"
#include "platform/dbserver/statements.h"

namespace {
// Forwards the server's requests to one SQLite connection and to the statement areas opened on it,
// which work through that connection. Both ways of closing drop the statements first and then
// close the database; the flag tells a regular disconnect (true) from a starter that is gone
// (false).
class SqliteServer final : public Backend {
 public:
  Answer connect(const ConnectRequest& req) override { return db_.open(req); }
  Answer disconnect() override {
    statements_.dropAll();
    return db_.close(true);
  }
  void abandon() override {
    statements_.dropAll();
    db_.close(false);
  }
  Answer execute(unsigned char* seg, int area) override { return statements_.execute(seg, area); }
  Answer fetch(unsigned char* seg, int area) override { return statements_.fetch(seg, area); }
  Answer insert(unsigned char* seg, int area) override { return statements_.insert(seg, area); }
  Answer update(unsigned char* seg, int area) override { return statements_.update(seg, area); }
  Answer remove(unsigned char* seg, int area) override { return statements_.remove(seg, area); }
  Answer blob(unsigned char* seg, int area) override { return statements_.blob(seg, area); }
  Answer end(int area) override { return statements_.end(area); }

 private:
  SqliteBackend db_;
  // Holds a reference to db_, so it has to stay declared after it: members are built in this order
  // and destroyed in reverse.
  Statements statements_{db_};
};
}  // namespace

std::unique_ptr<Backend> makeBackend(const std::string& connection) {
  std::string kind = connectionValue(connection, "backend");
  if (kind.empty() || kind == "sqlite") return std::make_unique<SqliteServer>();
  // A kind other than SQLite gives no backend, so the caller has to test for nullptr.
  return nullptr;
}
