#include "engine/platform/PreferenceStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/DataFile.h"

namespace hv {
namespace {

// Marks the file as ours, so that another program's database is not taken for
// a store with a few unknown tables.
constexpr int kApplicationId = 0x48565046;
constexpr int kSchemaVersion = 1;
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

// A writer that holds the lock (another copy of the game, a debugging tool)
// may stall the frame this long before a write gives up.
constexpr int kBusyTimeoutMs = 200;
// Checkpoints stall for milliseconds, so they run at Save(); this bound only
// keeps the log from growing without end when Save() is never called.
constexpr int kMaxLogPages = 4096;

// Why a store file could not be used. A broken file is moved aside; any other
// failure (permissions, missing folder, locks) leaves the file alone.
struct Problem {
  bool broken;
  std::string reason;
};

Problem SqliteProblem(sqlite3* db, int rc) {
  int primary = rc & 0xff;
  std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return {primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT, reason};
}

// Prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  int PrepareResult() const { return rc_; }
  sqlite3_stmt* Get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

std::optional<Problem> Exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return SqliteProblem(db, rc);
  return std::nullopt;
}

std::optional<Problem> QueryInt(sqlite3* db, const char* sql, int& result) {
  Statement s(db, sql);
  if (s.PrepareResult() != SQLITE_OK) return SqliteProblem(db, s.PrepareResult());
  int rc = sqlite3_step(s.Get());
  if (rc != SQLITE_ROW) return SqliteProblem(db, rc);
  result = sqlite3_column_int(s.Get(), 0);
  return std::nullopt;
}

std::optional<Problem> QueryText(sqlite3* db, const char* sql, std::string& result) {
  Statement s(db, sql);
  if (s.PrepareResult() != SQLITE_OK) return SqliteProblem(db, s.PrepareResult());
  int rc = sqlite3_step(s.Get());
  if (rc != SQLITE_ROW) return SqliteProblem(db, rc);
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.Get(), 0));
  result = text != nullptr ? text : "";
  return std::nullopt;
}

// Reads the whole file once, so that damage anywhere is found at start-up and
// not halfway through play.
std::optional<Problem> CheckIntegrity(sqlite3* db) {
  Statement s(db, "PRAGMA quick_check");
  if (s.PrepareResult() != SQLITE_OK) return SqliteProblem(db, s.PrepareResult());
  int rc;
  while ((rc = sqlite3_step(s.Get())) == SQLITE_ROW) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.Get(), 0));
    std::string line = text != nullptr ? text : "";
    // A row whose kind is out of range is set aside when the rows are read; the file is fine.
    if (line == "ok" || line.starts_with("CHECK constraint failed")) continue;
    return Problem{true, "integrity check: " + line};
  }
  if (rc != SQLITE_DONE) return SqliteProblem(db, rc);
  return std::nullopt;
}

// Rows whose kind is none of ours (damage, an older writer) move to a side table, so the
// rest of the store stays in use and nothing is thrown away.
std::optional<Problem> SetAsideBadRows(sqlite3* db, std::vector<std::string>& keys) {
  Statement s(db, "SELECT key FROM prefs WHERE kind NOT IN (0, 1, 2) OR kind IS NULL");
  if (s.PrepareResult() != SQLITE_OK) return SqliteProblem(db, s.PrepareResult());
  int rc;
  while ((rc = sqlite3_step(s.Get())) == SQLITE_ROW) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.Get(), 0));
    keys.emplace_back(text != nullptr ? text : "");
  }
  if (rc != SQLITE_DONE) return SqliteProblem(db, rc);
  if (keys.empty()) return std::nullopt;
  const char* move =
      "BEGIN IMMEDIATE;"
      "CREATE TABLE IF NOT EXISTS prefs_set_aside (key TEXT, kind, value);"
      "INSERT INTO prefs_set_aside SELECT key, kind, value FROM prefs"
      " WHERE kind NOT IN (0, 1, 2) OR kind IS NULL;"
      "DELETE FROM prefs WHERE kind NOT IN (0, 1, 2) OR kind IS NULL;"
      "COMMIT;";
  if (auto p = Exec(db, move)) {
    Exec(db, "ROLLBACK");
    return p;
  }
  return std::nullopt;
}

