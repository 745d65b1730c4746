// The peer of a TForm: a top-level window of fixed size, owned by the
// application window, whose close box, system menu and focus go to the model.
#pragma once

#include "ui/win32/windows_api.h"

#include "ui/backend.h"
#include "ui/form.h"
#include "ui/win32/message_target.h"

namespace horalink::ui::win32 {

class TWin32Backend;

// The window property by which a form's window leads back to its peer.
inline constexpr wchar_t kFormPeerProperty[] = L"HoralinkFormPeer";

class TFormPeer : public IFormPeer, private TMessageTarget {
 public:
  TFormPeer(TWin32Backend& backend, TForm& form);
  ~TFormPeer() override;
  TFormPeer(const TFormPeer&) = delete;
  TFormPeer& operator=(const TFormPeer&) = delete;

  // IWindowPeer.
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void SetText(const std::string& text) override;
  void SetFocus() override;
  void StyleChanged() override;

  // IFormPeer.
  TNativeHandle NativeHandle() override { return reinterpret_cast<TNativeHandle>(handle_); }
  void SetPosition(const TPoint& position) override;
  void SetClientSize(const TSize& size) override;
  TSize OuterSize() override;
  void AppendSystemMenuItem(TSystemMenuItemKind kind, uint32_t id, const std::string& text) override;
  void DefaultSysCommand(uint32_t command) override;
  void BringToFront() override;

  HWND Handle() const { return handle_; }
  TForm& Form() const { return form_; }
  // The form peer of a window of this backend's form class, or nullptr.
  static TFormPeer* FromHandle(HWND window);

 private:
  void Bind(HWND window) override { handle_ = window; }
  LRESULT HandleMessage(UINT message, WPARAM w_param, LPARAM l_param) override;
  DWORD Style() const;
  DWORD ExStyle() const;
  // Position and outer size from the model, at the window's DPI.
  void ApplyGeometry();
  // Gives the focus back to the control that had it, or to the first one.
  void FocusActiveControl();
  void ApplyDpiToControls();

  TWin32Backend& backend_;
  TForm& form_;
  HWND handle_ = nullptr;
  // The system command being handled, with its lParam, for the default handling.
  WPARAM current_command_ = 0;
  LPARAM current_command_l_param_ = 0;
};

}  // namespace horalink::ui::win32
