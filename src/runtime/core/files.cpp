#include "runtime/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>

#include "runtime/base/limits.h"

namespace rt {
namespace {

// Closes the descriptor on every path out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The program file's directory without a trailing '/' ("" for the root); nothing when the
// program file cannot be read.
std::optional<std::string> ProgramDirectory() {
  std::string path(PATH_MAX, '\0');
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return std::nullopt;
  path.resize(static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  path.resize(slash);  // "/prog" gives "": the root without its trailing '/'
  return path;
}

}  // namespace

std::string GetRunDirectory() { return ProgramDirectory().value_or(std::string()); }

bool EnterRunDirectory() {
  const auto directory = ProgramDirectory();
  if (!directory) return false;
  return ::chdir(directory->empty() ? "/" : directory->c_str()) == 0;
}

Bytes ReadFileBytes(const std::string& path) {
  // O_NONBLOCK: opening a FIFO with no writer must not wait; the type check refuses it after.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return {};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (st.st_size <= 0 || static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) return {};
  Bytes bytes(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got != bytes.size()) return {};  // the file shrank or failed while reading
  return bytes;
}

}  // namespace rt
