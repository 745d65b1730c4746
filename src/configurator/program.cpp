// The Configurator's start-up sequence, shared by its entry point and the tests.
#include "configurator/program.h"

#include "configurator/about_form.h"
#include "configurator/main_form.h"

namespace horalink::configurator {

void RunProgram(ui::TApplication& application, const platform::TServices& services) {
  application.SetTitle(kApplicationTitle);
  TForm1& main_form = application.CreateForm<TForm1>(services);
  TForm2& about_form = application.CreateForm<TForm2>(services);
  main_form.SetAboutForm(about_form);
  application.Run();
}

}  // namespace horalink::configurator
