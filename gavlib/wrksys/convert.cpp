// Workspace format conversion. The workspace is checked whole first (eligibility and write
// access), then the data directories, TINs and map compositions are renamed, then the TABLO
// directories are rewritten. Renames never replace an existing file: a clash is a failed rename.
#include "gavlib/wrksys/convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <system_error>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "gavlib/imginf/worldnames.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/writeaccess.h"
#include "platform/gvgridio/grids.h"
#include "platform/gvfeat/store.h"

namespace fs = std::filesystem;

namespace {

// Stays set once an interrupt has come: CONVERTWORKSPACE never clears it, so later calls in the
// process answer -1 as well. Atomic because the signal handler writes it.
std::atomic<bool> gBreak{false};
bool gConverted = false;  // the last conversion ran to its successful end

// Size of one table directory record. The bytes used here: 0-31 table name, 32-39 the name field
// such as "GAV0007 ", 63 the free mark, 71 zero when the table must have its data files, 78-79
// "XX" for an external table.
constexpr std::size_t kRec = 380;
// Endings that are split off with a dot in the new form. The name functions cut by fixed lengths,
// so each entry must be exactly three characters long.
constexpr std::array<const char*, 30> kSubclass = {
    "txt", "txh", "txi", "txx", "sec", "sex", "tmp", "tmx", "trf", "trx", "tbn", "tbx", "pal", "pah", "pai",
    "pax", "pat", "cnt", "cnx", "rbn", "rbx", "grp", "grx", "rat", "rax", "tat", "tax", "rxp", "rxh", "rxx"};
// Whole names that cvwNameToNew leaves alone. They never gain ".adf", so cvwNameToOld has nothing
// to take off them either.
constexpr std::array<const char*, 19> kKept = {"log",  "tenv", "tnxy", "tnz",  "tnod", "tedg", "thul",
                                               "tnid", "tmsk", "tdenv", "env.", "nxy.", "nz.",  "nod.",
                                               "edg.", "hul.", "nid.", "msk.", "denv."};
constexpr std::array<const char*, 14> kTableExt = {"dat", "nit", "his", "sav", "acc", "src", "obj",
                                                   "scr", "idx", "set", "lim", "syr", "szc", "ndx"};

bool endsWith(const std::string& s, std::string_view e) {
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

std::string join(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }

// Looks at the entry itself without following a link, so a dangling symbolic link counts as
// existing, just as it does for a rename that may not replace its target.
bool exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Names of a directory's entries (without . and ..) in directory order; false when the listing
// cannot be started.
bool listing(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) return false;
  for (; it != end; it.increment(ec)) {
    if (ec) return false;
    names.push_back(it->path().filename().string());
  }
  // Sorting makes the order of renames and messages the same on every run. Callers work through
  // this finished list, so files they rename on the way are not met a second time.
  std::sort(names.begin(), names.end());
  return true;
}

// Hands over only the arguments whose markers occur in the template, in the order 1 to 3, before
// informC prints it. An argument without a marker is dropped.
void say(const char* templ, const std::string& a = {}, const std::string& b = {}, const std::string& c = {}) {
  if (std::strstr(templ, "%1%")) meschrC(a.c_str());
  if (std::strstr(templ, "%2%")) meschrC(b.c_str());
  if (std::strstr(templ, "%3%")) meschrC(c.c_str());
  informC(templ);
}

// Renames without replacing: a target that exists makes the rename fail.
bool renameNew(const std::string& from, const std::string& to) {
  // Without this test an unchanged name would fail, because the target then exists.
  if (from == to) return true;
  // The kernel checks for the target and renames in one step, so a file created in between cannot
  // be overwritten.
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool renameOrSay(const std::string& from, const std::string& to) {
  if (renameNew(from, to)) return true;
  say("ERROR: rename %1% to %2% failed.", from, to);
  return false;
}

// A symbolic link to a directory does not count: linked subdirectories are passed over, and so is
// a workspace path that is itself such a link.
bool isDir(const std::string& p) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(p, ec));
}

// Regular files only; links to files are not renamed.
bool isFile(const std::string& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
}

bool hasAny(const std::string& dir, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (exists(join(dir, n))) return true;
  return false;
}

