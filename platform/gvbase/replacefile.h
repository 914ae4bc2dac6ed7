// Writes a whole file under a temporary name beside it and renames it into place, so that a
// failed write never leaves a half-written file under the name.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

// 0 when the file now holds exactly the bytes, -1 when it could not be written (the old file,
// if any, is then unchanged).
int gvReplaceFile(const std::string& path, const void* bytes, std::size_t size);
// Reads a whole regular file: 0, or -1 when it is missing, not a regular file or unreadable.
int gvReadWholeFile(const std::string& path, std::string& bytes);
// The same into the storage room(size) gives for the file's size (none: -1), so that a large
// file is read once into where it is kept.
int gvReadWholeFile(const std::string& path, const std::function<char*(std::size_t)>& room);