// Accepts an empty database (fresh is then true) or one laid out by this code.
std::optional<Problem> CheckSchema(sqlite3* db, bool& fresh) {
  int objects = 0;
  if (auto p = QueryInt(db, "SELECT count(*) FROM sqlite_master", objects)) return p;
  fresh = objects == 0;
  if (fresh) return std::nullopt;
  int applicationId = 0;
  int version = 0;
  if (auto p = QueryInt(db, "PRAGMA application_id", applicationId)) return p;
  if (auto p = QueryInt(db, "PRAGMA user_version", version)) return p;
  if (applicationId != kApplicationId) return Problem{true, "not a preference store"};
  if (version != kSchemaVersion)
    return Problem{true, "unknown store version " + std::to_string(version)};

  Statement s(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid");
  if (s.PrepareResult() != SQLITE_OK) return SqliteProblem(db, s.PrepareResult());
  std::string layout;
  int rc;
  while ((rc = sqlite3_step(s.Get())) == SQLITE_ROW) {
    auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s.Get(), 0));
    layout += name != nullptr ? name : "?";
    layout += sqlite3_column_int(s.Get(), 1) != 0 ? "* " : " ";
  }
  if (rc != SQLITE_DONE) return SqliteProblem(db, rc);
  if (layout != "key* kind value ") return Problem{true, "unexpected table layout"};
  return std::nullopt;
}

template <typename Map>
std::optional<Problem> LoadRows(sqlite3* db, Map& values) {
  Statement s(db, "SELECT key, kind, value FROM prefs");
  if (s.PrepareResult() != SQLITE_OK) return SqliteProblem(db, s.PrepareResult());
  sqlite3_stmt* st = s.Get();
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(keyText != nullptr ? keyText : "", sqlite3_column_bytes(st, 0));
    switch (sqlite3_column_int(st, 1)) {
      case kInt:
        values[key] = static_cast<int>(
            std::clamp<sqlite3_int64>(sqlite3_column_int64(st, 2), INT_MIN, INT_MAX));
        break;
      case kFloat:
        // SQLite stores NaN as NULL.
        values[key] = sqlite3_column_type(st, 2) == SQLITE_NULL
                          ? std::numeric_limits<float>::quiet_NaN()
                          : static_cast<float>(sqlite3_column_double(st, 2));
        break;
      default: {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        values[key] = std::string(text != nullptr ? text : "", sqlite3_column_bytes(st, 2));
      }
    }
  }
  if (rc != SQLITE_DONE) return SqliteProblem(db, rc);
  return std::nullopt;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path result = file;
  result += suffix;
  return result;
}

bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Something other than a regular file (a pipe, a device, a folder) under the store's
// name: opening a pipe would block start-up until something writes into it.
bool ExistsButNotAFile(const std::filesystem::path& path) {
  std::error_code ec;
  auto st = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st);
}

// A "file:" URI for the path, with every byte that could mean something in a
// URI escaped.
std::string FileUri(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  std::string native = ec ? path.string() : absolute.string();
  std::string uri = "file:";
  const char* hex = "0123456789ABCDEF";
  for (unsigned char c : native) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '.' || c == '-' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

// The last failure looks like a full disk (a write that could not be done whole).
bool OutOfSpace(sqlite3* db) {
  int rc = sqlite3_extended_errcode(db) & 0xff;
  return rc == SQLITE_FULL || rc == SQLITE_IOERR;
}

int CountLogPages(void* pages, sqlite3*, const char*, int count) {
  *static_cast<int*>(pages) = count;
  return SQLITE_OK;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
  Open();
}

PreferenceStore::~PreferenceStore() {
  // Values whose write failed get a last chance before the store goes.
  if (db_ != nullptr) FlushPending();
  Close();
}

void PreferenceStore::Close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  sqlite3_finalize(deleteAll_);
  upsert_ = delete_ = deleteAll_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
}

void PreferenceStore::Report(const std::string& text) const {
  if (!reopening_) LogError(text);
}

