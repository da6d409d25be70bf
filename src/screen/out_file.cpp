// Output files: plain names, exclusive creation, replacement by rename.
#include "screen/out_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "screen/quote.h"

namespace tropf {

// Writes an output file so that its name shows either the old content or the complete new one.
// ReplaceFileIn checks the name, looks at what stands there, lets the caller write a temporary
// file in the same folder and renames it over the target. Problems come back as message text, and
// an empty string means success.
bool IsPlainFileName(std::string_view name, std::string& why) {
  if (name.empty()) {
    why = "a file name is needed";
  } else if (name == "." || name == "..") {
    why = QuoteInput(name) + " is a folder, not a file name";
  } else if (name.find('\0') != std::string_view::npos) {
    why = QuoteInput(name) + " holds a NUL byte";
  } else if (name.find('/') != std::string_view::npos) {
    why = QuoteInput(name) + " is not a plain file name (no / in it)";
  } else {
    return true;
  }
  return false;
}

std::FILE* CreateNewFile(const std::string& path) {
  // O_EXCL makes the call fail with EEXIST if the name is taken, which ReplaceFileIn answers with
  // the next name.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    // close may change errno, and the caller reports the reason fdopen failed.
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

std::string ReplaceFileIn(const std::string& folder, std::string_view name,
                          const std::function<bool(std::FILE*)>& write) {
  std::string why;
  if (!IsPlainFileName(name, why)) return why;
  const std::string prefix = folder.empty() ? std::string() : folder + "/";
  const std::string path = prefix + std::string(name);
  const auto cannot = [&](const char* what, int error) {
    std::string message = "cannot write " + QuoteInput(name);
    if (!folder.empty()) message += " in " + QuoteInput(folder);
    message += std::string(": ") + what;
    if (error != 0) message += std::string(": ") + std::strerror(error);
    return message;
  };

  struct stat there {};
  if (lstat(path.c_str(), &there) == 0) {
    if (S_ISLNK(there.st_mode)) return cannot("it is a symbolic link", 0);
    if (!S_ISREG(there.st_mode)) return cannot("it is not a regular file", 0);
  } else if (errno != ENOENT) {
    return cannot("cannot look at it", errno);
  }

  // A temporary file of a name of its own beside it, taken exclusively; its
  // name is short, so that any name the folder takes can be written.
  std::string temporary;
  std::FILE* file = nullptr;
  for (int attempt = 0; file == nullptr; ++attempt) {
    temporary = prefix + ".tropf-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
    file = CreateNewFile(temporary);
    if (file == nullptr && (errno != EEXIST || attempt == 100)) return cannot("cannot make a temporary file", errno);
  }
  // Cleared so that a write that fails without setting errno is not reported with a stale reason.
  errno = 0;
  bool ok = write(file);
  int error = errno;
  // Buffered bytes may reach the disk only here, so a failed close counts as a failed write; an
  // earlier error keeps its own reason.
  if (std::fclose(file) != 0) {
    if (ok) error = errno;
    ok = false;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return cannot("writing failed", error);
  }
  return "";
}

}  // namespace tropf
