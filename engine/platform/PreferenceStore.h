#pragma once
// Persistent key-value store for int, float and string values, kept in one
// SQLite database. Reads are served from memory; every write is committed to
// the write-ahead log before it returns, so a killed process loses nothing that
// was set. Save() folds the log into the database file. Not thread-safe: use it
// from the main thread.

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hv {

/// Typed preferences under string keys, stored in a SQLite file.
class PreferenceStore {
 public:
  /// Opens (or creates) the store file, e.g. <dataDir>/prefs.sqlite.
  explicit PreferenceStore(std::filesystem::path file);
  /// Closes the database, which also folds the write-ahead log into it.
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  /// The int under key, or defaultValue when absent or not an int.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  /// The float under key, or defaultValue when absent or not a float.
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  /// The string under key, or defaultValue when absent or not a string.
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  /// Stores an int under key, replacing any value of any type.
  void SetInt(std::string_view key, int value);
  /// Stores a float under key, replacing any value of any type.
  void SetFloat(std::string_view key, float value);
  /// Stores a string under key, replacing any value of any type.
  void SetString(std::string_view key, std::string_view value);
  /// True when key holds a value of any type.
  bool HasKey(std::string_view key) const;
  /// Every key that holds a value, in key order.
  std::vector<std::string> Keys() const;
  /// Removes key; nothing happens when it is absent.
  void DeleteKey(std::string_view key);
  /// Removes every key.
  void DeleteAll();
  /// Makes everything durable (checkpoints the write-ahead log). Values whose write failed
  /// are written again; a store that could not be used so far is opened again, and once it
  /// opens everything set in the meantime is written to it.
  void Save();
  /// The store file this store was opened with.
  const std::filesystem::path& File() const;
  /// False when the file could not be used and values live in memory only.
  bool Persistent() const { return db_ != nullptr; }

 private:
  using Value = std::variant<int, float, std::string>;

  void Open();
  void Close();
  void LoadReadOnly();
  void Set(std::string_view key, Value value);
  int Step(sqlite3_stmt* statement);
  bool Store(std::string_view key, const Value& value);
  bool Remove(std::string_view key);
  void Written(bool ok, std::string_view key);
  bool FlushPending();
  bool Checkpoint();
  bool Write(const std::function<bool()>& write);
  void Reopen();
  void Report(const std::string& text) const;
  bool reopening_ = false;

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  // What the game sees; the database mirrors it except for pending_ keys.
  std::map<std::string, Value, std::less<>> values_;
  // Keys whose last write failed; Save() retries them. pendingAll_ means a
  // failed DeleteAll, after which the whole table is rewritten.
  std::set<std::string, std::less<>> pending_;
  bool pendingAll_ = false;
  int walPages_ = 0;
  // Set once a failed write was logged, so a full disk is reported once, not on every write.
  bool failureLogged_ = false;
  // While no database is open: whether opening may work later (not a broken file left in
  // place), and the keys deleted meanwhile, so that reopening removes them too.
  bool mayReopen_ = false;
  std::set<std::string, std::less<>> deletedMeanwhile_;
};

}  // namespace hv
