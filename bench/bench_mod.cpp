// `kessik-db mod make` against `kessik-db diff` over the same two trees: a
// Foot Prints section of 100,000 records, and the same with one record in a
// hundred changed. Each runs alternately, after a sync, under GNU time for
// its peak resident memory; the medians and their ratio (goal: <= 1.5x).
//
//   bench_mod KESSIK_DB_EXE [--runs N] [--records N]     (BENCH_DIR chooses the disk)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/database.h"
#include "editors/engine/sheet.h"
#include "editors/schemas/registry.h"
#include "editors/schemas/sample.h"

namespace fs = std::filesystem;
using namespace kessik;

namespace {

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

struct Run {
  double seconds = 0;
  long peakKb = 0;
};

// A shell command under GNU time; the time it took and its peak memory.
Run run(const std::string& command, const fs::path& scratch) {
  const fs::path report = scratch / "time.out";
  std::system("sync");
  const auto t0 = std::chrono::steady_clock::now();
  const int status = std::system(("/usr/bin/time -f %M -o '" + report.string() + "' " + command).c_str());
  Run r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // The figure is the report's last line (a line before it tells a non-zero
  // exit, which diff gives for trees that differ).
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) r.peakKb = std::atol(line.c_str());
  if (status == -1) {
    std::fprintf(stderr, "cannot run: %s\n", command.c_str());
    std::exit(1);
  }
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_mod KESSIK_DB_EXE [--runs N] [--records N]\n");
    return 2;
  }
  const std::string tool = fs::absolute(argv[1]).string();
  int runs = 3, records = 100000;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--runs") runs = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--records") records = std::atoi(argv[i + 1]);
  }
  const char* base = std::getenv("BENCH_DIR");
  const fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / "kessik-bench-mod";
  fs::remove_all(dir);
  const Schema& schema = findSection("prints.db", 2)->schema;
  const fs::path a = dir / "a" / "prints" / "2", b = dir / "b" / "prints" / "2";
  fs::create_directories(a);
  fs::create_directories(b);
  for (int k = 1; k <= records; ++k) {
    const std::string bytes = sampleRecord(schema, k).bytes;
    writeFile(a / recordFileName(k), bytes);
    if (k % 100 != 0) {
      writeFile(b / recordFileName(k), bytes);
      continue;
    }
    // The same record (its mask) with the values of another.
    TZapisBaziZm record;
    record.Parse(bytes, static_cast<std::int64_t>(bytes.size()));
    writeFile(b / recordFileName(k), sampleRecord(schema, k + 1, maskOf(record)).bytes);
  }
  std::fprintf(stderr, "two trees of %d records, %d changed\n", records, records / 100);
  const std::string roots = " '" + (dir / "a").string() + "' '" + (dir / "b").string() + "'";
  std::vector<double> diff, make;
  long diffKb = 0, makeKb = 0;
  for (int i = 0; i < runs; ++i) {
    Run d = run("'" + tool + "' diff" + roots + " > /dev/null", dir);
    Run m = run("'" + tool + "' mod make" + roots + " -o '" + (dir / "bench.kmod").string() + "' --name bench > /dev/null",
                dir);
    diff.push_back(d.seconds);
    make.push_back(m.seconds);
    diffKb = std::max(diffKb, d.peakKb);
    makeKb = std::max(makeKb, m.peakKb);
  }
  const double md = median(diff), mm = median(make);
  std::printf("diff      %.2f s, peak %ld KB\n", md, diffKb);
  std::printf("mod make  %.2f s, peak %ld KB, mod %ju bytes\n", mm, makeKb,
              static_cast<std::uintmax_t>(fs::file_size(dir / "bench.kmod")));
  std::printf("mod make / diff: %.2fx (goal <= 1.5x)\n", mm / md);
  fs::remove_all(dir);
  return 0;
}
