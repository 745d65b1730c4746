// The native side of one control: a child window of a system control class
// that mirrors a TControl's common state (bounds, visibility, enabled state,
// text, font, place among its siblings) and hands its messages and its
// parent's notifications to the control's peer.
#pragma once

#include "ui/win32/windows_api.h"

#include <string>

#include "ui/control.h"

namespace horalink::ui::win32 {

class TWin32Backend;

class TControlWindow {
 public:
  TControlWindow(TWin32Backend& backend, TControl& control);
  virtual ~TControlWindow();
  TControlWindow(const TControlWindow&) = delete;
  TControlWindow& operator=(const TControlWindow&) = delete;

  HWND Handle() const { return handle_; }
  TControl& Control() const { return control_; }

  // The control window of a native window, or nullptr for a window that is not one.
  static TControlWindow* FromHandle(HWND window);
  // Hands a WM_COMMAND from a child control to that child's peer; false when
  // the sender is not a control window.
  static bool RouteCommand(WPARAM w_param, LPARAM l_param);

  // A notification code the parent received from this control (WM_COMMAND).
  virtual void OnCommand(WORD /*code*/) {}
  // The DPI of the form changed: bounds and font again.
  void DpiChanged();

  // The common state, as IControlPeer sets it.
  void ApplyVisible(bool visible);
  void ApplyEnabled(bool enabled);
  void ApplyText(const std::string& text);
  void ApplyFocus();
  void ApplyBounds(const TRect& bounds);
  void ApplyPlaceAfter(TControlWindow* previous);
  // A style property changed: the window is made again when its style bits
  // differ, else the font and the details are applied again.
  void ApplyStyle();

 protected:
  // The window class and the style bits the control's properties ask for.
  virtual const wchar_t* WindowClass() const = 0;
  virtual DWORD Style() const = 0;
  virtual DWORD ExStyle() const { return 0; }
  // After the window was made (or made again): the details of the control's
  // kind from the model (checked state, limit, picture...).
  virtual void ReadDetails() {}
  // A message to the window; true when handled, with its result.
  virtual bool OnMessage(UINT /*message*/, WPARAM /*w_param*/, LPARAM /*l_param*/, LRESULT& /*result*/) {
    return false;
  }
  // The bounds in real pixels from the model's (an auto-sized label uses its measured size).
  virtual RECT PixelBounds() const;
  // After the window's text or font changed (an auto-sized label measures it again).
  virtual void TextOrFontApplied() {}
  // Moves and sizes the window to PixelBounds().
  void ApplyPixelBounds();

  // Makes the window and reads the model's whole state; the last step of
  // every peer's constructor.
  void Create();
  // The window's text as the model holds it (a memo's lines).
  virtual std::string ModelText() const { return control_.WindowText(); }

  TWin32Backend& Backend() const { return backend_; }
  unsigned Dpi() const;
  HWND ParentHandle() const;
  HFONT Font() const;
  // The text the native window holds now, UTF-8.
  std::string CurrentText() const;
  // Whether the peer itself is changing the window's text, whose change
  // notification must then not go back to the model as the user's.
  bool SettingText() const { return setting_text_ > 0; }

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                                       UINT_PTR id, DWORD_PTR reference) noexcept;
  HWND MakeWindow() const;
  void Attach(HWND window);
  void Detach();
  void ReadModel();

  TWin32Backend& backend_;
  TControl& control_;
  HWND handle_ = nullptr;
  DWORD style_ = 0;
  DWORD ex_style_ = 0;
  int setting_text_ = 0;
};

}  // namespace horalink::ui::win32
