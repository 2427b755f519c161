#include "tools/hostlib/atomic_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <vector>

namespace qhost {

namespace {

// The pending temporary, readable from a signal handler.
char gPendingPath[PATH_MAX + 1];
volatile std::sig_atomic_t gPending = 0;

void SetPending(const std::string& path) {
  gPending = 0;
  if (path.size() > PATH_MAX) return;
  std::memcpy(gPendingPath, path.c_str(), path.size() + 1);
  gPending = 1;
}

void OnInterrupt(int sig) {
  if (gPending) unlink(gPendingPath);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

tAtomicOutputFile::~tAtomicOutputFile() { Discard(); }

bool tAtomicOutputFile::Create(const std::string& destination, std::string* error) {
  Discard();
  const size_t slash = destination.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : destination.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? destination : destination.substr(slash + 1);
  if (base.empty()) {
    *error = "output is a folder: " + destination;
    return false;
  }
  std::string pattern = (slash == std::string::npos ? "" : dir) + "." + base + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = mkstemp(buf.data());
  if (fd < 0) {
    *error = "cannot create output in " + dir + ": " + std::strerror(errno);
    return false;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  fd_ = fd;
  temp_ = buf.data();
  destination_ = destination;
  SetPending(temp_);
  return true;
}

bool tAtomicOutputFile::Commit(std::string* error) {
  if (fd_ < 0) {
    *error = "no output file open";
    return false;
  }
  if (fsync(fd_) != 0 || close(fd_) != 0) {
    fd_ = -1;
    *error = "cannot write " + destination_ + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  fd_ = -1;
  if (rename(temp_.c_str(), destination_.c_str()) != 0) {
    *error = "cannot write " + destination_ + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  gPending = 0;
  temp_.clear();
  return true;
}

void tAtomicOutputFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    gPending = 0;
    unlink(temp_.c_str());
    temp_.clear();
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void RemoveTemporaryOnInterrupt() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, OnInterrupt);
}

}  // namespace qhost
