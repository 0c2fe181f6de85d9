#include "loader/run_kzadd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/door_config.h"
#include "common/exit_codes.h"
#include "common/io_status.h"
#include "common/record_file.h"
#include "common/tool_options.h"
#include "loader/backup_copy.h"
#include "loader/phrase_list.h"
#include "loader/phrase_pass.h"

namespace kwazzle {
namespace {

int Report(const IoStatus& status, std::ostream& err) {
  err << RunTimeErrorLine(status) << "\n";
  return status.code;
}

std::string SystemWords() { return std::strerror(errno); }

// "Exists" as the loader means it: the file can be opened for reading (a folder cannot).
bool CanOpenForReading(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool is_file = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  close(fd);
  return is_file;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The list is rewritten after the pass; a list that could not be rewritten then would be
// loaded again next time, so the pass does not start unless the rewrite can be done.
IoStatus CheckListWritable(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return IoFailed(DosErrorForOpen(path, errno), path, "open", SystemWords());
  close(fd);
  if (access(FolderOf(path).c_str(), W_OK | X_OK) != 0) {
    return IoFailed(kExitAccessDenied, path, "create", SystemWords());
  }
  return IoDone();
}

IoStatus OpenDataFile(int& fd) {
  fd = open(kLoaderDataFileName, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    return IoFailed(DosErrorForOpen(kLoaderDataFileName, errno), kLoaderDataFileName, "open",
                    SystemWords());
  }
  return IoDone();
}

// Closes the data file on every way out; Finish makes the records written durable first.
struct DataFile {
  int fd = -1;
  ~DataFile() {
    if (fd >= 0) close(fd);
  }
  IoStatus Finish() {
    int done = fsync(fd) == 0 ? close(fd) : -1;
    int saved = errno;
    if (done != 0) close(fd);
    fd = -1;
    if (done != 0) {
      return IoFailed(DosErrorForWrite(saved), kLoaderDataFileName, "write",
                      std::strerror(saved));
    }
    return IoDone();
  }
};

}  // namespace

std::string KzaddBanner() { return "KZADD utility for Kwazzle door\nv1.2 (06/30/90)\n\n"; }

std::string KzaddUsage() {
  return "Usage: kzadd [PHRASEFILE [CONFIGFILE]]\n"
         "Fills the solved and missing puzzles of WORDS.DAT in the current directory with the\n"
         "next phrases of PHRASEFILE, and writes the phrases not used back into it.\n"
         "\n"
         "  PHRASEFILE   phrases, one a line (default WORDS.TXT); copied to WORDS.BAK first\n"
         "  CONFIGFILE   the door configuration file, for PhraseCount (default KWAZZLE.CNF)\n"
         "  -h, --help   show this text\n"
         "  --version    show the version\n"
         "\n"
         "Example:  kzadd WORDS.TXT KWAZZLE.CNF\n";
}

int RunKzadd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (auto answered = AnswerStandardOptions("kzadd", KzaddUsage(), args, out, err)) {
    return *answered;
  }
  out << KzaddBanner();
  if (args.empty()) out << "Using default parameters.\n";
  const std::string list_name = args.size() >= 1 ? args[0] : kDefaultPhraseListName;
  const std::string config_name = args.size() >= 2 ? args[1] : kDefaultConfigName;

  DoorConfig config;
  IoStatus status = ReadDoorConfig(config_name, config, 1);
  if (!status.ok()) return Report(status, err);
  out << "Database desires " << config.PhraseCount << " words..\n";

  if (!CanOpenForReading(list_name)) {
    err << "Cannot find input file: " << list_name << "\n";
    return kExitRefused;
  }
  // Rewriting the list would overwrite the puzzles themselves.
  if (SameFile(list_name, kLoaderDataFileName)) {
    return Report(IoFailed(kExitAccessDenied, list_name, "open", "it is the phrase file itself"),
                  err);
  }

  DataFile data;
  status = OpenDataFile(data.fd);
  if (!status.ok()) return Report(status, err);
  status = CheckPassReach(data.fd, config.PhraseCount, kLoaderDataFileName);
  if (!status.ok()) return Report(status, err);

  if (int dos_error = CopyToBackup(list_name, kBackupName); dos_error != 0) {
    err << TroubleLine(dos_error);
    return kExitOk;
  }
  if (!CanOpenForReading(kBackupName)) {
    err << "No words available to add.\n";
    return kExitRefused;
  }
  std::string backup_bytes;
  status = ReadWholeFile(kBackupName, backup_bytes);
  if (!status.ok()) return Report(status, err);
  status = CheckListWritable(list_name);
  if (!status.ok()) return Report(status, err);

  PhraseList list = PhraseListOf(backup_bytes);
  status = LoadPhrases(data.fd, config.PhraseCount, list, kLoaderDataFileName);
  if (status.ok()) status = data.Finish();
  if (status.ok()) status = ReplaceFileWith(list_name, RemainingText(list));
  if (!status.ok()) return Report(status, err);
  return kExitOk;
}

}  // namespace kwazzle
