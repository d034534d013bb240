// Preference store: typed round trips, defaults, deletion, recovery from
// broken files and unusable folders.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/engine/platform/TempFolder.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so two files can be compared exactly. A file that
// cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Files next to the store whose names start with "prefs.sqlite.broken-".
std::vector<fs::path> MovedAside(const fs::path& folder) {
  // Write-ahead logs moved along with a store are left out, so the count is one for each file set
  // aside.
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("prefs.sqlite.broken-") &&
        !entry.path().filename().string().ends_with("-wal"))
      found.push_back(entry.path());
  // The order is whatever the folder iteration gives; a test that expects several files has to
  // sort them.
  return found;
}

// The level and the text must match in the same entry, so a warning with the right words does not
// count.
bool LoggedErrorContaining(const LogCapture& log, const std::string& part) {
  for (const LogEntry& e : log.Entries())
    if (e.level == LogLevel::Error && e.text.find(part) != std::string::npos) return true;
  return false;
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  // MovedAside looks for this file name, so the two have to change together.
  fs::path File() const { return folder.path() / "prefs.sqlite"; }
  // Returned by pointer so that a test can close a store at a chosen moment, or hold two stores on
  // the same file.
  std::unique_ptr<PreferenceStore> Open() { return std::make_unique<PreferenceStore>(File()); }

  // Outlives the stores a test body creates, so they are closed before the folder is removed.
  TempFolder folder;
};

using Stored = std::variant<int, float, std::string>;

struct RoundTrip {
  std::string key;
  Stored value;
};

TEST_F(PreferenceStoreTest, ValuesOfEachTypeSurviveReopening) {
  // The length is given because a plain literal would end at the NUL and leave just "a".
  const std::string nul("a\0b", 3);
  // Covers the ends of the int range, a float with no exact binary form, infinity, empty and very
  // long text, and keys that would break a statement if pasted into it.
  const RoundTrip cases[] = {
      {"PrivacyPolicy", 1},
      {"min", INT_MIN},
      {"max", INT_MAX},
      {"zero", 0},
      {"Age", 4.5f},
      {"tiny", 0.1f},
      {"huge", -3.25e37f},
      {"inf", std::numeric_limits<float>::infinity()},
      {"AdsSettings_Key", std::string(R"({"ShowInternetPopup":true,"NextInterstitialDelay":10})")},
      {"empty", std::string()},
      {"long", std::string(20000, 'x')},
      {"nul in value", nul},
      // Keys are arbitrary text: quotes and SQL must be taken literally.
      {"", 7},
      {"it's; DROP TABLE prefs; --", 8},
      {"\"quoted\" %_* ?1", std::string("q")},
      {"Sch\xc3\xb6ne Gr\xc3\xbc\xc3\x9f"
       "e \xf0\x9f\x8c\x9f",
       9},
      {nul, 10},
      {std::string(4000, 'k'), 11},
  };
  {
    // This store is closed at the end of the block, so the reads further down can only be answered
    // from the file.
    auto store = Open();
    ASSERT_TRUE(store->Persistent());
    for (const RoundTrip& c : cases) {
      // The variant holds one alternative, so exactly one of these three setters runs.
      if (auto* i = std::get_if<int>(&c.value)) store->SetInt(c.key, *i);
      if (auto* f = std::get_if<float>(&c.value)) store->SetFloat(c.key, *f);
      if (auto* s = std::get_if<std::string>(&c.value)) store->SetString(c.key, *s);
    }
  }
  auto store = Open();
  for (const RoundTrip& c : cases) {
    // Cut to 40 characters so that the 4000-character key does not flood a failure message.
    SCOPED_TRACE(c.key.substr(0, 40));
    EXPECT_TRUE(store->HasKey(c.key));
    if (auto* i = std::get_if<int>(&c.value)) {
      // No case stores -99, so a lost value cannot pass for the stored one.
      EXPECT_EQ(store->GetInt(c.key, -99), *i);
    } else if (auto* f = std::get_if<float>(&c.value)) {
      // The comparison is exact: 0.1f has to come back as the same float, not as a near one.
      EXPECT_EQ(store->GetFloat(c.key, -99), *f);
    } else {
      // The default differs from an empty string, which tells a stored empty value from a missing
      // key.
      EXPECT_EQ(store->GetString(c.key, "-"), std::get<std::string>(c.value));
    }
  }
  EXPECT_FALSE(store->HasKey("a")) << "a key with a NUL must not be cut short";
  // One character shorter than a stored key, so a match would mean that long keys are cut.
  EXPECT_FALSE(store->HasKey(std::string(3999, 'k')));
}

