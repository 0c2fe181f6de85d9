#include "common/file_size_signal.h"

#include <csignal>

namespace kwazzle {

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace kwazzle
