#pragma once

#include <filesystem>
#include <mutex>

namespace qf::platform {

// The app's private folders. On the phone these are the app container's
// Documents, Library, Library/Caches and tmp; here they live under one root
// chosen at start (`--sandbox DIR`), and tests give each case a fresh root.
// Folders are created when first asked for.
class Sandbox {
 public:
  static Sandbox& shared();
  // ~/.local/share/qorfinity, or $XDG_DATA_HOME/qorfinity when that is set.
  static std::filesystem::path defaultRoot();

  void setRoot(const std::filesystem::path& root);
  std::filesystem::path root() const;

  std::filesystem::path documents() const;
  std::filesystem::path library() const;
  std::filesystem::path caches() const;
  std::filesystem::path preferences() const;
  std::filesystem::path temporary() const;
  // Holds the secure item store, apart from the app's own folders.
  std::filesystem::path keychain() const;

 private:
  std::filesystem::path folder(const std::filesystem::path& relative) const;

  mutable std::mutex mutex_;
  std::filesystem::path root_;
};

}  // namespace qf::platform