TEST_F(PreferenceStoreTest, NotANumberSurvivesAsAFloat) {
  // The temporary store closes at the end of this statement. SQLite turns a NaN bound as a number
  // into NULL, so this value needs a check of its own.
  Open()->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  auto store = Open();
  // NaN is unequal to itself, so isnan is needed. The default of 1 would fail it, which proves
  // that the value was found.
  EXPECT_TRUE(std::isnan(store->GetFloat("nan", 1.0f)));
  EXPECT_EQ(store->GetString("nan", "d"), "d");
}

// The key is still absent after all these reads: asking with a default must not store that
// default.
TEST_F(PreferenceStoreTest, ReadsFallBackToTheirDefault) {
  auto store = Open();
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetInt("missing", 42), 42);
  EXPECT_EQ(store->GetFloat("missing"), 0.0f);
  EXPECT_EQ(store->GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(store->GetString("missing"), "");
  EXPECT_EQ(store->GetString("missing", "none"), "none");
  EXPECT_FALSE(store->HasKey("missing"));
}

TEST_F(PreferenceStoreTest, AReadOfAnotherTypeGivesTheDefault) {
  {
    auto store = Open();
    store->SetInt("n", 3);
    store->SetFloat("f", 1.5f);
    // Text that looks like a number must still not be read as one.
    store->SetString("s", "12");
    store->SetInt("changed", 5);
    // The second write changes the type as well as the value, so the old int must no longer be
    // readable.
    store->SetString("changed", "now text");
  }
  // Checked before and after reopening, since reads come from memory.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // The second pass reads what the first one left, so a read of the wrong type must not alter
    // the stored value.
    auto store = Open();
    // The stored int is 3, so an answer of 3.0 would reveal a conversion; -1 shows that the
    // default was used.
    EXPECT_EQ(store->GetFloat("n", -1), -1.0f);
    EXPECT_EQ(store->GetString("n", "d"), "d");
    EXPECT_EQ(store->GetInt("f", -1), -1);
    EXPECT_EQ(store->GetString("f", "d"), "d");
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetFloat("s", -1), -1.0f);
    EXPECT_EQ(store->GetInt("changed", -1), -1);
    EXPECT_EQ(store->GetString("changed"), "now text");
  }
}

TEST_F(PreferenceStoreTest, DeletedKeysStayDeleted) {
  {
    auto store = Open();
    store->SetInt("Coins", 12);
    store->SetString("name", "Mia");
    store->SetInt("keep", 1);
    EXPECT_TRUE(store->HasKey("Coins"));
    store->DeleteKey("Coins");
    // Deleting a key that was never set must do no harm to the others.
    store->DeleteKey("never set");
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_EQ(store->GetInt("Coins", -1), -1);
    store->DeleteKey("name");
    store->SetString("name", "Leo");  // set again after a delete
  }
  {
    auto store = Open();
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_EQ(store->GetString("name"), "Leo");
    EXPECT_EQ(store->GetInt("keep"), 1);
    // Clears the keys loaded from the file in this session, and the write that follows must
    // survive it.
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("keep"));
    store->SetInt("after", 2);
  }
  auto store = Open();
  EXPECT_FALSE(store->HasKey("keep"));
  // "Leo" was stored again after a delete, so only DeleteAll can have removed it from the file.
  EXPECT_FALSE(store->HasKey("name"));
  EXPECT_EQ(store->GetInt("after"), 2);
}

TEST_F(PreferenceStoreTest, WritesAreCommittedBeforeTheyReturn) {
  auto writer = Open();
  writer->SetInt("Score", 5);
  writer->SetString("AdsSettings_Key", "{}");
  writer->SetInt("gone", 1);
  writer->DeleteKey("gone");
  // A second connection sees the writes while the first one is still open
  // and has never saved.
  auto reader = Open();
  EXPECT_TRUE(reader->Persistent());
  EXPECT_EQ(reader->GetInt("Score"), 5);
  EXPECT_EQ(reader->GetString("AdsSettings_Key"), "{}");
  // Deletes have to be committed at once just like writes, or the key would show up again here.
  EXPECT_FALSE(reader->HasKey("gone"));
}

