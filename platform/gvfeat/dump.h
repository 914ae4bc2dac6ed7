// The text forms that gvdump prints: a coverage (boundary, tics, arcs, labels, annotation,
// polygons and attribute tables), a TABLO table, and a coverage's features as GeoJSON.
// Each gives 0 with the text in out, or -1 with a message in out; the text is stable and sorted.
#pragma once
#include <functional>
#include <string>

int gvDumpCoverage(const std::string& path, std::string& out);
int gvDumpTable(const std::string& tablodir, const std::string& name, std::string& out);
// The same with the text and the message apart: on -1 out holds what could be read (of a damaged
// data set; nothing of a missing one) and err the message, the readers' reasons last; on 0 err
// holds what the readers said, if anything.
int gvDumpCoverage(const std::string& path, std::string& out, std::string& err);
int gvDumpTable(const std::string& tablodir, const std::string& name, std::string& out, std::string& err);
int gvDumpGeoJson(const std::string& path, std::string& out);
// The GeoJSON form streamed: the text goes to the sink piece by piece (a feature at a time), so
// memory does not grow with the coverage; 0, or -1 with a message in err (nothing written when
// the coverage is missing, the collection still closed when some features cannot be read). On
// success err holds a note when the GeoJSON carries no CRS, else nothing.
int gvDumpGeoJson(const std::string& path, const std::function<void(const std::string&)>& sink, std::string& err);
