// The process service on Linux: /proc/self/exe and /proc/self/cmdline.
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/process.h"

namespace horalink::platform {
namespace {

class PosixProcessService final : public IProcessService {
 public:
  std::string ExecutablePath() override {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
    path.resize(static_cast<size_t>(length));
    return path;
  }

  std::string ExecutableDirectory() override { return ExtractFileDirectory(ExecutablePath(), "/"); }

  // The arguments arrive here already split, NUL after each; the first one
  // after the program name is taken as it is.
  std::string FirstArgument() override {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string arguments((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t program_end = arguments.find('\0');
    if (program_end == std::string::npos || program_end + 1 >= arguments.size()) return {};
    const size_t start = program_end + 1;
    return arguments.substr(start, arguments.find('\0', start) - start);
  }

  // The arguments after the program name, joined by one blank each.
  std::string Arguments() override {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string arguments((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t program_end = arguments.find('\0');
    if (program_end == std::string::npos) return {};
    std::string joined = arguments.substr(program_end + 1);
    if (!joined.empty() && joined.back() == '\0') joined.pop_back();
    for (char& c : joined) {
      if (c == '\0') c = ' ';
    }
    return joined;
  }

  std::string SystemDirectory() override { return "/usr/bin/"; }
};

}  // namespace

std::unique_ptr<IProcessService> CreateProcessService() { return std::make_unique<PosixProcessService>(); }

}  // namespace horalink::platform
