#include "web/chat/dataManager.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/OwnFolder.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"
#include "web/chat/ZQRChatAcceptEntity.h"
#include "web/chat/ZQRChatAcceptModel.h"

namespace qf::web::chat {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS ZQRChatAcceptEntity("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, agentId TEXT, agentName TEXT, channelConnectId TEXT, channelType TEXT, "
    "consumerId TEXT, consumerName TEXT, content TEXT, dealWithHeight REAL, imageIsShu INTEGER, isPrompt INTEGER, "
    "number INTEGER, originlwdith REAL, param TEXT, sendSucessState INTEGER, sessionId TEXT, strURl TEXT, "
    "time TEXT, type INTEGER, uid TEXT, undecoded INTEGER);"
    "CREATE INDEX IF NOT EXISTS ZQRChatAcceptEntityByUser ON ZQRChatAcceptEntity(uid, time, id);"
    "CREATE INDEX IF NOT EXISTS ZQRChatAcceptEntityByTime ON ZQRChatAcceptEntity(time);";

// SQLite's default, which the store keeps.
constexpr int kPageBytes = 4096;

// Added to stores made before it; their rows read as decoded.
constexpr const char* kUndecodedColumn = "ALTER TABLE ZQRChatAcceptEntity ADD COLUMN undecoded INTEGER";

constexpr const char* kColumns =
    "id, agentId, agentName, channelConnectId, channelType, consumerId, consumerName, content, dealWithHeight, "
    "imageIsShu, isPrompt, number, originlwdith, param, sendSucessState, sessionId, strURl, time, type, uid, "
    "undecoded";

// Finalizes on every path out.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }

  void text(int at, const std::optional<std::string>& value) {
    if (value) {
      sqlite3_bind_text(statement_, at, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(statement_, at);
    }
  }
  void integer(int at, const std::optional<int64_t>& value) {
    if (value) {
      sqlite3_bind_int64(statement_, at, *value);
    } else {
      sqlite3_bind_null(statement_, at);
    }
  }
  void real(int at, double value) { sqlite3_bind_double(statement_, at, value); }

  std::optional<std::string> textAt(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
  }
  std::optional<int64_t> integerAt(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(statement_, column);
  }
  double realAt(int column) const { return sqlite3_column_double(statement_, column); }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The table has every column this client files.
bool hasColumns(sqlite3* db) {
  const std::string sql = std::string("SELECT ") + kColumns + " FROM ZQRChatAcceptEntity LIMIT 0";
  sqlite3_stmt* statement = nullptr;
  const bool prepared = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
  sqlite3_finalize(statement);
  return prepared;
}

// Some connection, of any process, has the store open: SQLite holds a read
// lock on byte 128 of the index (past its lock slots) for as long as a
// connection uses it, and a writer locks the database file's lock bytes.
// A file that cannot be looked at counts as open.
bool inUse(const std::filesystem::path& path) {
  const auto locked = [](const std::string& file, off_t start, off_t length) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno != ENOENT;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    const bool held = ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
  };
  return locked(path.string() + "-shm", 128, 1) || locked(path.string(), 0x40000000, 512);
}

// The user's own file at `name` in the store's folder made 0600: taken by a
// descriptor that follows no link and needs no permission on it, and its
// mode changed through that descriptor's entry in /proc (fchmod refuses
// such a descriptor), so only the file at that name is; one of another
// user's is left as it is.
void restrictToOwner(const platform::OwnFolder& folder, const std::string& name) {
  const int fd = ::openat(folder.descriptor(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0600 &&
      ::chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), 0600) != 0) {
    // Without /proc, a file the user may read is changed through a
    // descriptor of its own, once it is known to be the same file.
    const int readable =
        ::openat(folder.descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat again {};
    if (readable >= 0 && ::fstat(readable, &again) == 0 && again.st_dev == st.st_dev && again.st_ino == st.st_ino) {
      ::fchmod(readable, 0600);
    }
    if (readable >= 0) ::close(readable);
  }
  ::close(fd);
}

// The store's log and index are the user's alone and writable before it
// opens: SQLite makes them with the database's mode of the moment, so a
// store once opened read-only would otherwise open read-only ever after.
// One of another user's is taken over while no connection has it open: the
// index is made again by the next connection; the log's frames are
// committed writes, so it is copied rather than dropped. A link at either
// name is removed, the link alone: SQLite opens neither through a link, so
// what one points at holds none of this store's writes, and while it
// stands every open of the store fails. Each is looked at and removed by
// its name in the store's folder.
void ownJournals(const platform::OwnFolder& folder, const std::filesystem::path& path) {
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string name = path.filename().string() + suffix;
    struct stat st {};
    if (::fstatat(folder.descriptor(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      const bool index = std::string_view(suffix) == "-shm";
      if (folder.removeFile(name)) {
        platform::Runtime::report(platform::Runtime::Severity::Warning,
                                  std::string("The chat history's ") + (index ? "index" : "log") + " chat.db" + suffix +
                                      " was a link, which the history cannot use; the link is removed and what it "
                                      "pointed at is left as it was");
      }
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    if (st.st_uid == ::geteuid()) {
      restrictToOwner(folder, name);
      continue;
    }
    if (inUse(path)) return;
    const auto file = folder.path() / name;
    if (std::string_view(suffix) == "-shm") {
      folder.removeFile(name);
    } else if (auto log = platform::AtomicFile::read(file)) {
      platform::AtomicFile::write(file, *log, 0600);
    }
  }
}

ZQRChatAcceptEntity readRow(const Statement& s) {
  ZQRChatAcceptEntity row;
  row.id = s.integerAt(0);
  row.agentId = s.textAt(1);
  row.agentName = s.textAt(2);
  row.channelConnectId = s.textAt(3);
  row.channelType = s.textAt(4);
  row.consumerId = s.textAt(5);
  row.consumerName = s.textAt(6);
  row.content = s.textAt(7);
  row.dealWithHeight = static_cast<float>(s.realAt(8));
  row.imageIsShu = s.integerAt(9).value_or(0) != 0;
  row.isPrompt = s.integerAt(10).value_or(0) != 0;
  row.number = s.integerAt(11);
  row.originlwdith = static_cast<float>(s.realAt(12));
  row.param = s.textAt(13);
  row.sendSucessState = s.integerAt(14).value_or(0);
  row.sessionId = s.textAt(15);
  row.strURl = s.textAt(16);
  row.time = s.textAt(17);
  row.type = s.integerAt(18);
  row.uid = s.textAt(19);
  row.undecoded = s.integerAt(20).value_or(0) != 0;
  return row;
}

}  // namespace

std::shared_ptr<dataManager> dataManager::sharedManager() {
  static std::shared_ptr<dataManager> instance(new dataManager());
  instance->deleteDataWithId();
  return instance;
}

dataManager::~dataManager() { close(); }

void dataManager::close() {
  // What waits may be taken now: a refusal that ended since the last retry.
  if (!waiting_.empty() && !path_.empty()) {
    if (!db_) db_ = openFile(path_);
    fileQueued();
  }
  commit();
  size_t lost = 0;
  for (const auto& write : waiting_) lost += write.decoding ? 0 : 1;
  waiting_.clear();
  // Said once, with the whole count: another sandbox's store is no place
  // for them, and a decoding left waiting leaves its row to be decoded again.
  reportLost(lost, lastRefusal_);
  if (retry_) retry_->invalidate();
  retry_.reset();
  retryDelay_ = kFirstRetrySeconds;
  locked_ = false;
  damageSaid_ = false;
  lastRefusal_ = Refusal::None;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  path_.clear();
}

sqlite3* dataManager::open() {
  const auto path = platform::Sandbox::shared().documents() / kFileName;
  if (path != path_) {
    close();
    path_ = path;
  }
  if (!db_) db_ = openFile(path);
  return db_;
}

sqlite3* dataManager::openFile(const std::filesystem::path& path) {
  // Made empty first, so that the file (and SQLite's journals, which copy
  // its mode) is the user's alone from the start.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) platform::AtomicFile::create(path, "", 0600);
  // The user's own store is writable, and the user's alone, before it
  // opens: a copy restored from a read-only medium or a backup keeps its
  // 0444 (or 0000), and SQLite would open it read-only, or not at all, in
  // every session.
  if (const auto folder = platform::OwnFolder::open(path.parent_path(), "", platform::OwnFolder::Open::kExisting)) {
    restrictToOwner(*folder, path.filename().string());
    ownJournals(*folder, path);
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // A file that cannot be written right now (another user's, on a
    // read-only mount) opens read-only: every write would be refused until
    // it closed, so it waits for the retry instead.
    if (opened != SQLITE_OK || sqlite3_db_readonly(db, "main") != 0) {
      noteRefusal(opened != SQLITE_OK ? opened & 0xff : SQLITE_READONLY);
      sqlite3_close_v2(db);
      return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Readers (another process, a backup) then never block the filing, and
    // a commit appends to the log without waiting for the disk: a process
    // killed keeps every commit, a power cut at most the last few, never
    // the file's integrity.
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=NORMAL");
    // The log then needs a few times the room of the writes since the last
    // checkpoint, never the default's thousand pages for a few rows.
    exec(db, ("PRAGMA wal_autocheckpoint=" + std::to_string(kLogPages)).c_str());
    exec(db, ("PRAGMA journal_size_limit=" + std::to_string(kLogPages * kPageBytes)).c_str());
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
        (hasColumns(db) || sqlite3_exec(db, kUndecodedColumn, nullptr, nullptr, nullptr) == SQLITE_OK)) {
      return db;
    }
    const int code = sqlite3_extended_errcode(db) & 0xff;
    sqlite3_close_v2(db);
    noteRefusal(code);
    if (code != SQLITE_NOTADB && code != SQLITE_CORRUPT) return nullptr;
    if (!platform::AtomicFile::moveAside(path)) {
      // Said once: the retry meets it again until the folder takes the move.
      if (!std::exchange(damageSaid_, true)) {
        platform::Runtime::report(platform::Runtime::Severity::Warning,
                                  "The chat history chat.db is damaged and cannot be set aside; new messages wait "
                                  "until it can be");
      }
      return nullptr;
    }
    damageSaid_ = false;
    platform::Runtime::report(platform::Runtime::Severity::Warning,
                              "The chat history chat.db is damaged; it is set aside and a new one is started");
    platform::AtomicFile::create(path, "", 0600);
  }
  return nullptr;
}

bool dataManager::insertRow(const std::shared_ptr<ZQRChatAcceptModel>& model) {
  Statement s(db_,
              "INSERT INTO ZQRChatAcceptEntity(agentId, agentName, channelConnectId, channelType, consumerId, "
              "consumerName, content, dealWithHeight, imageIsShu, isPrompt, number, originlwdith, param, "
              "sendSucessState, sessionId, strURl, time, type, uid, undecoded) "
              "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!s) return false;
  const auto row = ZQRChatAcceptEntity::fromModel(*model);
  s.text(1, row.agentId);
  s.text(2, row.agentName);
  s.text(3, row.channelConnectId);
  s.text(4, row.channelType);
  s.text(5, row.consumerId);
  s.text(6, row.consumerName);
  s.text(7, row.content);
  s.real(8, row.dealWithHeight);
  s.integer(9, row.imageIsShu ? 1 : 0);
  s.integer(10, row.isPrompt ? 1 : 0);
  s.integer(11, row.number);
  s.real(12, row.originlwdith);
  s.text(13, row.param);
  s.integer(14, row.sendSucessState);
  s.text(15, row.sessionId);
  s.text(16, row.strURl);
  s.text(17, row.time);
  s.integer(18, row.type);
  s.text(19, row.uid);
  s.integer(20, row.undecoded ? std::optional<int64_t>(1) : std::nullopt);
  if (sqlite3_step(s.get()) != SQLITE_DONE) return false;
  model->storeId = sqlite3_last_insert_rowid(db_);
  return true;
}

bool dataManager::apply(const Write& write) {
  // A model handed twice is filed once.
  if (!write.decoding) return write.model->storeId || insertRow(write.model);
  // Filed since with its decoded text, or taken back with a refused batch
  // and waiting to be so: nothing left to put in.
  if (!write.model->storeId || write.model->undecoded) return true;
  Statement s(db_, "UPDATE ZQRChatAcceptEntity SET content = ?, undecoded = NULL WHERE id = ? AND undecoded = 1");
  if (!s) return false;
  s.text(1, write.model->content());
  s.integer(2, write.model->storeId);
  return sqlite3_step(s.get()) == SQLITE_DONE;
}

size_t dataManager::messagesWaiting() const {
  size_t messages = 0;
  for (const auto& write : waiting_) messages += write.decoding ? 0 : 1;
  return messages;
}

void dataManager::fileWaiting() {
  const bool batchWasOpen = batchOpen_;
  // open() may close another sandbox's store first, which takes what waits.
  if (open()) fileQueued();
  if (batchOpen_ && !batchWasOpen) {
    // A burst's writes share a commit until the batch is full or the turns
    // already queued have run.
    std::weak_ptr<dataManager> weak = weak_from_this();
    platform::RunLoop::main().post([weak] {
      if (auto store = weak.lock()) store->commitBatch();
    });
  }
  if (waiting_.empty()) {
    locked_ = false;
    retryDelay_ = kFirstRetrySeconds;
    if (retry_) retry_->invalidate();
    retry_.reset();
  } else {
    scheduleRetry();
  }
}

void dataManager::fileQueued() {
  while (db_ && !waiting_.empty()) {
    if (!batchOpen_) {
      if (!exec(db_, "BEGIN")) {
        noteRefusal(sqlite3_extended_errcode(db_) & 0xff);
        return;
      }
      batchOpen_ = true;
    }
    if (!apply(waiting_.front())) {
      refused(sqlite3_extended_errcode(db_) & 0xff);
      return;
    }
    batch_.push_back(waiting_.front());
    waiting_.pop_front();
    if (batch_.size() >= kBatchWrites && !commit()) return;
  }
}

void dataManager::refused(int code) {
  noteRefusal(code);
  locked_ = code == SQLITE_BUSY || code == SQLITE_LOCKED;
  if (sqlite3_get_autocommit(db_)) {
    // SQLite gave up the whole transaction.
    takeBackBatch();
  } else {
    commit();
  }
  if (code == SQLITE_FULL) giveBackLog();
}

void dataManager::giveBackLog() {
  // Out of room: what the log holds goes into the file, and the room it took
  // back to the disk, before the retry asks for more.
  if (db_ && sqlite3_get_autocommit(db_)) {
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
}

void dataManager::scheduleRetry() {
  if (retry_ && retry_->isValid()) return;
  std::weak_ptr<dataManager> weak = weak_from_this();
  const double delay = retryDelay_;
  retryDelay_ = std::min(retryDelay_ * 2, kLastRetrySeconds);
  retry_ = platform::RunLoop::main().postAfter(delay, [weak] {
    auto store = weak.lock();
    if (!store) return;
    store->retry_.reset();
    store->fileWaiting();
  });
}

void dataManager::insertSingleChatData(const std::shared_ptr<ZQRChatAcceptModel>& model) {
  if (!model) return;
  // Another sandbox's store closes before this message waits for this one.
  open();
  waiting_.push_back({model, false});
  handed();
}

void dataManager::setDecoded(const std::shared_ptr<ZQRChatAcceptModel>& model) {
  if (!model) return;
  open();
  waiting_.push_back({model, true});
  handed();
}

void dataManager::handed() {
  // Behind another connection's lock only the retry waits on it again, so
  // a burst does not wait once per message.
  if (locked_) {
    scheduleRetry();
  } else {
    fileWaiting();
  }
}

bool dataManager::commitBatch() {
  if (commit()) return true;
  scheduleRetry();
  return false;
}

bool dataManager::commit() {
  if (!batchOpen_) return true;
  if (db_ && exec(db_, "COMMIT")) {
    batchOpen_ = false;
    batch_.clear();
    return true;
  }
  const int code = db_ ? sqlite3_extended_errcode(db_) & 0xff : SQLITE_CANTOPEN;
  noteRefusal(code);
  locked_ = code == SQLITE_BUSY || code == SQLITE_LOCKED;
  takeBackBatch();
  if (code == SQLITE_FULL) giveBackLog();
  return false;
}

void dataManager::takeBackBatch() {
  if (db_ && !sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
  batchOpen_ = false;
  // The rolled-back ids go to the next rows filed: a message that kept one
  // would have its decoding written into another message's row.
  auto rows = std::exchange(batch_, {});
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (!it->decoding) it->model->storeId.reset();
    waiting_.push_front(*it);
  }
}

void dataManager::noteRefusal(int code) {
  switch (code) {
    case SQLITE_READONLY:
      lastRefusal_ = Refusal::ReadOnly;
      break;
    case SQLITE_FULL:
      lastRefusal_ = Refusal::Full;
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      lastRefusal_ = Refusal::Locked;
      break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      lastRefusal_ = Refusal::Damaged;
      break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      lastRefusal_ = Refusal::CannotOpen;
      break;
    default:
      lastRefusal_ = Refusal::Failed;
      break;
  }
}

void dataManager::reportLost(size_t messages, Refusal cause) {
  if (messages == 0) return;
  const char* because = "";
  switch (cause) {
    case Refusal::None:
      break;
    case Refusal::ReadOnly:
      because = " because it is read-only";
      break;
    case Refusal::Full:
      because = " because the disk is full";
      break;
    case Refusal::Locked:
      because = " because another program holds its lock";
      break;
    case Refusal::Damaged:
      because = " because it is damaged";
      break;
    case Refusal::CannotOpen:
      because = " because it cannot be opened";
      break;
    case Refusal::Failed:
      because = " because its writes fail";
      break;
  }
  platform::Runtime::report(platform::Runtime::Severity::Warning,
                            "The chat history chat.db could not keep " + std::to_string(messages) + " message(s)" +
                                because + "; they are shown in the chat but will not be there when it opens again");
}

void dataManager::insertMoneyChatData(const std::vector<std::shared_ptr<ZQRChatAcceptModel>>& models) {
  open();
  for (const auto& model : models) {
    if (model) waiting_.push_back({model, false});
  }
  handed();
  commitBatch();
}

std::vector<std::shared_ptr<ZQRChatAcceptModel>> dataManager::selectDataWithUid(const std::string&, int,
                                                                                const ZQRChatAcceptModel& anchor) {
  // Pages follow one order, time then row, newest first, rows without a time
  // last: an anchor row gives exactly the rows after it, none twice.
  std::string filter = "uid IS ?";
  if (anchor.time && anchor.storeId) {
    filter += " AND (time < ? OR (time = ? AND id < ?) OR time IS NULL)";
  } else if (anchor.time) {
    filter += " AND (time < ? OR time IS NULL)";
  } else if (anchor.storeId) {
    filter += " AND time IS NULL AND id < ?";
  }
  pre_ = filter;
  std::vector<std::shared_ptr<ZQRChatAcceptModel>> page;
  if (!open()) return page;
  // A row of an open batch may yet be taken back, its id handed to another.
  commitBatch();
  const std::string sql = std::string("SELECT ") + kColumns + " FROM ZQRChatAcceptEntity WHERE " + filter +
                          " ORDER BY time DESC, id DESC LIMIT " + std::to_string(kPageSize);
  Statement s(db_, sql.c_str());
  if (!s) return page;
  s.text(1, anchor.uid);
  if (anchor.time) {
    s.text(2, anchor.time);
    if (anchor.storeId) {
      s.text(3, anchor.time);
      s.integer(4, anchor.storeId);
    }
  } else if (anchor.storeId) {
    s.integer(2, anchor.storeId);
  }
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(s.get())) == SQLITE_ROW) page.push_back(readRow(s).toModel());
  if (step != SQLITE_DONE) page.clear();
  return page;
}

std::vector<std::shared_ptr<ZQRChatAcceptModel>> dataManager::undecodedRows(const std::string& uid, size_t most) {
  std::vector<std::shared_ptr<ZQRChatAcceptModel>> rows;
  if (!open()) return rows;
  commitBatch();
  const std::string sql = std::string("SELECT ") + kColumns +
                          " FROM ZQRChatAcceptEntity WHERE uid IS ? AND undecoded = 1 ORDER BY id LIMIT " +
                          std::to_string(most);
  Statement s(db_, sql.c_str());
  if (!s) return rows;
  s.text(1, uid);
  while (sqlite3_step(s.get()) == SQLITE_ROW) rows.push_back(readRow(s).toModel());
  return rows;
}

void dataManager::deleteDataWithId() {
  if (!open()) return;
  std::optional<std::string> lastTime;
  {
    Statement s(db_, "SELECT time FROM ZQRChatAcceptEntity ORDER BY id DESC LIMIT 1");
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return;
    lastTime = s.textAt(0);
  }
  // A time that does not read is not old: the history would go at every use.
  const auto days = lastTime ? calcDaysFromBegin(platform::RunLoop::main().wallNow(), *lastTime) : std::nullopt;
  if (!days || *days <= kKeepDays) return;
  std::vector<std::string> pictures;
  {
    Statement s(db_, "SELECT strURl FROM ZQRChatAcceptEntity WHERE strURl IS NOT NULL");
    if (!s) return;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
      if (auto name = s.textAt(0)) pictures.push_back(*name);
    }
  }
  if (!exec(db_, "DELETE FROM ZQRChatAcceptEntity")) return;
  for (const auto& name : pictures) removePicWithstrUrl(name);
}

void dataManager::removePicWithstrUrl(const std::string& fileName) { ZQRChatAcceptModel::removeImageData(fileName); }

std::optional<int> dataManager::calcDaysFromBegin(foundation::Date begin, const std::string& end) {
  auto time = foundation::DateText::parse(end, "yyyy-MM-dd HH:mm", foundation::DateText::Regime::Device);
  if (!time) time = foundation::DateText::parse(end, "yyyy-MM-dd HH:mm:ss", foundation::DateText::Regime::Device);
  if (!time) return std::nullopt;
  const double seconds = std::chrono::duration<double>(begin - *time).count();
  // Cut to a 32-bit count of seconds, as the day count always has been.
  const double clamped = std::fmax(static_cast<double>(INT32_MIN), std::fmin(static_cast<double>(INT32_MAX), std::trunc(seconds)));
  return static_cast<int32_t>(clamped) / 86400;
}

}  // namespace qf::web::chat
