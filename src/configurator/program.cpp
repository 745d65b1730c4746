// The Configurator's start-up sequence, shared by its entry point and the tests.
#include "configurator/program.h"

#include "configurator/about_form.h"
#include "configurator/main_form.h"
#include "product/agent_window_class.h"
#include "product/single_instance_names.h"
#include "settings/carried_settings.h"

namespace horalink::configurator {

int RunProgram(ui::TApplication& application, const platform::TServices& services) {
  if (services.Process.Arguments() == kUnloadAgentsArgument) {
    return services.Windows.CloseWindowsOfClassAndWait(product::kAgentWindowClass, kUnloadAgentsWaitMs) == 0 ? 0 : 1;
  }
  // One Configurator per session: a second one brings the first forward and
  // ends. The elevated one that saves for the first is started by it on
  // purpose and carries the values; it is the exception.
  if (!settings::ParseCarriedSettings(services.Process.Arguments()) &&
      !services.Instances.Claim(product::kConfiguratorInstanceName)) {
    services.Instances.BringToFront(product::kConfiguratorWindowClass);
    return kExitSettingsNotSaved;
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
