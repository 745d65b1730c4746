// Small value types of the component layer: geometry, fonts, pictures, flags.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace horalink::ui {

class TComponent;

// A native window handle as a number (HWND on Windows, a made-up id offscreen);
// 0 means none.
using TNativeHandle = std::uintptr_t;

// Geometry in pixels at 96 dots per inch; a backend scales it for the screen.
struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TSize&) const = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TRect&) const = default;
};

// A font: face name, character height in 96-DPI pixels, weight.
struct TFont {
  std::string Name = "Tahoma";
  int Height = 11;
  bool Bold = false;
  bool operator==(const TFont&) const = default;
};

// A font height given in points, as 96-DPI pixels (8 pt is 11 px).
constexpr int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

// A picture by the name of the icon resource that holds it, and the size
// to take from it (an icon resource holds several sizes).
struct TIcon {
  std::string ResourceName;
  int Size = 16;
  bool operator==(const TIcon&) const = default;
};

enum class TAlignment { LeftJustify, Center, RightJustify };

// Window frame: fixed single line, or the fixed frame of a dialog box.
enum class TFormBorderStyle { Single, Dialog };

// The boxes of a form's title bar (the system menu carries the close box).
struct TBorderIcons {
  bool SystemMenu = true;
  bool Minimize = true;
  bool Maximize = false;
  bool operator==(const TBorderIcons&) const = default;
};

// Where a form is placed when it is shown.
enum class TFormPosition { Designed, ScreenCenter, MainFormCenter };

// What closing a form does with it.
enum class TCloseAction { None, Hide, Free };

enum class TScrollBars { None, Horizontal, Vertical, Both };

enum class TCursor { Default, Help, Hand };

// The icon of a tray balloon.
enum class TBalloonFlags { None, Info, Warning, Error };

// Message box styles and answers, with the values of the Win32 MB_ and ID
// constants (whose names the Windows headers take as macros).
constexpr uint32_t kMbOk = 0x00000000;
constexpr uint32_t kMbOkCancel = 0x00000001;
constexpr uint32_t kMbYesNo = 0x00000004;
constexpr uint32_t kMbIconError = 0x00000010;
constexpr uint32_t kMbIconQuestion = 0x00000020;
constexpr uint32_t kMbIconWarning = 0x00000030;
constexpr uint32_t kMbIconInformation = 0x00000040;
// The second button is the default one (No of Yes/No): what Enter presses.
constexpr uint32_t kMbDefButton2 = 0x00000100;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Modal results: 0 keeps a modal form open.
constexpr int kMrNone = 0;
constexpr int kMrOk = 1;
constexpr int kMrCancel = 2;

// System commands that the default handling knows (Win32 SC_ values).
constexpr uint32_t kScSize = 0xF000;
constexpr uint32_t kScMove = 0xF010;
constexpr uint32_t kScMinimize = 0xF020;
constexpr uint32_t kScMaximize = 0xF030;
constexpr uint32_t kScClose = 0xF060;
constexpr uint32_t kScRestore = 0xF120;

// Handler of a plain event; receives the component that raised it.
using TNotifyEvent = std::function<void(TComponent& Sender)>;

// Handler of a typed character; setting Key to 0 discards it.
using TKeyPressEvent = std::function<void(TComponent& Sender, char32_t& Key)>;

// Handler of a form's close; may change what the close does.
using TCloseEvent = std::function<void(TComponent& Sender, TCloseAction& Action)>;

}  // namespace horalink::ui
