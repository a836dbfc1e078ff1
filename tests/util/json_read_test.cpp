// Tests of the typed JSON reads: messages naming the file and the pointer on one line, every key
// read, integers, floats and doubles, other kinds, and enums by name.

#include "util/json_read.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace qm::json {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The message of the DataError that `read` must throw.
std::string ErrorOf(const std::function<void()>& read) {
  // Only a DataError is caught. Any other exception leaves this function and fails the test
  // through gtest.
  try {
    read();
  } catch (const DataError& e) {
    return e.what();
  }
  // The failure is recorded without stopping the test; the empty string then also fails the
  // caller's comparison with the expected message.
  ADD_FAILURE() << "no DataError";
  return "";
}

// A document {"v": <json>}; tests read the value at /v.
struct Single {
  // The text is pasted in as raw JSON, so a string value must bring its own quotes: "\"12\"" is a
  // string, "12" a number.
  explicit Single(std::string_view json) : doc(Document::FromText("t.json", "{\"v\": " + std::string(json) + "}")) {}
  // The dereference needs no check because the constructor always writes the key "v". The
  // reference points into doc and must not outlive this object.
  const Value& v() const { return *doc.root().find("v"); }
  Document doc;
};

class TempFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes that run at the same time out of each other's
    // directories.
    dir_ = std::filesystem::path(::testing::TempDir()) / ("qm-json-read-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path Write(const std::string& name, std::string_view text) {
    const std::filesystem::path path = dir_ / name;
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the path is returned. Binary mode keeps line ends as written, which the line numbers in the
    // messages depend on.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(TempFiles, LoadNamesTheFileInEveryMessage) {
  const auto good = Write("good.json", "{\"day\": 3}");
  const Document doc = Document::Load(good);
  EXPECT_EQ(doc.name(), good.string());
  EXPECT_EQ(ReadInt32(doc, *doc.root().find("day")), 3);

  const auto bad = Write("bad.json", "{\n  \"day\": 3,\n}");
  EXPECT_EQ(ErrorOf([&] { Document::Load(bad); }), bad.string() + ": line 3, column 1: trailing comma before '}'");

  const auto missing = dir_ / "missing.json";
  EXPECT_EQ(ErrorOf([&] { Document::Load(missing); }), missing.string() + ": cannot read: No such file or directory");
  // A directory must be reported as such, not be taken for an empty document.
  EXPECT_EQ(ErrorOf([&] { Document::Load(dir_); }), dir_.string() + ": cannot read: Is a directory");
}

TEST(JsonDocument, FailNamesThePointer) {
  const Document doc = Document::FromText("plan.json", R"({"steps": [{"a/b": 1}]})");
  const Value& inner = *doc.root().find("steps")->items()[0].find("a/b");
  // The path is a JSON Pointer: array elements appear by index, and a slash inside a key is
  // written ~1, so "a/b" becomes a~1b.
  EXPECT_EQ(ErrorOf([&] { doc.Fail(inner, "too small"); }), "plan.json: /steps/0/a~1b: too small");
  // The root's pointer is empty, so the message leaves that part out altogether.
  EXPECT_EQ(ErrorOf([&] { doc.Fail(doc.root(), "empty plan"); }), "plan.json: empty plan");
  // Text that fails to parse has no value to point at, so line and column take the pointer's
  // place. The '2' is the fourth character of "[1 2]".
  EXPECT_EQ(ErrorOf([] { Document::FromText("plan.json", "[1 2]"); }),
            "plan.json: line 1, column 4: expected ',' or ']' after an array element, found '2'");
}

TEST(JsonObjectReader, EveryKeyMustBeRead) {
  const Document doc =
      Document::FromText("shop.json", R"({"shop": {"id": 7, "colour": "red", "editor": {"note": "draft"}}})");
  ObjectReader top(doc, doc.root());
  const Value& shop = top.Required("shop");
  // This passes although nothing inside "shop" has been read yet: a reader answers for the keys of
  // its own object, and nested objects need a reader of their own.
  top.Finish();

  ObjectReader reader(doc, shop);
  EXPECT_EQ(ReadInt32(doc, reader.Required("id")), 7);
  // Asking for an absent key gives null instead of an error, yet the name is remembered: "color"
  // shows up among the known keys in the next message, next to the misspelt "colour".
  EXPECT_EQ(reader.Optional("color"), nullptr);
  EXPECT_EQ(&reader.value(), &shop);
  EXPECT_EQ(ErrorOf([&] { reader.Finish(); }),
            "shop.json: /shop/colour: unknown key \"colour\" (known keys: id, color)");
  // There is no member to point at, so the pointer names the object that lacks the key.
  EXPECT_EQ(ErrorOf([&] { reader.Required("name"); }), "shop.json: /shop: missing key \"name\"");

  // Once every key is read, the remaining "editor" is fine.
  ASSERT_NE(reader.Optional("colour"), nullptr);
  // Finish can be called again after it has thrown, and the failed request for "name" leaves no
  // trace that would make it throw now.
  EXPECT_NO_THROW(reader.Finish());

  // The kind is checked in the constructor, before any key is asked for.
  EXPECT_EQ(ErrorOf([&] { ObjectReader(doc, *shop.find("id")); }),
            "shop.json: /shop/id: expected an object, found number 7");
  EXPECT_EQ(ErrorOf([&] { ObjectReader(doc, doc.root()).Required("x"); }), "shop.json: missing key \"x\"");
  // With no key asked for beforehand, the list of known keys is dropped rather than printed empty.
  EXPECT_EQ(ErrorOf([&] { ObjectReader(doc, doc.root()).Finish(); }), "shop.json: /shop: unknown key \"shop\"");
}

