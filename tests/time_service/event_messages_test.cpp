// The message file's texts against the event catalogue: the same ids and
// names, both languages, and exactly the insertion strings the code gives.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "product/event_catalogue.h"

namespace horalink::product::events {
namespace {

// Parses the message file into a map keyed by id and compares it with the event catalogue, so a
// message missing on either side fails a test. ReadMessageFile keeps the texts raw; Insertions and
// HasNonAscii then reduce each one to what the test compares. The comparison relies on ids being
// unique, which the reader checks for the file and the second test checks for the catalogue.
struct TMessage {
  std::string SymbolicName;
  std::map<std::string, std::string> Texts;  // by language name
};

struct TMessageFile {
  std::set<std::string> LanguageNames;  // "(English=0x409:MSG00409)", ...
  std::map<uint32_t, TMessage> Messages;
};

// Reads the parts of a .mc file this one uses: LanguageNames, and for each
// message its id, symbolic name and one text per language, ended by a line
// holding a full stop alone.
TMessageFile ReadMessageFile(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  TMessageFile file;
  uint32_t id = 0;
  std::string language;
  bool in_text = false;
  std::string line;
  while (std::getline(in, line)) {
    // With CRLF line ends a '\r' can stay on the line, and the full stop that ends a text would
    // then never match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Tested before anything else, so that blank lines, semicolons and equals signs inside a text
    // stay part of it.
    if (in_text) {
      if (line == ".") {
        in_text = false;
        continue;
      }
      // The entry appears with the first text line; a language ended at once by a full stop adds
      // none and fails the count of two later.
      std::string& text = file.Messages[id].Texts[language];
      text += line + "\n";
      continue;
    }
    if (line.empty() || line[0] == ';') continue;
    const size_t equals = line.find('=');
    EXPECT_NE(equals, std::string::npos) << line;
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "LanguageNames") {
      file.LanguageNames.insert(value);
    } else if (key == "MessageId") {
      id = static_cast<uint32_t>(std::stoul(value));
      EXPECT_EQ(file.Messages.count(id), 0u) << "MessageId " << id << " twice";
      // Creates the entry at once, so an id with nothing after it still counts in the size check.
      file.Messages[id];
    } else if (key == "SymbolicName") {
      file.Messages[id].SymbolicName = value;
    } else if (key == "Language") {
      // Language and SymbolicName lines belong to the last MessageId read, so they must come after
      // it.
      language = value;
      EXPECT_EQ(file.Messages[id].Texts.count(language), 0u) << "MessageId " << id << " " << language << " twice";
      in_text = true;
    } else if (key != "MessageIdTypedef") {
      ADD_FAILURE() << "a line this test does not know (a severity or facility would change the ids): " << line;
    }
  }
  EXPECT_FALSE(in_text) << "the last message's text is not ended by a line holding a full stop";
  return file;
}

// The insertion numbers a text uses (%1 ... %99).
std::set<size_t> Insertions(const std::string& text) {
  std::set<size_t> numbers;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    // Takes the whole run of digits: "%12" gives 12, not 1 and 2. A percent sign with no digit
    // after it leaves end at i + 1, which fails the test and adds no number.
    size_t end = i + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    EXPECT_GT(end, i + 1) << "a % that is no insertion in: " << text;
    if (end > i + 1) numbers.insert(std::stoul(text.substr(i + 1, end - i - 1)));
    i = end - 1;
  }
  return numbers;
}

bool HasNonAscii(const std::string& text) {
  for (char c : text) {
    // Where char is signed, a byte such as 0xD0 is negative and would never reach 0x80 without the
    // cast.
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

TEST(EventMessages, TheMessageFileHoldsEveryEventOfTheCatalogueInEnglishAndRussian) {
  const TMessageFile file = ReadMessageFile(HORALINK_EVENT_MESSAGES);
  EXPECT_EQ(file.LanguageNames, (std::set<std::string> {"(English=0x409:MSG00409)", "(Russian=0x419:MSG00419)"}));
  // Equal sizes, together with every catalogue id being found below, rule out extra messages in
  // the file.
  ASSERT_EQ(file.Messages.size(), std::size(kAllEventKinds));
  for (const TEventKind& kind : kAllEventKinds) {
    SCOPED_TRACE(kind.SymbolicName);
    const auto found = file.Messages.find(kind.Id);
    ASSERT_NE(found, file.Messages.end()) << "no MessageId " << kind.Id;
    const TMessage& message = found->second;
    EXPECT_EQ(message.SymbolicName, kind.SymbolicName);
    ASSERT_EQ(message.Texts.size(), 2u);
    std::set<size_t> expected;
    // A StringCount of 2 expects {1, 2}: a text using %1 and %3 fails, one using %1 twice and %2
    // passes, and a count of 0 allows no insertion.
    for (size_t i = 1; i <= kind.StringCount; ++i) expected.insert(i);
    for (const auto& [language, text] : message.Texts) {
      EXPECT_TRUE(language == "English" || language == "Russian") << language;
      EXPECT_EQ(Insertions(text), expected) << language << ": " << text;
      // Checks both ways: Russian needs at least one non-ASCII byte, English may have none.
      EXPECT_EQ(HasNonAscii(text), language == "Russian") << language << ": " << text;
    }
  }
}

// Two events never share an id or a name.
TEST(EventMessages, TheCatalogueHasNoIdOrNameTwice) {
  std::set<uint32_t> ids;
  std::set<std::string> names;
  for (const TEventKind& kind : kAllEventKinds) {
    EXPECT_TRUE(ids.insert(kind.Id).second) << kind.Id;
    EXPECT_TRUE(names.insert(kind.SymbolicName).second) << kind.SymbolicName;
    EXPECT_LT(kind.Id, 0x10000u) << "the viewer shows the low 16 bits as the event's id";
  }
}

}  // namespace
}  // namespace horalink::product::events