// The directory and every file in it may be written.
bool cvwWritable(const std::string& dir) {
  std::vector<std::string> names;
  if (!listing(dir, names)) return false;
  if (!gvCanWrite(dir)) return false;
  for (const std::string& n : names) {
    std::string p = join(dir, n);
    std::error_code ec;
    fs::file_status st = fs::symlink_status(p, ec);
    if (ec) {
      say("ERROR: You lack read access to the file \"%1%\"", p);
      return false;
    }
    // Subdirectories are not tested, since the conversion renames only the files directly inside a
    // data directory.
    if (!fs::is_directory(st) && !gvCanWrite(p)) {
      say("ERROR: You lack write access to the file \"%1%\"", p);
      return false;
    }
  }
  return true;
}

// Byte 63 set to 1 marks a free record. Free records are neither counted against the table limit
// nor copied to the new directory file.
bool liveRecord(const char* rec) { return rec[63] != 1; }

// Tells whether the tables fit the old form, whose names have three digits for the table number.
// Only live records count, so 999 live and 50 free ones pass while 1000 live ones do not. A short
// record at the end stops the count.
bool cvwTabloCount(const std::string& dirFile) {
  FILE* f = std::fopen(dirFile.c_str(), "rb");
  if (!f) {
    say("ERROR: Cannot open \"%1%\"", dirFile);
    return false;
  }
  char rec[kRec];
  int live = 0;
  while (std::fread(rec, 1, kRec, f) == kRec)
    if (liveRecord(rec)) ++live;
  std::fclose(f);
  return live <= 999;
}

// Sets flag when the directory holds a table directory file of either format. With neither, it
// answers true and leaves flag false, so the directory is simply ignored. False refuses the whole
// workspace: both formats present, already in the target format, not writable, or too many tables.
bool cvwTabloCheck(bool toNew, const std::string& tablo, const std::string& ws, bool& flag) {
  bool hasNew = exists(join(tablo, "gav.dir")), hasOld = exists(join(tablo, "gavdr9"));
  flag = hasNew || hasOld;
  if (!flag) return true;
  if (hasNew && hasOld) {
    say("ERROR: Workspace \"%1%\" has a mixture of pre-70 and new coverages", ws);
    say("       You will have to remove the %1% coverages and re-run CONVERTWORKSPACE", toNew ? "pre-70" : "new");
    return false;
  }
  if (toNew && hasNew) {
    say("INFO : Workspace \"%1%\" is already a new workspace", ws);
    return false;
  }
  if (!toNew && hasOld) {
    say("INFO : Workspace \"%1%\" is already a pre-70 workspace", ws);
    return false;
  }
  if (!cvwWritable(tablo)) {
    say("ERROR: You lack write access to the TABLO directory \"%1%\"", tablo);
    return false;
  }
  // Only the way back needs the count, because the new names have a fourth digit.
  if (!toNew && !cvwTabloCount(join(tablo, "gav.dir"))) {
    say("ERROR: There are too many tablo files in \"%1%\"", tablo);
    return false;
  }
  return true;
}

// Found::tablo is indexed by position in this list, so the two must keep the same order and
// length.
constexpr std::array<const char*, 3> kTabloDirs = {"tablo", "access", "monitor"};

// What cvwEligible found. cvwConvert reads only the tablo flags; tin and map serve to decide
// whether there is anything to convert.
struct Found {
  bool tablo[3] = {false, false, false};
  bool tin = false, map = false;
};

