// A throwaway PostgreSQL server for the tests: initdb and pg_ctl into a temporary directory,
// listening on a free port of 127.0.0.1 only, with a password that only a password file
// (PGPASSFILE, set in this process's environment for every program it starts) holds. Run as
// root, the server runs as the "postgres" user, which the package makes. When it cannot start
// for a reason outside the test, `why` says so and the tests skip.
#pragma once
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

class ThrowawayPostgres {
 public:
  static ThrowawayPostgres& get() {
    static ThrowawayPostgres server;
    return server;
  }
  bool up() const { return why.empty(); }
  // The connection text of the test database (no password: PGPASSFILE supplies it).
  std::string conninfo() const {
    return "host=127.0.0.1 port=" + std::to_string(port) + " dbname=postgres user=gav";
  }
  // psql's unaligned output of the SQL, given on its standard input.
  std::string psql(const std::string& sql) const {
    return runProgram(bin + "/psql", {"-X", "-q", "-At", "-v", "ON_ERROR_STOP=0", conninfo()}, dir, {}, sql + "\n").output;
  }
  std::string why;

 private:
  ThrowawayPostgres() {
    bin = findBin();
    if (bin.empty()) {
      why = "the postgresql package is not installed (no initdb, pg_ctl and psql)";
      return;
    }
    char tmpl[] = "/tmp/gavpg.XXXXXX";
    if (!mkdtemp(tmpl)) {
      why = "no temporary directory";
      return;
    }
    dir = tmpl;
    // PostgreSQL refuses to run as root: the server runs as the package's own user.
    std::vector<std::string> as;
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (geteuid() == 0) {
      struct passwd* pw = getpwnam("postgres");
      if (!pw || access("/usr/sbin/runuser", X_OK) != 0) {
        why = "running as root without a postgres user to run the server";
        return;
      }
      uid = pw->pw_uid;
      gid = pw->pw_gid;
      as = {"-u", "postgres", "--"};
    }
    const std::string password = "pw" + std::to_string(getpid()) + std::to_string(std::rand());
    std::string pwfile = dir + "/pwfile";
    std::ofstream(pwfile) << password << "\n";
    if (chown(dir.c_str(), uid, gid) != 0 || chown(pwfile.c_str(), uid, gid) != 0 ||
        std::filesystem::exists(pwfile) == false) {
      why = "the temporary directory cannot be handed to the server's user";
      return;
    }
    std::filesystem::permissions(pwfile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto run = [&](const std::vector<std::string>& args) {
      std::vector<std::string> a = as;
      a.insert(a.end(), args.begin(), args.end());
      return as.empty() ? runProgram(a[0], std::vector<std::string>(a.begin() + 1, a.end()), dir)
                        : runProgram("/usr/sbin/runuser", a, dir);
    };
    RunResult r = run({bin + "/initdb", "-D", dir + "/data", "-U", "gav", "--pwfile=" + pwfile, "-A", "scram-sha-256",
                       "--no-sync", "-E", "UTF8", "--locale=C"});
    std::filesystem::remove(pwfile);
    if (r.exit != 0) {
      why = "initdb failed: " + tail(r.output);
      return;
    }
    // The client's password file, readable by this process alone.
    std::string passfile = dir + "/client.pgpass";
    for (int attempt = 0; attempt < 3; ++attempt) {
      port = freePort();
      std::ofstream(passfile) << "127.0.0.1:" << port << ":*:gav:" << password << "\n";
      std::filesystem::permissions(passfile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
      r = run({bin + "/pg_ctl", "-D", dir + "/data", "-w", "-t", "30", "-l", dir + "/data/server.log", "-o",
               "-p " + std::to_string(port) + " -k " + dir + " -c listen_addresses=127.0.0.1 -c fsync=off", "start"});
      if (r.exit == 0) break;
    }
    if (r.exit != 0) {
      why = "the server did not start: " + tail(r.output);
      return;
    }
    started = true;
    setenv("PGPASSFILE", passfile.c_str(), 1);
    asUser = as;
  }
  ~ThrowawayPostgres() {
    if (started) {
      std::vector<std::string> a = asUser;
      for (const std::string& s : {bin + "/pg_ctl", std::string("-D"), dir + "/data", std::string("-m"),
                                   std::string("immediate"), std::string("stop")})
        a.push_back(s);
      if (asUser.empty()) runProgram(a[0], std::vector<std::string>(a.begin() + 1, a.end()), "/");
      else runProgram("/usr/sbin/runuser", a, "/");
    }
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  static std::string tail(const std::string& s) { return s.size() > 400 ? s.substr(s.size() - 400) : s; }
  static std::string findBin() {
    std::vector<std::string> dirs;
    if (const char* e = std::getenv("GAV_PG_BINDIR"); e && *e) dirs.push_back(e);
    std::error_code ec;
    std::vector<std::string> found;
    for (const auto& d : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
      found.push_back((d.path() / "bin").string());
    std::sort(found.rbegin(), found.rend());
    dirs.insert(dirs.end(), found.begin(), found.end());
    for (const std::string& d : dirs)
      if (access((d + "/initdb").c_str(), X_OK) == 0 && access((d + "/pg_ctl").c_str(), X_OK) == 0 &&
          access((d + "/psql").c_str(), X_OK) == 0)
        return d;
    return std::string();
  }
  static int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    if (fd >= 0) close(fd);
    return port;
  }
  std::string bin, dir;
  std::vector<std::string> asUser;
  int port = 0;
  bool started = false;
};
