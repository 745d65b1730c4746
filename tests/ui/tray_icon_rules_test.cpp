// The tray icon: a left double click raises OnDblClick; releasing the right
// button brings the program forward and opens the popup menu, whose chosen
// item's handler runs once the menu has closed.
#include <string>
#include <vector>

#include "ui/image_list.h"
#include "ui/menu_item.h"
#include "ui/popup_menu.h"
#include "ui/tray_icon.h"
#include "ui_rules.h"

namespace horalink::testing {
namespace {

// A form with a tray icon, an image list and a popup menu, wired together in the constructor,
// which records in Events the handlers that ran. The tests click the icon through the driver and
// then read Events. Opening the menu blocks inside RightClickTrayIcon, so whatever the user does
// in the menu has to be queued with QueueStep before the click.
class TTrayForm : public ui::TForm {
 public:
  explicit TTrayForm(ui::TApplication& application) : TForm(application, "TrayForm") {
    TrayImageList.Add("MENU_EXIT");
    TrayImageList.Add("MENU_OPEN");
    TrayPopupMenu.SetImages(&TrayImageList);
    N1.SetCaption("&Открыть отчет");
    // Indexes follow the order of the Add calls above: 1 is MENU_OPEN, while N4 takes 0,
    // MENU_EXIT.
    N1.SetImageIndex(1);
    N1.SetDefault(true);
    // A caption of "-" makes the item a separator, which cannot be chosen, so N3 gets no handler.
    N3.SetCaption("-");
    N4.SetCaption("В&ыход");
    N4.SetImageIndex(0);
    TrayPopupMenu.Add(N1);
    TrayPopupMenu.Add(N3);
    TrayPopupMenu.Add(N4);
    TrayIcon.SetPopupMenu(&TrayPopupMenu);
    TrayIcon.SetVisible(true);
    // One handler serves both items, as the sender's name tells them apart: N4 logs "N4Click".
    auto log = [this](ui::TComponent& sender) { Events.push_back(sender.Name() + "Click"); };
    N1.OnClick = log;
    N4.OnClick = log;
    TrayIcon.OnDblClick = [this](ui::TComponent&) { Events.push_back("TrayIconDblClick"); };
  }

  ui::TTrayIcon TrayIcon{*this, "TrayIcon"};
  ui::TImageList TrayImageList{*this, "TrayImageList"};
  ui::TPopupMenu TrayPopupMenu{*this, "TrayPopupMenu"};
  ui::TMenuItem N1{*this, "N1"};
  ui::TMenuItem N3{*this, "N3"};
  ui::TMenuItem N4{*this, "N4"};
  std::vector<std::string> Events;
};

TEST_P(TrayIconRules, DoubleClickRaisesOnDblClick) {
  auto& form = App().CreateForm<TTrayForm>();
  ASSERT_TRUE(Driver().DoubleClickTrayIcon(form.TrayIcon));
  ASSERT_TRUE(Driver().DoubleClickTrayIcon(form.TrayIcon));
  EXPECT_EQ(form.Events, (std::vector<std::string>{"TrayIconDblClick", "TrayIconDblClick"}));
}

TEST_P(TrayIconRules, RightClickOpensTheMenuAndTheChosenItemRunsAfterItCloses) {
  auto& form = App().CreateForm<TTrayForm>();
  // Runs while the menu is open, so the checks inside see Events before the chosen handler has had
  // its turn.
  Driver().QueueStep([&] {
    EXPECT_FALSE(Driver().ChooseMenuItem(form.N3)) << "a separator cannot be chosen";
    EXPECT_TRUE(Driver().ChooseMenuItem(form.N4));
    EXPECT_TRUE(form.Events.empty()) << "the handler waits for the menu to close";
  });
  ASSERT_TRUE(Driver().RightClickTrayIcon(form.TrayIcon, ui::TPoint{1200, 1000}));
  // By the time the right click returns, the menu has closed and the handler has run.
  EXPECT_EQ(form.Events, std::vector<std::string>{"N4Click"});
}

TEST_P(TrayIconRules, DismissedMenuRunsNothing) {
  auto& form = App().CreateForm<TTrayForm>();
  // The step checks that a menu really was open to dismiss; without it, an empty Events would
  // prove less.
  Driver().QueueStep([&] { EXPECT_TRUE(Driver().DismissMenu()); });
  ASSERT_TRUE(Driver().RightClickTrayIcon(form.TrayIcon, ui::TPoint{1200, 1000}));
  EXPECT_TRUE(form.Events.empty());
}

TEST_P(TrayIconRules, HiddenIconTakesNoClicks) {
  auto& form = App().CreateForm<TTrayForm>();
  form.TrayIcon.SetVisible(false);
  EXPECT_FALSE(Driver().DoubleClickTrayIcon(form.TrayIcon));
  // No step is queued because a refused click opens no menu loop.
  EXPECT_FALSE(Driver().RightClickTrayIcon(form.TrayIcon, ui::TPoint{1, 1}));
  EXPECT_TRUE(form.Events.empty());
}

TEST_P(TrayIconRules, ExceptionInAMenuHandlerIsShownAndTheIconStaysUsable) {
  auto& form = App().CreateForm<TTrayForm>();
  // Replaces the logging handler, so N1 leaves nothing in Events and the final check sees only the
  // double click.
  form.N1.OnClick = [](ui::TComponent&) { throw Exception("Cannot open file \"C:\\Log.txt\". Access is denied"); };
  Driver().QueueStep([&] { EXPECT_TRUE(Driver().ChooseMenuItem(form.N1)); });
  ASSERT_TRUE(Driver().RightClickTrayIcon(form.TrayIcon, ui::TPoint{10, 10}));
  // The box needs no queued answer: a loop with no step left closes it with its first button.
  ASSERT_EQ(Driver().MessageBoxes().size(), 1u);
  EXPECT_EQ(Driver().MessageBoxes()[0].Text, "Cannot open file \"C:\\Log.txt\". Access is denied.");
  ASSERT_TRUE(Driver().DoubleClickTrayIcon(form.TrayIcon));
  EXPECT_EQ(form.Events, std::vector<std::string>{"TrayIconDblClick"});
}

}  // namespace
}  // namespace horalink::testing
