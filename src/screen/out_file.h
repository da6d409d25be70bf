// The one rule for files the programs write: replay shots, recordings, the
// window's screenshots and whatever else is written under a name from outside.
// A file is written where it is told and nowhere else: never through a
// symbolic link, never outside its folder, never half.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace tropf {

// Whether `name` is a plain file name: not empty, no '/', no NUL, not "." or
// "..". When it is not, `why` says what is wrong (the name quoted).
bool IsPlainFileName(std::string_view name, std::string& why);

// Writes the plain file name `name` in `folder` ("" is the current folder):
// `write` fills a temporary file in the same folder, which then is renamed over
// `name`, so an existing regular file of that name is replaced whole or not at
// all. A symbolic link, a folder or anything else that is not a regular file
// under that name is refused and left as it is. Returns "" when the file was
// written, otherwise why not (one line, with strerror where the system said no).
// `write` returns false when it failed.
std::string ReplaceFileIn(const std::string& folder, std::string_view name,
                          const std::function<bool(std::FILE*)>& write);

// Creates the file `path` new, for writing: never over anything that exists
// under that name, a dangling link included, and never through a link
// (O_CREAT | O_EXCL | O_NOFOLLOW). nullptr with errno set (EEXIST when the name
// is taken) otherwise.
std::FILE* CreateNewFile(const std::string& path);

}  // namespace tropf
