// gavexec: runs one command of the system as the command processor would, keeping the
// session state between runs in a session directory.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gavexec/commands.h"
#include "platform/gavexec/launch.h"
#include "platform/gvbase/names.h"

namespace fs = std::filesystem;

namespace {
// Turns a command line into one Invocation and hands it to runInvocation, whose result is the exit
// status. Leading options are read first, up to the first word that is not one. Then either
// --program gives a program with its type letters, or the first word left names an entry of the
// command table, whose argument specs check and complete the given words. Session and workspace
// are settled last, for both ways. A mistake found here ends with kExitUsage before anything runs.
const char* kKindNames[] = {"text", "integer", "real", "double"};
const char* kindName(char k) {
  switch (k) {
    case 't': return kKindNames[0];
    case 'i': return kKindNames[1];
    case 'r': return kKindNames[2];
    // Any letter other than t, i and r is shown as double.
    default: return kKindNames[3];
  }
}

// The usage: on standard output when asked for (--help), on standard error after a mistake.
int usage(std::FILE* to = stderr) {
  std::fprintf(to,
               "usage: gavexec [--session DIR] [--workspace DIR] COMMAND ARG ...\n"
               "       gavexec [--session DIR] [--workspace DIR] --program PATH --types LIST "
               "[--interp] ARG ...\n"
               "       gavexec COMMAND --help\n"
               "commands:");
  for (const auto& n : commandNames()) std::fprintf(to, " %s", n.c_str());
  std::fprintf(to,
               "\n--session DIR    the session directory (default $GAV_SESSION, else .gav)\n"
               "--workspace DIR  the directory the command runs in (default the current one)\n"
               "exit status: 0 AOK, 1 ERROR, 2 FATAL, 3 no status file, %d gavexec's own failure\n",
               kExitUsage);
  // The value suits the mistake paths, which return it directly; the --help path ignores it and
  // exits 0.
  return kExitUsage;
}

// Returns 0 after printing, but kExitUsage for an unfilled table, so main can return this result
// directly in both cases. After a wrong argument main ignores it and returns its own failure.
int help(const CommandTable& t) {
  if (!t.filled) {
    std::fprintf(stderr, "gavexec: the argument table of %s is not filled in yet\n", t.name.c_str());
    return kExitUsage;
  }
  auto show = [](const std::string& name, const std::string& lead, const std::vector<ArgSpec>& args) {
    std::printf("usage: gavexec %s%s", name.c_str(), lead.c_str());
    for (const auto& a : args) std::printf(a.required ? " <%s>" : " [%s]", a.name.c_str());
    std::printf("\n");
    for (const auto& a : args) {
      std::printf("  %-28s %-8s", a.name.c_str(), kindName(a.kind));
      if (!a.required) std::printf(" default \"%s\"", a.fallback.c_str());
      std::printf("\n");
    }
  };
  // A command with action words gets one usage block per action, the word standing where its first
  // argument goes.
  if (t.actions.empty()) {
    show(t.name, "", t.args);
  } else {
    for (const auto& [word, args] : t.actions) show(t.name, " " + word, args);
  }
  return 0;
}

// The directory of the running binary, taken from the link Linux keeps for the process, so it
// depends neither on PATH nor on how gavexec was called. If the link can't be read, the current
// directory stands in.
std::string selfDir() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : p.parent_path().string();
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  Invocation inv;
  std::string session, workspace, program, types;
  bool interp = false;
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    const std::string& w = a[i];
    auto value = [&](std::string& into) {
      // An option as the last word has no value, which the caller answers with the usage.
      // Otherwise i moves onto the value, so the loop's own step then passes it.
      if (i + 1 >= a.size()) return false;
      into = a[++i];
      return true;
    };
    if (w == "--session") {
      if (!value(session)) return usage();
    } else if (w == "--workspace") {
      if (!value(workspace)) return usage();
    } else if (w == "--program") {
      if (!value(program)) return usage();
    } else if (w == "--types") {
      if (!value(types)) return usage();
    } else if (w == "--interp") {
      interp = true;
    } else if (w == "--help" || w == "-h") {
      usage(stdout);
      return 0;
    } else {
      // The first word that is no option ends the scan, so later words starting with dashes reach
      // the command or program untouched.
      break;
    }
  }
  std::vector<std::string> rest(a.begin() + static_cast<std::ptrdiff_t>(i), a.end());

  if (!program.empty()) {
    std::error_code pec;
    // Made absolute against the caller's directory, because the command may run in another
    // workspace.
    inv.program = fs::absolute(program, pec).string();
    inv.label = fs::path(program).filename().string();
    // Commas and blanks only separate: "t,i r" gives the kinds t, i, r.
    for (char c : types)
      if (c != ',' && c != ' ') inv.kinds.push_back(c);
    inv.values = rest;
    inv.interpreter = interp;
  } else {
    if (rest.empty()) return usage();
    const CommandTable* t = findCommand(rest[0]);
    if (!t) {
      std::fprintf(stderr, "gavexec: unknown command %s\n", rest[0].c_str());
      return usage();
    }
    if (rest.size() > 1 && (rest[1] == "--help" || rest[1] == "-h")) return help(*t);
    if (!t->filled) return help(*t);
    std::vector<std::string> given(rest.begin() + 1, rest.end());
    // A copy, since the arguments are rearranged below and the table entry must stay as it is.
    CommandTable chosen = *t;
    if (!t->actions.empty() && !given.empty()) {
      // The action word picks the arguments that follow it.
      chosen.args.resize(std::min<std::size_t>(1, chosen.args.size()));
      bool known = false;
      // The action's own arguments go behind the slot kept for the word: an action with three
      // arguments makes four slots.
      for (const auto& [word, args] : t->actions) {
        if (word != given[0]) continue;
        chosen.args.insert(chosen.args.end(), args.begin(), args.end());
        known = true;
      }
      // An unknown word goes on alone; the words after it are dropped, as no argument list
      // describes them.
      if (!known) given.resize(1);
    }
    t = &chosen;
    if (given.size() > t->args.size()) {
      std::fprintf(stderr, "gavexec: %s takes at most %zu arguments\n", t->name.c_str(),
                   t->args.size());
      help(*t);
      return kExitUsage;
    }
    // Walks the specs rather than the given words, so each slot gets a value or stops the run.
    // With three specs and one word given, slots two and three take their defaults, or the first
    // required one among them is reported.
    for (std::size_t k = 0; k < t->args.size(); ++k) {
      const ArgSpec& s = t->args[k];
      if (k < given.size()) {
        // The command would cut a longer text at its field: a cut path names another file.
        if (s.kind == 't' && given[k].size() > s.width) {
          std::fprintf(stderr, "gavexec: argument %zu (<%s>) is longer than the %zu characters that %s reads\n",
                       k + 1, s.name.c_str(), s.width, t->name.c_str());
          return kExitUsage;
        }
        inv.values.push_back(given[k]);
      } else if (!s.required) {
        inv.values.push_back(s.fallback);
      } else {
        std::fprintf(stderr, "gavexec: %s needs its argument <%s>\n", t->name.c_str(),
                     s.name.c_str());
        help(*t);
        return kExitUsage;
      }
      // Pushed once per slot, right after its value, so kinds and values stay the same length and
      // in step.
      inv.kinds.push_back(s.kind);
    }
    // Commands are looked for beside gavexec itself, not along PATH.
    inv.program = selfDir() + "/" + t->name;
    inv.label = t->name;
    inv.interpreter = t->interpreter;
  }

  // The option wins over GAV_SESSION, and a variable that is set but empty counts as not set.
  if (session.empty()) {
    const char* env = std::getenv("GAV_SESSION");
    session = env && *env ? env : ".gav";
  }
  inv.sessionDir = session;
  // ".." is taken as the file system takes it: "a/../w" with no directory a is no workspace.
  inv.workspace = gvResolvedPath(workspace);
  return runInvocation(inv);
}
