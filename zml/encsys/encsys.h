// Encoded ZML and menu files: text files whose records are scrambled so that they do not read
// as text, run and shown like their plain copies. The first record is the header (the kind
// digit, a blank and a header text); every further record is one plain record, encoded.
// The layout is in docs/encoded-files.md. The interpreter and the menu readers both use this
// module, so it depends on nothing of theirs.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gvbase/field.h"

// Encodes the first `length` characters of the record in place with kind 1, 2 or 3; `length`
// becomes the encoded length (kind 1 one more, kinds 2 and 3 the length raised to a multiple
// of five, cut to the field). Another kind is the fatal "Invalid ENCTYP (ENCENC)".
void ENCENC(const int32_t& kind, Text record, int32_t& length);
// Decodes in place; `length` becomes the decoded length (kinds 2 and 3: trailing blanks
// trimmed). Another kind is the fatal "Invalid ENCTYP (ENCDEC)".
void ENCDEC(const int32_t& kind, Text record, int32_t& length);
// Writes the encoded copy (kind 3) of a plain file. A blank header becomes the input's name and
// the date. Status 0; -1 input not opened; -2 output not created; -3 read error (output deleted).
void ENCFIL(CText input, CText output, CText header, int32_t& status);
// The header text of an encoded file: status 0; -1 not opened; -2 no first record.
void ENCRHD(CText file, Text header, int32_t& status);
// Tells whether a file is encoded. type 1 (ZML) or 2 (menu): a file without the encoded
// extension of its type is plain at once; type 0 skips that test. unit 0 probes the file (opened
// and closed here); another unit is open on the file already: it is rewound, its header read,
// and after success it stands after the header. kind: 0 plain or 1 to 3. Status 0; -3 cannot be
// read, no header or no kind digit (a given unit is then closed); -4 a kind outside 1 to 3.
void ENCOPN(CText file, const int32_t& type, const int32_t& unit, int32_t& kind, int32_t& status);
// Rewinds an open encoded file and reads past its header; failing is the fatal "Cannot rewind
// encoded file".
void ENCRWD(const int32_t& unit);

// A record read from an encoded file of the kind, decoded (nothing for kind 0). For readers
// that hold the record as a string: the interpreter's file reader, the file cache, the menus.
void encDecodeLine(int32_t kind, std::string& line);
// The encoded form of a plain record (kind 1 to 3).
std::string encEncodeLine(int32_t kind, std::string_view line);
