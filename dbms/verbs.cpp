// The connection verbs of the feature call-back table: connect, disconnect, commit and
// rollback, and the control verbs. Texts from the feature library are blank-padded fields;
// database names are read up to 31 characters, the size of their field.
#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

#include "dbms/dbms.h"
#include "dbms/stmtarea.h"
#include "gavlib/mapsys/mapsys.h"
#include "platform/dbserver/protocol.h"
#include "platform/gvbase/messages.h"

namespace {
constexpr std::size_t kConnectText = 320;

// The name field as a NUL-terminated text of at most 31 characters.
void nameOf(CText field, char out[32]) {
  std::string n(Field::view(field).substr(0, 31));
  std::snprintf(out, 32, "%s", n.c_str());
}

// Runs one statement in a free area on the channel; the area is freed again.
CsaResult runOnChannel(int32_t channel, const char* text, bool& noArea) {
  noArea = false;
  CsaResult a = dbi_iallocC();
  if (a.status < 0) {
    noArea = true;
    return a;
  }
  CsaResult r = dbi_iexecC(channel, a.status, text);
  dbi_ifreeC(a.status);
  return r;
}

// The database name of a channel in use (the facts up to their first ","), or empty.
std::string channelDatabase(int32_t ch) {
  CsaResult f = CsaChannelFacts(ch);
  if (f.status != 0) return std::string();
  std::string facts = f.message;
  return facts.substr(0, facts.find(','));
}

void allDatabases(const char* text) {
  for (int32_t ch = 0; ch < csa::kChannels; ++ch) {
    std::string db = channelDatabase(ch);
    if (db.empty()) continue;
    bool noArea = false;
    CsaResult r = runOnChannel(ch, text, noArea);
    if (noArea) {
      mesrtnC("DBICMA");
      meschrC(db.c_str());
      nonftlC("No free statement area: %1% skipped");
    } else if (r.status < 0) {
      mesrtnC("DBICMA");
      meschrC(text);
      meschrC(db.c_str());
      nonftlC("%1% failed on %2%");
      nonftlC(r.message);
    }
  }
}

void oneDatabase(CText database, const char* text, int32_t& status) {
  char name[32];
  nameOf(database, name);
  int32_t ch = CsaFindChannel(name);
  if (ch < 0) {
    status = -1;
    return;
  }
  bool noArea = false;
  CsaResult r = runOnChannel(ch, text, noArea);
  status = r.status < 0 ? r.status : 0;
}
}  // namespace

void DBICON(CText texts, int32_t& count, int32_t& status) {
  std::vector<std::string> t;
  for (int32_t i = 0; i < count && (static_cast<std::size_t>(i) + 1) * kConnectText <= texts.size(); ++i)
    t.emplace_back(Field::view(texts.subspan(static_cast<std::size_t>(i) * kConnectText, kConnectText)));
  std::string conn;
  if (t.size() >= 3) conn = t[2] + "\n";
  for (std::size_t i = 3; i < t.size(); ++i) {
    if (conn.empty() || conn.size() + t[i].size() >= csa::kConnTextSize) continue;
    conn += t[i];
    if (conn.size() + 1 < csa::kConnTextSize) conn += "\n";
  }
  CsaRequest req;
  CsaResult r = csaMakeRequest(t.size() > 0 ? t[0] : "", t.size() > 1 ? t[1] : "", conn, req);
  if (r.status == 0) r = dbi_iconnectC(req);
  if (r.status < 0) {
    mesrtnC("DBICON");
    nonftlC(r.message);
    status = r.status;
    return;
  }
  status = 0;
}

void DBIDIS(CText database) {
  char name[32];
  nameOf(database, name);
  int32_t ch = CsaFindChannel(name);
  mesrtnC("DBIDIS");
  if (ch < 0) {
    nonftlC("Disconnect FAILED - No such database name");
    return;
  }
  for (int32_t a = 0; a < csa::kAreas; ++a) {
    if (dbiAreaState(a) != csa::kInUse || std::strcmp(dbiRecord(a).database, name) != 0) continue;
    Chars<32> object(" ");
    int32_t area = a;
    DUMDBN(object, area);
    if (object.view() != "") DUMDBA(object, Field::of(""));
  }
  // The areas of this database are freed, so that a cursor left open cannot reach the server
  // of another database that takes the channel later.
  dbiFreeDatabaseAreas(name);
  CsaResult r = dbi_idisconC(ch);
  if (r.status < 0) nonftlC(r.message);
}

void DBICMA() { allDatabases("commit work"); }
void DBIRBA() { allDatabases("rollback work"); }
void DBIRBK(CText database, int32_t& status) { oneDatabase(database, "rollback work", status); }
void DBICMT(CText database, int32_t& status) { oneDatabase(database, "commit work", status); }

CsaResult dbi_idbsctC(char* database, int32_t type, int32_t option) {
  mesrtnC("dbi_idbsctC");
  if (type == 2 || type == 3) return csaResult(0, "%s", "");
  if (type != 1) {
    nonftlC("Invalid control verb (dbi_idbsctC).");
    return csaResult(-1, "Invalid control verb (dbi_idbsctC).");
  }
  if (option != 0 && option != 1) {
    nonftlC("Invalid control verb option (dbi_idbsctC).");
    return csaResult(-1, "Invalid control verb option (dbi_idbsctC).");
  }
  const char* text = option == 0 ? "[#disconnect_action commit]" : "[#disconnect_action rollback]";
  int32_t ch = CsaFindChannel(database);
  if (ch < 0) {
    nonftlC("No such database name");
    return csaResult(-3, "No such database name");
  }
  bool noArea = false;
  CsaResult r = runOnChannel(ch, text, noArea);
  if (noArea) return csaResult(-3, "%s", "");
  if (r.status != 0) {
    nonftlC(r.message);
    return csaResult(-3, "%s", r.message);
  }
  return csaResult(0, "%s", "");
}

void DBICTL(CText database, int32_t& type, int32_t& option, int32_t& status) {
  char name[32];
  nameOf(database, name);
  status = dbi_idbsctC(name, type, option).status;
}

void DBICTA(int32_t& type, int32_t& option, int32_t& status) {
  status = 0;
  for (int32_t ch = 0; ch < csa::kChannels; ++ch) {
    std::string db = channelDatabase(ch);
    if (db.empty()) continue;
    char name[32];
    std::snprintf(name, sizeof name, "%s", db.c_str());
    if (dbi_idbsctC(name, type, option).status == -1) {
      status = -1;
      return;
    }
  }
}
