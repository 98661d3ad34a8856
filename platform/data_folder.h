#pragma once

// The per-user application-data folder: $XDG_DATA_HOME (when it is an absolute path), else
// $HOME/.local/share, then company and product. Folders are not created here; callers use
// CreateFolderTree when they first write. On the other system a shared "all users" folder was
// opened to everybody; here every folder keeps the default per-user permissions.

#include <string>
#include <string_view>

namespace platform {

// The root of per-user data, without a trailing separator.
[[nodiscard]] std::string UserDataRoot();

// UserDataRoot() + "/" + company + "/" + product; an empty name is left out. The names are
// folder names, not paths: separators in them become '_', and "." or ".." become "_", so the
// result always lies inside the root.
[[nodiscard]] std::string UserDataFolder(std::string_view company, std::string_view product);

// Replaces the root for the rest of the process (tests, a portable installation); an empty
// root returns to the environment's.
void SetUserDataRoot(std::string_view root);

} // namespace platform
