#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace qf::web::chat {

// The chat store's own connection, caught as the store opens it, for a test
// to make it refuse as a machine would: a file that cannot grow (a full
// disk) or commits that fail. Make it before the store opens its file;
// connections opened after the first, the test's own, are not caught. The
// store may close the connection when its sandbox changes: fill() and
// unfill() belong to while it is open; refused commits end with this object.
class ChatStoreConnection {
 public:
  ChatStoreConnection() {
    current() = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&catchStore));
  }
  ~ChatStoreConnection() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&catchStore));
    current() = nullptr;
  }
  ChatStoreConnection(const ChatStoreConnection&) = delete;
  ChatStoreConnection& operator=(const ChatStoreConnection&) = delete;

  bool caught() const { return db_ != nullptr; }
  // The file takes no page more than it has; a row that needs one is refused.
  bool fill() { return pragma("PRAGMA max_page_count = " + std::to_string(pages())); }
  bool unfill() { return pragma("PRAGMA max_page_count = 1073741823"); }
  // Every commit is turned into a rollback.
  void refuseCommits(bool refuse) { refuseCommits_ = refuse; }
  // Called as each commit is tried, refused or not.
  std::function<void()> onCommit;

 private:
  static ChatStoreConnection*& current() {
    static ChatStoreConnection* connection = nullptr;
    return connection;
  }
  static int catchStore(sqlite3* db, const char**, const sqlite3_api_routines*) {
    auto* self = current();
    const char* file = sqlite3_db_filename(db, "main");
    const size_t length = file ? std::strlen(file) : 0;
    if (self && !self->db_ && length >= 8 && std::strcmp(file + length - 8, "/chat.db") == 0) {
      self->db_ = db;
      // The connection may outlive this object: the hook asks whoever is current.
      sqlite3_commit_hook(
          db,
          [](void*) {
            auto* connection = current();
            if (connection && connection->onCommit) connection->onCommit();
            return connection && connection->refuseCommits_ ? 1 : 0;
          },
          nullptr);
    }
    return SQLITE_OK;
  }
  int pages() const {
    int count = 0;
    sqlite3_exec(
        db_, "PRAGMA page_count",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
          return 0;
        },
        &count, nullptr);
    return count;
  }
  bool pragma(const std::string& sql) {
    return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  sqlite3* db_ = nullptr;
  bool refuseCommits_ = false;
};

}  // namespace qf::web::chat
