// The Configurator's start-up sequence, shared by its entry point and the tests.
#include "configurator/program.h"

#include "configurator/about_form.h"
#include "configurator/main_form.h"

namespace horalink::configurator {

int RunProgram(ui::TApplication& application, const platform::TServices& services) {
  application.SetTitle(kApplicationTitle);
  TForm1& main_form = application.CreateForm<TForm1>(services);
  bool saved = false;
  main_form.OnSettingsSaved = [&saved] { saved = true; };
  TForm2& about_form = application.CreateForm<TForm2>(services);
  main_form.SetAboutForm(about_form);
  application.Run();
  return saved ? kExitSettingsSaved : kExitSettingsNotSaved;
}

}  // namespace horalink::configurator
