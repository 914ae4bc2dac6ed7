// File-name services of the base library: a path taken apart into its directory, file, name and
// extension, and put together again. A directory part never ends with "/" (except the root);
// a name without a directory has a blank directory part.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gvbase/field.h"

// The forms with the result first.
void EDIR(Text dir, CText path);                // directory part, blank when there is none
void EFILE(Text file, CText path);              // last component, "any.set"
void ENAME(Text name, CText path);              // last component without its extension, "any"
void EEXTSN(Text ext, CText path);              // extension with its point, ".set"; blank if none
void EJOIN(Text path, CText dir, CText name);   // dir + "/" + name; name alone without a dir
void EEXTND(Text out, CText name, CText ext);   // name + "." + ext
// A subdirectory of dir; or, when dir holds the program-name placeholder "{program}" (in any
// case), dir with every placeholder replaced by sub in lower case (sub is then the running
// program's name, as the tool search path uses it: "/opt/tools/{program}" is
// "/opt/tools/dxfimport" in dxfimport).
void ESUB(Text out, CText dir, CText sub);

// The same with the result last.
void EDIRS(CText path, Text dir);
void EFILES(CText path, Text file);
void ENAMES(CText path, Text name);
void EEXTSNS(CText path, Text ext);
void EJOINS(CText dir, CText name, Text path);
void EEXTNDS(CText name, CText ext, Text out);

// The string forms behind them.
std::string gvPathDir(std::string_view path);
std::string gvPathFile(std::string_view path);
std::string gvPathExt(std::string_view path);
std::string gvPathJoin(std::string_view dir, std::string_view name);
std::string gvPathSub(std::string_view dir, std::string_view sub);
inline constexpr std::string_view kProgramPlaceholder = "{program}";
bool gvHasProgramPlaceholder(std::string_view dir);

// The forms on NUL-terminated texts: the part of `path` into `out` of `outlen` bytes (cut,
// always NUL-terminated). eextndC appends "." and the extension to the name.
void edirC(const char* path, char* out, int32_t outlen);
void enameC(const char* path, char* out, int32_t outlen);
void eextsnC(const char* path, char* out, int32_t outlen);
void eextndC(const char* name, const char* ext, char* out, int32_t outlen);
