// The word filter: building it from a list the size of a large deployment
// list, and cleaning names of the ten characters the name input allows.
// Goals: building under 5 ms, cleaning under 2 µs a name.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/manager/SWordFilter.hpp"
#include "platform/core/Utf16.hpp"

namespace {

// A fixed linear congruential sequence, so every run measures the same list.
class Sequence {
public:
    uint32_t next(uint32_t bound) {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % bound;
    }

private:
    uint32_t state_ = 20240601u;
};

// Common CJK characters, dense enough that words share prefixes and names
// contain listed words, as real ones do.
std::u16string word(Sequence& seq, size_t length) {
    std::u16string w;
    for (size_t i = 0; i < length; ++i) w += static_cast<char16_t>(0x4E00 + seq.next(600));
    return w;
}

std::vector<std::string> wordList(size_t count) {
    Sequence seq;
    std::vector<std::string> words;
    words.reserve(count);
    for (size_t i = 0; i < count; ++i) words.push_back(platform::toUtf8(word(seq, 2 + seq.next(4))));
    return words;
}

std::vector<std::string> names(size_t count) {
    Sequence seq;
    for (int i = 0; i < 7; ++i) seq.next(2);  // a different stretch from the list's
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i) out.push_back(platform::toUtf8(word(seq, 10)));
    return out;
}

const std::vector<std::string>& list5000() {
    static const std::vector<std::string> words = wordList(5000);
    return words;
}

void BM_BuildFilter(benchmark::State& state) {
    const auto& words = list5000();
    for (auto _ : state) {
        manager::SWordFilter filter;
        filter.regWords(words);
        benchmark::DoNotOptimize(filter);
    }
}
BENCHMARK(BM_BuildFilter)->Unit(benchmark::kMillisecond);

void BM_CleanName(benchmark::State& state) {
    manager::SWordFilter filter;
    filter.regWords(list5000());
    const auto samples = names(256);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.searchAndReplace(samples[i++ % samples.size()]));
    }
}
BENCHMARK(BM_CleanName)->Unit(benchmark::kNanosecond);

// The same without the UTF-8 conversions, to show what the trie itself costs.
void BM_CleanNameUtf16(benchmark::State& state) {
    manager::SWordFilter filter;
    filter.regWords(list5000());
    std::vector<std::u16string> samples;
    for (const auto& name : names(256)) samples.push_back(platform::toUtf16(name));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.searchAndReplace(std::u16string_view(samples[i++ % samples.size()])));
    }
}
BENCHMARK(BM_CleanNameUtf16)->Unit(benchmark::kNanosecond);

}  // namespace
