// A RecordDestination that writes a new SQLite database (Debian's libsqlite3) with one
// table of the exported records:
//
//   table      named as given; one column per exported field, named as ColumnNames gives
//              (data_text_writers.h), with the affinity NUMERIC for number fields (as
//              defined, whatever the layout shows) and TEXT for the others; an empty value is
//              NULL; the rows in export order
//   indexes    "<table>_<column>" on each column whose field is indexed in the database
//   <table>_fts  an FTS5 table over the columns of text fields (external content: the table
//   itself,
//              by rowid), filled once all rows are in
//
// The whole database is written in one transaction. A file of that name is replaced; a
// run that fails removes what it wrote, and error() says why; so does one that began and
// never finished (the object ends before Finish).
#pragma once
#include <set>
#include <string>

#include "database/field_definitions.h"
#include "output/data_text_writers.h"
#include "output/record_destination.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cv {

class SqliteExport final : public RecordDestination {
 public:
  // `indexed`: the fields (of the open file) whose columns get an index.
  SqliteExport(std::string path, std::string table, std::set<FieldKey> indexed,
               DataTextOptions options);
  ~SqliteExport() override;
  SqliteExport(const SqliteExport&) = delete;
  SqliteExport& operator=(const SqliteExport&) = delete;

  bool Begin(const ExportTable& table) override;
  bool Record(const std::vector<FieldText>& values) override;
  bool Finish(bool completed, uint32_t written) override;
  const std::string& error() const { return error_; }

 private:
  bool Exec(const std::string& sql);
  bool Fail();  // keeps the message, closes and removes the file; false
  void Close();

  std::string path_, table_;
  std::set<FieldKey> indexed_;
  DataTextOptions options_;
  ExportTable exported_;
  std::vector<ExportField> fields_;
  std::vector<FieldType> types_;  // as defined
  std::vector<std::string> columns_;
  std::vector<std::string> texts_;  // the values bound to the insert, until it has run
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::string error_;
};

// `name` as an SQL identifier: in double quotes, each double quote doubled.
std::string QuotedIdentifier(std::string_view name);

}  // namespace cv
