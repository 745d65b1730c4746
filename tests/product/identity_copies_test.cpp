// The product's names and version where the documents must write them out:
// every copy in README.md, the user guide and docs/architecture.md is the
// identity the programs are built with (product/product_info.h).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "product/agent_window_class.h"
#include "product/product_info.h"
#include "source_text.h"

namespace horalink::product {
namespace {

using horalink::testing::Lines;
using horalink::testing::OneLine;
using horalink::testing::SourceText;

const std::vector<std::string> kDocuments = {"README.md", "packaging/Readme.txt", "docs/architecture.md"};

std::string ProgramName(const std::string& file_name) { return file_name.substr(0, file_name.size() - 4); }

// Every match of the pattern's first group in the text.
std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1].str());
  }
  return found;
}

TEST(IdentityCopiesTest, ThePackagesTheReadmeNamesCarryTheVersion) {
  const std::vector<std::string> versions =
      Matches(SourceText("README.md"), std::string(kProductName) + R"(-([0-9][0-9.]*[0-9])-win(32|64)\.(zip|msi))");
  ASSERT_GE(versions.size(), 4u) << "the README names the zips and MSIs of both architectures";
  for (const std::string& version : versions) EXPECT_EQ(version, kVersionText);
}

TEST(IdentityCopiesTest, TheGuideIsTitledWithTheProductAndItsVersion) {
  const std::vector<std::string> lines = Lines(SourceText("packaging/Readme.txt"));
  ASSERT_GE(lines.size(), 2u);
  const std::string title = std::string(kProductName) + " " + kVersionText;
  EXPECT_EQ(lines[0], title);
  EXPECT_EQ(lines[1], std::string(title.size(), '='));
}

// A word that starts with the product's name is the product, a program,
// the service or the Agent's window class; a quoted name is the product's, the Agent's, the service's
// display name or the autostart value; the machine's key is the service's.
TEST(IdentityCopiesTest, EveryNameTheDocumentsWriteIsTheProducts) {
  const std::set<std::string> words = {kProductName, ProgramName(kConfiguratorFileName),
                                       ProgramName(kAgentFileName), ProgramName(kServiceFileName),
                                       kTimeServiceName, kAgentWindowClass};
  // The group policy template's category, as the Group Policy editor shows it.
  const std::string policy_category = std::string(kProductName) + " time service";
  const std::set<std::string> quoted = {kProductName, kAgentName, kTimeServiceDisplayName, kAutostartValueName,
                                        policy_category};
  std::set<std::string> quoted_seen;
  for (const std::string& document : kDocuments) {
    const std::string text = OneLine(SourceText(document));
    for (const std::string& word : Matches(text, std::string(R"(\b()") + kProductName + R"(\w*))")) {
      EXPECT_TRUE(words.contains(word)) << document << " names " << word;
    }
    for (const std::string& name : Matches(text, std::string(R"lit("()lit") + kProductName + R"lit([^"]*)")lit")) {
      EXPECT_TRUE(quoted.contains(name)) << document << " names \"" << name << "\"";
      quoted_seen.insert(name);
    }
    // The service's key, and group policy's key for the same values.
    const std::string group_policy_key = std::string("SOFTWARE\\Policies\\") + kProductName;
    for (const std::string& key : Matches(text, R"((SOFTWARE\\(?:Policies\\)?\w+))")) {
      EXPECT_TRUE(key == kTimeServicePolicyKey || key == group_policy_key) << document << " names " << key;
    }
  }
  // Each quoted name is written somewhere, so a copy cannot drift unseen.
  EXPECT_EQ(quoted_seen, quoted);
}

TEST(IdentityCopiesTest, TheReadmeNamesTheServiceAsTheServiceManagerKnowsIt) {
  const std::string readme = OneLine(SourceText("README.md"));
  const std::string service = std::string("\"") + kTimeServiceDisplayName + "\" (`" + kTimeServiceName + "`)";
  EXPECT_NE(readme.find(service), std::string::npos) << service;
  for (const std::string& name : Matches(readme, R"(sc query (\w+))")) EXPECT_EQ(name, kTimeServiceName);
  for (const std::string& name : Matches(readme, R"(autostart value (\S+ \S+))")) {
    EXPECT_EQ(name, std::string("\"") + kAutostartValueName + "\"");
  }
}

TEST(IdentityCopiesTest, TheArchitectureNamesTheServicesPipe) {
  const std::vector<std::string> pipes = Matches(SourceText("docs/architecture.md"), R"((\\\\\.\\pipe\\\w+))");
  ASSERT_FALSE(pipes.empty());
  for (const std::string& pipe : pipes) EXPECT_EQ(pipe, kTimeServicePipeName);
}

}  // namespace
}  // namespace horalink::product
