// Tests of the one-line JSON writer: layout, escapes, numbers that read back exactly, and misuse.

#include "util/json_write.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "util/json.h"
#include "util/json_read.h"

namespace qm::json {
namespace {

TEST(JsonLineWriter, WritesOneCompactLine) {
  LineWriter w;
  // The calls chain on one writer, which places the commas and colons itself. Inside an object a
  // Key comes before each value, and a nested array or object counts as that value.
  w.BeginObject().Key("event").String("dayEnd").Key("day").Int(1).Key("shops").BeginArray();
  w.BeginObject().Key("id").Int(1).EndObject();
  w.BeginObject().Key("id").Int(2).Key("open").Bool(false).Key("owner").Null().EndObject();
  // Empty containers must leave no stray comma behind, and the member after one still needs a
  // comma before its key.
  w.EndArray().Key("empty").BeginObject().EndObject().Key("none").BeginArray().EndArray();
  w.Key("grid").BeginArray().BeginArray().Int(1).Int(2).EndArray().BeginArray().EndArray();
  w.EndArray().EndObject();
  EXPECT_EQ(w.str(), R"({"event":"dayEnd","day":1,"shops":[{"id":1},{"id":2,"open":false,"owner":null}],)"
                     R"("empty":{},"none":[],"grid":[[1,2],[]]})");
}

TEST(JsonLineWriter, ClearStartsANewLine) {
  LineWriter w;
  w.BeginObject().Key("a").Int(1).EndObject();
  // Clear drops the text and also the state: without it, a second BeginObject after a finished
  // top-level value is a logic error.
  w.Clear();
  w.BeginObject().Key("b").Int(2).EndObject();
  EXPECT_EQ(w.str(), R"({"b":2})");
}

TEST(JsonLineWriter, EscapesStrings) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\maps", R"("C:\\maps")"},
      {"a\nb\tc\rd", R"("a\u000ab\u0009c\u000dd")"},
      {"\x01\x1f\x7f"sv, "\"\\u0001\\u001f\x7f\""},
      {"nul\0byte"sv, R"("nul\u0000byte")"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"/slash", R"("/slash")"},
      {"bad\xFF\xC3", "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\""},  // invalid UTF-8 becomes U+FFFD
  };
  for (const Case& c : cases) {
    LineWriter w;
    w.String(c.in);
    EXPECT_EQ(w.str(), c.out) << c.in;
    // The same text as a key must be escaped just as it is as a value. It needs a new writer
    // because the first already holds a complete top-level value.
    LineWriter k;
    k.BeginObject().Key(c.in).Int(0).EndObject();
    EXPECT_EQ(k.str(), "{" + std::string(c.out) + ":0}") << c.in;
  }
}

TEST(JsonLineWriter, EveryByteStringReadsBack) {
  std::string all;
  // Covers ASCII from 1 to 0x7F; the line below adds characters of two, three and four bytes.
  // Parse rejects raw control characters in strings, so the round trip fails if one is left
  // unescaped.
  for (int c = 1; c < 0x80; ++c) all += static_cast<char>(c);
  all += "\xC3\xA9\xE2\x80\xA8\xF4\x8F\xBF\xBF";
  LineWriter w;
  w.BeginArray().String(all).EndArray();
  EXPECT_EQ(Parse(w.str()).items()[0].text(), all);
}

TEST(JsonLineWriter, Numbers) {
  struct Case {
    std::function<void(LineWriter&)> write;
    std::string_view out;
  };
  // Floats are written with up to nine significant digits and without trailing zeros: 0.1f gives
  // 0.100000001, but 1.5f stays 1.5. JSON has no infinity or NaN, so these become null.
  const Case cases[] = {
      {[](LineWriter& w) { w.Int(INT64_MIN); }, "-9223372036854775808"},
      {[](LineWriter& w) { w.Int(INT64_MAX); }, "9223372036854775807"},
      {[](LineWriter& w) { w.Int(0); }, "0"},
      {[](LineWriter& w) { w.Float(0.1f); }, "0.100000001"},
      {[](LineWriter& w) { w.Float(1.5f); }, "1.5"},
      {[](LineWriter& w) { w.Float(-0.0f); }, "-0"},
      {[](LineWriter& w) { w.Float(1e10f); }, "1e+10"},
      {[](LineWriter& w) { w.Float(FLT_MAX); }, "3.40282347e+38"},
      {[](LineWriter& w) { w.Float(std::numeric_limits<float>::infinity()); }, "null"},
      {[](LineWriter& w) { w.Float(-std::numeric_limits<float>::infinity()); }, "null"},
      {[](LineWriter& w) { w.Float(std::numeric_limits<float>::quiet_NaN()); }, "null"},
  };
  for (const Case& c : cases) {
    LineWriter w;
    c.write(w);
    EXPECT_EQ(w.str(), c.out);
  }
}

TEST(JsonLineWriter, FloatsReadBackToTheSameFloat) {
  // Values that expose lost digits or range: the neighbour of 1, the smallest subnormal and normal
  // floats, and the largest magnitude. 16777217 is 2^24 + 1, which a float can't hold, so the
  // literal is already rounded to 16777216 before it is written.
  const float values[] = {
      0.1f,     1.0f / 3.0f, std::nextafter(1.0f, 2.0f), 16777217.0f, std::numeric_limits<float>::denorm_min(), FLT_MIN,
      -FLT_MAX, 123456.789f};
  for (const float f : values) {
    LineWriter w;
    w.BeginObject().Key("f").Float(f).EndObject();
    const Document doc = Document::FromText("out", w.str());
    // Compares exactly, without the tolerance of EXPECT_FLOAT_EQ, since nine significant digits
    // are enough to identify a float.
    EXPECT_EQ(ReadFloat(doc, *doc.root().find("f")), f) << w.str();
  }
}

TEST(JsonLineWriter, MisuseIsALogicError) {
  // The rules being broken: a value in an object needs a key, a key needs a value before the next
  // key or the end, keys belong only in objects, an End call must match the innermost open
  // container, and a writer holds one top-level value.
  const std::function<void(LineWriter&)> misuses[] = {
      [](LineWriter& w) { w.BeginObject().Int(1); },
      [](LineWriter& w) { w.BeginObject().Key("a").Key("b"); },
      [](LineWriter& w) { w.BeginObject().Key("a").EndObject(); },
      [](LineWriter& w) { w.BeginArray().Key("a"); },
      [](LineWriter& w) { w.Key("a"); },
      [](LineWriter& w) { w.BeginArray().EndObject(); },
      [](LineWriter& w) { w.BeginObject().EndArray(); },
      [](LineWriter& w) { w.EndObject(); },
      [](LineWriter& w) { w.BeginObject().EndObject().BeginObject(); },
      [](LineWriter& w) { w.Int(1).Int(2); },
  };
  for (std::size_t i = 0; i < std::size(misuses); ++i) {
    // A new writer for each case, so that state left by one misuse can't cause the exception
    // expected of the next.
    LineWriter w;
    EXPECT_THROW(misuses[i](w), std::logic_error) << "case " << i;
  }
}

}  // namespace
}  // namespace qm::json
