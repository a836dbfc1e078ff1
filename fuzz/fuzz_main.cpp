// Runs a fuzz target without libFuzzer: every corpus file, then a fixed series of mutations of
// them (bit flips, byte changes, deletions, insertions, truncations, splices). The series is the
// same on every run, so a failure found here is found again.
//
//   fuzz_scene [--mutations N] CORPUS_DIR_OR_FILE...
//
// A target that crashes or lets an unexpected exception escape stops the run; the input it was
// given is written to "fuzz-crash-input" in the working directory.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

const std::string* g_current = nullptr;

void DumpCurrentInput() {
  if (g_current == nullptr) return;
  if (std::FILE* f = std::fopen("fuzz-crash-input", "wb")) {
    std::fwrite(g_current->data(), 1, g_current->size(), f);
    std::fclose(f);
    std::fputs("fuzz: the failing input is in fuzz-crash-input\n", stderr);
  }
}

void Run(const std::string& input) {
  g_current = &input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  g_current = nullptr;
}

// xorshift64*: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  // Uniform enough in [0, n); n > 0.
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

 private:
  uint64_t state_;
};

// Pieces that JSON readers trip over more often than random bytes do.
constexpr std::string_view kTokens[] = {
    "{",           "}",          "[",           "]",
    ",",           ":",          "\"",          "\\",
    "null",        "true",       "false",       "0",
    "-1",          "-0",         "1e39",        "-1e39",
    "1e-50",       "2147483648", "-2147483649", "9223372036854775808",
    "0.1",         "1.5",        "\"A\"",       "\"None\"",
    "\"Unknown\"", "\"editor\"", "\\u0000",     "\\ud800",
    "\xc3\xa9",    "\xff",       "\n",          "[[0, 0], [0, 0]]",
    "[]",          "{}",         "1e6",         "1e-4",
};

std::string Mutate(const std::vector<std::string>& corpus, Random& random) {
  constexpr size_t kMaxSize = 1 << 16;
  std::string s = corpus[random.Below(corpus.size())];
  const size_t steps = 1 + random.Below(4);
  for (size_t step = 0; step < steps; ++step) {
    const size_t at = s.empty() ? 0 : random.Below(s.size() + 1);
    switch (random.Below(8)) {
      case 0:  // flip one bit
        if (!s.empty()) s[random.Below(s.size())] ^= static_cast<char>(1u << random.Below(8));
        break;
      case 1:  // change one byte
        if (!s.empty()) s[random.Below(s.size())] = static_cast<char>(random.Below(256));
        break;
      case 2:  // delete a run of bytes
        if (at < s.size()) s.erase(at, 1 + random.Below(std::min<size_t>(32, s.size() - at)));
        break;
      case 3:  // insert a token
        s.insert(at, kTokens[random.Below(std::size(kTokens))]);
        break;
      case 4:  // truncate
        s.resize(at);
        break;
      case 5: {  // splice: this one's head, another one's tail
        const std::string& other = corpus[random.Below(corpus.size())];
        const size_t from = other.empty() ? 0 : random.Below(other.size());
        s = s.substr(0, at) + other.substr(from);
        break;
      }
      case 6: {  // repeat a run of bytes
        if (at < s.size()) {
          const std::string run = s.substr(at, 1 + random.Below(std::min<size_t>(64, s.size() - at)));
          s.insert(at, run);
        }
        break;
      }
      default: {  // replace a number by a token
        const size_t digit = s.find_first_of("0123456789", at);
        if (digit != std::string::npos) {
          const size_t end = s.find_first_not_of("0123456789.eE+-", digit);
          s.replace(digit, (end == std::string::npos ? s.size() : end) - digit,
                    kTokens[random.Below(std::size(kTokens))]);
        }
        break;
      }
    }
    if (s.size() > kMaxSize) s.resize(kMaxSize);
  }
  return s;
}

std::vector<std::filesystem::path> CorpusFiles(const std::vector<std::string>& args) {
  std::vector<std::filesystem::path> files;
  for (const std::string& a : args) {
    if (std::filesystem::is_directory(a)) {
      std::vector<std::filesystem::path> inDir;
      for (const auto& entry : std::filesystem::directory_iterator(a)) {
        if (entry.is_regular_file()) inDir.push_back(entry.path());
      }
      std::sort(inDir.begin(), inDir.end());
      files.insert(files.end(), inDir.begin(), inDir.end());
    } else {
      files.emplace_back(a);
    }
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate([] {
    DumpCurrentInput();
    std::fputs("fuzz: the target let an exception escape\n", stderr);
    std::abort();
  });
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(&DumpCurrentInput);

  size_t mutations = 10000;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--mutations" && i + 1 < argc) {
      mutations = static_cast<size_t>(std::strtoull(argv[++i], nullptr, 10));
    } else {
      paths.emplace_back(a);
    }
  }
  const std::vector<std::filesystem::path> files = CorpusFiles(paths);
  std::vector<std::string> corpus;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "fuzz: cannot read " << file.string() << "\n";
      return 2;
    }
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (corpus.empty()) {
    std::cerr << "usage: " << argv[0] << " [--mutations N] CORPUS_DIR_OR_FILE...\n";
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  for (const std::string& input : corpus) Run(input);
  Random random(0x9E3779B97F4A7C15ULL);
  for (size_t i = 0; i < mutations; ++i) Run(Mutate(corpus, random));
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "fuzz: " << corpus.size() << " corpus inputs and " << mutations << " mutations in " << seconds
            << " s, no failure\n";
  return 0;
}
