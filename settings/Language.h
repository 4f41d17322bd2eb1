#pragma once
// Interface texts: keys and their built-in Turkish defaults, read from the
// section "L" + language code of the settings file.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "settings/IniFile.h"

namespace pelorin {

struct LangText {
    std::string_view key;
    std::string_view turkishUtf8;  // default, UTF-8 in the source
};

// The texts in reading order; the window's text loader reads rows 1..20 (by
// key, each where its own table puts it), the others are read each time
// they are shown.
extern const std::span<const LangText> kLangTexts;

// Turkish default (code page 1254) of a key as listed above; empty if unknown.
std::string LangDefault(std::string_view key);

// "L" + the language code. A code is TR or ENG (in any letter case);
// anything else is taken as TR, so that a value from the settings file can
// never name a section of its own (one with "]" in it would be written anew
// on every read).
std::string LangSection(std::string_view langCode);

// ReadOrStoreDefault(L<code>, key, Turkish default of key).
std::string ReadLangText(const IniFile& ini, std::string_view langCode, std::string_view key);

// The stored text, or the key's Turkish default when there is none; unlike
// ReadLangText nothing is written back.
std::string PeekLangText(const IniFile& ini, std::string_view langCode, std::string_view key);

// Section "LANG", key "LANGUAGE", default "TR".
std::string ReadLangCode(const IniFile& ini);

}  // namespace pelorin
