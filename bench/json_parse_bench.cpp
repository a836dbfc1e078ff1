// Cost of reading the largest data file, data/MAP_STRESS.json, into a document tree.
//
// - BM_JsonParse_Ours: util/json.h's Parse, which builds the tree the loaders read (decoded
//   strings, the source text of every number, each value's line, column and JSON pointer).
// - BM_JsonParse_NlohmannDom: nlohmann::json::parse into its own DOM, which keeps none of that
//   (numbers as binary values, no positions): what the library costs by itself.
// - BM_JsonParse_NlohmannSaxNoop: nlohmann's SAX parse with a handler that keeps nothing, the
//   least that any tree built through it can cost.
// - BM_JsonParse_NlohmannSaxTree: the SAX parse with a handler that builds the same tree as
//   ours. nlohmann's SAX events carry neither positions nor the text of integers, so the handler
//   follows the source with a scanner of its own to find where each value starts and what its
//   number text is.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "util/json.h"

namespace {

const std::string& StressScene() {
  static const std::string text = [] {
    std::ifstream in(QM_BENCH_DATA_DIR "/MAP_STRESS.json", std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " QM_BENCH_DATA_DIR "/MAP_STRESS.json");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return text;
}

void SetCounters(benchmark::State& state) {
  const auto bytes = static_cast<int64_t>(StressScene().size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_JsonParse_Ours(benchmark::State& state) {
  const std::string& text = StressScene();
  for (auto _ : state) {
    qm::json::Value root = qm::json::Parse(text);
    benchmark::DoNotOptimize(root);
  }
  SetCounters(state);
}
BENCHMARK(BM_JsonParse_Ours);

void BM_JsonParse_NlohmannDom(benchmark::State& state) {
  const std::string& text = StressScene();
  for (auto _ : state) {
    nlohmann::json root = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(root);
  }
  SetCounters(state);
}
BENCHMARK(BM_JsonParse_NlohmannDom);

using Json = nlohmann::json;

struct NoopSax : nlohmann::json_sax<Json> {
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

void BM_JsonParse_NlohmannSaxNoop(benchmark::State& state) {
  const std::string& text = StressScene();
  for (auto _ : state) {
    NoopSax sax;
    benchmark::DoNotOptimize(Json::sax_parse(text, &sax));
  }
  SetCounters(state);
}
BENCHMARK(BM_JsonParse_NlohmannSaxNoop);

// The same shape as qm::json::Value, whose members only its own parser may set.
struct Node {
  qm::json::Kind kind = qm::json::Kind::Null;
  bool boolean = false;
  int line = 0;
  int column = 0;
  uint32_t path = 0;
  std::variant<std::monostate, std::string, std::vector<Node>, std::vector<std::pair<std::string, Node>>> data;
};

class TreeSax : public nlohmann::json_sax<Json> {
 public:
  explicit TreeSax(std::string_view text) : text_(text) { entries_.push_back({0, 0}); }

  bool null() override { return Scalar(qm::json::Kind::Null); }
  bool boolean(bool value) override {
    Node& n = Next();
    n.kind = qm::json::Kind::Bool;
    n.boolean = value;
    pos_ += value ? 4 : 5;
    return true;
  }
  bool number_integer(number_integer_t) override { return Number(); }
  bool number_unsigned(number_unsigned_t) override { return Number(); }
  bool number_float(number_float_t, const string_t&) override { return Number(); }
  bool string(string_t& value) override {
    Node& n = Next();
    n.kind = qm::json::Kind::String;
    SkipString();
    n.data = std::move(value);
    return true;
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override {
    Node& n = Next();
    n.kind = qm::json::Kind::Object;
    n.data.emplace<std::vector<std::pair<std::string, Node>>>();
    ++pos_;
    return Open(n);
  }
  bool key(string_t& key) override {
    SkipSeparators();
    SkipString();
    auto& members = std::get<std::vector<std::pair<std::string, Node>>>(open_.back()->data);
    for (std::size_t i = 0; i < members.size() && i < 16; ++i) {
      if (members[i].first == key) return false;  // a duplicate key
    }
    for (char c : key) segments_ += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    members.emplace_back(std::move(key), Node());
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override {
    Node& n = Next();
    n.kind = qm::json::Kind::Array;
    n.data.emplace<std::vector<Node>>();
    ++pos_;
    return Open(n);
  }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  Node root;

 private:
  bool Scalar(qm::json::Kind kind) {
    Next().kind = kind;
    pos_ += 4;
    return true;
  }
  bool Number() {
    Node& n = Next();
    n.kind = qm::json::Kind::Number;
    const std::size_t begin = pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) break;
      ++pos_;
    }
    n.data = std::string(text_.substr(begin, pos_ - begin));
    return true;
  }
  bool Open(Node& n) {
    if (open_.size() >= 64) return false;  // nesting deeper than 64 levels
    open_.push_back(&n);
    return true;
  }
  bool Close() {
    SkipSeparators();
    ++pos_;
    open_.pop_back();
    return true;
  }

  // The node of the value that starts next in the source, with its position and pointer.
  Node& Next() {
    SkipSeparators();
    Node* n = &root;
    if (!open_.empty()) {
      Node& parent = *open_.back();
      if (parent.kind == qm::json::Kind::Array) {
        auto& items = std::get<std::vector<Node>>(parent.data);
        segments_ += std::to_string(items.size());
        n = &items.emplace_back();
      } else {
        n = &std::get<std::vector<std::pair<std::string, Node>>>(parent.data).back().second;
      }
      entries_.push_back({parent.path, segments_.size()});
      n->path = static_cast<uint32_t>(entries_.size() - 1);
    }
    n->line = static_cast<int>(line_);
    n->column = static_cast<int>(pos_ - lineStart_ - extraBytes_ + 1);
    return *n;
  }

  void SkipSeparators() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        lineStart_ = pos_ + 1;
        extraBytes_ = 0;
      } else if (c != ' ' && c != '\t' && c != '\r' && c != ',' && c != ':') {
        break;
      }
      ++pos_;
    }
  }

  void SkipString() {
    ++pos_;
    while (text_[pos_] != '"') {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '\\') ++pos_;
      if ((c & 0xC0U) == 0x80U) ++extraBytes_;
      ++pos_;
    }
    ++pos_;
  }

  struct Entry {
    uint32_t parent;
    std::size_t end;
  };
  std::string_view text_;
  std::vector<Node*> open_;
  std::vector<Entry> entries_;
  std::string segments_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t lineStart_ = 0;
  std::size_t extraBytes_ = 0;
};

// Whether the SAX-built tree holds what ours holds: kinds, texts, keys, positions.
bool SameTree(const qm::json::Value& ours, const Node& theirs) {
  if (ours.kind() != theirs.kind || ours.line() != theirs.line || ours.column() != theirs.column) {
    return false;
  }
  switch (ours.kind()) {
    case qm::json::Kind::Bool: return ours.boolean() == theirs.boolean;
    case qm::json::Kind::Number:
    case qm::json::Kind::String: return ours.text() == std::get<std::string>(theirs.data);
    case qm::json::Kind::Array: {
      const auto& items = std::get<std::vector<Node>>(theirs.data);
      if (items.size() != ours.items().size()) return false;
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (!SameTree(ours.items()[i], items[i])) return false;
      }
      return true;
    }
    case qm::json::Kind::Object: {
      const auto& members = std::get<std::vector<std::pair<std::string, Node>>>(theirs.data);
      if (members.size() != ours.members().size()) return false;
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (ours.members()[i].first != members[i].first || !SameTree(ours.members()[i].second, members[i].second)) {
          return false;
        }
      }
      return true;
    }
    case qm::json::Kind::Null: return true;
  }
  return false;
}

void BM_JsonParse_NlohmannSaxTree(benchmark::State& state) {
  const std::string& text = StressScene();
  {
    TreeSax sax(text);
    if (!Json::sax_parse(text, &sax) || !SameTree(qm::json::Parse(text), sax.root)) {
      state.SkipWithError("the SAX tree differs from ours");
      return;
    }
  }
  for (auto _ : state) {
    TreeSax sax(text);
    if (!Json::sax_parse(text, &sax)) state.SkipWithError("the SAX tree parse failed");
    benchmark::DoNotOptimize(sax.root);
  }
  SetCounters(state);
}
BENCHMARK(BM_JsonParse_NlohmannSaxTree);

}  // namespace

BENCHMARK_MAIN();
