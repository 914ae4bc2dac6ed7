// Message translation and the multibyte query of the base library, and the translation
// settings of &TRANSLATE: whether the system's and the interpreter's messages are translated,
// the current domain, and the table of bound domains. This system ships its messages in one
// language: the settings and the table are kept, and translation leaves every text as it is.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gvbase/field.h"

// Selects the message domain of the next translations (1 the base library, 2 the
// interpreter's prompts and titles).
void I18NDOM(const int32_t& domain);
// Translates the first length characters of text in place; length out: the translated
// length (unchanged here unless a substitute is set).
void I18NSUB(Text text, int32_t& length);
// A substitute that I18NSUB applies to the text (tests of callers that must cope with a
// translation changing or emptying a text); an empty one restores the identity.
using I18nSubstitute = std::function<void(std::string&)>;
void gvSetI18nSubstitute(I18nSubstitute hook);
// Non-zero while the session's code page is a multibyte one (its class, as ceucchk gives it).
int32_t EUCCHK();

// Translation of the system's (I18NGAV) or the interpreter's (I18NZML) messages: 0 on, 1 off.
void I18NGAV(int32_t off);
void I18NZML(int32_t off);
// Code 2: the current domain's name (lower case; blank for none).
void I18NSET(int32_t code, CText name);
// Code 2: binds a domain name to a directory (an existing binding of the name is replaced).
void I18NBIND(int32_t code, CText name, CText path);
// Code 2: removes the binding of a domain name (nothing when there is none).
void I18NDROP(int32_t code, CText name);
// 1: 1 while the system's messages are not translated, else 0; 2: the same for the
// interpreter's; 3: the number of table entries (entry 1 is the system's own domain, entries 2
// on the bound ones). 0 for other codes.
int32_t I18NVAL(int32_t code);
// Code 2: the current domain's name (blank for none); other codes blank.
void I18NGET(int32_t code, Text name);
// Entry 1 to I18NVAL(3): its name and directory; status 0, or -1 outside the table.
void I18NSTAT(int32_t entry, Text name, Text directory, int32_t& status);

// Forms for callers with NUL-terminated texts (the dialogs): the domain of the next
// translations, and the translation of the text in place within a buffer of size bytes.
void i18ndomC(int32_t domain);
void i18nsubC(char* text, int32_t size);