TEST(JsonObjectReader, MessagesStayOnOneLine) {
  const std::string key = "bad\nkey \"" + std::string(100, 'k');
  // The JSON spells the newline and the quote as escapes; the assertion below makes sure that the
  // parsed key holds the real characters, since otherwise the test would prove nothing about
  // escaping them.
  const Document doc = Document::FromText("t.json", "{\"bad\\nkey \\\"" + std::string(100, 'k') + "\": 1}");
  ASSERT_EQ(doc.root().members()[0].first, key);
  const std::string message = ErrorOf([&] { ObjectReader(doc, doc.root()).Finish(); });
  EXPECT_THAT(message, Not(HasSubstr("\n")));
  EXPECT_THAT(message, HasSubstr(R"(unknown key "bad\nkey \"kkkk)"));
  // In the pointer the newline is escaped but the quote is not, while the quoted key above has
  // both escaped.
  EXPECT_THAT(message, StartsWith(R"(t.json: /bad\nkey "kkk)"));
  EXPECT_THAT(message, EndsWith("kkk\"..."));
  // The key has 109 characters and is named twice, in the pointer and in quotes. Two full copies
  // would exceed 170, so this holds only if long names are cut.
  EXPECT_LT(message.size(), 170U);
}

TEST(JsonRead, Int32) {
  struct Case {
    std::string_view json;
    std::optional<int32_t> value;
    std::string_view error;
  };
  // An empty optional means the read must throw the given message. Spelling decides what an
  // integer is: 1.0 and 1e3 are refused although their values are whole. The range cases sit at
  // the 32-bit limits and one step beyond.
  const Case cases[] = {
      {"2147483647", INT32_MAX, ""},
      {"-2147483648", INT32_MIN, ""},
      {"-0", 0, ""},
      {"2147483648", std::nullopt, "t.json: /v: integer out of range for 32 bits"},
      {"-2147483649", std::nullopt, "t.json: /v: integer out of range for 32 bits"},
      {"1.0", std::nullopt, "t.json: /v: expected an integer, found number 1.0"},
      {"1e3", std::nullopt, "t.json: /v: expected an integer, found number 1e3"},
      {"\"12\"", std::nullopt, "t.json: /v: expected an integer, found string \"12\""},
  };
  for (const Case& c : cases) {
    const Single s(c.json);
    // This tests whether a value is present, not whether it is non-zero, so the "-0" case with its
    // expected 0 takes this branch.
    if (c.value) {
      EXPECT_EQ(ReadInt32(s.doc, s.v()), *c.value) << c.json;
    } else {
      EXPECT_EQ(ErrorOf([&] { ReadInt32(s.doc, s.v()); }), c.error);
    }
  }
}

TEST(JsonRead, Int64IsExact) {
  struct Case {
    std::string_view json;
    std::optional<int64_t> value;
    std::string_view error;
  };
  // A read through a double would turn 9007199254740993 into 9007199254740992. The 30-digit number
  // must give the range message too and not wrap around, and 9.2e18 is refused for its exponent
  // although the value would fit.
  const Case cases[] = {
      {"9223372036854775807", INT64_MAX, ""},
      {"-9223372036854775808", INT64_MIN, ""},
      {"9007199254740993", int64_t{9007199254740993}, ""},  // 2^53 + 1: no double holds it
      {"9223372036854775808", std::nullopt, "t.json: /v: integer out of range for 64 bits"},
      {"-9223372036854775809", std::nullopt, "t.json: /v: integer out of range for 64 bits"},
      {"100000000000000000000000000000", std::nullopt, "t.json: /v: integer out of range for 64 bits"},
      {"9.2e18", std::nullopt, "t.json: /v: expected an integer, found number 9.2e18"},
      {"null", std::nullopt, "t.json: /v: expected an integer, found null"},
  };
  for (const Case& c : cases) {
    const Single s(c.json);
    if (c.value) {
      EXPECT_EQ(ReadInt64(s.doc, s.v()), *c.value) << c.json;
    } else {
      EXPECT_EQ(ErrorOf([&] { ReadInt64(s.doc, s.v()); }), c.error);
    }
  }
}

TEST(JsonRead, FloatIsRoundedOnceFromTheText) {
  // The two temporaries hold separate documents of equal text, and both live until the end of the
  // full expression. Reads that must fail use one named Single instead, so that the document
  // passed in is the one holding the value.
  EXPECT_EQ(ReadFloat(Single("0.1").doc, Single("0.1").v()), 0.1f);

  // Just above the midpoint between 1 and the next float: correctly rounded it is the next
  // float, but through a double it lands exactly on the midpoint and ties down to 1.
  const char* above = "1.00000005960464477539062501";
  // Checks that the example really tells the two ways apart. The text exceeds the midpoint by
  // 1e-26, far less than a double's step of about 2.2e-16 near 1, so strtod loses the excess.
  ASSERT_EQ(static_cast<float>(std::strtod(above, nullptr)), 1.0f);
  EXPECT_EQ(ReadFloat(Single(above).doc, Single(above).v()), std::nextafter(1.0f, 2.0f));

  // Just below the midpoint 1 + 3 * 2^-24: through a double it ties up to 1 + 2^-22.
  const char* below = "1.000000178813934326171874999";
  ASSERT_EQ(static_cast<float>(std::strtod(below, nullptr)), 1.0f + 0x1p-22f);
  // The neighbours here are 1 + 2^-23 and 1 + 2^-22; the text lies 1e-27 below their midpoint, so
  // the lower one is right.
  EXPECT_EQ(ReadFloat(Single(below).doc, Single(below).v()), 1.0f + 0x1p-23f);

  struct Case {
    std::string_view json;
    float value;
  };
  // Numbers too small for a float become zero and keep their sign; they are no error. The
  // exponents of twenty nines do not fit in 64 bits, yet must still give zero, both for a
  // vanishing number and for a zero with a huge exponent.
  const Case cases[] = {
      {"3.4028235e38", FLT_MAX},
      {"-3.4028235e38", -FLT_MAX},
      {"1.4e-45", std::numeric_limits<float>::denorm_min()},
      {"1e-50", 0.0f},
      {"-1e-50", -0.0f},
      {"1e-99999999999999999999", 0.0f},
      {"0e99999999999999999999", 0.0f},
      {"12", 12.0f},
      {"-2.5E+1", -25.0f},
  };
  for (const Case& c : cases) {
    const Single s(c.json);
    const float read = ReadFloat(s.doc, s.v());
    EXPECT_EQ(read, c.value) << c.json;
    // -0.0f equals 0.0f, so the comparison above cannot see a lost sign.
    EXPECT_EQ(std::signbit(read), std::signbit(c.value)) << c.json;
  }

  // 3.4028235e38 still rounds to FLT_MAX, but 3.4028236e38 lies past the halfway point to 2^128
  // and is refused. The last text has tiny digits and a large exponent: the range depends on both
  // together.
  for (std::string_view tooBig :
       {"3.4028236e38", "-1e39", "1e99999999999999999999", "0.000000000000000000000000000000000000000000001e84"}) {
    const Single s(tooBig);
    EXPECT_EQ(ErrorOf([&] { ReadFloat(s.doc, s.v()); }), "t.json: /v: number out of range for a 32-bit float")
        << tooBig;
  }
  const Single text("\"1.5\"");
  EXPECT_EQ(ErrorOf([&] { ReadFloat(text.doc, text.v()); }), "t.json: /v: expected a number, found string \"1.5\"");
}

TEST(JsonRead, Double) {
  EXPECT_EQ(ReadDouble(Single("0.1").doc, Single("0.1").v()), 0.1);
  // Unlike ReadInt64, a double read accepts an integer it cannot hold exactly: 2^53 + 1 is a tie
  // and goes to the even neighbour, 2^53.
  EXPECT_EQ(ReadDouble(Single("9007199254740993").doc, Single("9007199254740993").v()), 9007199254740992.0);
  const Single tiny("-1e-400");
  EXPECT_TRUE(std::signbit(ReadDouble(tiny.doc, tiny.v())));
  EXPECT_EQ(ReadDouble(tiny.doc, tiny.v()), 0.0);
  // The largest double is about 1.8e308. Overflow is an error, while the underflow above quietly
  // became -0.0.
  const Single huge("1e309");
  EXPECT_EQ(ErrorOf([&] { ReadDouble(huge.doc, huge.v()); }), "t.json: /v: number out of range for a 64-bit float");
}

TEST(JsonRead, OtherKindsSayWhatWasExpected) {
  using Reader = std::function<void(const Document&, const Value&)>;
  struct Case {
    std::string_view json;
    Reader read;
    std::string_view error;
  };
  // The wrappers drop the results, so reads with different return types fit into one table.
  const Reader readBool = [](const Document& d, const Value& v) { ReadBool(d, v); };
  const Reader readString = [](const Document& d, const Value& v) { ReadString(d, v); };
  const Reader readNullable = [](const Document& d, const Value& v) { ReadNullableString(d, v); };
  const Reader readArray = [](const Document& d, const Value& v) { ReadArray(d, v); };
  const Case cases[] = {
      {"\"yes\"", readBool, "t.json: /v: expected true or false, found string \"yes\""},
      {"1", readBool, "t.json: /v: expected true or false, found number 1"},
      {"null", readString, "t.json: /v: expected a string, found null"},
      {"[\"a\"]", readString, "t.json: /v: expected a string, found an array"},
      {"false", readNullable, "t.json: /v: expected a string or null, found false"},
      {"{}", readArray, "t.json: /v: expected an array, found an object"},
  };
  for (const Case& c : cases) {
    const Single s(c.json);
    EXPECT_EQ(ErrorOf([&] { c.read(s.doc, s.v()); }), c.error);
  }

  EXPECT_TRUE(ReadBool(Single("true").doc, Single("true").v()));
  EXPECT_EQ(ReadString(Single("\"a\\u00e9\"").doc, Single("\"a\\u00e9\"").v()), "a\xC3\xA9");
  EXPECT_EQ(ReadNullableString(Single("null").doc, Single("null").v()), std::nullopt);
  // An empty string is a value of its own and must not be merged with null, which gives nullopt.
  EXPECT_EQ(ReadNullableString(Single("\"\"").doc, Single("\"\"").v()), "");
  EXPECT_EQ(ReadArray(Single("[1, 2]").doc, Single("[1, 2]").v()).size(), 2U);
}

enum class ShopKind { Bakery, Smithy, Inn };

TEST(JsonRead, EnumsByExactName) {
  // The order of this table is also the order in which the error messages list the accepted names.
  static constexpr std::array<std::pair<std::string_view, ShopKind>, 3> kKinds = {{
      {"bakery", ShopKind::Bakery},
      {"smithy", ShopKind::Smithy},
      {"inn", ShopKind::Inn},
  }};
  const Single smithy("\"smithy\"");
  EXPECT_EQ(ReadEnum(smithy.doc, smithy.v(), "shop kind", kKinds), ShopKind::Smithy);
  // ReadEnum must take a plain array as well as a std::array.
  static constexpr std::pair<std::string_view, ShopKind> kPlain[] = {{"inn", ShopKind::Inn}};
  const Single inn("\"inn\"");
  EXPECT_EQ(ReadEnum(inn.doc, inn.v(), "shop kind", kPlain), ShopKind::Inn);

  // Case counts: "Bakery" does not match "bakery".
  const Single wrongCase("\"Bakery\"");
  EXPECT_EQ(ErrorOf([&] { ReadEnum(wrongCase.doc, wrongCase.v(), "shop kind", kKinds); }),
            "t.json: /v: unknown shop kind \"Bakery\" (expected one of: bakery, smithy, inn)");
  const Single number("3");
  // A value of the wrong kind gets a different message from an unknown name, but one that still
  // lists the choices. The call also covers passing the table as a std::span.
  EXPECT_EQ(ErrorOf([&] { ReadEnum<ShopKind>(number.doc, number.v(), "shop kind", std::span(kKinds)); }),
            "t.json: /v: expected a string for the shop kind (one of: bakery, smithy, inn), "
            "found number 3");
  // The parser turns the two escapes into a real newline and a control character, which the
  // message has to escape again. The 80 letters make the name long enough to be cut, shown by the
  // dots after the closing quote.
  const Single odd("\"inn\\n\\u0007" + std::string(80, 'x') + "\"");
  const std::string message = ErrorOf([&] { ReadEnum(odd.doc, odd.v(), "shop kind", kKinds); });
  EXPECT_THAT(message, HasSubstr(R"(unknown shop kind "inn\n\u0007xxx)"));
  EXPECT_THAT(message, HasSubstr("xxx\"... (expected one of"));
}

}  // namespace
}  // namespace qm::json