TEST_F(PreferenceStoreTest, SaveFoldsTheLogIntoTheFile) {
  auto store = Open();
  // These writes stay in the write-ahead log, which gives Save something to fold.
  for (int i = 0; i < 50; ++i) store->SetInt("k" + std::to_string(i), i);
  fs::path wal = File().string() + "-wal";
  ASSERT_TRUE(fs::exists(wal));
  EXPECT_GT(fs::file_size(wal), 0u);
  store->Save();
  // The log is emptied but the file stays, since the store is still open.
  EXPECT_EQ(fs::file_size(wal), 0u);
  // The database file alone now holds everything.
  fs::path copy = folder.path() / "copy.sqlite";
  // Copied without its log while the store is open, so the copy is complete only if Save moved the
  // pages into the main file.
  fs::copy_file(File(), copy);
  PreferenceStore fromCopy(copy);
  EXPECT_EQ(fromCopy.GetInt("k49"), 49);
}

TEST_F(PreferenceStoreTest, WritesBlockedByAnotherWriterAreKeptAndSavedLater) {
  auto store = Open();
  store->SetInt("Coins", 1);
  store->SetInt("old", 1);
  // Another program holds the write lock past the store's patience.
  sqlite3* other = nullptr;
  // A separate connection competes for SQLite's locks just as another process would.
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock right away, without waiting for a first write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    // The store gives up on the file after its wait but keeps the change, a new value here and a
    // delete below, to be written by a later Save.
    store->SetInt("Coins", 2);
    store->DeleteKey("old");
    EXPECT_TRUE(LoggedErrorContaining(log, "could not write \"Coins\""));
    EXPECT_TRUE(LoggedErrorContaining(log, "could not write \"old\""));
  }
  // The game goes on with the new values.
  EXPECT_EQ(store->GetInt("Coins"), 2);
  EXPECT_FALSE(store->HasKey("old"));
  {
    LogCapture log;
    store->Save();  // still locked: nothing lost, an error logged
    EXPECT_FALSE(log.Entries().empty());
  }
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // With the lock gone, this call has to write both the pending value and the pending delete.
  store->Save();
  // Closing first means that the next store can learn the values only from the file.
  store.reset();
  auto reopened = Open();
  EXPECT_EQ(reopened->GetInt("Coins"), 2);
  EXPECT_FALSE(reopened->HasKey("old"));
}

struct BrokenCase {
  const char* name;
  // Puts the unusable file at the given path; a lambda or a plain function will do.
  std::function<void(const fs::path&)> make;
};

