// Compile-time proof that the component layer's copies of Win32 constants
// (kMb..., kId..., kSc... in ui/types.h, which cannot include <windows.h>)
// equal the values of the Windows headers the backend passes them to.
#include "ui/types.h"
#include "ui/win32/windows_api.h"

namespace horalink::ui::win32 {

static_assert(kMbOk == MB_OK);
static_assert(kMbOkCancel == MB_OKCANCEL);
static_assert(kMbYesNo == MB_YESNO);
static_assert(kMbIconError == MB_ICONERROR);
static_assert(kMbIconQuestion == MB_ICONQUESTION);
static_assert(kMbIconWarning == MB_ICONWARNING);
static_assert(kMbIconInformation == MB_ICONINFORMATION);
static_assert(kMbDefButton2 == MB_DEFBUTTON2);

static_assert(kIdOk == IDOK);
static_assert(kIdCancel == IDCANCEL);
static_assert(kIdYes == IDYES);
static_assert(kIdNo == IDNO);

static_assert(kScSize == SC_SIZE);
static_assert(kScMove == SC_MOVE);
static_assert(kScMinimize == SC_MINIMIZE);
static_assert(kScMaximize == SC_MAXIMIZE);
static_assert(kScClose == SC_CLOSE);
static_assert(kScRestore == SC_RESTORE);

}  // namespace horalink::ui::win32
