#include "server/server_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace kwazzle {
namespace {

int g_log_fd = 2;

}  // namespace

bool OpenServerLog(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0640);
  if (fd < 0) {
    error = "cannot open the log " + path + ": " + std::strerror(errno);
    return false;
  }
  g_log_fd = fd;
  return true;
}

int ServerLogFd() { return g_log_fd; }

void ServerLog(std::string_view text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
  std::string line = stamp + std::string(text) + "\n";
  ssize_t n;
  do {
    n = ::write(g_log_fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
}

}  // namespace kwazzle
