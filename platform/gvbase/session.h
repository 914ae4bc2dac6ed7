// The base library's start, its version query, the program's self-name and the sections of
// session state that travel through the SFILE. Each command-environment section is written
// as [tag][count][count words]; a section with count 0 means the defaults.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// Starts the base library: resets the session state; status 0.
void BASEINIT(int32_t& status);
// Query item 12: the libraries' version text ("7.1.2", or $GAV_LIBRARY_VERSION when set) in
// the field; status 0, -1 for an item that is not known.
void BASQRY(int32_t item, Text value, int32_t& status);

// The program's name for messages, and its query (length 0 while none was given).
void MESIAM(CText name);
void MESWHO(Text name, int32_t& length);
// The same NUL-terminated, cut to `len` bytes: empty (the owner is blank) while none was given.
void meswhoC(char* name, int32_t len);
// The inter-application link: QIACOPEN is nonzero while it is open (base call-back 73);
// GVSRVR_DISCONNECT runs the disconnection (base call-back 74). Both do nothing unregistered.
int32_t QIACOPEN();
void GVSRVR_DISCONNECT();

// The installation's access word: $GAV_ACCESS_WORD, else "TANGLER".
std::string gvAccessWord();

// Command-environment sections. A receiver that finds a damaged section ends the command
// with FATAL "Cannot read session state (<routine>)".
void MESSND();
void MESRCV();
void WRKSND();
void WRKRCV();
void PRJSND();
void PRJRCV();
void LOGSND(int32_t kind);
void LOGRCV(int32_t kind);
void CPGSND();
void CPGRCV();
// The interpreter's part: [length][words], the inside written by base call-back 36 and read
// by call-back 37; an empty frame (length 0) means no environment yet.
void ZMLSND(int32_t force);
void ZMLRCV();
void P23SND();
void P23RCV();

// Section tags, in the order in which the sections travel.
enum SectionTag : int32_t {
  kSecMessages = 1,
  kSecWorkspace = 2,
  kSecCoverage = 3,
  kSecProjection = 4,
  kSecIsp = 5,
  kSecLog = 6,
  kSecCodePage = 7,
};
// Writes one section; reads one, which must carry the tag: 0, or -1 (damaged or missing).
void gvWriteSection(int32_t tag, const std::vector<int32_t>& words);
int gvReadSection(int32_t tag, std::vector<int32_t>& words);
// Texts inside sections: [length][length/4+1 words]. The reader checks the words it is given.
void gvPackText(std::string_view text, std::vector<int32_t>& out);
int gvUnpackText(const std::vector<int32_t>& words, std::size_t& pos, std::string& text);
// Reads a length-framed part ([n][n words]) as it stands; 0 or -1.
int gvReadFrame(std::vector<int32_t>& words);
// The check word that ends a non-empty ZML or plot frame: FNV-1a over the bytes of its words.
int32_t gvFrameCheck(std::span<const int32_t> words);

// The state that the sections carry.
struct SessionState {
  std::string workspace;
  std::vector<int32_t> projection;
  std::string logName;
  int32_t logKind = 0;
  std::string codePage;
  std::vector<int32_t> plot;
  void reset() { *this = SessionState(); }
};
SessionState& gvSession();