void PreferenceStore::Open() {
  // Connects, checks and loads; on failure db_ is left closed.
  auto attempt = [this]() -> std::optional<Problem> {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    int rc =
        sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      Problem p{false, sqlite3_errstr(rc)};
      Close();
      return p;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Closing would otherwise checkpoint into a file that may be about to be
    // moved aside as broken.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto check = [this]() -> std::optional<Problem> {
      if (auto p = CheckIntegrity(db_)) return p;
      bool fresh = false;
      if (auto p = CheckSchema(db_, fresh)) return p;
      if (sqlite3_db_readonly(db_, "main") == 1) return Problem{false, "the file is read-only"};
      // The pragma answers with the mode in force and does not fail when the
      // log cannot be created (a folder without write access).
      std::string mode;
      if (auto p = QueryText(db_, "PRAGMA journal_mode=WAL", mode)) return p;
      if (mode != "wal") return Problem{false, "cannot use a write-ahead log (mode " + mode + ")"};
      if (auto p = Exec(db_, "PRAGMA synchronous=NORMAL")) return p;
      if (fresh) {
        std::string create =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL,"
            " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)), value) WITHOUT ROWID;"
            "PRAGMA application_id=" +
            std::to_string(kApplicationId) +
            ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
        if (auto p = Exec(db_, create.c_str())) {
          Exec(db_, "ROLLBACK");
          return p;
        }
      } else {
        // Proves that writes will work before play relies on them.
        if (auto p = Exec(db_, "BEGIN IMMEDIATE; COMMIT")) return p;
        std::vector<std::string> aside;
        if (auto p = SetAsideBadRows(db_, aside)) return p;
        for (const std::string& key : aside)
          Report("Preference store " + file_.string() + ": the value of \"" + key +
                 "\" could not be read; set aside in table prefs_set_aside.");
      }
      values_.clear();
      if (auto p = LoadRows(db_, values_)) return p;
      const char* sql[] = {"INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)",
                           "DELETE FROM prefs WHERE key = ?1", "DELETE FROM prefs"};
      sqlite3_stmt** targets[] = {&upsert_, &delete_, &deleteAll_};
      for (int i = 0; i < 3; ++i) {
        int rc =
            sqlite3_prepare_v3(db_, sql[i], -1, SQLITE_PREPARE_PERSISTENT, targets[i], nullptr);
        if (rc != SQLITE_OK) return SqliteProblem(db_, rc);
      }
      return std::nullopt;
    };
    if (auto p = check()) {
      Close();
      return p;
    }
    // Replaces the automatic checkpoints, which would stall play.
    sqlite3_wal_hook(db_, CountLogPages, &walPages_);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return std::nullopt;
  };

  auto problem =
      ExistsButNotAFile(file_) ? std::optional<Problem>(Problem{true, "not a file"}) : attempt();
  if (!problem) return;
  std::string name = file_.string();
  if (!problem->broken) {
    Report("Preference store " + name + " cannot be used (" + problem->reason +
           "); settings are kept in memory only.");
    LoadReadOnly();
    // A full disk or a lock may pass: Save() tries again.
    mayReopen_ = true;
    return;
  }

  std::filesystem::path aside = BrokenAsideName(file_);
  std::error_code ec;
  std::filesystem::rename(file_, aside, ec);
  if (ec) {
    Report("Preference store " + name + " could not be read (" + problem->reason +
           ") nor moved aside (" + ec.message() + "); settings are kept in memory only.");
    values_.clear();
    return;
  }
  // A log or journal left next to a new empty file would be replayed into it.
  for (const char* sidecar : {"-wal", "-journal"}) {
    if (Exists(WithSuffix(file_, sidecar)))
      std::filesystem::rename(WithSuffix(file_, sidecar), WithSuffix(aside, sidecar), ec);
  }
  std::filesystem::remove(WithSuffix(file_, "-shm"), ec);
  Report("Preference store " + name + " could not be read (" + problem->reason + "); moved it to " +
         aside.string() + " and started an empty store.");

  values_.clear();
  if (auto again = attempt()) {
    Report("Preference store " + name + " cannot be used (" + again->reason +
           "); settings are kept in memory only.");
    values_.clear();
  }
}

void PreferenceStore::LoadReadOnly() {
  values_.clear();
  if (!Exists(file_) || ExistsButNotAFile(file_)) return;
  // Plain read-only access still sees a write-ahead log; immutable access
  // reads the main file alone when not even the log can be opened.
  for (std::string uri : {FileUri(file_), FileUri(file_) + "?immutable=1"}) {
    sqlite3* db = nullptr;
    std::optional<Problem> problem;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
      bool fresh = false;
      problem = CheckSchema(db, fresh);
      if (!problem && !fresh) problem = LoadRows(db, values_);
    } else {
      problem = Problem{false, "cannot open"};
    }
    sqlite3_close(db);
    if (!problem) return;
    values_.clear();
  }
}

int PreferenceStore::Step(sqlite3_stmt* statement) {
  int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return rc;
}

bool PreferenceStore::Store(std::string_view key, const Value& value) {
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
  if (auto* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(upsert_, 3, *i);
  } else if (auto* f = std::get_if<float>(&value)) {
    // SQLite would turn NaN into NULL anyway; the row's kind tells them apart.
    if (std::isnan(*f))
      sqlite3_bind_null(upsert_, 3);
    else
      sqlite3_bind_double(upsert_, 3, *f);
  } else {
    const auto& s = std::get<std::string>(value);
    sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  }
  return Step(upsert_) == SQLITE_DONE;
}

bool PreferenceStore::Remove(std::string_view key) {
  sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  return Step(delete_) == SQLITE_DONE;
}

