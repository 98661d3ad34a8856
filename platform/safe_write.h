#pragma once

// Writing user data (settings, profiles, statistics, the key-value store) never destroys the
// old copy before the new one is complete: the bytes go to a temporary file beside the target,
// which is flushed to the disk and then renamed over the target in one step. A failure at any
// point removes the temporary file and leaves the target as it was.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Replaces the file (through the resolver) with the bytes. The folder must exist. A new file
// gets the usual permissions (0666 less the umask); an existing file keeps its own.
bool WriteFileSafely(std::string_view path, std::string_view bytes);

// The same with a writer that streams into the temporary file; returning false from it (or
// leaving the stream in an error state) abandons the write.
bool WriteFileSafely(std::string_view path, const std::function<bool(std::FILE*)>& writer);

// A file that failed to load is kept for inspection rather than deleted or overwritten: it is
// renamed to "<path>.bad", or "<path>.bad2" ... "<path>.bad99" when that name is taken.
// Returns the new path, or "" when the file did not exist or could not be moved.
std::string KeepFileAside(std::string_view path);

// A write killed before its rename leaves its temporary file, "<target>.tmp<pid>-<n>", behind.
// Removes such files in the folder and its sub-folders (symbolic links are not followed) when
// their writer is gone: files of this process and of any process that still exists are kept,
// and so is every name that does not have the exact form. Returns the paths removed.
std::vector<std::string> RemoveStaleTempFiles(std::string_view folder);

} // namespace platform
