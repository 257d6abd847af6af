#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace qf::web::chat {

// The disk under the chat store, as small as a test makes it: SQLite's own
// files layer, made the default while this lives, refuses a write that
// would grow the store's files (database, log and index together) past a
// budget, with SQLITE_FULL as a full disk does. Mounted read-only, it opens
// the store's file for reading only, whatever its mode and owner, as such a
// mount does. Otherwise it only passes every call on. Connections may
// outlive this object; they then meet no budget.
class ChatStoreDisk {
 public:
  explicit ChatStoreDisk(std::filesystem::path store) {
    state().store = std::move(store);
    state().budget.reset();
    state().readOnly = false;
    sqlite3_vfs_register(vfs(), 1);
  }
  ~ChatStoreDisk() {
    sqlite3_vfs_unregister(vfs());
    state().budget.reset();
    state().readOnly = false;
  }
  ChatStoreDisk(const ChatStoreDisk&) = delete;
  ChatStoreDisk& operator=(const ChatStoreDisk&) = delete;

  // Bytes the store's files take on the disk now.
  static int64_t used() {
    int64_t total = 0;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      struct stat st {};
      if (::stat((state().store.string() + suffix).c_str(), &st) == 0) total += st.st_size;
    }
    return total;
  }
  // The files may grow by `room` bytes more; none: by nothing.
  void leaveRoom(int64_t room) { state().budget = used() + room; }
  void unlimited() { state().budget.reset(); }
  // Files the store opens from now on.
  void mountReadOnly(bool readOnly) { state().readOnly = readOnly; }

 private:
  struct State {
    std::filesystem::path store;
    std::optional<int64_t> budget;
    bool readOnly = false;
  };
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool store;
  };

  static State& state() {
    static State s;
    return s;
  }
  static sqlite3_vfs* real() { return sqlite3_vfs_find("unix"); }
  static sqlite3_file* in(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  // The file may grow to `end` bytes.
  static bool fits(File* file, sqlite3_int64 end) {
    if (!file->store || !state().budget) return true;
    sqlite3_int64 size = 0;
    file->real->pMethods->xFileSize(file->real, &size);
    return used() + (end > size ? end - size : 0) <= *state().budget;
  }
  static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    auto* file = reinterpret_cast<File*>(f);
    if (!fits(file, offset + amount)) return SQLITE_FULL;
    return file->real->pMethods->xWrite(file->real, data, amount, offset);
  }
  static int truncate(sqlite3_file* f, sqlite3_int64 size) {
    auto* file = reinterpret_cast<File*>(f);
    if (!fits(file, size)) return SQLITE_FULL;
    return file->real->pMethods->xTruncate(file->real, size);
  }

  static const sqlite3_io_methods* methods() {
    static const sqlite3_io_methods m = {
        3,
        [](sqlite3_file* f) {
          const int rc = in(f)->pMethods ? in(f)->pMethods->xClose(in(f)) : SQLITE_OK;
          f->pMethods = nullptr;
          return rc;
        },
        [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
          return in(f)->pMethods->xRead(in(f), data, amount, offset);
        },
        &write,
        &truncate,
        [](sqlite3_file* f, int flags) { return in(f)->pMethods->xSync(in(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) { return in(f)->pMethods->xFileSize(in(f), size); },
        [](sqlite3_file* f, int lock) { return in(f)->pMethods->xLock(in(f), lock); },
        [](sqlite3_file* f, int lock) { return in(f)->pMethods->xUnlock(in(f), lock); },
        [](sqlite3_file* f, int* out) { return in(f)->pMethods->xCheckReservedLock(in(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return in(f)->pMethods->xFileControl(in(f), op, arg); },
        [](sqlite3_file* f) { return in(f)->pMethods->xSectorSize(in(f)); },
        [](sqlite3_file* f) { return in(f)->pMethods->xDeviceCharacteristics(in(f)); },
        [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
          return in(f)->pMethods->xShmMap(in(f), region, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) { return in(f)->pMethods->xShmLock(in(f), offset, n, flags); },
        [](sqlite3_file* f) { in(f)->pMethods->xShmBarrier(in(f)); },
        [](sqlite3_file* f, int deleteFlag) { return in(f)->pMethods->xShmUnmap(in(f), deleteFlag); },
        [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
          return in(f)->pMethods->xFetch(in(f), offset, amount, out);
        },
        [](sqlite3_file* f, sqlite3_int64 offset, void* page) { return in(f)->pMethods->xUnfetch(in(f), offset, page); },
    };
    return &m;
  }

  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const std::string store = state().store.string();
    file->store = name && std::strncmp(name, store.c_str(), store.size()) == 0;
    if (file->store && state().readOnly && (flags & SQLITE_OPEN_MAIN_DB)) {
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = real()->xOpen(real(), name, file->real, flags, outFlags);
    if (file->real->pMethods) file->base.pMethods = methods();
    return rc;
  }

  static sqlite3_vfs* vfs() {
    static sqlite3_vfs v = [] {
      sqlite3_vfs made = *real();
      made.szOsFile = static_cast<int>(sizeof(File)) + real()->szOsFile;
      made.zName = "qf-chat-disk";
      made.pNext = nullptr;
      made.xOpen = &open;
      return made;
    }();
    return &v;
  }
};

}  // namespace qf::web::chat
