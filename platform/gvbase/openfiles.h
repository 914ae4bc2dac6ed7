// The base library's list of open files, kept so that it can report and close them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

struct OpenFile {
  std::string kind;  // "AFILE", ...
  std::string path;
  int32_t mode;      // 1 reading, 2 writing
  int32_t unit;
};

// Registers an open file (kind, path, mode, a reserved word, unit).
void ISOPENFILE(CText kind, CText path, int32_t mode, int32_t reserved, int32_t unit);
// Removes the entry of that kind and unit (the path is not compared: names may be re-cased).
void ISCLOSEDFILE(CText kind, CText path, int32_t unit);
const std::vector<OpenFile>& gvOpenFiles();
