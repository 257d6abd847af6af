/*
 * Reads cities by province from a SQLite file and can write rows to a test table in it. The object
 * owns at most one handle, and openDB closes the old one before opening the next. The city query
 * and the insert open and close the handle themselves, while createTestList works on one the
 * caller has opened with openDB.
 */
#include "accountkit/service/RQASsqlService.h"

#include <sqlite3.h>

#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASResourceBundle.h"

namespace qf::accountkit {

RQASsqlService::~RQASsqlService() { closeDB(); }

void RQASsqlService::closeDB() {
  if (database_) sqlite3_close(database_);
  database_ = nullptr;
}

std::optional<std::filesystem::path> RQASsqlService::dataFilePath() const {
  // A path given to the constructor is returned without checking that it exists; a missing file
  // then shows up as a failed open.
  if (file_) return file_;
  auto bundle = RQASResourceBundle::QuorLoginSDKResourceBundle();
  if (!bundle) return std::nullopt;
  std::filesystem::path path = *bundle / "City.s3db";
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  return path;
}

bool RQASsqlService::openDB() {
  closeDB();
  auto path = dataFilePath();
  // Read-write without create: a missing file is a failure, not a new database.
  if (!path || sqlite3_open_v2(path->c_str(), &database_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it has to be closed as well.
    closeDB();
    RQASLogger::logWithType(RQASLogTypeError, "Error: open database file.");
    return false;
  }
  return true;
}

std::optional<std::vector<std::map<std::string, std::string>>> RQASsqlService::getCityListByProvinceCode(
    const std::string& provinceCode) {
  std::vector<std::map<std::string, std::string>> rows;
  rows.reserve(10);
  if (!openDB()) return rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database_, "SELECT sCode, sName FROM tCity  WHERE sBelongCode = ?", -1, &statement, nullptr) !=
      SQLITE_OK) {
    // A failed prepare leaves the statement null, so there is nothing to finalize on this path.
    RQASLogger::logWithType(RQASLogTypeError, "Error: failed to prepare statement with message:search testValue.");
    closeDB();
    return std::nullopt;
  }
  sqlite3_bind_text(statement, 1, provinceCode.c_str(), static_cast<int>(provinceCode.size()), SQLITE_TRANSIENT);
  // A NULL column gives a null pointer, from which a std::string must not be built; it becomes an
  // empty string.
  auto text = [&](int column) {
    const unsigned char* v = sqlite3_column_text(statement, column);
    return v ? std::string(reinterpret_cast<const char*>(v)) : std::string();
  };
  while (sqlite3_step(statement) == SQLITE_ROW) rows.push_back({{"sCode", text(0)}, {"sName", text(1)}});
  // The statement goes before the handle: sqlite3_close refuses to close while a statement is
  // still open.
  sqlite3_finalize(statement);
  closeDB();
  return rows;
}

// Needs openDB first and leaves the handle open. The row passed in is not used, and an existing
// table counts as success.
bool RQASsqlService::createTestList(const sqlTestList&) {
  sqlite3_stmt* statement = nullptr;
  if (!database_ || sqlite3_prepare_v2(database_,
                                       "create table if not exists testTable(ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "testID int,testValue text)",
                                       -1, &statement, nullptr) != SQLITE_OK) {
    RQASLogger::logWithType(RQASLogTypeError, "Error: failed to prepare statement:create test table");
    return false;
  }
  int step = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE) {
    RQASLogger::logWithType(RQASLogTypeError, "Error: failed to dehydrate:create table test");
    return false;
  }
  return true;
}

// The table must already exist, or the prepare fails. Any handle the caller had open is closed
// afterwards, so createTestList needs a new openDB.
bool RQASsqlService::insertTestList(const sqlTestList& row) {
  if (!openDB()) return false;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database_, "INSERT INTO testTable(testID, testValue) VALUES(?, ?)", -1, &statement, nullptr) !=
      SQLITE_OK) {
    RQASLogger::logWithType(RQASLogTypeError, "Error: failed to insert");
    closeDB();
    return false;
  }
  sqlite3_bind_int(statement, 1, row.sqlID);
  sqlite3_bind_text(statement, 2, row.sqlText.c_str(), static_cast<int>(row.sqlText.size()), SQLITE_TRANSIENT);
  int step = sqlite3_step(statement);
  sqlite3_finalize(statement);
  closeDB();
  if (step != SQLITE_DONE) {
    RQASLogger::logWithType(RQASLogTypeError, "Error: failed to insert into the database with message.");
    return false;
  }
  return true;
}

}  // namespace qf::accountkit
