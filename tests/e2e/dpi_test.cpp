// The gallery at the screen's DPI: every control where its 96-DPI layout
// puts it, scaled by the window's DPI (1.5 at 144 DPI). The layout is read
// from the gallery's own form, made on the offscreen backend.
#include "gallery_form.h"
#include "ui/offscreen/offscreen_backend.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "driver/program.h"
#include "driver/screenshot.h"
#include "driver/window.h"

namespace horalink::e2e {
namespace {

// The DPI this run's Wine prefix is set to (HORALINK_E2E_DPI), 96 by default.
unsigned ExpectedDpi() {
  const char* value = std::getenv("HORALINK_E2E_DPI");
  return value != nullptr ? static_cast<unsigned>(std::atoi(value)) : 96u;
}

int Scaled(int value, unsigned dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

TEST(GalleryAtScreenDpi, EveryControlIsItsLayoutScaledByTheDpi) {
  ui::offscreen::TOffscreenBackend layout_backend;
  ui::TApplication layout_application(layout_backend);
  const auto& layout = layout_application.CreateForm<gallery::TGalleryForm>();

  TProgram program(PathNextToTest("gallery.exe"));
  TWindow form = program.WaitForWindow(gallery::kCaption);
  form.Sync();
  const unsigned dpi = form.Dpi();
  ASSERT_EQ(dpi, ExpectedDpi()) << "the prefix's LogPixels did not take effect";

  RECT client{};
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, Scaled(layout.ClientWidth(), dpi));
  EXPECT_EQ(client.bottom, Scaled(layout.ClientHeight(), dpi));

  int checked = 0;
  for (const ui::TComponent* component : layout.Components()) {
    const auto* control = dynamic_cast<const ui::TControl*>(component);
    if (control == nullptr) continue;
    const RECT actual = form.Control(control->Name()).BoundsInParent();
    EXPECT_EQ(actual.left, Scaled(control->Left(), dpi)) << control->Name();
    EXPECT_EQ(actual.top, Scaled(control->Top(), dpi)) << control->Name();
    // An auto-sized label takes the size of its text in the scaled font; a
    // wrapped one keeps its width.
    const auto* label = dynamic_cast<const ui::TLabel*>(control);
    const bool auto_sized = label != nullptr && label->AutoSize();
    if (!auto_sized || label->WordWrap()) {
      EXPECT_EQ(actual.right - actual.left, Scaled(control->Width(), dpi)) << control->Name();
    }
    if (!auto_sized) {
      EXPECT_EQ(actual.bottom - actual.top, Scaled(control->Height(), dpi)) << control->Name();
    }
    ++checked;
  }
  EXPECT_GE(checked, 20);
  TakeScreenshot("gallery-" + std::to_string(dpi) + "dpi", form.ScreenRect());
}

}  // namespace
}  // namespace horalink::e2e
