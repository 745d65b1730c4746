// Controls beyond the behaviour rules: memo lines and their files, tab
// order through group boxes, labels measured by the backend, fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/fake_file_system.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/group_box.h"
#include "ui/label.h"
#include "ui/memo.h"
#include "ui/offscreen/offscreen_backend.h"
#include "ui/radio_button.h"
#include "ui/strings.h"

namespace horalink::testing {
namespace {

// Controls are built on a form whose application runs on an offscreen backend, and the tests
// compare the control's own state with the mirror that the backend keeps of its peer. Most
// scenarios set up controls, show the form where a peer is needed, and then change something to
// see whether the change arrives. File scenarios use a fake file system, so contents and failures
// are set in memory. The string list and the font conversion are tested without the fixture, as
// they need no window.
class ControlsTest : public ::testing::Test {
 protected:
  // The order of these members matters: the application is constructed with the backend and the
  // form is created by the application, and destruction runs the other way round. Controls
  // declared inside a test are destroyed before all three.
  ui::offscreen::TOffscreenBackend backend;
  ui::TApplication app{backend};
  ui::TForm& form = app.CreateForm<ui::TForm>("Form1");
};

TEST(Strings, IndexOutsideTheListRaisesTheListError) {
  ui::TStrings lines;
  // Caught by hand because the message is checked too, and EXPECT_THROW looks only at the type.
  try {
    lines.Delete(0);
    FAIL() << "no error for an empty list";
  } catch (const ui::EListError& error) {
    EXPECT_EQ(error.Message(), "List index out of bounds (0)");
  }
  lines.Add("first");
  // With one line the only valid index is 0, so 1 is the first past the end and -1 the first
  // before the start.
  EXPECT_THROW(lines.Strings(1), ui::EListError);
  EXPECT_THROW(lines.Strings(-1), ui::EListError);
  lines.Delete(0);
  EXPECT_EQ(lines.Count(), 0);
}

TEST_F(ControlsTest, MemoShowsItsLinesEachEndedByCrLf) {
  ui::TMemo memo(form, "Memo1");
  memo.Lines().Add("Программа для выполнения синхронизации ");
  memo.Lines().Add("");
  form.Show();
  // The empty second line still gets its own ending, which is why the text closes with two CR LF
  // pairs.
  EXPECT_EQ(backend.MirrorOf(memo).Text, "Программа для выполнения синхронизации \r\n\r\n");
  memo.Lines().Clear();
  EXPECT_EQ(backend.MirrorOf(memo).Text, "");
  // Text coming from the user is split back into lines; the last one counts even though no line
  // ending follows it.
  memo.UserTextChanged("typed\r\nby the user");
  EXPECT_EQ(memo.Lines().Lines(), (std::vector<std::string>{"typed", "by the user"}));
}

TEST_F(ControlsTest, MemoLoadsAFileAndSavesItsLinesWithCrLf) {
  FakeFileSystem files;
  // One line ends in LF alone and the other in CR alone. Loading must accept both and turn the
  // 1251 bytes into UTF-8.
  files.Files["C:\\Work\\Log.txt"] = "09.12.2025  12:00:00  ok\n\xC2\xF0\xE5\xEC\xFF\r";  // "Время" in 1251
  ui::TMemo memo(form, "Memo1");
  form.Show();
  memo.Lines().LoadFromFile(files, "Log.txt", 1 << 20);
  EXPECT_EQ(memo.Lines().Lines(), (std::vector<std::string>{"09.12.2025  12:00:00  ok", "Время"}));
  EXPECT_EQ(backend.MirrorOf(memo).Text, "09.12.2025  12:00:00  ok\r\nВремя\r\n");

  memo.Lines().SaveToFile(files, "Copy.txt");
  // Saving turns the text back into the same 1251 bytes but ends both lines with CR LF, whatever
  // the loaded file used.
  EXPECT_EQ(files.Files["C:\\Work\\Copy.txt"], "09.12.2025  12:00:00  ok\r\n\xC2\xF0\xE5\xEC\xFF\r\n");
  memo.Lines().Clear();
  memo.Lines().SaveToFile(files, "Log.txt");
  EXPECT_EQ(files.Files["C:\\Work\\Log.txt"], "") << "an empty memo writes an empty file";
}

TEST_F(ControlsTest, MemoKeepsItsLinesWhenTheFileFails) {
  FakeFileSystem files;
  files.Files["C:\\Work\\Log.txt"] = "old\r\n";
  files.Unreadable.insert("C:\\Work\\Log.txt");
  files.ReadOnly.insert("C:\\Work\\Log.txt");
  ui::TMemo memo(form, "Memo1");
  memo.Lines().Add("shown");
  EXPECT_THROW(memo.Lines().LoadFromFile(files, "Log.txt", 1 << 20), platform::EFOpenError);
  // The old lines survive, so a failed load must not have emptied the list before the file could
  // be read.
  EXPECT_EQ(memo.Lines().Lines(), std::vector<std::string>{"shown"});
  // Emptied first so that a save that went through would leave an empty file, which differs from
  // the old contents checked below.
  memo.Lines().Clear();
  EXPECT_THROW(memo.Lines().SaveToFile(files, "Log.txt"), platform::EFCreateError);
  EXPECT_EQ(files.Files["C:\\Work\\Log.txt"], "old\r\n");
}

TEST_F(ControlsTest, TabOrderRunsThroughGroupBoxesAndSkipsWhatTakesNoInput) {
  ui::TGroupBox group1(form, "GroupBox1");
  ui::TEdit edit1(group1, "Edit1");
  ui::TCheckBox check1(group1, "CheckBox1");
  ui::TGroupBox group2(form, "GroupBox2");
  ui::TRadioButton radio1(group2, "RadioButton1");
  ui::TRadioButton radio2(group2, "RadioButton2");
  ui::TEdit edit4(group2, "Edit4");
  ui::TButton button1(form, "Button1");
  ui::TButton button2(form, "Button2");
  ui::TLabel label(form, "Label1");
  // As a window declares it: Button1 first, CheckBox1 before Edit1.
  button1.SetTabOrder(0);
  check1.SetTabOrder(0);
  radio2.SetChecked(true);
  button2.SetEnabled(false);
  form.Show();

  std::vector<std::string> names;
  for (ui::TControl* control : form.TabSequence()) {
    names.push_back(control->Name());
  }
  // Radio buttons: only the selected one of a group; labels never; disabled never.
  EXPECT_EQ(names, (std::vector<std::string>{"Button1", "CheckBox1", "Edit1", "RadioButton2", "Edit4"}));
  EXPECT_EQ(button1.TabOrder(), 0);
  EXPECT_EQ(group1.TabOrder(), 1);
  EXPECT_EQ(form.ActiveControl(), &button1) << "showing focuses the first in tab order";

  // Disabling the box takes RadioButton2 and Edit4 out of the sequence, although neither was
  // disabled itself.
  group2.SetEnabled(false);
  names.clear();
  for (ui::TControl* control : form.TabSequence()) {
    names.push_back(control->Name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Button1", "CheckBox1", "Edit1"}));
}

TEST_F(ControlsTest, AutoSizedLabelTakesTheMeasuredSizeAndAFixedOneKeepsItsOwn) {
  ui::TLabel auto_label(form, "Label1");
  auto_label.SetBounds(10, 26, 0, 0);
  ui::TLabel fixed_label(form, "Label8");
  fixed_label.SetAutoSize(false);
  fixed_label.SetBounds(11, 95, 376, 13);
  // The test hands over the measurements itself, so no window is needed. The first label keeps its
  // position 10, 26 and takes 86 by 13; the fixed one ignores the offered width of 400 and stays
  // at 376.
  auto_label.AutoSizeMeasured(ui::TSize{86, 13});
  fixed_label.AutoSizeMeasured(ui::TSize{400, 13});
  EXPECT_EQ(auto_label.BoundsRect(), (ui::TRect{10, 26, 86, 13}));
  EXPECT_EQ(fixed_label.BoundsRect(), (ui::TRect{11, 95, 376, 13}));
}

TEST_F(ControlsTest, ControlsFollowTheFontOfTheirParentUnlessTheyHaveTheirOwn) {
  ui::TGroupBox group(form, "GroupBox1");
  ui::TLabel plain(group, "Label1");
  ui::TLabel bold(group, "Label2");
  bold.SetFont(ui::TFont{"Tahoma", 16, true});
  form.Show();
  // Counted after Show, so style changes made while the peer was created do not matter and only
  // the increase by one is checked.
  const int style_changes = backend.MirrorOf(plain).StyleChanges;
  // The new font has to pass from the form through the group box to reach Label1, while Label2
  // stops it with a font of its own.
  form.SetFont(ui::TFont{"Arial", 13, false});
  EXPECT_EQ(plain.Font(), (ui::TFont{"Arial", 13, false}));
  EXPECT_EQ(bold.Font(), (ui::TFont{"Tahoma", 16, true}));
  EXPECT_EQ(backend.MirrorOf(plain).StyleChanges, style_changes + 1) << "the peer reads the new font";
}

// The shield reaches the peer whether it was set before the window was made
// or after, and a button made with it off shows none.
TEST_F(ControlsTest, AButtonsShieldReachesItsPeer) {
  ui::TButton before(form, "Button1");
  ui::TButton after(form, "Button2");
  ui::TButton plain(form, "Button3");
  before.SetElevationShield(true);
  form.Show();
  EXPECT_TRUE(backend.MirrorOf(before).ElevationShield);
  // Read before the shield is switched on, so the later true can only come from the change made
  // while the window exists.
  EXPECT_FALSE(backend.MirrorOf(after).ElevationShield);
  after.SetElevationShield(true);
  EXPECT_TRUE(after.ElevationShield());
  EXPECT_TRUE(backend.MirrorOf(after).ElevationShield);
  after.SetElevationShield(false);
  EXPECT_FALSE(backend.MirrorOf(after).ElevationShield);
  EXPECT_FALSE(backend.MirrorOf(plain).ElevationShield);
}

TEST(Font, PointsBecomePixelsAtNinetySixDotsPerInch) {
  // 8 points are 8 * 96 / 72 = 10.67 pixels, so the result is rounded to the nearest pixel;
  // cutting off the fraction would give 10. 12 points give exactly 16.
  EXPECT_EQ(ui::PointsToPixels(8), 11);  // Tahoma 8 pt, as the log viewer asks
  EXPECT_EQ(ui::PointsToPixels(12), 16);
}

TEST_F(ControlsTest, ComponentsAreFoundByName) {
  ui::TGroupBox group(form, "GroupBox2");
  ui::TRadioButton radio(group, "RadioButton6");
  // The radio button's parent is the group box, so the search from the form must reach nested
  // controls; an unknown name gives a null pointer, not an error.
  EXPECT_EQ(form.FindComponent("RadioButton6"), &radio);
  EXPECT_EQ(form.FindComponent("GroupBox2"), &group);
  EXPECT_EQ(form.FindComponent("Edit9"), nullptr);
}

}  // namespace
}  // namespace horalink::testing
