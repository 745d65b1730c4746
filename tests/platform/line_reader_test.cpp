// One reply line collected from the pieces a pipe hands over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/line_reader.h"

namespace horalink::platform {
namespace {

using TState = TLineReader::TState;

// Feeds a fresh reader the pieces of each case in order and compares only its final state and
// line. The line end counts towards the limit: 31 letters and "\n" make 32 bytes and pass, while
// an extra "x" makes 33 and is refused.
constexpr size_t kLimit = 32;

TEST(LineReader, PiecesMakeOneLineOrAreRefused) {
  // A line of exactly the limit is read.
  const std::string longest = std::string(kLimit - 1, 'x') + "\n";
  const struct {
    const char* Name;
    std::vector<std::string> Pieces;
    TState State;
    // Null stands for no line; one case points into longest, which must outlive the table.
    const char* Line;  // when complete
  } cases[] = {
      {"one piece", {"OK 0.25 0.01 ::1 1\n"}, TState::Complete, "OK 0.25 0.01 ::1 1\n"},
      {"byte by byte", {"O", "K", "\n"}, TState::Complete, "OK\n"},
      {"empty pieces change nothing", {"", "REFUSED", "", " x\n"}, TState::Complete, "REFUSED x\n"},
      {"no line end yet", {"OK 1.0 2.0"}, TState::NeedMore, nullptr},
      {"nothing at all", {}, TState::NeedMore, nullptr},
      {"bytes after the line end, same piece", {"OK\nOK\n"}, TState::Invalid, nullptr},
      {"bytes after the line end, next piece", {"OK\n", "x"}, TState::Invalid, nullptr},
      {"line of the longest length", {longest}, TState::Complete, longest.c_str()},
      {"one byte over the limit", {longest.substr(0, 10), "x" + longest.substr(10)}, TState::Invalid, nullptr},
      {"endless line", {std::string(kLimit, 'O'), "K"}, TState::Invalid, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLineReader reader(kLimit);
    // Pieces keep coming after a complete line, since a late byte must turn Complete into Invalid.
    for (const std::string& piece : c.Pieces) reader.Add(piece);
    EXPECT_EQ(reader.State(), c.State);
    // An incomplete or refused line must give nullopt, not the text so far.
    EXPECT_EQ(reader.Line(), c.Line ? std::optional<std::string>(c.Line) : std::nullopt);
  }
}

}  // namespace
}  // namespace horalink::platform
