// The text forms that gvdump prints: a coverage (boundary, tics, arcs, labels, annotation,
// polygons and attribute tables), a TABLO table, and a coverage's features as GeoJSON.
// Each gives 0 with the text in out, or -1 with a message in out; the text is stable and sorted.
#pragma once
#include <string>

int gvDumpCoverage(const std::string& path, std::string& out);
int gvDumpTable(const std::string& tablodir, const std::string& name, std::string& out);
int gvDumpGeoJson(const std::string& path, std::string& out);
