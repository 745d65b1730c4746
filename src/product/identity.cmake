# The product's identity, each name written once: the product and the Agent
# as the user reads them, the programs' files, and the names under which
# Windows knows the service, its pipe, its machine settings and the Agent's
# autostart. The version is project()'s in the top CMakeLists.txt. The code
# reads them from product/product_info.h, the version resources from
# horalink_version_resource(), the packaging scripts from product.sh in the
# build tree; all three are made from these at configure time.
set(HORALINK_PRODUCT_NAME "${PROJECT_NAME}")
set(HORALINK_AGENT_NAME "Horalink Agent")

# The programs' executables, without ".exe"; also their CMake targets.
set(HORALINK_CONFIGURATOR_PROGRAM "Horalink")
set(HORALINK_AGENT_PROGRAM "HoralinkAgent")
set(HORALINK_SERVICE_PROGRAM "HoralinkService")

# The time service as the service manager knows it; its pipe has the
# service's name; its settings are the machine's, under HKEY_LOCAL_MACHINE.
set(HORALINK_TIME_SERVICE_NAME "HoralinkTimeService")
set(HORALINK_TIME_SERVICE_DISPLAY_NAME "Horalink Time Service")
set(HORALINK_TIME_SERVICE_PIPE_NAME "\\\\.\\pipe\\${HORALINK_TIME_SERVICE_NAME}")
set(HORALINK_MACHINE_KEY "SOFTWARE\\${HORALINK_PRODUCT_NAME}")

# The name of the Agent's autostart value under the Run keys. It is a name,
# not the version: it stays when the version changes, so that a newer
# Configurator and the uninstall find and delete the value an older one made.
set(HORALINK_AUTOSTART_VALUE "Horalink 1.0")
