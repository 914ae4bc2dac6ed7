// argprobe: a command built on the start-up, the argument readers and the normal end, for the
// end-to-end tests. Its first argument says what to read and do: i r d t read an integer,
// real, double or text; x reads integers until the stream fails; "/" receives the command
// environment and prints it; S changes the session state; E, F end with ERROR or FATAL;
// A aborts (no end handler). GAV_PROBE_ZML=1 makes it a command that carries the interpreter.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvfeat/session.h"
#include "process/argsys/argsys.h"
#include "zml/zml/startup.h"

namespace {
void printState() {
  const auto& s = gvSession();
  std::printf("cwd=%s\n", std::filesystem::current_path().c_str());
  std::printf("state mes=%d ws=%s cov=%s prj=%zu isp=%d log=%d:%s cpg=%s\n", VALMES(),
              s.workspace.c_str(), gvFeatSession().coverage, s.projection.size(),
              gvFeatSession().isp, s.logKind, s.logName.c_str(), s.codePage.c_str());
}

void changeState() {
  MESOFF(1);
  auto& s = gvSession();
  s.codePage = "ISO8859_1";
  s.logName = "probe.log";
  s.projection = {7, 8, 9};
  std::snprintf(gvFeatSession().coverage, sizeof gvFeatSession().coverage, "%s", "roads");
  gvFeatSession().isp = 3;
}
}  // namespace

int main() {
  const char* zml = std::getenv("GAV_PROBE_ZML");
  bool interp = zml && std::string(zml) == "1";
  if (interp)
    AENTER(interpreterSteps(), databaseLinkSteps());
  else
    AENTER(databaseLinkSteps());
  MESIAM("ARGPROBE");
  ARGRCV();
  if (interp) ARGRML();
  Chars<64> script;
  ARGRCH(script);
  bool ended = false;
  auto end = [&] {
    if (ended) return;
    ARGEND();
    ended = true;
    printState();
  };
  for (char c : script.str()) {
    switch (c) {
      case 'i': {
        int32_t v;
        ARGRIN(v);
        std::printf("i=%d\n", v);
        break;
      }
      case 'r': {
        float v;
        ARGRRL(v);
        std::printf("r=%.9g\n", static_cast<double>(v));
        break;
      }
      case 'd': {
        double v;
        ARGRDB(v);
        std::printf("d=%.17g\n", v);
        break;
      }
      case 't': {
        Chars<512> t;
        ARGRCH(t);
        std::printf("t%zu=%s\n", t.len(), t.str().c_str());
        break;
      }
      case 'x':
        for (;;) {
          int32_t v;
          ARGRIN(v);
        }
      case '/': end(); break;
      case 'S': changeState(); break;
      case 'E':
        MESRTN("ARGPROBE");
        ERROR("Probe ends with an error");
      case 'F':
        MESRTN("ARGPROBE");
        FATAL("Probe ends with a fatal error");
      case 'A': std::abort();
      default: break;
    }
    std::fflush(stdout);
  }
  end();
  AEXNRM();
}
