// File, path and task functions: [COPY], [RENAME], [DIR], [ENTRYNAME], [JOINFILE],
// [PATHNAME], [SCRATCHNAME] and [TASK]. The file errors of [COPY] and [RENAME] are answers
// ("101", "102"), not failures.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/casefold.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/filecopy.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/scratch.h"
#include "platform/gvbase/tasks.h"
#include "platform/gvbase/treeops.h"
#include "platform/gvbase/workdir.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tblcopy.h"
#include "zml/funsys/funsys.h"

namespace {
// Shared last step of the functions below. On entry length is the capacity and on success it
// becomes the size of a. Text that exceeds either that capacity or the field gives status -1 and
// leaves result and length untouched, so nothing is cut here.
bool answer(const std::string& a, Text result, int32_t& length, int32_t& status) {
  if (static_cast<int32_t>(a.size()) > length || a.size() > result.size()) {
    status = -1;
    return false;
  }
  Field::set(result, a);
  length = static_cast<int32_t>(a.size());
  status = 0;
  return true;
}
std::string str(CText t) { return std::string(Field::view(t)); }
std::string lowered(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which bytes above 127 become where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
// A table's full name "<TABLO directory>!<user>!<table>" as answered: user and table in lower
// case; the directory is the user's and keeps its case.
std::string tableAnswer(const std::string& full) {
  // The search for '!' starts after the last slash, so a '!' inside a directory name is not taken
  // for the separator. "/Data!A/Tab!USR!TBL" has its last slash at 7 and the separator at 11,
  // which gives "/Data!A/Tab!usr!tbl".
  std::size_t slash = full.find_last_of('/');
  std::size_t bang = full.find('!', slash == std::string::npos ? 0 : slash + 1);
  if (bang == std::string::npos) return gvLowerName(full);
  return full.substr(0, bang) + lowered(full.substr(bang));
}
std::string upperCased(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// These values are the 1-based positions of the words in kind()'s keyword list, so the two must
// keep the same order.
constexpr int kFile = 1, kDirectory = 2, kWorkspace = 3, kDrives = 4, kTablo = 5;
// With fewer than three arguments the option is not read and the kind is a file. An unknown or
// ambiguous word sets status 3 and returns 0 or -1, so callers test status before using the kind.
int kind(int32_t count, CText option, int32_t& status) {
  if (count < 3) return kFile;
  int32_t k = funKeyword(str(option), {"-FILE", "-DIRECTORY", "-WORKSPACE", "-DRIVES", "-TABLO"});
  if (k <= 0) status = 3;
  return k;
}
}  // namespace

void FUNCOP(const int32_t& count, CText source, CText target, CText option, Text result,
            int32_t& length, int32_t& status) {
  status = 0;
  int k = kind(count, option, status);
  if (status != 0) return;
  int32_t st = 0, there = 1;
  switch (k) {
    case kFile:
      // AEXIST and DEXIST set 0 for something that exists. The test comes before the copy so that
      // a taken target answers "102" and is left alone.
      AEXIST(target, there);
      if (there == 0) return void(answer("102", result, length, status));
      ACOPY(source, target, st);
      break;
    case kDirectory:
      DEXIST(target, there);
      if (there == 0) return void(answer("102", result, length, status));
      DDCOPY(source, target, st);
      break;
    case kWorkspace:
      // WRKEXI has the opposite sense to AEXIST and DEXIST: here 1 means that the workspace
      // exists.
      WRKEXI(target, there);
      if (there == 1) return void(answer("102", result, length, status));
      WRKCPY(source, target, st);
      break;
    case kTablo:
      CPYINF(source, target, st);
      // For tables there is no test beforehand; CPYINF itself reports a taken target as -2, and
      // its other nonzero values become "101" below.
      if (st == -2) return void(answer("102", result, length, status));
      break;
    default:
      break;
  }
  answer(st != 0 ? "101" : "0", result, length, status);
}

// Unlike FUNCOP this makes no test of the new name and has no "102": whatever nonzero status the
// renaming routine gives is answered as "101".
void FUNREN(const int32_t& count, CText oldName, CText newName, CText option, Text result,
            int32_t& length, int32_t& status) {
  status = 0;
  int k = kind(count, option, status);
  if (status != 0) return;
  int32_t st = 0;
  switch (k) {
    case kFile: ARENAM(oldName, newName, st); break;
    case kDirectory: DRENAM(oldName, newName, st); break;
    case kWorkspace: WRKRNM(oldName, newName, st); break;
    case kTablo: {
      // Each name is resolved on its own; a table moves only within one TABLO directory.
      Chars<128> d1, d2;
      Chars<8> u1, u2;
      Chars<32> t1, t2;
      int32_t s1 = 0, s2 = 0;
      TBLPTH(oldName, d1, u1, t1, s1);
      TBLPTH(newName, d2, u2, t2, s2);
      // TBLRNF receives a single directory and user for both tables, so both names must resolve
      // and agree in these parts. Otherwise st is set without calling it, and the answer is "101".
      if (s1 != 0 || s2 != 0 || d1.view() != d2.view() || u1.view() != u2.view()) st = -1;
      else TBLRNF(t1, t2, d1, u1, st);
      break;
    }
    default: break;
  }
  answer(st != 0 ? "101" : "0", result, length, status);
}

void FUNDIR(CText path, Text result, int32_t& length, int32_t& status) {
  Chars<1024> dir;
  EDIR(dir, path);
  // A path without a directory part leaves dir blank, and the current directory is answered
  // instead.
  if (Field::len(dir) == 0) ECWD(dir);
  answer(str(dir), result, length, status);
}

void FUNENT(const int32_t& count, CText path, CText option1, CText option2, Text result,
            int32_t& length, int32_t& status) {
  // The order matters: positions 1 to 3 are the form of the answer and 4 to 5 the kind of name,
  // and the comparisons below rely on that split.
  static const std::initializer_list<const char*> kOptions = {"-EXT", "-NOEXT", "-EXTONLY", "-FILE", "-TABLO"};
  // The defaults stand for -EXT and -FILE.
  int32_t o1 = 1, o2 = 4;
  if (count >= 2 && (o1 = funKeyword(str(option1), kOptions)) <= 0) {
    status = 2;
    return;
  }
  if (count >= 3 && (o2 = funKeyword(str(option2), kOptions)) <= 0) {
    status = 3;
    return;
  }
  // One option naming the kind leaves the form at -EXT.
  if (count == 2 && o1 >= 4) std::swap(o1, o2), o1 = 1;
  // The two options may come in either order: "-FILE -NOEXT" gives o1 = 4 and o2 = 2, hence form 2
  // and kind 4.
  int32_t form = o1 <= 3 ? o1 : o2, what = o1 <= 3 ? o2 : o1;
  // Rejects two options of the same group. "-EXT -NOEXT" leaves what at 2, and "-FILE -TABLO"
  // leaves form at 5.
  if (form > 3 || what < 4) {
    status = 3;
    return;
  }
  std::string p = str(path);
  if (what == 5) {
    Chars<128> dir;
    Chars<8> user;
    Chars<32> table;
    int32_t st = 0;
    TBLPTH(path, dir, user, table, st);
    // A name that does not resolve as a table is processed as it was given.
    if (st == 0) p = str(table);
  }
  Chars<128> out;
  if (form == 1) EFILE(out, Field::of(p));
  else if (form == 2) ENAME(out, Field::of(p));
  else {
    EEXTSN(out, Field::of(p));
    // The extension alone, without its point.
    std::string e = str(out);
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    Field::set(out, e);
  }
  std::string a = str(out);
  // An empty answer is replaced by one blank, so the length is 1 and not 0.
  answer(a.empty() ? " " : a, result, length, status);
}

void FUNJOIN(const int32_t& count, CText first, CText second, CText option, Text result,
             int32_t& length, int32_t& status) {
  int32_t mode = 1;
  // The option is read only when a third argument is present; otherwise the mode stays at -FILE.
  if (count >= 3 && (mode = funKeyword(str(option), {"-FILE", "-EXT", "-SUB"})) <= 0) {
    status = 3;
    return;
  }
  Chars<128> out;
  if (mode == 1) EJOIN(out, first, second);
  else if (mode == 2) EEXTND(out, first, second);
  else ESUB(out, first, second);
  std::string a = str(out);
  answer(a.empty() ? " " : a, result, length, status);
}

void FUNPTH(const int32_t& count, CText name, CText option, Text result, int32_t& length,
            int32_t& status) {
  int32_t k = 1;
  if (count >= 2 && (k = funKeyword(str(option), {"-FILE", "-TABLO"})) <= 0) {
    status = 2;
    return;
  }
  std::string a;
  if (k == 1) {
    Chars<1024> full;
    ANAME(name, full, -4);
    a = str(full);
  } else {
    Chars<128> dir;
    Chars<8> user;
    Chars<32> table;
    Chars<256> full;
    int32_t st = 0;
    TBLPTH(name, dir, user, table, st);
    TBLFUL(dir, user, table, full);
    a = tableAnswer(str(full));
  }
  // Table names already have their case set by tableAnswer; lowering them here would also change
  // the directory, which must keep its case.
  answer(k == 1 ? gvLowerName(a) : a, result, length, status);
}

// Parses the option words, then tries numbered names in rising order and answers the first free
// one. With no arguments the first candidate is "xx00000", then "xx00001". It only tests names and
// creates nothing.
void FUNSCR(const int32_t& count, const std::vector<std::string>& args, Text result, int32_t& length,
            int32_t& status) {
  std::string prefix = "xx", suffix;
  int k = kFile;
  bool full = false;
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(args.size()); ++i) {
    int32_t w = funKeyword(upperCased(args[static_cast<std::size_t>(i)]),
                           {"-FILE", "-DIRECTORY", "-TABLO", "-SUFFIX", "-PREFIX", "-FULL"});
    if (w <= 0) {
      // The status is the 1-based position of the bad word, with option values counted as
      // positions too.
      status = i + 1;
      return;
    }
    if (w == 1) k = kFile;
    else if (w == 2) k = kDirectory;
    else if (w == 3) k = kTablo;
    else if (w == 6) full = true;
    else {
      if (i + 1 >= count || i + 1 >= static_cast<int32_t>(args.size())) {
        status = -2;
        return;
      }
      // Advancing i consumes the value, so it is never read as an option: "-PREFIX -FULL" makes
      // "-FULL" the prefix.
      std::string v = args[static_cast<std::size_t>(++i)];
      if (w == 4) suffix = v.substr(0, 16);
      else prefix = v.substr(0, 1024);
    }
  }
  Chars<128> dir;
  Chars<8> user;
  Chars<32> table;
  if (k == kTablo) {
    int32_t st = 0;
    // The prefix may carry a directory and user. These are kept for the probes below, and only the
    // table part is numbered.
    TBLPTH(Field::of(prefix), dir, user, table, st);
    prefix = str(table);
  }
  auto trim = [](std::string s) {
    // For an all-blank text find_first_not_of gives npos, which min reduces to the size, so the
    // whole text is erased.
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  prefix = trim(prefix);
  suffix = trim(suffix);
  for (int n = 0; n < 100000; ++n) {
    char num[8];
    std::snprintf(num, sizeof num, "%05d", n);
    std::string cand = prefix + num + suffix;
    if (k == kTablo) {
      int32_t st = 0;
      TBLEXF(Field::of(cand), dir, user, st);
      // Status 0 from TBLEXF means that the table exists, so the next number is tried.
      if (st == 0) continue;
      if (full) {
        Chars<256> f;
        TBLFUL(dir, user, Field::of(cand), f);
        return void(answer(tableAnswer(str(f)), result, length, status));
      }
      // The bare table name is answered in upper case, whereas the full form above has user and
      // table in lower case.
      return void(answer(upperCased(cand), result, length, status));
    }
    Chars<1024> expanded;
    ANAME(Field::of(cand), expanded, k == kFile ? -17 : 0);
    int32_t f = 0, d = 0;
    AEXIST(expanded, f);
    DEXIST(expanded, d);
    // A candidate must be free both as a file and as a directory, whichever kind was asked for.
    if (f == 0 || d == 0) continue;
    // The answer is lower-cased: a candidate whose lower-cased form exists is taken too.
    const std::string folded = gvLowerName(str(expanded));
    if (folded != str(expanded)) {
      AEXIST(Field::of(folded), f);
      DEXIST(Field::of(folded), d);
      if (f == 0 || d == 0) continue;
    }
    std::string a = str(expanded);
    if (full) {
      Chars<1024> path;
      ANAME(Field::of(cand), path, -4);
      a = str(path);
    } else {
      Chars<1024> last;
      EFILE(last, expanded);
      a = str(last);
    }
    return void(answer(gvLowerName(a), result, length, status));
  }
  // Every candidate of this prefix and suffix is taken.
  status = 98;
}

void FUNTSK(CText program, CText arguments, Text result, int32_t& length, int32_t& status) {
  Chars<1024> path;
  ANAME(program, path, -17);
  int32_t there = 1;
  AEXIST(path, there);
  // The name as given has priority; ".exe" is appended only when no such file exists.
  if (there != 0) {
    std::string withExt = str(path) + ".exe";
    Field::set(path, withExt);
    AEXIST(path, there);
  }
  if (there != 0) {
    status = 2;
    return;
  }
  std::string text = str(arguments);
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  bool fileMode = false;
  std::size_t sp = text.find(' ');
  // A leading word "file" in any letter case selects file mode and is removed: "File a b" passes
  // "a b". It needs a blank after it, so "file" alone is ordinary text.
  if (sp != std::string::npos && lowered(text.substr(0, sp)) == "file") {
    fileMode = true;
    text.erase(0, sp + 1);
  }
  // Scratch files are created exclusively: a name taken meanwhile is never overwritten.
  auto scratch = [](std::string& name) {
    // The descriptor is returned open and the caller must close it; -1 means that no attempt
    // succeeded.
    for (int tries = 0; tries < 100; ++tries) {
      Chars<128> s;
      SCRNAM(s);
      name = gvLowerName(str(s));
      int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd >= 0) return fd;
    }
    return -1;
  };
  std::string in, out;
  int fd = scratch(in);
  if (fd < 0) {
    status = 1;
    return;
  }
  std::string record = text + "\n";
  bool wrote = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  ::close(fd);
  auto cleanup = [&] {
    // The lambda captures by reference, so it sees the value out has when it is called. In file
    // mode out stays empty and only the input file is removed.
    std::remove(in.c_str());
    if (!out.empty()) std::remove(out.c_str());
  };
  if (!wrote) {
    cleanup();
    status = 1;
    return;
  }
  std::string prog = str(path);
  if (fileMode) {
    // In file mode the program gets the scratch file's name as its argument, and its answer is
    // read back from that same file. Otherwise the input and output names are passed separately.
    gvRunProgram({prog, in}, "", "");
    if (SCSTAT() == 1) {
      cleanup();
      length = 0;
      status = 1;
      return;
    }
    out.clear();
  } else {
    int ofd = scratch(out);
    if (ofd < 0) {
      cleanup();
      status = 1;
      return;
    }
    ::close(ofd);
    gvRunProgram({prog}, in, out);
  }
  std::ifstream answerFile(fileMode ? in : out);
  std::string first;
  // An empty or unreadable file gives status 1, while an empty first line counts as a valid, empty
  // answer.
  bool got = answerFile && static_cast<bool>(std::getline(answerFile, first));
  answerFile.close();
  cleanup();
  if (!got) {
    status = 1;
    return;
  }
  // The carriage return must go first, since blanks standing before it are at the end only once it
  // is removed.
  if (!first.empty() && first.back() == '\r') first.pop_back();
  while (!first.empty() && first.back() == ' ') first.pop_back();
  answer(first.substr(0, 1024), result, length, status);
}
