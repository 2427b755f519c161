#include "renderer/lib/atomic_output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <mutex>
#include <vector>

namespace qhost {

namespace {

// The pending temporaries, readable from a signal handler: a fixed table of slots,
// each claimed by one tAtomicOutputFile (files being written side by side by several
// threads). A slot's path is written before its flag is raised and its flag is lowered
// before the slot is given back.
constexpr int kSlots = 64;
char gPendingPath[kSlots][PATH_MAX + 1];
volatile std::sig_atomic_t gPending[kSlots] = {};
std::mutex gSlotLock;
bool gSlotTaken[kSlots] = {};

int SetPending(const std::string& path) {
  if (path.size() > PATH_MAX) return -1;
  std::lock_guard<std::mutex> lock(gSlotLock);
  for (int i = 0; i < kSlots; ++i) {
    if (gSlotTaken[i]) continue;
    gSlotTaken[i] = true;
    std::memcpy(gPendingPath[i], path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gPending[i] = 1;
    return i;
  }
  return -1;  // more files at once than slots: this one is not removed on a signal
}

void ClearPending(int slot) {
  if (slot < 0) return;
  gPending[slot] = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::lock_guard<std::mutex> lock(gSlotLock);
  gSlotTaken[slot] = false;
}

// The file-creation mask, read once by PrepareOutputFiles (or by the first file made,
// for tools that write from one thread).
std::once_flag gMaskRead;
mode_t gMask = 022;

mode_t CreationMask() {
  std::call_once(gMaskRead, [] {
    gMask = umask(0);
    umask(gMask);
  });
  return gMask;
}

constexpr const char* kTemporaryTag = ".quellar-";

// ".NAME.quellar-PID.XXXXXX" beside `destination` (the X's for mkstemp); "" for a
// destination without a file name.
std::string TemporaryPattern(const std::string& destination) {
  const size_t slash = destination.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : destination.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? destination : destination.substr(slash + 1);
  if (base.empty()) return "";
  return dir + "." + base + kTemporaryTag + std::to_string(getpid()) + ".XXXXXX";
}

// The process that wrote a temporary named `name`, or 0 when the name is not one of ours.
pid_t WriterOf(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  const size_t tag = name.rfind(kTemporaryTag);
  if (tag == std::string::npos || tag == 0) return 0;
  const size_t digits = tag + std::strlen(kTemporaryTag);
  const size_t dot = name.find('.', digits);
  if (dot == std::string::npos || dot == digits || dot - digits > 9 || name.size() - dot - 1 != 6) return 0;
  pid_t pid = 0;
  for (size_t i = digits; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  for (size_t i = dot + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
  return pid;
}

// Whether process `pid` still runs. A killed process nobody has waited for yet is a
// zombie: it exists, but writes nothing any more.
bool Runs(pid_t pid) {
  if (pid == getpid()) return true;
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* stat = std::fopen(path, "r");
  if (!stat) return true;
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  const char* state = read ? std::strrchr(line, ')') : nullptr;  // "PID (NAME) STATE ..."
  return !(state && state[1] == ' ' && (state[2] == 'Z' || state[2] == 'X'));
}

// A second name for the file at `path` (a hard link), for putting it back; "" when none could be made.
std::string LinkBackup(const std::string& path) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string pattern = TemporaryPattern(path);
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0) return "";
    close(fd);
    unlink(buf.data());
    if (link(path.c_str(), buf.data()) == 0) return buf.data();
    if (errno != EEXIST) return "";
  }
  return "";
}

void OnInterrupt(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (gPending[i]) unlink(gPendingPath[i]);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

tAtomicOutputFile::~tAtomicOutputFile() { Discard(); }

bool tAtomicOutputFile::Create(const std::string& destination, std::string* error) {
  Discard();
  const std::string pattern = TemporaryPattern(destination);
  if (pattern.empty()) {
    *error = "output is a folder: " + destination;
    return false;
  }
  const size_t slash = destination.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : destination.substr(0, slash + 1);
  // Everything allocated before the file exists, so that nothing can throw between
  // making it and remembering to remove it.
  std::string temp = pattern;
  std::string destinationCopy = destination;
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = "cannot create output in " + dir + ": " + std::strerror(errno);
    return false;
  }
  fchmod(fd, 0666 & ~CreationMask());
  fd_ = fd;
  temp_.swap(temp);
  destination_.swap(destinationCopy);
  slot_ = SetPending(temp_);
  return true;
}

bool tAtomicOutputFile::Finish(std::string* error) {
  if (fd_ < 0) {
    *error = "no output file open";
    return false;
  }
  const bool synced = fsync(fd_) == 0;
  const int syncErrno = errno;
  const bool closed = close(fd_) == 0;  // closed whether or not the sync worked
  fd_ = -1;
  if (!synced || !closed) {
    *error = "cannot write " + destination_ + ": " + std::strerror(synced ? errno : syncErrno);
    Discard();
    return false;
  }
  return true;
}

bool tAtomicOutputFile::Publish(std::string* error) {
  if (fd_ >= 0 || temp_.empty()) {
    *error = "no finished output file";
    return false;
  }
  if (rename(temp_.c_str(), destination_.c_str()) != 0) {
    *error = "cannot write " + destination_ + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  ClearPending(slot_);
  slot_ = -1;
  temp_.clear();
  return true;
}

bool tAtomicOutputFile::Commit(std::string* error) { return Finish(error) && Publish(error); }

void tAtomicOutputFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    ClearPending(slot_);
    slot_ = -1;
    unlink(temp_.c_str());
    temp_.clear();
  }
}

bool CommitTogether(const std::vector<tAtomicOutputFile*>& files, std::string* error) {
  auto discardAll = [&] {
    for (tAtomicOutputFile* f : files) f->Discard();
  };
  for (tAtomicOutputFile* f : files)
    if (!f->Finish(error)) {
      discardAll();
      return false;
    }
  // What each rename replaces, kept under a second name until all are done.
  std::vector<std::string> backups(files.size());
  if (files.size() > 1)
    for (size_t i = 0; i < files.size(); ++i)
      if (PathExists(files[i]->Destination())) backups[i] = LinkBackup(files[i]->Destination());
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i]->Publish(error)) continue;
    for (size_t j = 0; j < i; ++j) {
      const std::string& destination = files[j]->Destination();
      if (!backups[j].empty())
        rename(backups[j].c_str(), destination.c_str());
      else
        unlink(destination.c_str());
      backups[j].clear();
    }
    discardAll();
    for (const std::string& b : backups)
      if (!b.empty()) unlink(b.c_str());
    return false;
  }
  for (const std::string& b : backups)
    if (!b.empty()) unlink(b.c_str());
  return true;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void PrepareOutputFiles() {
  CreationMask();
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, OnInterrupt);
}

int RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return 0;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const pid_t writer = WriterOf(name);
    if (writer <= 0 || Runs(writer)) continue;
    struct stat st {};
    const std::string path = prefix + name;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace qhost
