// The Configurator's windows on the offscreen backend with fake services: the
// test prepares Settings.ini and the registry, starts the program as its
// entry point does, plays the user and ends it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "configurator/about_form.h"
#include "configurator/main_form.h"
#include "configurator/program.h"
#include "platform/registry.h"
#include "support/fake_services.h"
#include "ui/application.h"
#include "ui/offscreen/offscreen_backend.h"

namespace horalink::configurator {

class ConfiguratorTest : public ::testing::Test {
 protected:
  static constexpr char kSettingsPath[] = "C:\\Program Files\\Horalink\\Settings.ini";
  static constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  static constexpr char kValueName[] = "Horalink 1.0";
  static constexpr char kAgentCommand[] = "\"C:\\Program Files\\Horalink\\HoralinkAgent.exe\"";

  // Settings.ini holds these lines (CR LF added), in the ANSI code page.
  void GivenSettings(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    fakes_.Files.Files[kSettingsPath] = text;
  }
  // The lines of Settings.ini as they stand; empty when there is none.
  std::vector<std::string> SettingsLines() const {
    std::vector<std::string> lines;
    const auto file = fakes_.Files.Files.find(kSettingsPath);
    if (file == fakes_.Files.Files.end()) return lines;
    const std::string& text = file->second;
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "a line without CR LF";
      if (end == std::string::npos) break;
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  bool SettingsExist() const { return fakes_.Files.Files.count(kSettingsPath) != 0; }

  // Creates the application and both windows as the entry point does, and shows the main one.
  void Start() {
    application_ = std::make_unique<ui::TApplication>(backend_);
    application_->SetTitle(kApplicationTitle);
    form_ = &application_->CreateForm<TForm1>(fakes_.Bundle());
    about_ = &application_->CreateForm<TForm2>(fakes_.Bundle());
    form_->SetAboutForm(*about_);
    application_->RunEvent([this] { form_->Show(); });
  }
  // Runs the message loop with the steps queued; it ends when none is left
  // (or at Terminate), and the windows are destroyed.
  void RunToEnd() {
    application_->Run();
    form_ = nullptr;
    about_ = nullptr;
  }

  TForm1& Form() { return *form_; }
  TForm2& About() { return *about_; }
  std::string Status() const { return backend_.MirrorOf(form_->StatusBar1).Text; }
  const std::vector<ui::offscreen::TMessageBoxRecord>& Boxes() const { return backend_.MessageBoxes(); }

  std::optional<std::string> RunValue(platform::TRegistryRoot root) const {
    return fakes_.Registry.Value(root, kRunKey, kValueName);
  }

  testing::FakeServices fakes_;
  ui::offscreen::TOffscreenBackend backend_;
  std::unique_ptr<ui::TApplication> application_;
  TForm1* form_ = nullptr;
  TForm2* about_ = nullptr;
};

}  // namespace horalink::configurator
