// Calculations and summaries over the generated workload (gen.py, 100,000 records of 10
// fields by default; the RECORDS setting changes the count), against SQLite in the same run:
//   TotalAmount       the Total of the amount field over every record, as a summary item
//                     on the Browse screen computes it (the cache dropped before each run);
//                     SQLite: SELECT SUM(amount) FROM t
//   CalculateRecord   the ten calculation fields of one record computed and stored, the
//                     record's qty changed before each run so that every result is written
//   FieldChanged      the same through the dependents of qty, as typing into it does
//
// The ten calculation fields and the summary field are added to the workload's file once,
// outside the timed part. The files and the settings are those of workload.h.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "database/formula_dependents.h"
#include "database/record_calculation.h"
#include "database/summary_cache.h"
#include "database/summary_values.h"
#include "definition/formula_compiler.h"
#include "workload.h"

namespace {

using bench::Fail;

struct Calculation {
  const char* name;
  cv::FieldType type;
  const char* formula;
  std::optional<int> rounding;
};

// Ten formulas over amount, qty and date, some over each other.
const std::vector<Calculation> kCalculations = {
    {"c1", cv::FieldType::CalcNumber, "amount * qty", std::nullopt},
    {"c2", cv::FieldType::CalcNumber, "c1 / 3", 2},
    {"c3", cv::FieldType::CalcNumber, "c1 + c2", std::nullopt},
    {"c4", cv::FieldType::CalcDate, "date + 30", std::nullopt},
    {"c5", cv::FieldType::CalcNumber, "c4 - date", std::nullopt},
    {"c6", cv::FieldType::CalcNumber, "amount ^ 2", std::nullopt},
    {"c7", cv::FieldType::CalcNumber, "(amount + qty) * 2", std::nullopt},
    {"c8", cv::FieldType::CalcNumber, "c3 - c6", 4},
    {"c9", cv::FieldType::CalcNumber, "c7 / qty", std::nullopt},
    {"c10", cv::FieldType::CalcNumber, "1 + 1", std::nullopt},
};

struct Calculated {
  cv::FieldKey total;  // the summary field: Total of amount
  cv::FieldKey qty;
  cv::RecordKey record;  // the record recalculated
};

void AddCalculation(cv::Store& s, const Calculation& c) {
  auto lookup = [&s](std::string_view name, cv::FormulaField& out, std::string&) {
    cv::FieldDefinition def;
    if (!cv::FindFieldByName(s, 1, name, out.key) ||
        !cv::ReadFieldDefinition(s, 1, out.key, def))
      return false;
    out.type = def.type;
    return true;
  };
  std::string code;
  cv::FormulaProblem problem;
  if (!cv::CompileFormula(c.formula, c.rounding, lookup, code, problem))
    Fail(std::string(c.formula) + ": " + problem.reason);
  const cv::FieldKey key = cv::AddField(s, 1, c.name, c.type);
  cv::PutFieldProperty(s, 1, key, cv::kFieldFormulaKey, c.formula);
  cv::PutFieldProperty(s, 1, key, cv::kFieldCompiledKey, code);
}

bench::Workload& W() {
  static bench::Workload w({"amount", "qty"}, "");
  return w;
}

Calculated& C() {
  static Calculated c = [] {
    cv::Store& s = *W().store;
    Calculated out;
    for (const Calculation& calc : kCalculations) AddCalculation(s, calc);
    out.total = cv::AddField(s, 1, "total", cv::FieldType::Summary);
    cv::PutFieldProperty(s, 1, out.total, cv::kFieldFormulaKey,
                         cv::EncodeSummaryDefinition({cv::SummaryKind::Total, W().fields[0]}));
    cv::RebuildFormulaDependents(s, 1);
    cv::RebuildSummaryDependents(s, 1);
    out.qty = W().fields[1];
    const int records = s.OpenSubtree(1, cv::KeyByte(5));
    if (!s.StoreNextKey(records, out.record)) Fail("no record");
    s.CloseSlot(records);
    s.FlushStore();
    return out;
  }();
  return c;
}

class NeverStop final : public cv::SummaryWalkWatch {
 public:
  void WalkStarts() override {}
  bool StopRequested() override { return false; }
};

void BM_TotalAmount_Corvanta(benchmark::State& state) {
  cv::Store& s = *W().store;
  cv::AllRecords all;
  NeverStop watch;
  std::string total;
  for (auto _ : state) {
    cv::DropSummaryCache(s, 1);
    const cv::SummaryResult r =
        cv::SummaryValue(s, 1, C().total, cv::SummaryGroup{cv::GrandSummaryGroup(), all},
                         cv::SummaryCaller::RecordScreens, watch);
    if (!r.computed) Fail("the total was not computed");
    total = r.text;
  }
  state.SetLabel(total);
}

void BM_TotalAmount_Sqlite(benchmark::State& state) {
  sqlite3_stmt* st = W().sql.Prepare("SELECT SUM(amount) FROM t");
  double total = 0;
  for (auto _ : state) {
    if (sqlite3_step(st) != SQLITE_ROW) Fail("sqlite: no sum");
    total = sqlite3_column_double(st, 0);
    sqlite3_reset(st);
  }
  state.SetLabel(std::to_string(total));
  sqlite3_finalize(st);
}

// Before each run the record's qty flips between two values, so that every result changes.
template <typename Recalculate>
void Recalculate10(benchmark::State& state, const Recalculate& recalculate) {
  cv::Store& s = *W().store;
  const cv::CalculationSite site{s, 1};
  int flip = 0;
  for (auto _ : state) {
    cv::PutFieldValue(s, 1, C().record, C().qty, (flip++ & 1) ? "3" : "4");
    recalculate(site);
  }
}

void BM_CalculateRecord(benchmark::State& state) {
  const std::vector<cv::CalculationField> fields = cv::ReadCalculationFields(*W().store, 1);
  if (fields.size() != kCalculations.size()) Fail("not ten calculations");
  Recalculate10(state, [&](const cv::CalculationSite& site) {
    cv::CalculateRecord(site, C().record, fields);
  });
}

void BM_CalculateRecordReadingFields(benchmark::State& state) {
  Recalculate10(
      state, [&](const cv::CalculationSite& site) { cv::CalculateRecord(site, C().record); });
}

void BM_FieldChanged(benchmark::State& state) {
  Recalculate10(state, [&](const cv::CalculationSite& site) {
    cv::FieldChanged(site, C().record, C().qty);
  });
}

BENCHMARK(BM_TotalAmount_Corvanta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalAmount_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateRecordReadingFields)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, [] { C(); });  // the files ready before any timing
}
