// A stand-in for the door in kzserve's tests: started as the server starts the door, it tells
// the caller what it was given (its arguments, the door information, its descriptors, its
// environment, where its standard input points) and then answers keys:
//   q  ends the door (exit 0)        x  ends it with exit 7
//   i  from now on ignores SIGHUP, as a door stuck in a write would
// A hang-up, SIGHUP and SIGTERM end it too; each end is written to STAND-IN.LOG in the door
// folder, which stands for the record a real door saves.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

volatile sig_atomic_t g_signal = 0;

void OnSignal(int sig) { g_signal = sig; }

void Note(const std::string& what) {
  int fd = ::open("STAND-IN.LOG", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  std::string line = what + "\n";
  [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
  ::close(fd);
}

std::string Descriptors() {
  std::vector<int> fds;
  DIR* listing = ::opendir("/proc/self/fd");
  int own = ::dirfd(listing);
  while (dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    int fd = std::atoi(entry->d_name);
    if (fd != own) fds.push_back(fd);
  }
  ::closedir(listing);
  std::sort(fds.begin(), fds.end());
  std::string text;
  for (int fd : fds) text += (text.empty() ? "" : " ") + std::to_string(fd);
  return text;
}

std::string EnvironmentNames() {
  std::vector<std::string> names;
  for (char** entry = environ; *entry != nullptr; ++entry) names.push_back(*entry);
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

void Send(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGHUP, SIGTERM}) ::sigaction(sig, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> lines;
  if (argc >= 3) {
    std::ifstream drop(argv[2], std::ios::binary);
    for (std::string line; std::getline(drop, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  int fd = lines.size() >= 2 ? std::atoi(lines[1].c_str()) : -1;
  char stdin_target[256] = "";
  [[maybe_unused]] ssize_t got =
      ::readlink("/proc/self/fd/0", stdin_target, sizeof stdin_target - 1);

  std::ostringstream report;
  report << "stand-in door\r\n";
  report << "args:";
  for (int i = 1; i < argc; ++i) report << " " << argv[i];
  report << "\r\ndrop:";
  for (const std::string& line : lines) report << " [" << line << "]";
  report << "\r\nfds: " << Descriptors() << "\r\n";
  report << "env: " << EnvironmentNames() << "\r\n";
  report << "stdin: " << stdin_target << "\r\n";
  report << "ready\r\n";
  Send(fd, report.str());

  bool ignore_hangup = false;
  for (;;) {
    if (g_signal == SIGTERM || (g_signal == SIGHUP && !ignore_hangup)) {
      Note(g_signal == SIGHUP ? "SIGHUP" : "SIGTERM");
      return 0;
    }
    char key;
    ssize_t n = ::read(fd, &key, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Note("hang-up");
      return 0;
    }
    if (key == 'q') {
      Note("quit");
      Send(fd, "bye\r\n");
      return 0;
    }
    if (key == 'x') {
      Note("exit 7");
      return 7;
    }
    if (key == 'i') {
      ignore_hangup = true;
      Send(fd, "ignoring SIGHUP\r\n");
    }
  }
}
