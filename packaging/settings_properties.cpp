// The MSI's public properties for Settings.ini, made from the settings'
// table (settings::kSettings) so that neither the package nor the README
// keeps a copy of it. A small tool built for the machine that packages:
//
//   settings_properties msi
//       one line per property for packaging/make-msi.sh:
//       PROPERTY|Key|min|max|what a refusal says the value must be
//   settings_properties readme README.md [--check]
//       rewrites the rows of README's table of properties that name a key
//       of Settings.ini (rows for properties that write no key, "(none)",
//       stay as written, after them); with --check, only says whether the
//       file is up to date (exit code 1 when not).
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_keys.h"

namespace {

using horalink::settings::kSettings;
using horalink::settings::TSettingRow;

constexpr std::string_view kReadmeHeader = "| Property | Key in `Settings.ini` | Values |";

std::string RangeText(const TSettingRow& row, const char* between) {
  return std::to_string(row.Range->Min) + between + std::to_string(row.Range->Max);
}

void PrintInstallerProperties() {
  for (const TSettingRow& row : kSettings) {
    if (row.InstallerProperty.empty()) continue;
    std::cout << row.InstallerProperty << '|' << row.Key << '|';
    if (row.Range) {
      std::cout << row.Range->Min << '|' << row.Range->Max << '|' << row.InstallerText << " (an integer from "
                << RangeText(row, " to ") << ")";
    } else {
      std::cout << "||" << row.InstallerText;
    }
    std::cout << '\n';
  }
}

std::vector<std::string> ReadmeRows() {
  std::vector<std::string> rows;
  for (const TSettingRow& row : kSettings) {
    if (row.InstallerProperty.empty()) continue;
    std::string values(row.InstallerText);
    if (row.Range) values += " (" + RangeText(row, " to ") + ")";
    rows.push_back("| `" + std::string(row.InstallerProperty) + "` | `" + std::string(row.Key) + "` | " + values + " |");
  }
  return rows;
}

// The README with its table's key rows made anew; empty when it has no table.
std::string WithReadmeRows(const std::string& readme) {
  std::istringstream in(readme);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  size_t header = 0;
  while (header < lines.size() && lines[header] != kReadmeHeader) ++header;
  if (header + 1 >= lines.size()) return "";
  size_t end = header + 2;
  std::vector<std::string> kept;
  for (; end < lines.size() && lines[end].starts_with("|"); ++end) {
    if (lines[end].find("| (none) |") != std::string::npos) kept.push_back(lines[end]);
  }
  std::vector<std::string> table = ReadmeRows();
  table.insert(table.end(), kept.begin(), kept.end());
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == header + 2) {
      for (const std::string& row : table) out += row + "\n";
    }
    if (i >= header + 2 && i < end) continue;
    out += lines[i] + "\n";
  }
  return out;
}

int Readme(const std::string& path, bool check) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "settings_properties: cannot read " << path << "\n";
    return 2;
  }
  std::ostringstream text;
  text << file.rdbuf();
  const std::string made = WithReadmeRows(text.str());
  if (made.empty()) {
    std::cerr << "settings_properties: no table of properties (" << kReadmeHeader << ") in " << path << "\n";
    return 2;
  }
  if (check) {
    if (made == text.str()) return 0;
    std::cerr << "settings_properties: the table of properties in " << path
              << " is not the settings' table; remake it with: settings_properties readme " << path << "\n";
    return 1;
  }
  std::ofstream(path, std::ios::binary) << made;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "msi") {
    PrintInstallerProperties();
    return 0;
  }
  if ((args.size() == 2 || (args.size() == 3 && args[2] == "--check")) && args[0] == "readme") {
    return Readme(std::string(args[1]), args.size() == 3);
  }
  std::cerr << "usage: settings_properties msi | settings_properties readme README.md [--check]\n";
  return 2;
}
