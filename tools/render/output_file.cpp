/*
 * Writes one output through a C stream, by one of three routes chosen in Open: standard output, an
 * existing special file opened directly, or a partial file that Commit renames over the target.
 * The calls run Open, then Write and perhaps Rewrite, then Commit. Without a successful Commit,
 * the destructor's Abandon removes the partial file.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// A fresh partial file: a stale one (left by a process killed outright) is
// removed first, and the new one is created exclusively, so a link planted
// under its name is never written through.
FILE *CreateFresh(const std::string &path) {
  std::remove(path.c_str());
#ifdef _WIN32
  const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
  if (fd < 0) return nullptr;
  FILE *f = fdopen(fd, "wb");
  // A failed fdopen leaves the descriptor with the caller.
  if (!f) close(fd);
  return f;
}

// A missing path or a directory answers false, so Open takes the partial-file route for it.
bool IsNonRegularFile(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace

bool OutputFile::Open(const std::string &target, std::string &error) {
  target_ = target;
  to_stdout_ = target == "-";
  if (to_stdout_) {
    file_ = stdout;
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return true;
  }
  if (IsNonRegularFile(target)) {
    file_ = std::fopen(target.c_str(), "wb");
  } else {
    partial_ = target + ".partial";
    file_ = CreateFresh(partial_);
  }
  if (!file_) {
    error = "cannot create " + target + ": " + std::strerror(errno);
    // Keeps Abandon from removing a file this object did not create.
    partial_.clear();
    return false;
  }
  return true;
}

bool OutputFile::Write(const std::vector<uint8_t> &bytes) {
  // Cleared so that an older error is not reported; a short write that sets no errno counts as
  // EIO.
  errno = 0;
  if (file_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) return true;
  write_errno_ = errno ? errno : EIO;
  return false;
}

bool OutputFile::Rewrite(const std::vector<uint8_t> &bytes) {
  if (!file_ || partial_.empty()) return false;
  const long end = std::ftell(file_);
  if (end < 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  const bool written = Write(bytes);
  // Returns to the old end even after a failed write, so later writes append.
  return std::fseek(file_, end, SEEK_SET) == 0 && written;
}

std::string OutputFile::WriteError() const {
  return "cannot write " + (to_stdout_ ? std::string("to standard output") : target_) + ": " +
         std::strerror(write_errno_ ? write_errno_ : EIO);
}

bool OutputFile::Commit(std::string &error) {
  if (to_stdout_) {
    file_ = nullptr;
    errno = 0;
    if (std::fflush(stdout) == 0) return true;
    write_errno_ = errno ? errno : EIO;
    error = WriteError();
    return false;
  }
  errno = 0;
  // Closing flushes buffered bytes, so a write error can first show here; the rename waits for its
  // success.
  const bool closed = file_ && std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) write_errno_ = errno ? errno : EIO;
  bool placed = closed;
  if (closed && !partial_.empty()) {
#ifdef _WIN32
    placed = MoveFileExA(partial_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    placed = std::rename(partial_.c_str(), target_.c_str()) == 0;
#endif
    if (!placed) write_errno_ = errno ? errno : EIO;
  }
  if (placed) {
    partial_.clear();
    return true;
  }
  Abandon();
  error = WriteError();
  return false;
}

void OutputFile::Abandon() {
  // The process's standard output is left open.
  if (file_ && !to_stdout_) std::fclose(file_);
  file_ = nullptr;
  if (!partial_.empty()) std::remove(partial_.c_str());
  partial_.clear();
}
