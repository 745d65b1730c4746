// Settings files that put the reader's finer points to the test, with the
// answer the Windows profile functions give for each (read with default "DEF").
#pragma once

#include <string>
#include <vector>

namespace horalink::settings::testing {

// One row is a complete file image plus a single lookup in it. The bytes and the answer are
// std::string because some rows hold NUL bytes or are built at run time, which a plain literal
// pointer could not carry.
struct TTrickyIniFile {
  // Used only to label a failed comparison, so it should tell the row apart from its neighbours.
  const char* name;
  std::string bytes;
  const char* section;
  const char* key;
  // The test converts this to UTF-8 before comparing, so a new row must give code page bytes here
  // even when its file is in UTF-8.
  std::string answer;  // ANSI code page bytes
};

// The whole of a string literal, NUL bytes included.
template <size_t N>
std::string WithNul(const char (&literal)[N]) {
  // N counts the terminator the compiler adds, so N - 1 drops that one and keeps the NULs inside.
  // Building the string from a bare pointer would stop at the first NUL and lose the lines after
  // it.
  return std::string(literal, N - 1);
}

// Lookup rules the rows pin down: the first matching section and key win, and a second section of
// the same name is not searched. A header's name runs to the last bracket, so "[Settings] a]" is a
// different section. A header with no closing bracket is no header, and the section before it goes
// on. "DEF" means the key was not found, while "" means it was found with an empty value.
inline std::vector<TTrickyIniFile> TrickyIniFiles() {
  // With a2047 this shows the length limit: a value of 3000 characters comes back as its first
  // 2047.
  const std::string a3000(3000, 'a');
  const std::string a2047(2047, 'a');
  // Blanks are trimmed first, then one matching pair of quotes, then the length is cut. The 3000
  // quoted characters prove the last step: cutting first would lose the closing quote and leave
  // the opening one in the answer. A NUL ends a name or value but not the line, so "5\0 6" reads
  // as "5" and "Log\0 x=1" still yields "1". After a UTF-8 mark, bytes are converted to the ANSI
  // code page, and an invalid one becomes "?". Literals such as "\xA0" "5" are split because a hex
  // escape would otherwise swallow the 5.
  return {
      {"plain", "[Settings]\r\nLastPort=5\r\n", "Settings", "LastPort", "5"},
      {"section name in another case", "[settings]\r\nLastPort=5\r\n", "Settings", "LastPort", "5"},
      {"key name in another case", "[SETTINGS]\r\nlastport=5\r\n", "Settings", "LastPort", "5"},
      {"blanks around name and value", "[Settings]\r\n  LastPort  =  5  \r\n", "Settings", "LastPort", "5"},
      {"tabs around name and value", "[Settings]\r\n\tLastPort\t=\t5\t\r\n", "Settings", "LastPort", "5"},
      {"vertical tab and form feed", "[Settings]\r\nLastPort=\v5\f\r\n", "Settings", "LastPort", "5"},
      {"no-break space is not a blank", "[Settings]\r\nLastPort=\xA0" "5\xA0\r\n", "Settings", "LastPort", "\xA0" "5\xA0"},
      {"control character in a name", "[Settings]\r\nLastPort\x01=5\r\n", "Settings", "LastPort", "DEF"},
      {"blanks inside brackets", "[ Settings ]\r\nLastPort=5\r\n", "Settings", "LastPort", "5"},
      {"blanks before the header", "  [Settings]\r\nLastPort=5\r\n", "Settings", "LastPort", "5"},
      {"text after the header", "[Settings] made by hand\r\nLastPort=5\r\n", "Settings", "LastPort", "5"},
      {"name runs to the last bracket", "[Settings] a]\r\nLastPort=5\r\n", "Settings", "LastPort", "DEF"},
      {"header without its bracket", "[Settings\r\nLastPort=5\r\n", "Settings", "LastPort", "DEF"},
      {"broken header inside the section", "[Settings]\r\nA=1\r\n[Other\r\nLastPort=5\r\n", "Settings", "LastPort", "5"},
      {"comment line", "[Settings]\r\n;LastPort=5\r\n", "Settings", "LastPort", "DEF"},
      {"indented comment line", "[Settings]\r\n  ; LastPort=5\r\n", "Settings", "LastPort", "DEF"},
      {"no comment after a value", "[Settings]\r\nLastPort=5 ;port\r\n", "Settings", "LastPort", "5 ;port"},
      {"tab and semicolon in a value", "[Settings]\r\nLastPort=5\t;c\r\n", "Settings", "LastPort", "5\t;c"},
      {"line without an equals sign", "[Settings]\r\nLastPort\r\n", "Settings", "LastPort", "DEF"},
      {"empty value", "[Settings]\r\nLastPort=\r\n", "Settings", "LastPort", ""},
      {"blank value", "[Settings]\r\nLastPort=   \r\n", "Settings", "LastPort", ""},
      {"equals sign in a value", "[Settings]\r\nLastServer=a=b\r\n", "Settings", "LastServer", "a=b"},
      {"repeated key", "[Settings]\r\nLastPort=1\r\nLastPort=2\r\n", "Settings", "LastPort", "1"},
      {"repeated key in another case", "[Settings]\r\nlastport=1\r\nLastPort=2\r\n", "Settings", "LastPort", "1"},
      {"key only in a repeated section", "[Settings]\r\nA=1\r\n[Other]\r\n[Settings]\r\nLastPort=2\r\n", "Settings",
       "LastPort", "DEF"},
      {"key in both repeated sections", "[Settings]\r\nLastPort=1\r\n[Other]\r\n[Settings]\r\nLastPort=2\r\n",
       "Settings", "LastPort", "1"},
      {"key before any section", "LastPort=5\r\n[Settings]\r\n", "Settings", "LastPort", "DEF"},
      {"key in another section", "[Other]\r\nLastPort=5\r\n[Settings]\r\nA=1\r\n", "Settings", "LastPort", "DEF"},
      {"double quotes", "[Settings]\r\nLastServer=\"host \"\r\n", "Settings", "LastServer", "host "},
      {"single quotes", "[Settings]\r\nLastServer='host '\r\n", "Settings", "LastServer", "host "},
      {"quotes after blanks", "[Settings]\r\nLastServer= \"host\" \r\n", "Settings", "LastServer", "host"},
      {"unmatched quotes", "[Settings]\r\nLastServer=\"host'\r\n", "Settings", "LastServer", "\"host'"},
      {"one quote", "[Settings]\r\nLastServer=\"\r\n", "Settings", "LastServer", "\""},
      {"two quotes", "[Settings]\r\nLastServer=\"\"\r\n", "Settings", "LastServer", ""},
      {"quotes inside", "[Settings]\r\nLastServer=a\"b\"\r\n", "Settings", "LastServer", "a\"b\""},
      {"LF line ends", "[Settings]\nLastPort=5\nLog=1\n", "Settings", "Log", "1"},
      {"CR line ends", "[Settings]\rLastPort=5\rLog=1\r", "Settings", "Log", "1"},
      {"CR CR LF line ends", "[Settings]\r\r\nLastPort=5\r\r\n", "Settings", "LastPort", "5"},
      {"no final line end", "[Settings]\r\nLastPort=5", "Settings", "LastPort", "5"},
      {"empty file", "", "Settings", "LastPort", "DEF"},
      {"blank lines", "\r\n\r\n[Settings]\r\n  \r\nLastPort=5\r\n\r\n", "Settings", "LastPort", "5"},
      {"Cyrillic value", "[Settings]\r\nLastServer=\xF1\xE5\xF0\xE2\xE5\xF0\r\n", "Settings", "LastServer",
       "\xF1\xE5\xF0\xE2\xE5\xF0"},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[Settings]\r\nLastPort=5\r\n", "Settings", "LastPort", "5"},
      {"UTF-8 value after the mark", "\xEF\xBB\xBF[Settings]\r\nLastServer=\xD1\x81\xD0\xB5\r\n", "Settings",
       "LastServer", "\xF1\xE5"},
      {"ANSI value after the mark", "\xEF\xBB\xBF[Settings]\r\nLastServer=\xFF" "a\r\n", "Settings", "LastServer",
       "?a"},
      {"NUL inside a value", WithNul("[Settings]\r\nLastPort=5\0 6\r\nLog=1\r\n"), "Settings", "LastPort", "5"},
      {"lines after a NUL still count", WithNul("[Settings]\r\nLastPort=5\0 6\r\nLog=1\r\n"), "Settings", "Log",
       "1"},
      {"NUL before a header", WithNul("[Other]\r\nLog=2\r\n\0[Settings]\r\nLog=1\r\n"), "Settings", "Log", "DEF"},
      {"NUL in a key name", WithNul("[Settings]\r\nLog\0 x=1\r\n"), "Settings", "Log", "1"},
      {"3000 characters", "[Settings]\r\nLastServer=" + a3000 + "\r\n", "Settings", "LastServer", a2047},
      {"3000 characters in quotes", "[Settings]\r\nLastServer=\"" + a3000 + "\"\r\n", "Settings", "LastServer", a2047},
      {"2046 characters in quotes", "[Settings]\r\nLastServer=\"" + std::string(2046, 'a') + "\"\r\n", "Settings",
       "LastServer", std::string(2046, 'a')},
      {"line of 100000 characters before the key",
       "[Settings]\r\nJunk=" + std::string(100000, 'j') + "\r\nLastPort=5\r\n", "Settings", "LastPort", "5"},
  };
}

}  // namespace horalink::settings::testing
