// Reading the source tree's documents and scripts for the copies tests.
#include "source_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace horalink::testing {

// Loads a file below HORALINK_SOURCE_DIR as raw bytes and offers such text either squeezed onto
// one line or split into lines.
std::string SourceText(const std::string& relative_path) {
  const std::string path = std::string(HORALINK_SOURCE_DIR) + "/" + relative_path;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "cannot read " << path;
    return "";
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string OneLine(const std::string& text) {
  std::string line;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = true;
      continue;
    }
    // A blank is written only once another character follows, so blanks at either end of the text
    // are dropped and "a", CRLF, "b" becomes "a b".
    if (blank && !line.empty()) line += ' ';
    blank = false;
    line += c;
  }
  return line;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    // getline cuts at LF only, which leaves the CR of a CRLF on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace horalink::testing
