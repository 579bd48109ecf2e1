// The script engine's arithmetic loop with the per-statement event installed,
// as the script host runs it. Goal: 10 million iterations under 2 s on one core.

#include "script/engine/IfPasScript.h"
#include "script/engine/Libraries.h"

#include <benchmark/benchmark.h>

namespace {

const char* kLoop =
    "var i, n: Integer; d: Double;\n"
    "begin\n"
    "  n := 0; d := 0;\n"
    "  for i := 1 to 10000000 do\n"
    "  begin\n"
    "    n := n + i mod 7 * 3 - 1;\n"
    "    d := d + i * 0.5 / 3.0;\n"
    "  end;\n"
    "end.\n";

void BM_ArithmeticLoop10M(benchmark::State& state) {
  korvo::TIfPasScript engine;
  engine.SetMaxBlockDepth(1000);
  engine.OnUses = [](void*, korvo::TIfPasScript& e, const std::string&) -> std::uint16_t {
    korvo::RegisterStdLib(e, false);
    return 1;
  };
  // Stands for the host's callback: a check of a stop flag.
  volatile int stopRequest = -1;
  std::int64_t statements = 0;
  engine.OnRunLine = [&](void*, korvo::TIfPasScript&, int) -> std::uint16_t {
    ++statements;
    return stopRequest == 255 ? 255 : 0;
  };
  for (auto _ : state) {
    engine.SetText(kLoop);
    engine.RunScript();
    if (engine.GetErrorCode() != 0) state.SkipWithError("script failed");
    engine.Cleanup();
  }
  state.counters["statements"] = static_cast<double>(statements) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ArithmeticLoop10M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
