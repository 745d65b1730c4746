// Times appends to a result log that holds the largest cap of lines: each
// append reads, caps and replaces the whole file under its exclusive hold.
// Usage: log_append_bench DIRECTORY RUNS; prints one time in ms per line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "agent/result_log.h"
#include "platform/ansi_code_page.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: log_append_bench DIRECTORY RUNS\n");
    return 2;
  }
  using namespace horalink;
  constexpr int32_t kCap = 99999;
  const std::string path = std::string(argv[1]) + "/Log.txt";
  const int runs = std::atoi(argv[2]);
  const std::string line = "09.12.2025  12:00:00  Время успешно синхронизировано";

  auto files = platform::CreateFileSystem();
  std::string full;
  const std::string ansi_line = platform::Utf8ToAnsi(line) + "\r\n";
  for (int i = 0; i < kCap; ++i) full += ansi_line;
  files->WriteFileBytes(path, full);

  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    agent::AppendResultLogLine(*files, path, line, kCap);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", took.count());
  }
  return files->ReadFileBytes(path, agent::kMaxLogFileBytes).size() == full.size() ? 0 : 1;
}
