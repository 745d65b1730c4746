// The values are checked where they are typed: the save, the close box,
// "Синхронизировать сейчас" and "Запустить Horalink Agent" refuse a value
// outside its range (or an empty server) with a box that names the field
// and the values allowed, put the focus on it and leave everything as it
// was. A save that cannot write keeps the window and every value.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "configurator_fixture.h"

namespace horalink::configurator {
namespace {

constexpr char kWarningCaption[] = "Horalink";

struct TRefusal {
  ui::TEdit TForm1::*Field;
  const char* Typed;  // replaces the field's text, as if pasted
  const char* Box;
};

// One case per check, with the text each box must show.
const TRefusal kRefusals[] = {
    {&TForm1::Edit1, "", "Не заполнено поле \"Сервер времени:\". Введите имя или адрес сервера времени."},
    {&TForm1::Edit1, "   ", "Не заполнено поле \"Сервер времени:\". Введите имя или адрес сервера времени."},
    {&TForm1::Edit2, "0", "Неверное значение в поле \"Порт:\". Введите целое число от 1 до 65535."},
    {&TForm1::Edit2, "65536", "Неверное значение в поле \"Порт:\". Введите целое число от 1 до 65535."},
    {&TForm1::Edit3, "0",
     "Неверное значение в поле \"Время ожидания ответа: … мс\". Введите целое число от 1 до 9999."},
    {&TForm1::Edit3, "10000",
     "Неверное значение в поле \"Время ожидания ответа: … мс\". Введите целое число от 1 до 9999."},
    {&TForm1::Edit4, "14", "Неверное значение в поле \"Каждые … секунд\". Введите целое число от 15 до 99999."},
    {&TForm1::Edit4, "0", "Неверное значение в поле \"Каждые … секунд\". Введите целое число от 15 до 99999."},
    {&TForm1::Edit5, "24", "Неверное значение в поле \"Каждый день в … ч.\". Введите целое число от 0 до 23."},
    {&TForm1::Edit5, "99", "Неверное значение в поле \"Каждый день в … ч.\". Введите целое число от 0 до 23."},
    {&TForm1::Edit5, "", "Неверное значение в поле \"Каждый день в … ч.\". Введите целое число от 0 до 23."},
    {&TForm1::Edit6, "60", "Неверное значение в поле \"Каждый день в … мин.\". Введите целое число от 0 до 59."},
    {&TForm1::Edit7, "0",
     "Неверное значение в поле \"Интервал мигания значка в системном лотке при ошибке синхронизации: … сек.\". "
     "Введите целое число от 1 до 99."},
    {&TForm1::Edit8, "0",
     "Неверное значение в поле \"Число строк в файле отчета:\". Введите целое число от 1 до 99999."},
    {&TForm1::Edit8, "12ab",
     "Неверное значение в поле \"Число строк в файле отчета:\". Введите целое число от 1 до 99999."},
};

// The field's control name, for the trace.
std::string Form1Field(const TRefusal& c) {
  const ui::TEdit TForm1::*const fields[] = {&TForm1::Edit1, &TForm1::Edit2, &TForm1::Edit3, &TForm1::Edit4,
                                              &TForm1::Edit5, &TForm1::Edit6, &TForm1::Edit7, &TForm1::Edit8};
  for (size_t i = 0; i < std::size(fields); ++i) {
    if (fields[i] == c.Field) return "Edit" + std::to_string(i + 1);
  }
  return "?";
}

class ValueChecksTest : public ConfiguratorTest {
 protected:
  // A start with the port unlocked, so that its field can hold anything.
  void StartUnlocked() {
    GivenSettings({"[Settings]", "LockPort=0"});
    Start();
  }
  // The refused box was the last one shown, the focus is on the field, and
  // nothing was written, started or ended.
  void ExpectRefused(const TRefusal& c, size_t boxes_before, const std::vector<std::string>& settings_before) {
    ASSERT_EQ(Boxes().size(), boxes_before + 1);
    EXPECT_EQ(Boxes().back().Text, c.Box);
    EXPECT_EQ(Boxes().back().Caption, kWarningCaption);
    EXPECT_EQ(Boxes().back().Flags, ui::kMbOk | ui::kMbIconWarning);
    EXPECT_EQ(Form().ActiveControl(), &(Form().*c.Field));
    EXPECT_EQ(SettingsLines(), settings_before);
    EXPECT_FALSE(application_->Terminated());
    EXPECT_TRUE(fakes_.Shell.Calls.empty());
    EXPECT_EQ(backend_.UnfinishedBackgroundWork(), 0u);
  }
};

TEST_F(ValueChecksTest, SaveCloseBoxAndAgentStartRefuseEachValueOutsideItsRange) {
  enum class TAction { Save, CloseBox, StartAgent };
  for (const TAction action : {TAction::Save, TAction::CloseBox, TAction::StartAgent}) {
    for (const TRefusal& c : kRefusals) {
      SCOPED_TRACE(std::string((Form1Field(c)) + "=\"" + c.Typed + "\" action " + std::to_string(int(action))));
      StartUnlocked();
      (Form().*c.Field).UserTextChanged(c.Typed);
      const std::vector<std::string> before = SettingsLines();
      const size_t boxes_before = Boxes().size();
      switch (action) {
        case TAction::Save: ASSERT_TRUE(backend_.Click(Form().Button2)); break;
        case TAction::CloseBox: ASSERT_TRUE(backend_.PressCloseBox(Form())); break;
        case TAction::StartAgent: ASSERT_TRUE(backend_.Click(Form().Button3)); break;
      }
      ExpectRefused(c, boxes_before, before);
      EXPECT_TRUE(backend_.MirrorOf(Form()).Visible);
      // The value stays for the user to correct.
      EXPECT_EQ((Form().*c.Field).Text(), c.Typed);
      application_->Terminate();
      RunToEnd();
      // Nor does the end write a refused number (an empty server is text).
      if (c.Field != &TForm1::Edit1) {
        EXPECT_EQ(SettingsLines(), before);
      }
    }
  }
}

TEST_F(ValueChecksTest, EveryBoundaryValueIsAllowed) {
  StartUnlocked();
  TForm1& f = Form();
  const std::vector<std::pair<ui::TEdit*, const char*>> values = {
      {&f.Edit1, "time.example"}, {&f.Edit2, "65535"}, {&f.Edit3, "1"},  {&f.Edit4, "15"},
      {&f.Edit5, "23"},           {&f.Edit6, "59"},    {&f.Edit7, "99"}, {&f.Edit8, "99999"},
  };
  for (const auto& [edit, text] : values) edit->UserTextChanged(text);
  ASSERT_TRUE(backend_.Click(f.Button2));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(application_->Terminated());
  RunToEnd();
  const std::vector<std::string> lines = SettingsLines();
  for (const char* line : {"LastPort=65535", "LastTimeOut=1", "MinutesTimerInterval=15", "SyncHours=23",
                           "SyncMinutes=59", "FlashInterval=99", "LogStrQty=99999"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
}

// The sync checks what it uses: the server, the port and the timeout; a
// text that is no number at all gives the conversion's own error first.
TEST_F(ValueChecksTest, SyncNowRefusesItsOwnFieldsAndNothingElse) {
  for (const TRefusal& c : kRefusals) {
    const bool used = c.Field == &TForm1::Edit1 || c.Field == &TForm1::Edit2 || c.Field == &TForm1::Edit3;
    if (!used || std::string(c.Typed).empty()) continue;
    SCOPED_TRACE(std::string(Form1Field(c)) + "=\"" + c.Typed + "\"");
    StartUnlocked();
    (Form().*c.Field).UserTextChanged(c.Typed);
    const std::string status = Status();
    const size_t boxes_before = Boxes().size();
    ASSERT_TRUE(backend_.Click(Form().Button1));
    ExpectRefused(c, boxes_before, SettingsLines());
    EXPECT_EQ(Status(), status);
    EXPECT_TRUE(backend_.MirrorOf(Form().Button1).Enabled);
    RunToEnd();
  }
  // A field the sync does not use is not looked at by it.
  StartUnlocked();
  Form().Edit5.UserTextChanged("99");
  Form().Edit2.UserTextChanged("1");  // nobody answers there
  Form().Edit3.UserTextChanged("50");
  size_t boxes_before = Boxes().size();
  ASSERT_TRUE(backend_.Click(Form().Button1));
  EXPECT_FALSE(backend_.MirrorOf(Form().Button1).Enabled);
  backend_.QueueStep([&] { backend_.AnswerMessageBox(ui::kIdOk); });
  backend_.FinishBackgroundWork();
  ASSERT_EQ(Boxes().size(), boxes_before + 1);
  EXPECT_NE(Boxes().back().Text.find("Время не синхронизировано"), std::string::npos);
  RunToEnd();

  // Not a number: the conversion's text, as before, and the focus on the field.
  StartUnlocked();
  Form().Edit3.UserTextChanged("");
  boxes_before = Boxes().size();
  ASSERT_TRUE(backend_.Click(Form().Button1));
  ASSERT_EQ(Boxes().size(), boxes_before + 1);
  EXPECT_EQ(Boxes().back().Text, "'' is not a valid integer value.");
  EXPECT_EQ(Form().ActiveControl(), &Form().Edit3);
}

// A save that cannot write says so, the settings layer's text first, and
// keeps the window with every value; once the file can be written again the
// same values are saved.
TEST_F(ValueChecksTest, AFailedSaveKeepsTheWindowAndEveryValueForALaterSave) {
  GivenSettings({"[Settings]", "SyncMethod=0", "LastServer=old.example"});
  const std::vector<std::string> before = SettingsLines();
  for (const bool by_close_box : {false, true}) {
    SCOPED_TRACE(by_close_box ? "close box" : "save button");
    fakes_.Files.ReadOnly = {kSettingsPath};
    Start();
    ASSERT_TRUE(backend_.TypeText(Form().Edit1, std::string(15, '\b') + "new.example"));
    ASSERT_TRUE(backend_.TypeText(Form().Edit5, "\b7"));
    ASSERT_TRUE(backend_.Click(Form().CheckBox3));
    const size_t boxes_before = Boxes().size();
    if (by_close_box) {
      ASSERT_TRUE(backend_.PressCloseBox(Form()));
    } else {
      ASSERT_TRUE(backend_.Click(Form().Button2));
    }
    ASSERT_EQ(Boxes().size(), boxes_before + 2);
    const ui::offscreen::TMessageBoxRecord& described = Boxes()[boxes_before];
    EXPECT_EQ(described.Text, std::string("Unable to write to ") + kSettingsPath + ".");
    EXPECT_EQ(described.Caption, "Horalink v1.0");
    EXPECT_EQ(described.Flags, ui::kMbOk | ui::kMbIconError);
    EXPECT_EQ(Boxes().back().Text, std::string("Настройки не сохранены: не удалось записать файл ") + kSettingsPath +
                                       ". Введенные значения остались в окне. Сохраните их еще раз, когда запись "
                                       "в файл станет возможна.");
    EXPECT_EQ(Boxes().back().Flags, ui::kMbOk | ui::kMbIconError);
    EXPECT_EQ(Status(), "Настройки не сохранены");
    EXPECT_FALSE(application_->Terminated());
    EXPECT_TRUE(backend_.MirrorOf(Form()).Visible);
    EXPECT_EQ(Form().Edit1.Text(), "new.example");
    EXPECT_EQ(Form().Edit5.Text(), "7");
    EXPECT_FALSE(Form().CheckBox3.Checked());
    EXPECT_EQ(SettingsLines(), before);

    fakes_.Files.ReadOnly.clear();
    ASSERT_TRUE(backend_.Click(Form().Button2));
    EXPECT_TRUE(application_->Terminated());
    RunToEnd();
    const std::vector<std::string> lines = SettingsLines();
    for (const char* line : {"LastServer=new.example", "SyncHours=7", "ShowTrayIcon=0"}) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    GivenSettings(before);
  }
}

TEST_F(ValueChecksTest, StartAgentWhileOneRunsSaysSoInsteadOfStartingASecond) {
  Start();
  fakes_.Instances.HeldByOthers = {"Horalink.Agent"};
  ASSERT_TRUE(backend_.Click(Form().Button3));
  EXPECT_EQ(Status(), "Horalink Agent уже запущен");
  EXPECT_TRUE(fakes_.Shell.Calls.empty());
  EXPECT_TRUE(Boxes().empty());
  fakes_.Instances.HeldByOthers.clear();
  ASSERT_TRUE(backend_.Click(Form().Button3));
  EXPECT_EQ(fakes_.Shell.Calls.size(), 1u);
}

// One Configurator per session: a second brings the first forward and ends
// before making any window or touching Settings.ini; the elevated start
// that saves for the first is let through.
TEST(SingleConfiguratorTest, ASecondConfiguratorBringsTheFirstForwardAndEnds) {
  struct TCase {
    const char* Name;
    bool FirstRuns;
    const char* Arguments;
    bool Runs;
  };
  const TCase cases[] = {
      {"alone", false, "", true},
      {"second", true, "", false},
      {"second, elevated to save for the first", true, " /save LastServer=a.example", true},
      {"second, with arguments that carry nothing", true, " /save Nonsense=1", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testing::FakeServices fakes;
    fakes.Process.CommandLine += c.Arguments;
    if (c.FirstRuns) fakes.Instances.HeldByOthers = {"Horalink.Configurator"};
    ui::offscreen::TOffscreenBackend backend;
    ui::TApplication application(backend);
    const int exit_code = RunProgram(application, fakes.Bundle());
    EXPECT_EQ(fakes.Files.Calls.empty(), !c.Runs);
    EXPECT_EQ(fakes.Instances.BroughtToFront,
              c.Runs ? std::vector<std::string>{} : std::vector<std::string>{"HoralinkConfiguratorWindow"});
    if (!c.Runs) {
      EXPECT_EQ(exit_code, kExitSettingsNotSaved);
    }
    EXPECT_EQ(fakes.Instances.Claimed,
              c.Runs && !c.FirstRuns ? std::vector<std::string>{"Horalink.Configurator"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace horalink::configurator