void PreferenceStore::Written(bool ok, std::string_view key) {
  if (ok) {
    if (walPages_ >= kMaxLogPages) Checkpoint();
    return;
  }
  // A full disk fails every write until space returns: that is said once. Other failures
  // (a lock held elsewhere) name each value.
  bool space = OutOfSpace(db_);
  if (!space || !failureLogged_)
    LogError("Preference store " + file_.string() + " could not write \"" + std::string(key) +
             "\" (" + sqlite3_errmsg(db_) +
             "); values are kept in memory and written at the next save.");
  failureLogged_ = failureLogged_ || space;
  pending_.insert(std::string(key));
}

bool PreferenceStore::Write(const std::function<bool()>& write) {
  if (write()) return true;
  // Most often the disk is full, and the write-ahead log itself takes the room: folding it
  // into the database frees it, then the write gets one more try.
  if (!OutOfSpace(db_)) return false;
  Checkpoint();
  return write();
}

void PreferenceStore::Reopen() {
  if (!mayReopen_) return;
  std::map<std::string, Value, std::less<>> kept = values_;
  // The first report of the failure was enough.
  reopening_ = true;
  Open();
  reopening_ = false;
  if (db_ == nullptr) {
    values_ = std::move(kept);
    mayReopen_ = true;
    return;
  }
  mayReopen_ = false;
  Log("Preference store " + file_.string() + " opened; the settings kept in memory are written.");
  // What was set while in memory wins over the file, and goes to it.
  for (auto& [key, value] : kept) {
    values_.insert_or_assign(key, value);
    pending_.insert(key);
  }
  for (const std::string& key : deletedMeanwhile_) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    pending_.insert(key);
  }
  deletedMeanwhile_.clear();
}

bool PreferenceStore::FlushPending() {
  if (!pendingAll_ && pending_.empty()) return true;
  bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (ok && pendingAll_) {
    ok = Step(deleteAll_) == SQLITE_DONE;
    for (auto it = values_.begin(); ok && it != values_.end(); ++it)
      ok = Store(it->first, it->second);
  } else {
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
      auto value = values_.find(*it);
      ok = value != values_.end() ? Store(*it, value->second) : Remove(*it);
    }
  }
  if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    bool space = OutOfSpace(db_);
    if (!space || !failureLogged_)
      LogError("Preference store " + file_.string() +
               " could not write the values kept in memory (" + sqlite3_errmsg(db_) + ").");
    failureLogged_ = failureLogged_ || space;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  pending_.clear();
  pendingAll_ = false;
  return true;
}

bool PreferenceStore::Checkpoint() {
  walPages_ = 0;
  return sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) ==
         SQLITE_OK;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  auto* v = std::get_if<int>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  auto* v = std::get_if<float>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  auto* v = std::get_if<std::string>(&it->second);
  return v != nullptr ? *v : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) {
  Set(key, value);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

void PreferenceStore::Set(std::string_view key, Value value) {
  if (db_ != nullptr) Written(Write([&] { return Store(key, value); }), key);
  if (auto it = deletedMeanwhile_.find(key); it != deletedMeanwhile_.end())
    deletedMeanwhile_.erase(it);
  values_.insert_or_assign(std::string(key), std::move(value));
}

std::vector<std::string> PreferenceStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [key, value] : values_) keys.push_back(key);
  return keys;
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return values_.contains(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
  if (db_ != nullptr)
    Written(Write([&] { return Remove(key); }), key);
  else
    deletedMeanwhile_.insert(std::string(key));
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void PreferenceStore::DeleteAll() {
  values_.clear();
  if (db_ == nullptr) return;
  if (Step(deleteAll_) == SQLITE_DONE) {
    Written(true, "");
    // Nothing kept in memory is left to write.
    pending_.clear();
    pendingAll_ = false;
    return;
  }
  LogError("Preference store " + file_.string() + " could not delete every key (" +
           sqlite3_errmsg(db_) + "); kept in memory until the next save.");
  pending_.clear();
  pendingAll_ = true;
}

void PreferenceStore::Save() {
  if (db_ == nullptr) Reopen();
  if (db_ == nullptr) return;
  // The checkpoint runs whether or not the values kept in memory could be written: it is what
  // shrinks a log that filled the disk, after which they get one more try.
  bool flushed = FlushPending();
  bool checkpointed = Checkpoint();
  if (!flushed) {
    flushed = FlushPending();
    if (flushed) checkpointed = Checkpoint();
  }
  if (flushed) failureLogged_ = false;
  if (flushed && !checkpointed)
    LogError("Preference store " + file_.string() + " could not be saved (" + sqlite3_errmsg(db_) +
             ").");
}

const std::filesystem::path& PreferenceStore::File() const {
  return file_;
}

}  // namespace hv