// A valid SQLite database with someone else's table: SQLite opens it without complaint, so the
// store has to judge it by its contents.
void MakeForeignDatabase(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE users (id INTEGER PRIMARY KEY, name TEXT);"
                         "INSERT INTO users (name) VALUES ('someone');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// Damages pages inside a real store while the first 8192 bytes, with SQLite's header, stay intact.
// The file therefore still looks like a database at first sight.
void MakeDamagedStore(const fs::path& file) {
  {
    PreferenceStore store(file);
    // 400 values of 200 bytes are 80,000 bytes, so the range overwritten below lies well inside
    // the file.
    for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
  }
  // Overwrite the middle of the file, where the table's pages are.
  std::string bytes = ReadBytes(file);
  // Makes sure that the range up to 16384 exists before it is written by index.
  ASSERT_GT(bytes.size(), 20000u);
  for (size_t i = 8192; i < 16384; ++i) bytes[i] = static_cast<char>(i * 7);
  WriteBytes(file, bytes);
}

TEST_F(PreferenceStoreTest, UnreadableFilesAreMovedAsideAndReplaced) {
  const BrokenCase cases[] = {
      {"garbage",
       [](const fs::path& f) {
         WriteBytes(f, "this is not a database\n" + std::string(3000, '\x5a'));
       }},
      {"foreign database", MakeForeignDatabase},
      {"damaged store", MakeDamagedStore},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps the counts of moved files apart.
    TempFolder scratch;
    fs::path file = scratch.path() / "prefs.sqlite";
    c.make(file);
    // Taken before the store sees the file, as the reference for the copy set aside.
    std::string original = ReadBytes(file);
    LogCapture log;
    {
      PreferenceStore store(file);
      EXPECT_TRUE(store.Persistent());
      // The damaged store did contain this key; the replacement starts empty and does not salvage
      // values.
      EXPECT_FALSE(store.HasKey("key1"));
      store.SetInt("fresh", 1);
    }
    std::vector<fs::path> aside = MovedAside(scratch.path());
    ASSERT_EQ(aside.size(), 1u);
    // The copy must match byte for byte, so nothing may be written to the file before it is moved.
    EXPECT_EQ(ReadBytes(aside[0]), original);
    // The error names the new path, so a user can find the old data.
    EXPECT_TRUE(LoggedErrorContaining(log, aside[0].string()));
    // The replacement is a working store, and it is not moved again.
    PreferenceStore reopened(file);
    EXPECT_EQ(reopened.GetInt("fresh"), 1);
    // Still one: opening the replacement must not set anything else aside.
    EXPECT_EQ(MovedAside(scratch.path()).size(), 1u);
  }
}

TEST_F(PreferenceStoreTest, EveryBrokenFileKeepsItsOwnCopy) {
  // Two failures within the same second must not overwrite the first copy.
  WriteBytes(File(), "first broken file, padded" + std::string(600, '1'));
  { PreferenceStore store(File()); }
  // Removes the working replacement so that a second broken file can take its place.
  fs::remove(File());
  WriteBytes(File(), "second broken file, padded" + std::string(600, '2'));
  { PreferenceStore store(File()); }
  std::vector<fs::path> aside = MovedAside(folder.path());
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents = {ReadBytes(aside[0]), ReadBytes(aside[1])};
  // Folder order is not defined. Sorting puts "first" before "second", which makes the two checks
  // below reliable.
  std::sort(contents.begin(), contents.end());
  EXPECT_TRUE(contents[0].starts_with("first broken file"));
  EXPECT_TRUE(contents[1].starts_with("second broken file"));
}

TEST_F(PreferenceStoreTest, AStoreThatCannotBeCreatedLivesInMemory) {
  // A file stands where the store's folder should be: nothing can be created,
  // whoever runs the test.
  WriteBytes(folder.path() / "blocked", "a file");
  fs::path file = folder.path() / "blocked" / "prefs.sqlite";
  LogCapture log;
  PreferenceStore store(file);
  EXPECT_FALSE(store.Persistent());
  EXPECT_TRUE(LoggedErrorContaining(log, "kept in memory only"));
  store.SetInt("Coins", 3);
  store.SetString("name", "Mia");
  // Saving without a file must leave the values in memory as they are.
  store.Save();
  EXPECT_EQ(store.GetInt("Coins"), 3);
  EXPECT_EQ(store.GetString("name"), "Mia");
  store.DeleteKey("Coins");
  EXPECT_FALSE(store.HasKey("Coins"));
  // The obstacle belongs to someone else and must be left untouched, neither replaced nor moved.
  EXPECT_EQ(ReadBytes(folder.path() / "blocked"), "a file");
}

TEST_F(PreferenceStoreTest, AFolderThatCannotBeWrittenFallsBackToMemory) {
  // Ways a folder refuses the store's writes. Permissions do not bind root (how CI runs), so
  // the other ways run for everyone.
  struct Case {
    const char* name;
    // Such a case is skipped for root, for whom the permissions would block nothing.
    bool needsUnprivileged;
    std::function<void(const fs::path&)> block;
    std::function<void(const fs::path&)> unblock;
  };
  // SQLite's write-ahead mode needs a "-wal" and a "-shm" file beside the database, so a folder
  // under either name keeps the store from writing.
  const Case cases[] = {
      {"folder without write permission", true,
       [](const fs::path& d) { fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec); },
       [](const fs::path& d) { fs::permissions(d, fs::perms::owner_all); }},
      {"a folder stands where the write-ahead log goes", false,
       [](const fs::path& d) { fs::create_directory(d / "prefs.sqlite-wal"); },
       [](const fs::path& d) { fs::remove(d / "prefs.sqlite-wal"); }},
      {"a folder stands where the shared-memory index goes", false,
       [](const fs::path& d) { fs::create_directory(d / "prefs.sqlite-shm"); },
       [](const fs::path& d) { fs::remove(d / "prefs.sqlite-shm"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsUnprivileged && geteuid() == 0) continue;
    TempFolder scratch;
    fs::path locked = scratch.path() / "locked";
    fs::create_directory(locked);
    {
      // Writes a value while the folder still works. Closing the store also removes its side
      // files, which frees their names for the obstacles.
      PreferenceStore store(locked / "prefs.sqlite");
      store.SetInt("Coins", 7);
    }
    // Applied only while no store is open, so the failure is met during opening.
    c.block(locked);
    {
      // The existing values are still read; new ones stay in memory.
      LogCapture log;
      PreferenceStore store(locked / "prefs.sqlite");
      EXPECT_FALSE(store.Persistent());
      EXPECT_TRUE(LoggedErrorContaining(log, "kept in memory only"));
      EXPECT_EQ(store.GetInt("Coins"), 7);
      store.SetInt("Coins", 8);
      EXPECT_EQ(store.GetInt("Coins"), 8);
    }
    // Only the permission case also stops a new file from being created; the other obstacles
    // concern prefs.sqlite alone.
    if (c.needsUnprivileged) {
      LogCapture log;
      PreferenceStore store(locked / "other.sqlite");
      EXPECT_FALSE(store.Persistent());
      EXPECT_TRUE(LoggedErrorContaining(log, "kept in memory only"));
      store.SetFloat("Age", 5);
      EXPECT_EQ(store.GetFloat("Age"), 5.0f);
    }
    // Access has to be restored before the folder can be examined and reopened.
    c.unblock(locked);
    EXPECT_FALSE(fs::exists(locked / "other.sqlite"));
    // A folder that refuses writes does not make the file broken, so it must stay where it is.
    EXPECT_TRUE(MovedAside(locked).empty());
    PreferenceStore store(locked / "prefs.sqlite");
    EXPECT_TRUE(store.Persistent());
    // The 8 lived in a store that was blocked until it closed, so the file still holds 7.
    EXPECT_EQ(store.GetInt("Coins"), 7);
  }
}

TEST_F(PreferenceStoreTest, SomethingOtherThanAFileIsMovedAsideWithoutBeingOpened) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    // Tells whether the thing set aside is still of its original kind, which shows that it was
    // moved and not recreated.
    bool (*kind)(const fs::path&);
  };
  const Case cases[] = {
      {"pipe", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
       [](const fs::path& f) { return fs::is_fifo(f); }},
      {"folder", [](const fs::path& f) { fs::create_directory(f); },
       [](const fs::path& f) { return fs::is_directory(f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder scratch;
    fs::path file = scratch.path() / "prefs.sqlite";
    c.make(file);
    LogCapture log;
    {
      // Opening a pipe would block here until something wrote into it.
      PreferenceStore store(file);
      // Moving the obstacle away frees the path, so a lasting store can be created there at once.
      EXPECT_TRUE(store.Persistent());
      store.SetInt("Coins", 4);
    }
    std::vector<fs::path> aside = MovedAside(scratch.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(c.kind(aside[0]));
    EXPECT_TRUE(LoggedErrorContaining(log, "not a file"));
    PreferenceStore reopened(file);
    EXPECT_EQ(reopened.GetInt("Coins"), 4);
  }
}

}  // namespace
}  // namespace hv

namespace hv {
namespace {

// Runs body in a child process whose files may grow to at most maxBytes each (a disk that
// fills up); returns the child's exit code.
int WithFileSizeLimit(rlim_t maxBytes, const std::function<int()>& body) {
  // The limit cannot be raised again by an ordinary process, so it is set in a child and the test
  // process stays unaffected.
  pid_t pid = fork();
  if (pid == 0) {
    // The default action of this signal ends the process. Ignored, a write past the limit fails
    // with an error instead, which the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{maxBytes, maxBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Leaves without running the test's destructors in the child, which would delete the folder
    // that the parent still needs. The store inside body is already closed, because body has
    // returned.
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, which cannot be confused with an exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PreferenceStoreTest, ADiskThatFillsUpLosesNothingTheGameWasTold) {
  // 1500 progress adds, as the game makes them, on a disk where a file can hold 256 KiB: the
  // log alone would fill that after some 60 writes.
  fs::path file = File();
  int code = WithFileSizeLimit(256 * 1024, [&] {
    LogCapture log;
    PreferenceStore store(file);
    // The exit code says what went wrong: 3 if the store did not open, 4 if too many errors were
    // logged, 0 if neither happened.
    if (!store.Persistent()) return 3;
    for (int i = 0; i < 1500; ++i) {
      // 1500 adds over 50 keys give 30 to each key, the value checked after reopening.
      std::string key = "progress" + std::to_string(i % 50);
      store.SetFloat(key, store.GetFloat(key) + 1);
      // Saves after i = 499, 999 and 1499, so long stretches pass in which the store must keep its
      // log small by itself.
      if (i % 500 == 499) store.Save();
    }
    store.Save();
    int errors = 0;
    for (const LogEntry& e : log.Entries()) errors += e.level == LogLevel::Error;
    return errors <= 1 ? 0 : 4;  // reported once at most
  });
  ASSERT_EQ(code, 0);
  // Opened in the parent, without the limit, so it shows what really reached the file.
  PreferenceStore reopened(file);
  for (int k = 0; k < 50; ++k)
    EXPECT_EQ(reopened.GetFloat("progress" + std::to_string(k)), 30.0f) << k;
  EXPECT_LT(fs::file_size(fs::path(file.string() + "-wal")), 64 * 1024u) << "the log was folded";
}

TEST_F(PreferenceStoreTest, AStoreThatCouldNotBeOpenedIsOpenedOnceItCanAndWrittenThrough) {
  {
    PreferenceStore store(File());
    store.SetInt("Coins", 7);
    store.SetInt("Old", 1);
  }
  // A folder where the log must go: the store cannot be used for now.
  fs::create_directory(folder.path() / "prefs.sqlite-wal");
  {
    LogCapture log;
    PreferenceStore store(File());
    ASSERT_FALSE(store.Persistent());
    // These changes, with the delete below, exist only in memory and must be carried over once the
    // file can be opened.
    store.SetInt("Coins", 9);
    store.SetString("name", "Mia");
    store.DeleteKey("Old");
    store.Save();
    EXPECT_FALSE(store.Persistent()) << "still blocked";
    fs::remove(folder.path() / "prefs.sqlite-wal");
    // Save tries to open the file again, so the store recovers without being recreated.
    store.Save();
    EXPECT_TRUE(store.Persistent()) << "opened once it could be";
    // The file still said 7 when it was opened; the newer value from memory must win.
    EXPECT_EQ(store.GetInt("Coins"), 9);
    // No Save follows, so finding this key after reopening shows that writes go straight to the
    // file again.
    store.SetInt("Later", 3);
    int errors = 0;
    for (const LogEntry& e : log.Entries()) errors += e.level == LogLevel::Error;
    // The opening failed twice, in the constructor and in the first Save, but only one error may
    // be logged.
    EXPECT_EQ(errors, 1) << "the failure to open is reported once";
  }
  PreferenceStore reopened(File());
  EXPECT_EQ(reopened.GetInt("Coins"), 9);
  EXPECT_EQ(reopened.GetString("name"), "Mia");
  EXPECT_FALSE(reopened.HasKey("Old"));
  EXPECT_EQ(reopened.GetInt("Later"), 3);
}

TEST_F(PreferenceStoreTest, ARowThatCannotBeReadIsSetAsideAndTheRestKept) {
  {
    PreferenceStore store(File());
    store.SetInt("Coins", 7);
    store.SetString("name", "Mia");
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  // With check constraints ignored, this connection can insert a row of a kind that the table's
  // checks would refuse.
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA ignore_check_constraints=1;"
                         "INSERT INTO prefs (key, kind, value) VALUES ('odd', 7, 'x');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  LogCapture log;
  {
    PreferenceStore store(File());
    EXPECT_TRUE(store.Persistent());
    EXPECT_EQ(store.GetInt("Coins"), 7);
    EXPECT_EQ(store.GetString("name"), "Mia");
    // The odd row counts as missing, while the rows around it load normally.
    EXPECT_FALSE(store.HasKey("odd"));
    EXPECT_TRUE(LoggedErrorContaining(log, "\"odd\" could not be read"));
  }
  EXPECT_TRUE(MovedAside(folder.path()).empty()) << "the file is not taken for broken";
  // Looks at the tables directly, because the store gives no access to rows it has set aside.
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  std::string kept;
  // Each row is appended to the string, so an extra row set aside would make the comparison fail.
  sqlite3_exec(
      db, "SELECT key || ':' || kind FROM prefs_set_aside",
      [](void* out, int, char** row, char**) {
        *static_cast<std::string*>(out) += row[0];
        // Any other value would make SQLite abort the query.
        return 0;
      },
      &kept, nullptr);
  sqlite3_close(db);
  // The key and its unknown kind are both preserved, so the row is kept and not just dropped.
  EXPECT_EQ(kept, "odd:7");
}

}  // namespace
}  // namespace hv
