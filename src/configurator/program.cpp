// The Configurator's start-up sequence, shared by its entry point and the tests.
#include "configurator/program.h"

#include "configurator/about_form.h"
#include "configurator/main_form.h"
#include "product/agent_window_class.h"

namespace horalink::configurator {

int RunProgram(ui::TApplication& application, const platform::TServices& services) {
  if (services.Process.Arguments() == kUnloadAgentsArgument) {
    return services.Windows.CloseWindowsOfClassAndWait(product::kAgentWindowClass, kUnloadAgentsWaitMs) == 0 ? 0 : 1;
  }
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
