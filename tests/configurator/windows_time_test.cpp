// The Configurator's word on Windows' own time service: a line left of the
// buttons when it sets the clock as well, the whole notice in a box on a
// click, and nothing at all otherwise.
#include <optional>
#include <string>

#include "configurator_fixture.h"

namespace horalink::configurator {
namespace {

using platform::TServiceStart;
using platform::TWindowsTimeState;

TWindowsTimeState W32Time(TServiceStart start, std::optional<std::string> type,
                          std::optional<std::string> servers = std::nullopt) {
  TWindowsTimeState state;
  state.Installed = true;
  state.Start = start;
  state.Type = std::move(type);
  state.NtpServer = std::move(servers);
  return state;
}

struct TCase {
  const char* name;
  TWindowsTimeState state;
  const char* line;         // nullptr: the label stays hidden
  const char* notice_part;  // a piece of the box's text
};

const TCase kCases[] = {
    {"NoService", TWindowsTimeState{}, nullptr, nullptr},
    {"NoSync", W32Time(TServiceStart::Manual, "NoSync", "time.windows.com,0x9"), nullptr, nullptr},
    {"Disabled", W32Time(TServiceStart::Disabled, "NTP", "time.windows.com,0x9"), nullptr, nullptr},
    {"NtpStoppedStartedOnDemand", W32Time(TServiceStart::Manual, "NTP", "time.windows.com,0x9"),
     "Служба времени Windows тоже ставит часы. Подробнее...",
     "Служба времени Windows тоже синхронизирует часы этого компьютера (сервер time.windows.com)."},
    {"AllSync", W32Time(TServiceStart::Automatic, "AllSync"), "Служба времени Windows тоже ставит часы. Подробнее...",
     "W32TIME=nosync"},
    {"Nt5dsDomainMember", W32Time(TServiceStart::Automatic, "NT5DS"), "Часы ставит домен. Подробнее...",
     "Время членов домена лучше оставить домену"},
};

class WindowsTimeTest : public ConfiguratorTest, public ::testing::WithParamInterface<TCase> {};

TEST_P(WindowsTimeTest, ShowsItsLineAndItsNoticeOnAClickOrNothing) {
  const TCase& c = GetParam();
  fakes_.WindowsTime.State = c.state;
  Start();
  TForm1& f = Form();
  EXPECT_EQ(fakes_.WindowsTime.Reads, 1) << "read once, at the start";
  if (c.line == nullptr) {
    EXPECT_FALSE(f.Label11.Visible());
    EXPECT_FALSE(backend_.Click(f.Label11));
    EXPECT_TRUE(Boxes().empty());
    return;
  }
  EXPECT_TRUE(f.Label11.Showing());
  EXPECT_EQ(f.Label11.Caption(), c.line);
  // The status bar keeps the mode's text.
  EXPECT_EQ(Status(), "Включен режим синхронизации \"Вручную из конфигуратора\"");
  ASSERT_TRUE(Boxes().empty());
  ASSERT_TRUE(backend_.Click(f.Label11));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].Text.find(c.notice_part), std::string::npos) << Boxes()[0].Text;
  EXPECT_EQ(Boxes()[0].Caption, "Horalink");
  EXPECT_EQ(Boxes()[0].Flags, ui::kMbOk | ui::kMbIconWarning);
}

INSTANTIATE_TEST_SUITE_P(EachVerdict, WindowsTimeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase>& test_case) { return std::string(test_case.param.name); });

class WindowsTimeLayoutTest : public ConfiguratorTest {};

// The line takes the free corner left of the buttons and under the agent's
// group, and touches no other control.
TEST_F(WindowsTimeLayoutTest, TheLineKeepsToTheFreeCornerLeftOfTheButtons) {
  fakes_.WindowsTime.State = W32Time(TServiceStart::Automatic, "NTP");
  Start();
  TForm1& f = Form();
  const ui::TRect line = f.Label11.BoundsRect();
  EXPECT_EQ(&f.Label11.Parent(), &f);
  EXPECT_GE(line.Left, 8);
  EXPECT_LE(line.Left + line.Width, 110);
  EXPECT_GE(line.Top, 321);
  EXPECT_LE(line.Top + line.Height, 405);
  for (ui::TControl* control : f.Controls()) {
    if (control == &f.Label11) continue;
    const ui::TRect other = control->BoundsRect();
    const bool apart = other.Left >= line.Left + line.Width || line.Left >= other.Left + other.Width ||
                       other.Top >= line.Top + line.Height || line.Top >= other.Top + other.Height;
    EXPECT_TRUE(apart) << control->Name();
  }
}

}  // namespace
}  // namespace horalink::configurator
