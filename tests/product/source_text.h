// The text of a file of the source tree, for the tests that compare the
// documents and scripts with the code.
#pragma once

#include <string>
#include <vector>

namespace horalink::testing {

// The whole file, by its path from the top of the source tree; fails the
// test and returns "" when it cannot be read.
std::string SourceText(const std::string& relative_path);

// The text with every run of blanks and line ends made one blank, so that a
// phrase a document wraps over two lines reads as one.
std::string OneLine(const std::string& text);

// The text's lines, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace horalink::testing