// Classifies each subdirectory by the files in it, the first match deciding, and checks write
// access before anything is renamed. One refusal ends the check for the whole workspace.
bool cvwEligible(bool toNew, const std::string& ws, Found& f) {
  f = Found{};
  if (!gvCanWrite(ws)) {
    say("ERROR: You lack write access to workspace \"%1%\"", ws);
    return false;
  }
  if (!isDir(ws)) {
    say("ERROR: Cannot change directory to: \"%1%\"", ws);
    return false;
  }
  std::vector<std::string> names;
  if (!listing(ws, names)) return false;
  for (const std::string& n : names) {
    std::string sub = join(ws, n);
    if (!isDir(sub)) continue;
    // Both forms of the marker files are accepted, so a directory converted earlier is checked
    // too.
    if (hasAny(sub, {"tic", "tic.adf", "dbltic", "dbltic.adf", "stk", "stk.adf", "hdr", "hdr.adf"})) {
      if (!cvwWritable(sub)) {
        say("ERROR: You lack write access to the coverage directory \"%1%\"", sub);
        return false;
      }
    } else if (hasAny(sub, {"denv.", "tdenv", "tdenv.adf"})) {
      if (!cvwWritable(sub)) {
        say("ERROR: You lack write access to the tin directory \"%1%\"", sub);
        return false;
      }
      f.tin = true;
    } else if (hasAny(sub, {"env."})) {
      // Only a warning: f.tin stays false, so a workspace with nothing but such TINs is refused as
      // not eligible.
      say("WARN :\"%1%\" is a pre-6.0 tin. Use TIN60, then CONVERWORKSPACE to convert.", sub);
    } else if (hasAny(sub, {"env", "env.dat"})) {
      if (!cvwWritable(sub)) {
        say("ERROR: You lack write access to the map composition directory \"%1%\"", sub);
        return false;
      }
      f.map = true;
    } else {
      for (std::size_t i = 0; i < kTabloDirs.size(); ++i)
        if (n == kTabloDirs[i] && !cvwTabloCheck(toNew, sub, ws, f.tablo[i])) return false;
    }
  }
  // Coverage directories alone do not make a workspace eligible; a TIN, a map composition or a
  // table directory has to be there.
  return f.tin || f.map || f.tablo[0] || f.tablo[1] || f.tablo[2];
}

// Every entry of the directory is examined, however many there are.
bool cvwDataDir(bool toNew, const std::string& dir) {
  std::vector<std::string> names;
  if (!listing(dir, names)) return false;
  for (const std::string& n : names) {
    std::string p = join(dir, n);
    if (!isFile(p)) continue;
    std::string to = toNew ? cvwNameToNew(n) : cvwNameToOld(n);
    if (!to.empty()) renameOrSay(p, join(dir, to));
  }
  return true;
}

// Answers 1 when done, 0 when the directory could not be read and nothing was renamed, -1 when a
// rename failed with earlier ones possibly already made. The caller treats both 0 and -1 as
// failure.
int cvwTin(bool toNew, const std::string& dir) {
  std::vector<std::string> names;
  if (!isDir(dir) || !listing(dir, names)) return 0;
  for (const std::string& n : names) {
    std::string to = cvwTinName(toNew, n);
    if (to.empty()) continue;
    if (!renameNew(join(dir, n), join(dir, to))) {
      say("ERROR: RENAME FAILED");
      return -1;
    }
  }
  return 1;
}

// Table 12 with "nit" gives gav0012.nit in the new form and gav012nit in the old one.
std::string tableFile(bool asNew, int n, const char* ext) {
  char b[32];
  if (asNew) std::snprintf(b, sizeof b, "gav%04d.%s", n, ext);
  else std::snprintf(b, sizeof b, "gav%03d%s", n, ext);
  return b;
}

// The index number is hexadecimal in the new form and decimal in the old one: index 26 of table 1
// is gav0001r.01a in the new form and gav0010026 in the old.
std::string indexFile(bool asNew, int n, int k, const char* suffix) {
  char b[48];
  if (asNew) std::snprintf(b, sizeof b, "gav%04d%s.%03x", n, suffix, static_cast<unsigned>(k));
  else std::snprintf(b, sizeof b, "gav%03d%04d%s", n, k, suffix);
  return b;
}

