// The base library's external sort SRTFIL: records of a fixed number of words pulled from a read
// call-back, ordered by a compare call-back and handed one by one to a write call-back.
// Sets larger than the records held in memory are sorted in runs on a scratch file and merged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// Runs are sorted in memory of at least this many bytes whatever capacity the caller gives (1 MiB:
// few runs to merge, so memory stays flat; tests set it small to merge many).
void srtSetRunBytes(std::size_t bytes);
std::size_t srtRunBytes();

// Read call-back: fills the record, or sets end to 1 when there is none left (the record is then
// not used). The first argument is passed through unused.
using SrtRead = void (*)(int32_t& unused, std::span<int32_t> record, int32_t& end);
// Compare call-back: negative puts a before b, positive b before a, zero keeps their input order.
using SrtCompare = int32_t (*)(std::span<const int32_t> a, std::span<const int32_t> b);
// Write call-back: receives the records in sorted order.
using SrtWrite = void (*)(int32_t& unused, std::span<const int32_t> record);

// Sorts every record that read gives. reclen words a record, capacity records held in memory
// (index at least capacity words, records at least capacity x reclen, each buffer reclen).
// status1: 0; -1 bad sizes; -2 the scratch file failed (records after the failure are lost).
// status2: the number of records handed to the write call-back.
void SRTFIL(const int32_t& reclen, const int32_t& capacity, std::span<int32_t> index,
            std::span<int32_t> records, std::span<int32_t> buf1, std::span<int32_t> buf2,
            SrtRead read, SrtCompare compare, SrtWrite write, int32_t& status1, int32_t& status2);

// Pairs (id, value) in a memory channel of two-word records, ordered by id into a new channel
// (memSpillBeyond) through SRTFIL (memory flat however many; no sort when they come in order). Of the pairs of
// one id are kept all (in the order put), the first or the last. Gives the new channel, the
// input left as it is, or 0 when the sort failed.
enum class SrtKeep { All, First, Last };
int32_t srtIdPairs(int32_t channel, SrtKeep keep);
// The record of the first pair of id in a channel srtIdPairs made, 0 when there is none. The
// search starts where the channel's last one ended, so ids asked in rising order cost little.
int32_t srtFindId(int32_t channel, int32_t id);
