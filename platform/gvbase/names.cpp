// The table of name codes. A name is trimmed first; rules that place a file under the
// installation root use $GAVHOME.
#include "platform/gvbase/names.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/gvbase/files.h"
#include "platform/gvbase/text.h"

#ifndef GAV_HOME_FROM_BIN
#define GAV_HOME_FROM_BIN "../share/gav"
#endif
#ifndef GAV_LIBEXEC_FROM_BIN
#define GAV_LIBEXEC_FROM_BIN "../libexec/gav"
#endif

namespace {
std::string asTyped(std::string_view n) { return std::string(n); }
// A file named after a data set: the name with its own component lower-cased, as the data
// set's directory is.
std::string afterDataSet(std::string_view n) { return gvLowerName(std::string(n)); }
std::string dirOrCurrent(std::string_view n) { return n.empty() ? std::string(".") : std::string(n); }
std::string inHome(std::string_view n) { return gvHome() + "/" + std::string(n); }
// The interpreter's system directories under the installation: tool entries and start-up
// files, each a directory of its own and a shared one.
std::string underHome(const char* dir, std::string_view n) {
  std::string p = gvHome() + "/" + dir;
  return n.empty() ? p : p + "/" + std::string(n);
}
std::string toolDir(std::string_view n) { return underHome("gtool", n); }
std::string toolCommonDir(std::string_view n) { return underHome("gtool/common", n); }
std::string startupDir(std::string_view n) { return underHome("startup", n); }
std::string startupCommonDir(std::string_view n) { return underHome("startup/common", n); }
// A station: the ZML file "stations/<name>.zml" of the installation, the name in lower case.
std::string stationFile(std::string_view n) {
  std::string name(n);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return underHome("stations", name + ".zml");
}
// A data set or workspace: the full path, relative names taken from the current directory.
std::string fullPath(std::string_view n) { return gvResolvedPath(n); }

// A coverage is a directory: as it exists, else with its own component lower-cased (the
// feature library's rule), so that index files sit inside the directory it uses.
std::string coverageDir(std::string_view n) {
  struct stat st;
  std::string typed(n);
  if (::stat(typed.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return typed;
  return gvLowerName(typed);
}
std::string inCoverage(std::string_view cov, const char* leaf) {
  return cov.empty() ? std::string() : coverageDir(cov) + "/" + leaf;
}
// Spatial index files of a coverage's feature classes, named as the feature library names the
// coverage's own files ("arc.adf", "igds.txt").
std::string pointIndex(std::string_view n) { return inCoverage(n, "xbn.adf"); }
std::string arcIndex(std::string_view n) { return inCoverage(n, "abn.adf"); }
std::string polygonIndex(std::string_view n) { return inCoverage(n, "pbn.adf"); }
// The two files of a coverage's network index (both exist when the coverage is indexed).
std::string networkNodes(std::string_view n) { return inCoverage(n, "nin.adf"); }
std::string networkArcs(std::string_view n) { return inCoverage(n, "nia.adf"); }
// A coverage's edited polygon file, a virtual file of one record per polygon.
std::string editedPolygons(std::string_view n) { return inCoverage(n, "pff.adf"); }
// A database definition file of the installation: <GAVHOME>/vaultix/<name>.
std::string definitionFile(std::string_view n) { return gvHome() + "/vaultix/" + std::string(n); }
// The coverage's fixed-record scratch file (the polygon reference records of a polygon build).
std::string scratchRecords(std::string_view n) { return inCoverage(n, "prf.adf"); }
// The log of a data set (coverage, grid or stack): one record a step such as an externalling.
std::string dataSetLog(std::string_view n) { return inCoverage(n, "log"); }
// The file that holds a coverage's polygon attribute rows.
std::string patData(std::string_view n) { return inCoverage(n, "pat.adf"); }
// The scratch files of a polygon build, unsorted and sorted: statistics, labels, arcs.
std::string pitStaUnsorted(std::string_view n) { return inCoverage(n, "pit1sta.tmp"); }
std::string pitLabUnsorted(std::string_view n) { return inCoverage(n, "pit1lab.tmp"); }
std::string pitArcUnsorted(std::string_view n) { return inCoverage(n, "pit1arc.tmp"); }
std::string pitStaSorted(std::string_view n) { return inCoverage(n, "pit2sta.tmp"); }
std::string pitLabSorted(std::string_view n) { return inCoverage(n, "pit2lab.tmp"); }
std::string pitArcSorted(std::string_view n) { return inCoverage(n, "pit2arc.tmp"); }

// A TIN data set is a directory named like a coverage (as it exists, else with its own
// component lower-cased); its files carry fixed names, one per code, with the two naming
// generations apart.
std::string tinDir(std::string_view n) { return coverageDir(fullPath(n)); }
template <const char* Leaf>
std::string inTin(std::string_view n) {
  return n.empty() ? std::string() : tinDir(n) + "/" + Leaf;
}
constexpr char kTinHeader[] = "tinhdr.adf", kTinMask[] = "tinmsk.adf", kTinNodes[] = "tinxy.adf",
               kTinZ[] = "tinz.adf", kTinTriNodes[] = "tinnod.adf", kTinTriEdges[] = "tinedg.adf",
               kTinHull[] = "tinhul.adf";
constexpr char kOldHeader[] = "hdr.tin", kOldMask[] = "msk.tin", kOldNodes[] = "xy.tin",
               kOldZ[] = "z.tin", kOldTriNodes[] = "nod.tin", kOldTriEdges[] = "edg.tin",
               kOldHull[] = "hul.tin";

// The directory of the running program, or empty.
std::filesystem::path selfDir() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

// A program of the installation: in $GAVHOME/bin, else beside the running program (a build
// tree keeps every program in one directory), else among the helper programs of an
// installation (libexec/gav beside bin/). The command processor "GAV" is gavexec.
std::string programInBin(std::string_view n) {
  std::string prog = gvLowerName(std::string(n));
  if (prog == "gav") prog = "gavexec";
  std::string installed = gvHome() + "/bin/" + prog;
  if (::access(installed.c_str(), X_OK) == 0) return installed;
  std::filesystem::path self = selfDir();
  if (self.empty()) return installed;
  std::string beside = (self / prog).string();
  std::string helper = (self / GAV_LIBEXEC_FROM_BIN / prog).lexically_normal().string();
  return ::access(beside.c_str(), X_OK) != 0 && ::access(helper.c_str(), X_OK) == 0 ? helper : beside;
}

std::string trimmed(std::string_view name) {
  std::size_t b = name.find_first_not_of(' ');
  std::string_view n = b == std::string_view::npos ? std::string_view() : name.substr(b);
  while (!n.empty() && (n.back() == ' ' || n.back() == '\0')) n.remove_suffix(1);
  return std::string(n);
}

// Subclass files: "<subclass>.<ext>", or "<ext>.adf" for the blank subclass.
struct SubclassRule {
  int32_t code;
  const char* ext;
};
const SubclassRule kSubclassRules[] = {
    {49, "tbn"},  // spatial index of an annotation subclass
    {93, "rbn"},  // spatial index of a region subclass
};

struct NameRule {
  int32_t code;
  std::string (*expand)(std::string_view name);
};

// code: meaning
const NameRule kRules[] = {
    {-17, asTyped},      // a text file named by the user
    {-5, afterDataSet},  // a file named after a data set (the linkage word file)
    {-8, dirOrCurrent},  // a directory; blank is the current directory
    {-32, toolDir},           // the interpreter's tool entries (GTOOL path)
    {-16, toolCommonDir},     // tool entries shared by every program
    {-33, startupDir},        // the interpreter's start-up files
    {-22, startupCommonDir},  // start-up files shared by every program
    {-13, stationFile},       // the ZML file of a station (&STATION)
    {-26, programInBin},  // a program of the installation ("GAV" is gavexec)
    {-2, inHome},        // installation files named by the user (a usage file)
    {-36, inHome},       // installation data (datums file, templates)
    {-18, inHome},       // the colour file of the installation ("colorfile")
    {-7, inHome},        // installation tables: "DIME.DEF" in the TABLO directory of GAVHOME
    {-6, inHome},        // installation directories: "vaultix", the database definitions
    {0, fullPath},       // a workspace or data set, as a full path
    {-4, fullPath},      // a file or directory of any kind, as a full path
    {12, scratchRecords},  // a coverage's fixed-record scratch file
    {18, patData},
    {31, dataSetLog},         // a coverage's polygon attribute data
    {58, pitStaUnsorted},  // polygon build scratch files
    {59, pitLabUnsorted},
    {60, pitArcUnsorted},
    {62, pitStaSorted},
    {63, pitLabSorted},
    {64, pitArcSorted},
    {46, pointIndex},    // a coverage's point index
    {47, arcIndex},      // a coverage's arc index
    {48, polygonIndex},  // a coverage's polygon index
    {79, networkNodes},  // a coverage's network index: nodes and arcs
    {95, networkArcs},
    {29, editedPolygons},
    {-19, definitionFile},  // a database definition file of the installation
    {75, inTin<kTinHeader>},    // TIN header, mask, nodes, z values, triangle nodes,
    {74, inTin<kTinMask>},      // triangle edges and hull list
    {51, inTin<kTinNodes>},
    {52, inTin<kTinZ>},
    {53, inTin<kTinTriNodes>},
    {54, inTin<kTinTriEdges>},
    {55, inTin<kTinHull>},
    {88, inTin<kOldHeader>},    // the same files of a version-60000 TIN
    {87, inTin<kOldMask>},
    {81, inTin<kOldNodes>},
    {82, inTin<kOldZ>},
    {83, inTin<kOldTriNodes>},
    {84, inTin<kOldTriEdges>},
    {85, inTin<kOldHull>},
};
}  // namespace

std::string gvHome() {
  if (auto h = QUOR_getenv("GAVHOME"); h && !h->empty()) return *h;
  // The installation data beside the running program's directory (share/gav from bin/).
  static const std::string fromProgram = [] {
    std::filesystem::path self = selfDir();
    return self.empty() ? std::string("share") : (self / GAV_HOME_FROM_BIN).lexically_normal().string();
  }();
  return fromProgram;
}

void GETEXE(Text dir) { Field::set(dir, gvHome()); }

std::string gvExpandName(std::string_view name, int32_t code) {
  std::size_t b = name.find_first_not_of(' ');
  std::string_view n = b == std::string_view::npos ? std::string_view() : name.substr(b);
  while (!n.empty() && (n.back() == ' ' || n.back() == '\0')) n.remove_suffix(1);
  for (const auto& r : kRules)
    if (r.code == code) return r.expand(n);
  return std::string();
}

std::string gvResolvedPath(std::string_view n) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p = n.empty() ? fs::current_path(ec) : fs::path(n);
  if (p.is_relative()) p = fs::current_path(ec) / p;
  fs::path out = p.root_path().empty() ? fs::path("/") : p.root_path();
  bool stuck = false;
  for (const fs::path& part : p.relative_path()) {
    if (!stuck && (part.empty() || part == ".")) continue;
    if (!stuck && part == "..") {
      // Up from where the path so far really is: it must be a directory.
      fs::path real = fs::canonical(out, ec);
      if (!ec && fs::is_directory(real, ec) && !ec) {
        out = real.parent_path();
        continue;
      }
      stuck = true;
    }
    out /= part;
  }
  std::string s = stuck ? out.string() : out.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

void ANAME(CText name, Text path, int32_t code) {
  Field::set(path, gvExpandName(Field::view(name), code));
}

void anameC(const char* name, char* path, int32_t pathlen, int32_t code) {
  if (!path || pathlen <= 0) return;
  std::string p = gvExpandName(name ? name : "", code);
  std::size_t n = std::min<std::size_t>(p.size(), static_cast<std::size_t>(pathlen - 1));
  std::memcpy(path, p.data(), n);
  path[n] = '\0';
}

std::string gvExpandSubclassName(std::string_view cover, std::string_view subclass, int32_t code) {
  std::string cov = trimmed(cover), sub = trimmed(subclass);
  if (cov.empty()) return std::string();
  for (const auto& r : kSubclassRules) {
    if (r.code != code) continue;
    std::string leaf = sub.empty() ? std::string(r.ext) + ".adf" : sub + "." + r.ext;
    return coverageDir(cov) + "/" + gvLowerName(leaf);
  }
  return std::string();
}

void FNAME(CText cover, CText subclass, Text path, int32_t code) {
  Field::set(path, gvExpandSubclassName(Field::view(cover), Field::view(subclass), code));
}
