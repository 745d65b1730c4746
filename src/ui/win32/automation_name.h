// How a test driver outside the program finds and drives its windows: what
// the Win32 backend puts on its native windows, and what a driver reads.
// Both sides include this header; it needs no Windows header itself.
#pragma once

namespace horalink::ui::win32 {

// Window property holding the name of a form or control (Form1, Edit2,
// RadioButton6) as a global atom: GlobalAddAtomW(name), read back with
// GlobalGetAtomNameW. Set on every form and control window, and on the
// tray icon's callback window (with the tray icon's name).
inline constexpr wchar_t kNameProperty[] = L"HoralinkName";

// Window class of the hidden top-level window that receives one tray icon's
// notifications. Its kNameProperty is the tray icon's name.
inline constexpr wchar_t kTrayWindowClass[] = L"HoralinkTrayIcon";

// The tray icon's callback message (NOTIFYICONDATAW::uCallbackMessage),
// WM_APP + 1, in the classic form: wParam the icon's id (kTrayIconId),
// lParam the mouse message (WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
// WM_RBUTTONDOWN, WM_RBUTTONUP, ...). Posting it is what the shell does.
inline constexpr unsigned kTrayCallbackMessage = 0x8000 + 1;
inline constexpr unsigned kTrayIconId = 1;

// Synchronisation: a driver posts kSyncMessage (WM_APP + 2) with a number in
// wParam to any form or tray window; the program stores that number in the
// window's kSyncProperty when it handles the message. Posted messages are
// handled in order, so once the number shows, everything the driver posted
// before it to that thread has been handled.
inline constexpr unsigned kSyncMessage = 0x8000 + 2;
inline constexpr wchar_t kSyncProperty[] = L"HoralinkSync";

// Window property on each message box the program shows: the MB_ style
// flags it was opened with (icon, buttons), as a number.
inline constexpr wchar_t kMessageBoxFlagsProperty[] = L"HoralinkMessageBoxFlags";

}  // namespace horalink::ui::win32