// Renames the files of one table from number oldn in the source form to newn in the target form. A
// missing file is no failure; for dat and nit it earns a warning if dataRequired. A rename that
// fails stops the table and, through cvwTabloDir, the conversion.
bool cvwTableFiles(bool toNew, bool dataRequired, int oldn, int newn, const std::string& table,
                   const std::string& tablo) {
  for (const char* ext : kTableExt) {
    std::string from = join(tablo, tableFile(!toNew, oldn, ext));
    if (exists(from)) {
      if (!renameOrSay(from, join(tablo, tableFile(toNew, newn, ext)))) return false;
    } else if (dataRequired && (std::strcmp(ext, "dat") == 0 || std::strcmp(ext, "nit") == 0)) {
      say("WARN : \"%1%\" is missing \"%2%\".", table, from);
    }
  }
  // The loop above has already renamed this file, so it is looked up under its target name.
  std::string nit = join(tablo, tableFile(toNew, newn, "nit"));
  if (!exists(nit)) return true;
  std::error_code ec;
  auto size = fs::file_size(nit, ec);
  // Each index takes 144 bytes of the nit file: 288 bytes mean indexes 1 and 2. The test of ec
  // matters because file_size returns the largest possible value on an error, which would pass for
  // a huge count.
  uintmax_t m = ec ? 0 : size / 144;
  if (m == 0) say("WARN : \"%1%\" has an empty \"%2%\" file.", table, nit);
  // Source suffix and target suffix of each index file.
  static const std::vector<std::pair<const char*, const char*>> toNewForms = {
      {"", "r"}, {".his", "h"}, {"h", "h"}, {".cti", "c"}, {"c", "c"}, {".his.cti", "i"}, {"i", "i"}};
  static const std::vector<std::pair<const char*, const char*>> toOldForms = {
      {"r", ""}, {"h", "h"}, {"c", "c"}, {"i", "i"}};
  // Several old spellings lead to one new letter, so gav0010002.cti becomes gav0001c.002 and comes
  // back as gav0010002c. If two spellings of the same index exist, the second rename clashes and
  // fails.
  const auto& forms = toNew ? toNewForms : toOldForms;
  // The old form has four decimal digits for the index number, hence the upper bound.
  for (uintmax_t k = 1; k <= m && k <= 9999; ++k)
    for (const auto& [src, dst] : forms) {
      std::string from = join(tablo, indexFile(!toNew, oldn, static_cast<int>(k), src));
      if (exists(from) && !renameOrSay(from, join(tablo, indexFile(toNew, newn, static_cast<int>(k), dst))))
        return false;
    }
  return true;
}

std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Rewrites the path held in an external table's data file to the target format's name of the
// file it names. False only for a write that fails or a path that no longer fits.
bool cvwExternalPath(bool toNew, const std::string& ws, const std::string& table, const std::string& dataPath) {
  int fd = ::open(dataPath.c_str(), O_RDWR);
  // A data file that cannot be opened is passed over without failing the conversion.
  if (fd < 0) return true;
  char buf[500];
  ssize_t got = ::read(fd, buf, sizeof buf);
  if (got <= 0) {
    ::close(fd);
    say("WARN : %1% has an empty %2% file.", table, dataPath);
    return true;
  }
  std::string path = trimRight(std::string(buf, static_cast<std::size_t>(got)));
  fs::path p(path);
  std::string file = p.filename().string();
  std::string mapped = toNew ? cvwNameToNew(file) : cvwNameToOld(file);
  if (mapped.empty()) return ::close(fd), true;
  std::string fresh = (p.parent_path() / mapped).string();
  // A leading "../" steps out of the table directory into the workspace: "../roads/roads.pat" is
  // looked for as roads/roads.pat under ws.
  std::string check = fresh.rfind("../", 0) == 0 ? join(ws, fresh.substr(3)) : fresh;
  // The path changes only if the file is already there under its new name. This is why cvwConvert
  // renames the data directories before it rewrites the table directories.
  if (!exists(check)) return ::close(fd), true;
  // The new path may take no more than the bytes just read. "roadspat" grows by one character to
  // "roads.pat", so at least one trailing blank must be available.
  bool ok = fresh.size() <= static_cast<std::size_t>(got);
  if (ok) {
    std::string out = fresh;
    // Padding to the length read wipes out the rest of a longer old path and keeps the file's
    // size.
    out.resize(static_cast<std::size_t>(got), ' ');
    ok = ::pwrite(fd, out.data(), out.size(), 0) == static_cast<ssize_t>(out.size());
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) say("ERROR: write failed.");
  return ok;
}

