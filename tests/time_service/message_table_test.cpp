// HoralinkService.exe's message table under Wine: every event of the
// catalogue formats in English and in Russian with its insertion strings.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "product/event_catalogue.h"

namespace horalink::product::events {
namespace {

// The service program beside this test program.
std::wstring ServiceProgram() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder + L"HoralinkService.exe";
}

// The message id formatted in language with insertion strings "<1>", "<2>", ...;
// nothing when the table has no such message in that language.
std::optional<std::wstring> Format(HMODULE module, uint32_t id, WORD language, size_t strings) {
  std::vector<std::wstring> texts;
  for (size_t i = 1; i <= strings; ++i) texts.push_back(L"<" + std::to_wstring(i) + L">");
  std::vector<DWORD_PTR> arguments;
  for (const std::wstring& text : texts) arguments.push_back(reinterpret_cast<DWORD_PTR>(text.c_str()));
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER, module, id,
      language, reinterpret_cast<wchar_t*>(&buffer), 0, reinterpret_cast<va_list*>(arguments.data()));
  if (length == 0) return std::nullopt;
  std::wstring text(buffer, length);
  LocalFree(buffer);
  return text;
}

TEST(MessageTable, EveryEventFormatsInEnglishAndRussianWithItsStrings) {
  const HMODULE module = LoadLibraryExW(ServiceProgram().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << "cannot load HoralinkService.exe beside the test: " << GetLastError();
  for (const TEventKind& kind : kAllEventKinds) {
    for (const WORD language : {WORD {0x409}, WORD {0x419}}) {
      SCOPED_TRACE(std::string(kind.SymbolicName) + " in language " + std::to_string(language));
      const std::optional<std::wstring> text = Format(module, kind.Id, language, kind.StringCount);
      ASSERT_TRUE(text.has_value()) << "no message: error " << GetLastError();
      for (size_t i = 1; i <= kind.StringCount; ++i) {
        EXPECT_NE(text->find(L"<" + std::to_wstring(i) + L">"), std::wstring::npos) << "no insertion %" << i;
      }
      EXPECT_EQ(text->find(L'%'), std::wstring::npos) << "an insertion left unformatted";
      // Russian in Cyrillic letters (the table holds UTF-16), English in ASCII.
      bool cyrillic = false;
      for (wchar_t c : *text) cyrillic = cyrillic || (c >= 0x0410 && c <= 0x044F);
      EXPECT_EQ(cyrillic, language == 0x419);
    }
  }
  // An id the catalogue does not have is not in the table either.
  EXPECT_FALSE(Format(module, 99, 0x409, 0).has_value());
  FreeLibrary(module);
}

}  // namespace
}  // namespace horalink::product::events
