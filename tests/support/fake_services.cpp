// The fake services bundle.
#include "support/fake_services.h"

#include "platform/system_services.h"

namespace horalink::testing {

// Creates the real network once, then bundles it with the fakes; the registry goes in as a lambda
// that makes a new access per call.
FakeServices::FakeServices() : Network(platform::CreateNetwork()) {}

platform::TServices FakeServices::Bundle() {
  return platform::TServices{Clock, Clock, *Network, Files, Process, [this] { return Registry.CreateRegistry(); },
                             Shell,   Formats, Windows,  TimeService, Folders, Instances, WindowsTime, ClockFloor};
}

}  // namespace horalink::testing
