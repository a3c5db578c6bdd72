/*
 * Builds a database file from the exported records inside one transaction. Begin creates the table
 * and prepares a single insert, Record runs that insert again for each record, and Finish adds the
 * indexes and the full-text table before it commits. Errors after the run has begun go through
 * Fail, which closes the handles and deletes the file. A null db_ then tells Finish and the
 * destructor that nothing is left to do.
 */
#include "output/sqlite_export.h"

#include <sqlite3.h>

#include <cstdio>
#include <utility>

namespace cv {

std::string QuotedIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

SqliteExport::SqliteExport(std::string path, std::string table, std::set<FieldKey> indexed,
                           DataTextOptions options)
    : path_(std::move(path)),
      table_(std::move(table)),
      indexed_(std::move(indexed)),
      options_(options) {}

// A run that never finished (a report of the store ended it) leaves no file either.
SqliteExport::~SqliteExport() {
  // Finish and Fail both leave db_ null through Close, so a completed file is not deleted here.
  if (!db_) return;
  Close();
  std::remove(path_.c_str());
}

void SqliteExport::Close() {
  // The statement goes first: sqlite3_close refuses to close a connection that still has prepared
  // statements.
  if (insert_) sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqliteExport::Fail() {
  // The message belongs to the connection, so it is copied before Close. One already set by Exec
  // is kept.
  if (error_.empty()) error_ = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
  Close();
  std::remove(path_.c_str());
  return false;
}

bool SqliteExport::Exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error_ = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

bool SqliteExport::Begin(const ExportTable& table) {
  exported_ = table;
  fields_ = table.fields;
  texts_.assign(fields_.size(), std::string());
  for (size_t i = 0; i < fields_.size(); ++i)
    types_.push_back(i < table.types.size() ? table.types[i] : fields_[i].type);
  columns_ = ColumnNames(table);
  std::remove(path_.c_str());  // a new database, not tables added to an old one
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK)
    return Fail();
  // The file is new and is removed when the run fails: no journal is needed.
  std::string create = "CREATE TABLE " + QuotedIdentifier(table_) + " (";
  std::string insert = "INSERT INTO " + QuotedIdentifier(table_) + " VALUES (";
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) {
      create += ", ";
      insert += ", ";
    }
    create += QuotedIdentifier(columns_[i]) + (IsNumberColumn(table, i) ? " NUMERIC" : " TEXT");
    insert += '?';
  }
  create += ")";
  insert += ")";
  if (!Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN") || !Exec(create))
    return Fail();
  if (sqlite3_prepare_v2(db_, insert.c_str(), -1, &insert_, nullptr) != SQLITE_OK)
    return Fail();
  return true;
}

bool SqliteExport::Record(const std::vector<FieldText>& values) {
  for (size_t i = 0; i < fields_.size(); ++i) {
    std::string& text = texts_[i];
    text.clear();
    AppendColumnText(text, exported_, i, values[i], options_);
    const int column = static_cast<int>(i) + 1;
    // Number columns are bound as text too; their NUMERIC affinity makes SQLite store "42" as the
    // integer 42. SQLITE_STATIC means SQLite takes no copy, so the strings in texts_ must stay
    // untouched until the step below.
    if (text.empty())
      sqlite3_bind_null(insert_, column);
    else
      sqlite3_bind_text(insert_, column, text.data(), static_cast<int>(text.size()),
                        SQLITE_STATIC);
  }
  const int rc = sqlite3_step(insert_);
  // The reset readies the statement for the next record and is needed after a failed step as well,
  // hence the result saved in rc.
  sqlite3_reset(insert_);
  if (rc != SQLITE_DONE) return Fail();
  return true;
}

bool SqliteExport::Finish(bool completed, uint32_t) {
  if (!db_) return false;
  const std::string table = QuotedIdentifier(table_);
  std::string ftsColumns;
  // A run that stopped early skips the indexes and the full-text table, but its rows are still
  // committed.
  for (size_t i = 0; completed && i < fields_.size(); ++i) {
    const std::string column = QuotedIdentifier(columns_[i]);
    if (!fields_[i].isLookup() && indexed_.contains(fields_[i].field) &&
        !Exec("CREATE INDEX " + QuotedIdentifier(table_ + "_" + columns_[i]) + " ON " + table +
              " (" + column + ")"))
      return Fail();
    if (IsTextResult(types_[i])) ftsColumns += (ftsColumns.empty() ? "" : ", ") + column;
  }
  if (completed && !ftsColumns.empty()) {
    // An external-content table is not filled by its creation: the 'rebuild' command reads the
    // rows already in the main table, so it has to follow the inserts.
    const std::string fts = QuotedIdentifier(table_ + "_fts");
    if (!Exec("CREATE VIRTUAL TABLE " + fts + " USING fts5(" + ftsColumns + ", content=" +
              table + ", content_rowid=rowid, tokenize='unicode61 remove_diacritics 0')") ||
        !Exec("INSERT INTO " + fts + " (" + fts + ") VALUES ('rebuild')"))
      return Fail();
  }
  if (!Exec("COMMIT")) return Fail();
  Close();
  return true;
}

}  // namespace cv
