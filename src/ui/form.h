// TForm: a top-level window with its controls, events, modal showing and
// system menu.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/component.h"
#include "ui/container.h"
#include "ui/types.h"

namespace horalink::ui {

class TControl;

// An item appended to a form's system menu.
struct TSystemMenuItem {
  TSystemMenuItemKind Kind = TSystemMenuItemKind::String;
  uint32_t Id = 0;
  std::string Text;
  bool operator==(const TSystemMenuItem&) const = default;
};

class TForm : public TComponent, public TContainer {
 public:
  // Forms are made by TApplication::CreateForm, which owns them.
  TForm(TApplication& application, std::string name);
  ~TForm() override;

  // Style of the window, read by its peer when the window is made.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  int ClientWidth() const { return client_size_.Width; }
  int ClientHeight() const { return client_size_.Height; }
  void SetClientSize(int width, int height);
  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle style);
  const TBorderIcons& BorderIcons() const { return border_icons_; }
  void SetBorderIcons(const TBorderIcons& icons);
  // The native window class the window is made with (read when the window
  // is made); empty for the layer's own. Another program may find the
  // window by it.
  const std::string& WindowClassName() const { return window_class_name_; }
  void SetWindowClassName(std::string name) { window_class_name_ = std::move(name); }
  TFormPosition Position() const { return position_; }
  void SetPosition(TFormPosition position) { position_ = position; }
  TFont Font() const override { return font_; }
  void SetFont(const TFont& font);
  // Screen position of the window's top-left corner, 96-DPI pixels.
  int Left() const { return left_top_.X; }
  int Top() const { return left_top_.Y; }
  void SetLeftTop(int left, int top);

  bool Visible() const { return visible_; }
  // Shows the window without waiting (placing it first as Position says).
  void Show();
  void Hide();
  // Shows the window modally: the program's other windows are disabled and
  // a nested loop runs until the form closes; returns its ModalResult.
  int ShowModal();
  // Closes the form: OnClose decides between hiding it (the default), freeing
  // it, or nothing; closing the main form ends the application. Closing a
  // modal form sets ModalResult to kMrCancel, which ends its modal loop.
  void Close();
  // Hides the form and destroys it once no handler is running.
  void Release();

  bool Modal() const { return modal_; }
  int ModalResult() const { return modal_result_; }
  void SetModalResult(int result) { modal_result_ = result; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // The native window, made now if it does not exist yet.
  TNativeHandle Handle();
  bool HandleAllocated() const { return peer_ != nullptr; }

  // Appends an item to the window's system menu (makes the window if needed).
  void AppendToSystemMenu(TSystemMenuItemKind kind, uint32_t id, const std::string& text);
  // The items appended so far, in order.
  const std::vector<TSystemMenuItem>& SystemMenuItems() const { return system_menu_items_; }
  // The platform's own handling of a system command (move, minimise, close...).
  void DefaultSysCommand(uint32_t command);

  // The control with the keyboard focus, or nullptr.
  TControl* ActiveControl() const { return active_control_; }
  void SetActiveControl(TControl* control) { active_control_ = control; }
  // The controls Tab visits, in order, through group boxes: those that take
  // the focus, are tab stops and can take input.
  std::vector<TControl*> TabSequence() const;
  // The control that Enter presses (the default button) and the one that Esc
  // presses (the cancel button), when they can take input; else nullptr.
  TControl* DefaultButton() const;
  TControl* CancelButton() const;

  // Handlers.
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TCloseEvent OnClose;
  // WM_SYSCOMMAND with its full command identifier. Without a handler the
  // default handling runs; a handler that wants it calls DefaultSysCommand.
  std::function<void(uint32_t Command)> OnSysCommand;
  // The computer has woken from sleep or hibernation (every top-level
  // window hears it, shown or hidden).
  TNotifyEvent OnPowerResume;

  // Events the backend reports.
  void UserClose();
  void UserSysCommand(uint32_t command);
  void UserEnter();
  void UserEscape();
  void UserAccessKey(char32_t key);
  // Tab (backwards: Shift+Tab): the focus moves to the next tab stop, or the
  // previous one, and wraps around at the ends.
  void UserTab(bool backwards);
  void UserPowerResume();

  IFormPeer* Peer() const { return peer_.get(); }

  // TContainer.
  TForm& ContainerForm() override { return *this; }
  bool Showing() const override { return visible_; }
  bool InputEnabled() const override { return enabled_; }
  bool PeerExists() const override { return peer_ != nullptr; }
  void ControlFocused(TControl& control) override;
  void ControlRemoved(const TControl& control) override;

 private:
  friend class TApplication;
  void DoCreate();
  void DoDestroy();
  void HandleNeeded();
  void PlaceForShowing();
  void StyleChanged();
  // The close that a modal loop makes when ModalResult was set; None keeps it open.
  TCloseAction CloseModal();

  std::string caption_;
  std::string window_class_name_;
  TSize client_size_{320, 240};
  TFormBorderStyle border_style_ = TFormBorderStyle::Single;
  TBorderIcons border_icons_;
  TFormPosition position_ = TFormPosition::Designed;
  TFont font_;
  TPoint left_top_;
  bool visible_ = false;
  bool enabled_ = true;
  bool modal_ = false;
  int modal_result_ = kMrNone;
  TControl* active_control_ = nullptr;
  std::vector<TSystemMenuItem> system_menu_items_;
  std::unique_ptr<IFormPeer> peer_;
};

}  // namespace horalink::ui
