// The gallery program: the gallery window on the Win32 backend.
#include "gallery_form.h"
#include "ui/win32/win32_backend.h"
#include "ui/win32/windows_api.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  horalink::ui::win32::TWin32Backend backend;
  horalink::ui::TApplication application(backend);
  application.SetTitle(horalink::gallery::kTitle);
  application.CreateForm<horalink::gallery::TGalleryForm>();
  application.Run();
  return 0;
}
