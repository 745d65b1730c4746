// The settings' table (settings::kSettings) against its copies outside the
// code: the MSI's public properties in packaging/make-msi.sh, whose checks
// refuse a bad value at install, and the README's table of those properties.
// A key, property or range that differs in either place fails here.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "settings/settings_keys.h"
#include "source_text.h"

namespace horalink::settings {
namespace {

using horalink::testing::Lines;
using horalink::testing::SourceText;

// One public property as a copy writes it.
struct TPropertyCopy {
  std::string Key;
  std::optional<TIntegerRange> Range;
  std::string Text;  // what the copy says about the values
};

bool SameRange(const std::optional<TIntegerRange>& a, const std::optional<TIntegerRange>& b) {
  return a.has_value() == b.has_value() && (!a || (a->Min == b->Min && a->Max == b->Max));
}

std::string Describe(const std::optional<TIntegerRange>& range) {
  return range ? std::to_string(range->Min) + " to " + std::to_string(range->Max) : "no range";
}

// The first "N to M" the text says, as a range.
std::optional<TIntegerRange> RangeSaid(const std::string& text, const char* pattern) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(pattern))) return std::nullopt;
  return TIntegerRange{std::stoi(match[1].str()), std::stoi(match[2].str())};
}

// make-msi.sh's list: "PROPERTY|Key|min|max|what the refusal says" lines
// between "properties=(" and ")".
std::map<std::string, TPropertyCopy> InstallerProperties(const std::string& script) {
  std::map<std::string, TPropertyCopy> properties;
  bool inside = false;
  const std::regex row(R"re(^\s*"(\w+)\|(\w+)\|(\d*)\|(\d*)\|(.*)"$)re");
  for (const std::string& line : Lines(script)) {
    if (line == "properties=(") {
      inside = true;
    } else if (inside && line == ")") {
      break;
    } else if (inside) {
      std::smatch match;
      if (!std::regex_match(line, match, row)) {
        ADD_FAILURE() << "make-msi.sh: a property line not in the form PROPERTY|Key|min|max|text: " << line;
        continue;
      }
      TPropertyCopy copy{match[2].str(), std::nullopt, match[5].str()};
      if (match[3].length() > 0 || match[4].length() > 0) {
        copy.Range = TIntegerRange{std::stoi("0" + match[3].str()), std::stoi("0" + match[4].str())};
      }
      properties[match[1].str()] = copy;
    }
  }
  return properties;
}

// The README's table: "| `PROPERTY` | `Key` | values |" rows after its
// header; a property that writes no key has "(none)" for it.
std::map<std::string, TPropertyCopy> ReadmeProperties(const std::string& readme) {
  std::map<std::string, TPropertyCopy> properties;
  bool inside = false;
  const std::regex row(R"(^\| `(\w+)` \| (`(\w+)`|\(none\)) \| (.*) \|$)");
  for (const std::string& line : Lines(readme)) {
    if (line.starts_with("| Property | Key in `Settings.ini` |")) {
      inside = true;
    } else if (inside && !line.starts_with("|")) {
      break;
    } else if (inside && !line.starts_with("|---")) {
      std::smatch match;
      if (!std::regex_match(line, match, row)) {
        ADD_FAILURE() << "README: a property row not in the form | `PROPERTY` | `Key` | values |: " << line;
        continue;
      }
      properties[match[1].str()] = TPropertyCopy{match[3].str(), std::nullopt, match[4].str()};
    }
  }
  return properties;
}

// The table's properties, each with its key and range.
std::map<std::string, TPropertyCopy> TableProperties() {
  std::map<std::string, TPropertyCopy> properties;
  for (const TSettingRow& row : kSettings) {
    if (row.InstallerProperty.empty()) continue;
    properties[std::string(row.InstallerProperty)] = TPropertyCopy{std::string(row.Key), row.Range, ""};
  }
  return properties;
}

TEST(SettingsCopiesTest, TheInstallerChecksEachPropertyOfTheTableAsTheTableSays) {
  const std::map<std::string, TPropertyCopy> table = TableProperties();
  const std::map<std::string, TPropertyCopy> installer = InstallerProperties(SourceText("packaging/make-msi.sh"));
  ASSERT_FALSE(installer.empty()) << "no properties=( ... ) list in make-msi.sh";
  for (const auto& [property, expected] : table) {
    const auto found = installer.find(property);
    if (found == installer.end()) {
      ADD_FAILURE() << "make-msi.sh has no property " << property << " for " << expected.Key;
      continue;
    }
    const TPropertyCopy& copy = found->second;
    EXPECT_EQ(copy.Key, expected.Key) << property;
    EXPECT_TRUE(SameRange(copy.Range, expected.Range))
        << property << ": make-msi.sh accepts " << Describe(copy.Range) << ", the table " << Describe(expected.Range);
    // The refusal, where it names the range, names the one checked.
    const std::optional<TIntegerRange> said = RangeSaid(copy.Text, R"(from (\d+) to (\d+))");
    if (said) {
      EXPECT_TRUE(SameRange(said, expected.Range)) << property << ": the refusal says " << copy.Text;
    }
  }
  for (const auto& [property, copy] : installer) {
    EXPECT_TRUE(table.contains(property)) << "make-msi.sh writes " << copy.Key << " from " << property
                                          << ", which the table does not name";
  }
}

TEST(SettingsCopiesTest, TheReadmeTablesEachPropertyOfTheTableWithItsKeyAndRange) {
  const std::map<std::string, TPropertyCopy> table = TableProperties();
  const std::map<std::string, TPropertyCopy> readme = ReadmeProperties(SourceText("README.md"));
  ASSERT_FALSE(readme.empty()) << "no table of properties in README.md";
  for (const auto& [property, expected] : table) {
    const auto found = readme.find(property);
    if (found == readme.end()) {
      ADD_FAILURE() << "the README's table has no property " << property;
      continue;
    }
    EXPECT_EQ(found->second.Key, expected.Key) << property;
    const std::optional<TIntegerRange> said = RangeSaid(found->second.Text, R"((\d+) to (\d+))");
    if (said) {
      EXPECT_TRUE(SameRange(said, expected.Range)) << property << ": the README says " << found->second.Text;
    }
  }
  // A row that names a key is one of the table's properties; the others
  // (ALLOWEDSERVERS) write no key.
  for (const auto& [property, copy] : readme) {
    if (!copy.Key.empty()) {
      EXPECT_TRUE(table.contains(property)) << "the README's table names " << property;
    }
  }
}

}  // namespace
}  // namespace horalink::settings