// Copies the live records of the source directory file into a new target one, renaming each
// table's files along the way, then renames the nsp file and removes the source last. The lock is
// held until the function returns. A failure midway leaves both directory files, which
// cvwTabloCheck refuses as a mixture on the next attempt.
bool cvwTabloDir(bool toNew, const std::string& ws, const std::string& tablo) {
  gvfeat::DirLock lock(tablo, "CONVERTWORKSPACE");
  std::string srcDir = join(tablo, toNew ? "gavdr9" : "gav.dir"), dstDir = join(tablo, toNew ? "gav.dir" : "gavdr9");
  std::string srcNsp = join(tablo, toNew ? "gavnsp" : "gav.nsp"), dstNsp = join(tablo, toNew ? "gav.nsp" : "gavnsp");
  if (!exists(srcDir)) {
    say("ERROR: \"%1%\" does not exist.", srcDir);
    return false;
  }
  int in = ::open(srcDir.c_str(), O_RDONLY);
  if (in < 0) {
    say("ERROR: Cannot open \"%1%\"", srcDir);
    return false;
  }
  struct stat st {};
  mode_t mode = ::fstat(in, &st) == 0 ? (st.st_mode & 07777) : 0644;
  // O_EXCL refuses a target that already exists, and the new file asks for the permission bits of
  // the old one.
  int out = ::open(dstDir.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
  if (out < 0) {
    ::close(in);
    say("ERROR: Cannot open \"%1%\"", dstDir);
    return false;
  }
  auto fail = [&] {
    ::close(in);
    ::close(out);
    return false;
  };
  char rec[kRec];
  int written = 0;
  while (::read(in, rec, kRec) == static_cast<ssize_t>(kRec)) {
    if (!liveRecord(rec)) continue;
    std::string table = trimRight(std::string(rec, 32));
    // The digits follow "GAV" in the name field, which starts at byte 32: three in an old record,
    // four in a new one.
    std::size_t width = toNew ? 3 : 4;
    std::string digits(rec + 35, width);
    if (digits.find_first_not_of("0123456789") != std::string::npos) {
      say("ERROR: \"%1%\" has a bad table number \"%2%\".", table, digits);
      return fail();
    }
    int oldn = std::stoi(digits);
    // Tables are renumbered by their place among the live records, closing gaps: 0, 1 and 5 become
    // 0, 1 and 2.
    int newn = oldn == written ? oldn % 1000 : written;
    char field[16];
    std::snprintf(field, sizeof field, toNew ? "GAV%04d " : "GAV%03d  ", newn);
    // Both formats fill exactly eight bytes, "GAV0002 " or "GAV002  ". The terminating null is not
    // copied, so byte 40 of the record is left as it was.
    std::memcpy(rec + 32, field, 8);
    if (!cvwTableFiles(toNew, rec[71] == 0, oldn, newn, table, tablo)) return fail();
    if (::write(out, rec, kRec) != static_cast<ssize_t>(kRec)) {
      say("ERROR: write failed.");
      return fail();
    }
    // Must come after cvwTableFiles, because the data file is opened under its target name.
    if (rec[78] == 'X' && rec[79] == 'X' &&
        !cvwExternalPath(toNew, ws, table, join(tablo, tableFile(toNew, newn, "dat"))))
      return fail();
    ++written;
  }
  ::close(in);
  // A write error may surface only at close, so this is checked while the source directory file
  // still exists.
  if (::close(out) != 0) {
    say("ERROR: write failed.");
    return false;
  }
  if (exists(srcNsp) && !renameOrSay(srcNsp, dstNsp)) return false;
  if (::unlink(srcDir.c_str()) != 0) {
    say("ERROR: unlink %1% failed.", srcDir);
    return false;
  }
  return true;
}

// An image's world file takes the other format's name: the 8.3 form (image.tfw) in a NEW
// workspace, the long form (image.tifw) in a PRE-7.0 one.
void convertWorldFile(bool toNew, const std::string& file) {
  std::string format;
  if (!imgFormatName(file.c_str(), format)) return;
  std::string from, to;
  if (toNew) {
    // In either direction the first call supplies the present name and its result decides whether
    // to go on; the second only supplies the name to take. For image.bmp, image.bmpw becomes
    // image.bpw and back.
    if (worldFileNew(file, from) != 1) return;
    worldFile83(file, to);
  } else {
    if (worldFile83(file, from) != 1) return;
    worldFileNew(file, to);
  }
  renameOrSay(from, to);
}

// Answers 0 when the workspace could not be listed, before any rename, -1 when a later step
// failed, and 1 at the end. CONVERTWORKSPACE picks its closing message by this difference.
int cvwConvert(bool toNew, const std::string& ws, const Found& f) {
  say("INFO : Beginning conversion of \"%1%\"", ws);
  std::vector<std::string> names;
  if (!isDir(ws) || !listing(ws, names)) return 0;
  bool grid = false;
  for (const std::string& n : names) {
    std::string sub = join(ws, n);
    if (isFile(sub)) {
      convertWorldFile(toNew, sub);
      continue;
    }
    if (!isDir(sub)) continue;
    const char* hdr = toNew ? "hdr" : "hdr.adf";
    // Has to be looked up before cvwDataDir gives the header file its other name.
    if (exists(join(sub, hdr))) grid = true;
    // Unlike cvwEligible, this looks for source-form names only, so a directory already in the
    // target format is not taken for one to convert.
    bool data = toNew ? hasAny(sub, {"tic", "dbltic", "stk", "hdr"})
                      : hasAny(sub, {"tic.adf", "dbltic.adf", "stk.adf", "hdr.adf"});
    bool tin = toNew ? hasAny(sub, {"tdenv", "denv."}) : hasAny(sub, {"tdenv.adf"});
    if (data) {
      if (!cvwDataDir(toNew, sub)) return -1;
    } else if (tin) {
      int r = cvwTin(toNew, sub);
      if (r != 1) {
        mesintC(r);
        informC("Bad tin Convert (%1%)");
        return -1;
      }
    } else {
      // Every other subdirectory comes here, the table directories included; the test for the env
      // file picks out the map compositions.
      std::string from = join(sub, toNew ? "env" : "env.dat"), to = join(sub, toNew ? "env.dat" : "env");
      if (isFile(from) && !renameNew(from, to)) say("Bad Map Composition Convert");
    }
  }
  for (std::size_t i = 0; i < kTabloDirs.size(); ++i)
    if (f.tablo[i] && !cvwTabloDir(toNew, ws, join(ws, kTabloDirs[i]))) return -1;
  if (grid) stawsconvC(ws.c_str(), toNew ? 2 : 1);
  say("INFO : Workspace \"%1%\" successfully converted...", ws);
  return 1;
}

bool digitsOnly(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// The rules are tried in order and the first that fits decides: kept names, the three-letter
// endings, tiles, and last the plain ".adf". So roadspat becomes roads.pat, q0x12y5 becomes
// w012005.adf and tic becomes tic.adf.
std::string cvwNameToNew(const std::string& name) {
  if (endsWith(name, ".zml") || endsWith(name, ".dbf")) return {};
  for (const char* k : kKept)
    if (name == k) return {};
  // A name already in the new form stays (a directory partly converted before).
  if (endsWith(name, ".adf")) return {};
  // A bare three-letter name such as "pat" has no stem to split from and goes on to become
  // pat.adf.
  if (name.size() >= 4)
    for (const char* e : kSubclass)
      if (endsWith(name, e)) {
        std::string stem = name.substr(0, name.size() - 3);
        if (stem.back() == '.') return {};
        return stem + "." + e;
      }
  static const std::regex tile("q([0-3])x([0-9]{1,3})y([0-9]{1,3})(x?)");
  std::smatch m;
  if (std::regex_match(name, m, tile)) {
    char b[32];
    // The digit after q picks the letter, 0 to 3 giving w to z, and both numbers are padded to
    // three digits: q3x7y123x becomes z007123x.adf, which still fits 8.3.
    std::snprintf(b, sizeof b, "%c%03d%03d%s.adf", "wxyz"[m[1].str()[0] - '0'], std::stoi(m[2].str()),
                  std::stoi(m[3].str()), m[4].str().c_str());
    return b;
  }
  if (name.size() >= 3 && name[0] == 'q' && name[1] >= '0' && name[1] <= '3' && name[2] == 'x') return {};
  return name + ".adf";
}

std::string cvwNameToOld(const std::string& name) {
  if (endsWith(name, ".zml") || endsWith(name, ".dbf")) return {};
  if (name.size() >= 4)
    for (const char* e : kSubclass)
      if (endsWith(name, e)) {
        // Only the dot before the extension goes: a name without it is in the old form already.
        if (name[name.size() - 4] != '.') return {};
        return name.substr(0, name.size() - 4) + e;
      }
  // A tile name is one letter, six digits, an optional x and ".adf". std::stoi drops the padding,
  // so w012005.adf becomes q0x12y5. Other names beginning with w to z, such as water.adf, go on to
  // lose just their ".adf".
  if (name.size() >= 11 && name[0] >= 'w' && name[0] <= 'z') {
    std::string rest = name.substr(1);
    bool x = rest.size() == 11 && endsWith(rest, "x.adf");
    if ((rest.size() == 10 || x) && endsWith(rest, ".adf") && digitsOnly(rest.substr(0, 6))) {
      return "q" + std::to_string(name[0] - 'w') + "x" + std::to_string(std::stoi(rest.substr(0, 3))) + "y" +
             std::to_string(std::stoi(rest.substr(3, 3))) + (x ? "x" : "");
    }
  }
  if (name.size() >= 4 && endsWith(name, ".adf") && name.size() > 4) return name.substr(0, name.size() - 4);
  return {};
}

// Matches whole names against fixed lists. Up to three old spellings share one new name, and the
// way back gives the t form only: "nxy." becomes tnxy.adf and returns as "tnxy".
std::string cvwTinName(bool toNew, const std::string& name) {
  static const std::vector<std::pair<const char*, const char*>> toNewNames = {
      {"denv.", "tdenv.adf"}, {"tenv", "tdenv.adf"}, {"tdenv", "tdenv.adf"}, {"edg.", "tedg.adf"},
      {"tedg", "tedg.adf"},   {"hul.", "thul.adf"},  {"thul", "thul.adf"},   {"msk.", "tmsk.adf"},
      {"tmsk", "tmsk.adf"},   {"mskx", "tmsx.adf"},  {"tmsx", "tmsx.adf"},   {"nod.", "tnod.adf"},
      {"tnod", "tnod.adf"},   {"nxy.", "tnxy.adf"},  {"tnxy", "tnxy.adf"},   {"nz.", "tnz.adf"},
      {"tnz", "tnz.adf"},     {"prj", "prj.adf"}};
  if (toNew) {
    for (const auto& [from, to] : toNewNames)
      if (name == from) return to;
    return {};
  }
  for (const char* n : {"tdenv.adf", "tedg.adf", "thul.adf", "tmsk.adf", "tmsx.adf", "tnod.adf", "tnxy.adf",
                        "tnz.adf", "prj.adf"})
    if (name == n) return name.substr(0, name.size() - 4);
  return {};
}

void cvwOnBreak(int) {
  // Further interrupts are ignored, so the message comes once. CONVERTWORKSPACE puts the earlier
  // handling back when the conversion ends.
  std::signal(SIGINT, SIG_IGN);
  gBreak = true;
  informC("BREAK: Command will terminate upon complete conversion of current workspace.");
}

bool cvwBroken() { return gBreak; }
bool cvwLastConverted() { return gConverted; }
void cvwResetBreakForTests() { gBreak = false; }

int CONVERTWORKSPACE(int32_t code, const char* path) {
  // Cleared first, so that every early return leaves it false.
  gConverted = false;
  // Any code other than 2 converts to the old format.
  bool toNew = code == 2;
  // A null path becomes an empty one, which is no directory and so is answered with -1.
  std::string ws = path ? path : "";
  if (!isDir(ws)) {
    say("ERROR: Directory \"%1%\" does not exist.", ws);
    return -1;
  }
  say("Processing \"%1%\"", ws);
  Found f;
  if (!cvwEligible(toNew, ws, f)) {
    say("ERROR: \"%1%\" not eligible for conversion.", ws);
    return gBreak ? -1 : 0;
  }
  say("Converting \"%1%\" from %2% file format to %3% file format.", ws, toNew ? "PRE-7.0" : "NEW",
      toNew ? "NEW" : "PRE-7.0");
  // The interrupt is noted and the conversion runs to its end: stopping midway would leave the
  // workspace in two formats.
  struct sigaction now {}, before {};
  now.sa_handler = cvwOnBreak;
  sigemptyset(&now.sa_mask);
  ::sigaction(SIGINT, &now, &before);
  int r = cvwConvert(toNew, ws, f);
  ::sigaction(SIGINT, &before, nullptr);
  // An interrupt decides the answer even when the conversion ran to its end; the closing messages
  // are then left out and gConverted stays false.
  if (gBreak) return -1;
  if (r == -1) gvEmitLine(Severity::Report, "ERROR: Process failed - data must be restored from backup");
  else if (r == 0) gvEmitLine(Severity::Report, "ERROR: Process failed - data still intact");
  gConverted = r == 1;
  return 0;
}

void CVTWRK(const int32_t& code, CText path, int32_t& status) {
  std::string p = Field::str(path);
  status = CONVERTWORKSPACE(code, p.c_str());
}
