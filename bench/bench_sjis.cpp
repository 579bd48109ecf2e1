// The code page 932 conversion both ways, on 4 MB of mixed Japanese and ASCII
// texts as drawings and DXF files hold them: as one text, and as the short
// texts a reader converts one at a time, through one converter for all of
// them and through the functions that take one a call. Goal: no slower than
// the conversion it replaced.

#include "platform/Sjis.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace korvo {
namespace {

// Short texts of drawings: notes, dimension texts, layer names, with
// full-width and half-width kana, the NEC extensions, "～" and "￥".
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    const char* const words[] = {"図面", "寸法 ", "R12.5", "A-", "ｱｲｳﾞ", "①", "～", "￥", "φ30H7 ", "部品番号",
                                 "LAYER_", "ＣＡＤ", "公差±0.05", " x ", "ﾈｼﾞ M8", "表面粗さ"};
    std::vector<std::string> out;
    std::size_t bytes = 0;
    unsigned seed = 54;
    while (bytes < (4u << 20)) {
      std::string utf8;
      const int count = 2 + int((seed = seed * 1103515245 + 12345) >> 16) % 6;
      for (int k = 0; k < count; ++k) utf8 += words[((seed = seed * 1103515245 + 12345) >> 16) % std::size(words)];
      out.push_back(U8ToSjis(utf8));
      bytes += out.back().size();
    }
    return out;
  }();
  return texts;
}

std::size_t Bytes(const std::vector<std::string>& texts) {
  std::size_t n = 0;
  for (const std::string& t : texts) n += t.size();
  return n;
}

void BM_FromSjisWhole(benchmark::State& state) {
  std::string whole;
  for (const std::string& t : Texts()) whole += t;
  for (auto _ : state) benchmark::DoNotOptimize(FromSjis(whole));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(whole.size()));
}
BENCHMARK(BM_FromSjisWhole)->Unit(benchmark::kMillisecond);

void BM_ToSjisWhole(benchmark::State& state) {
  std::string whole;
  for (const std::string& t : Texts()) whole += t;
  const QString text = FromSjis(whole);
  for (auto _ : state) benchmark::DoNotOptimize(ToSjis(text));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(whole.size()));
}
BENCHMARK(BM_ToSjisWhole)->Unit(benchmark::kMillisecond);

void BM_FromSjisTextsOneConverter(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  for (auto _ : state) {
    SjisConverter sjis;
    for (const std::string& t : texts) benchmark::DoNotOptimize(sjis.FromSjis(t));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Bytes(texts)));
  state.counters["texts"] = double(texts.size());
}
BENCHMARK(BM_FromSjisTextsOneConverter)->Unit(benchmark::kMillisecond);

void BM_ToSjisTextsOneConverter(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  std::vector<QString> strings;
  for (const std::string& t : texts) strings.push_back(FromSjis(t));
  for (auto _ : state) {
    SjisConverter sjis;
    for (const QString& s : strings) benchmark::DoNotOptimize(sjis.ToSjis(s));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Bytes(texts)));
}
BENCHMARK(BM_ToSjisTextsOneConverter)->Unit(benchmark::kMillisecond);

void BM_FromSjisTextsEachCall(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  for (auto _ : state)
    for (const std::string& t : texts) benchmark::DoNotOptimize(FromSjis(t));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Bytes(texts)));
}
BENCHMARK(BM_FromSjisTextsEachCall)->Unit(benchmark::kMillisecond);

void BM_ToSjisTextsEachCall(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  std::vector<QString> strings;
  for (const std::string& t : texts) strings.push_back(FromSjis(t));
  for (auto _ : state)
    for (const QString& s : strings) benchmark::DoNotOptimize(ToSjis(s));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Bytes(texts)));
}
BENCHMARK(BM_ToSjisTextsEachCall)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo
