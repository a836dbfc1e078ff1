// Tests of the JSON parser: positions and pointers, order, scalars, numbers, escapes, malformed
// input and duplicate keys.

#include "util/json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qm::json {
namespace {

using ::testing::HasSubstr;

// Parses text that must fail and returns the error.
ParseError ParseFailure(std::string_view text) {
  try {
    Parse(text);
  } catch (const ParseError& e) {
    // The caught error is returned by value, so callers can compare its position, reason and key
    // after the handler has ended.
    return e;
  }
  // Reached only when Parse accepts the text. ADD_FAILURE records the failure and lets execution
  // go on, so a placeholder error must still be returned; its position 0, 0 matches none of the
  // expected ones, which count from 1.
  ADD_FAILURE() << "parsed without error: " << text;
  return ParseError(0, 0, "");
}

TEST(JsonParse, ValuesKnowTheirPositionAndPointer) {
  const Value root = Parse(
      "{\n"
      "  \"paths\": [\n"
      "    {\"positions\": [1, 2.5]},\n"
      "    {\"a/b\": true, \"c~d\": null, \"\": \"x\"}\n"
      "  ],\n"
      "  \"\xC3\xA9t\xC3\xA9\": -0\n"
      "}");
  ASSERT_TRUE(root.isObject());
  EXPECT_EQ(root.pointer(), "");
  EXPECT_EQ(root.line(), 1);
  EXPECT_EQ(root.column(), 1);

  const Value& second = root.members()[0].second.items()[0].find("positions")->items()[1];
  EXPECT_EQ(second.pointer(), "/paths/0/positions/1");
  EXPECT_EQ(second.text(), "2.5");
  EXPECT_EQ(second.line(), 3);
  EXPECT_EQ(second.column(), 23);

  const Value& odd = root.find("paths")->items()[1];
  // In a JSON Pointer "/" separates steps and "~" starts an escape, so inside a key they become
  // "~1" and "~0". An empty key still adds its separator, hence the pointer that ends in "/".
  EXPECT_EQ(odd.find("a/b")->pointer(), "/paths/1/a~1b");
  EXPECT_EQ(odd.find("c~d")->pointer(), "/paths/1/c~0d");
  EXPECT_EQ(odd.find("")->pointer(), "/paths/1/");
  // A member's value reports where the value starts, not its key: the key "c~d" opens in column 19
  // and null in column 26.
  EXPECT_EQ(odd.find("c~d")->column(), 26);

  // Columns count characters: "été" is three of them but five bytes.
  const Value* ete = root.find("\xC3\xA9t\xC3\xA9");
  // A fatal assertion, because the lines below dereference the pointer and find returns nullptr
  // for an absent key.
  ASSERT_NE(ete, nullptr);
  EXPECT_EQ(ete->line(), 6);
  // Two spaces, the quotes, three letters, the colon and a space fill columns 1 to 9. Counting
  // bytes would give 12.
  EXPECT_EQ(ete->column(), 10);
  EXPECT_EQ(ete->text(), "-0");
  EXPECT_EQ(root.find("missing"), nullptr);
}

TEST(JsonParse, MembersKeepSourceOrder) {
  const Value root = Parse(R"({"z":1,"a":2,"m":3})");
  std::vector<std::string> keys;
  for (const auto& [key, value] : root.members()) keys.push_back(key);
  // The source order z, a, m differs from the sorted one, so a container that sorts its keys would
  // fail here.
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
}

TEST(JsonParse, ScalarsAtTheTop) {
  EXPECT_TRUE(Parse(" null ").isNull());
  EXPECT_TRUE(Parse("true").boolean());
  EXPECT_FALSE(Parse("false").boolean());
  EXPECT_EQ(Parse("\"x\"").text(), "x");
  EXPECT_TRUE(Parse("[]").items().empty());
  EXPECT_TRUE(Parse("{}").members().empty());
}

TEST(JsonParse, NumbersKeepTheirSourceText) {
  // Text is kept as written instead of being rebuilt from a converted number: 1.50 keeps its last
  // zero, -0 its sign, and the 30-digit integer, too large for 64 bits, loses no digits.
  const Value root = Parse("[1.50, -0, 1E+2, 0.1e-0, 123456789012345678901234567890, 0]");
  std::vector<std::string> texts;
  for (const Value& v : root.items()) texts.push_back(v.text());
  EXPECT_EQ(texts, (std::vector<std::string>{"1.50", "-0", "1E+2", "0.1e-0", "123456789012345678901234567890", "0"}));
}

TEST(JsonParse, DecodesEscapes) {
  struct Case {
    std::string_view json;
    std::string_view text;
  };
  // Escapes decode to UTF-8. For the pair D83D DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 =
  // U+1F600, four bytes. The expected text with an embedded NUL is given an explicit length of 3,
  // since a view built from a plain pointer would end at the NUL.
  const Case cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u00e9\u00C9")", "\xC3\xA9\xC3\x89"},
      {R"("\u20AC")", "\xE2\x82\xAC"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},  // a surrogate pair
      {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last code point
      {R"("a\u0000b")", std::string_view("a\0b", 3)},
      {"\"\xF0\x9F\x98\x80 \xE2\x82\xAC\"", "\xF0\x9F\x98\x80 \xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.json).text(), c.text) << c.json;
  }
}

TEST(JsonParse, RejectsMalformedInput) {
  struct Case {
    std::string_view json;
    int line;
    int column;
    // Only a part of the message is matched, so a row can leave out the wording around it.
    std::string_view problem;
  };
  using namespace std::string_view_literals;
  // The column depends on the kind of fault. Structural errors point at the unexpected token, so
  // "[1 2]" fails at column 4. Bad numbers, literals and escapes point at their own first
  // character, and an unterminated string at its opening quote. A line break or raw control
  // character inside a string is reported where it stands. A tab counts as one column, and end of
  // input is placed just past the last character.
  const Case cases[] = {
      {"", 1, 1, "empty input"},
      {" \n\t ", 2, 3, "empty input"},
      {"\xEF\xBB\xBF{}", 1, 1, "byte order mark"},
      {"{", 1, 2, "expected a string key or '}', found end of input"},
      {"{a:1}", 1, 2, "expected a string key or '}', found 'a'"},
      {"{\"a\" 1}", 1, 6, "expected ':' after an object key, found '1'"},
      {"{\"a\":1 \"b\":2}", 1, 8, "expected ',' or '}' after an object member, found '\"'"},
      {"{\"a\":1,}", 1, 8, "trailing comma before '}'"},
      {"{\"a\":1,,}", 1, 8, "expected a string key after ',', found ','"},
      {"[1 2]", 1, 4, "expected ',' or ']' after an array element, found '2'"},
      {"[1,\n]", 2, 1, "trailing comma before ']'"},
      {"[,1]", 1, 2, "expected a value, found ','"},
      {"[1", 1, 3, "expected ',' or ']' after an array element, found end of input"},
      {"[\"a\":1]", 1, 5, "expected ',' or ']' after an array element, found ':'"},
      {"1 2", 1, 3, "expected end of input after the document, found '2'"},
      {"{}}", 1, 3, "expected end of input after the document, found '}'"},
      {"// note\n{}", 1, 1, "comments are not allowed"},
      {"[1 /* note */]", 1, 4, "comments are not allowed"},
      {"[01]", 1, 2, "invalid number '01' (leading zeros are not allowed)"},
      {"[-]", 1, 2, "invalid number '-' (expected a digit after '-')"},
      {"[+1]", 1, 2, "invalid number '+1' (a leading '+' is not allowed)"},
      {"[.5]", 1, 2, "invalid number '.5' (expected a digit before '.')"},
      {"[1.]", 1, 2, "invalid number '1.' (expected a digit after '.')"},
      {"[1e+]", 1, 2, "invalid number '1e+' (expected a digit in the exponent)"},
      {"[1.5.3]", 1, 2, "invalid number '1.5.3'"},
      {"[0x1F]", 1, 2, "invalid number '0x1F'"},
      {"[-Infinity]", 1, 2, "invalid number '-Infinity'"},
      {"[NaN]", 1, 2, "invalid literal 'NaN' (NaN and Infinity are not allowed)"},
      {"[tru]", 1, 2, "invalid literal 'tru' (expected true, false or null)"},
      {"[True]", 1, 2, "invalid literal 'True'"},
      {"[nulll]", 1, 2, "invalid literal 'nulll'"},
      {"[1\0]"sv, 1, 3, "found character U+0000"},
      {"\xE2\x80\x9Cquoted\xE2\x80\x9D", 1, 1, "found '\xE2\x80\x9C' (U+201C)"},
      {"\xFF", 1, 1, "found byte 0xFF (not valid UTF-8)"},
      {"[\"abc]", 1, 2, "unterminated string"},
      {"\"abc\\", 1, 1, "unterminated string"},
      {"{\"name\": \"Mill\n}", 1, 15, "line break in string (missing closing quote?)"},
      {"\"a\tb\"", 1, 3, "unescaped control character U+0009 in string"},
      {"\"\\x\"", 1, 2, "invalid escape '\\x' in string"},
      {"\"\\u12G4\"", 1, 2, "invalid \\u escape (expected 4 hex digits)"},
      {"\"\\u12\"", 1, 2, "invalid \\u escape (expected 4 hex digits)"},
      {"\"\\uD800\"", 1, 2, "unpaired surrogate \\uD800 in string"},
      {"\"\\udc00\\ud800\"", 1, 2, "unpaired surrogate \\udc00 in string"},
      {"\"\\uD800\\u0041\"", 1, 2, "unpaired surrogate \\uD800 in string"},
      {"\"\\uD800\\n\"", 1, 2, "unpaired surrogate \\uD800 in string"},
      {"\"\xC3\"", 1, 2, "invalid UTF-8 in string"},              // truncated sequence
      {"\"\x80\"", 1, 2, "invalid UTF-8 in string"},              // stray continuation byte
      {"\"\xC0\xAF\"", 1, 2, "invalid UTF-8 in string"},          // overlong '/'
      {"\"\xE0\x80\xAF\"", 1, 2, "invalid UTF-8 in string"},      // overlong '/'
      {"\"\xED\xA0\x80\"", 1, 2, "invalid UTF-8 in string"},      // encoded surrogate
      {"\"\xF4\x90\x80\x80\"", 1, 2, "invalid UTF-8 in string"},  // past U+10FFFF
      {"\"\xC3\xA9\xC3\"", 1, 3, "invalid UTF-8 in string"},
  };
  for (const Case& c : cases) {
    const ParseError e = ParseFailure(c.json);
    EXPECT_THAT(e.what(), HasSubstr(c.problem)) << c.json;
    EXPECT_EQ(e.line, c.line) << c.json << ": " << e.what();
    EXPECT_EQ(e.column, c.column) << c.json << ": " << e.what();
  }
}

TEST(JsonParse, ErrorMessageNamesThePosition) {
  EXPECT_STREQ(ParseFailure("{\n  \"a\": [1,]\n}").what(), "line 2, column 11: trailing comma before ']'");
}

TEST(JsonParse, RejectsDuplicateKeys) {
  const ParseError plain = ParseFailure("{\"a\":1,\n \"b\":2,\n \"a\":3}");
  EXPECT_EQ(plain.line, 3);
  EXPECT_EQ(plain.column, 2);
  EXPECT_THAT(plain.what(), HasSubstr("duplicate key \"a\""));
  EXPECT_EQ(plain.reason, ParseError::Reason::DuplicateKey);
  EXPECT_EQ(plain.key, "a");

  // Keys compare after decoding.
  EXPECT_THAT(ParseFailure(R"({"a":1,"\u0061":2})").what(), HasSubstr("duplicate key \"a\""));
  // Nested objects have keys of their own.
  EXPECT_NO_THROW(Parse(R"({"a":{"a":{"a":1}},"b":{"a":2}})"));

  // A wide object, past the size where plain scanning stops.
  std::string wide = "{";
  // Builds the members k0 to k199, each followed by a comma, and leaves the object open. The
  // checks below append their own last member and the closing brace.
  for (int i = 0; i < 200; ++i) wide += "\"k" + std::to_string(i) + "\":0,";
  EXPECT_NO_THROW(Parse(wide + "\"last\":0}"));
  EXPECT_THAT(ParseFailure(wide + "\"k7\":0}").what(), HasSubstr("duplicate key \"k7\""));
  // Of several repeats, the first one in the file is reported, where its key starts.
  const ParseError twice = ParseFailure(wide + "\"k150\":0,\"k7\":0}");
  // k7 was first defined long before k150, but the repeat of k150 comes earlier in the text, so
  // that is the one named.
  EXPECT_THAT(twice.what(), HasSubstr("duplicate key \"k150\""));
  EXPECT_EQ(twice.reason, ParseError::Reason::DuplicateKey);
  EXPECT_EQ(twice.key, "k150");
  // The text is ASCII on a single line, so wide.size() characters come before the repeated key,
  // and columns start at 1.
  EXPECT_EQ(twice.column, static_cast<int>(wide.size()) + 1);
}

TEST(JsonParse, LimitsNestingTo64Levels) {
  // A depth of 2 gives "[[]]": balanced input whose only possible fault is its depth.
  auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
  };
  EXPECT_NO_THROW(Parse(nested(64)));
  const ParseError tooDeep = ParseFailure(nested(65));
  // The 65th opening bracket is the first one past the limit, and the error points at it.
  EXPECT_EQ(tooDeep.column, 65);
  EXPECT_THAT(tooDeep.what(), HasSubstr("nesting deeper than 64 levels"));
  EXPECT_EQ(tooDeep.reason, ParseError::Reason::TooDeep);
  EXPECT_EQ(ParseFailure("[1,]").reason, ParseError::Reason::Syntax);

  // A lower limit is met where the text first goes past it, before a fault further on.
  EXPECT_NO_THROW(Parse(nested(3), 3));
  try {
    // The second argument replaces the default limit. The fourth bracket, in column 4, exceeds 3
    // levels before the parser gets to the trailing comma, whose error would be in column 7 with
    // reason Syntax.
    Parse("[[[[1,]]]]", 3);
    ADD_FAILURE() << "no ParseError";
  } catch (const ParseError& e) {
    EXPECT_EQ(e.column, 4);
    EXPECT_EQ(e.reason, ParseError::Reason::TooDeep);
    EXPECT_THAT(e.what(), HasSubstr("nesting deeper than 3 levels"));
  }

  // Inputs a fuzzer would send: far deeper than any stack could recurse.
  EXPECT_THAT(ParseFailure(std::string(100000, '[')).what(), HasSubstr("nesting deeper"));
  std::string objects;
  // These objects are never closed, so the depth has to be checked on the way in; a check made at
  // the closing brace would never run.
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  EXPECT_THAT(ParseFailure(objects).what(), HasSubstr("nesting deeper"));
}

TEST(JsonParse, LongKeysOverManyValuesStayCheap) {
  // Every value below the long key has it in its pointer; they must not each keep a copy
  // (that would take gigabytes here).
  const std::string key(200000, 'k');
  std::string text = "{\"" + key + "\":[";
  for (int i = 0; i < 20000; ++i) text += "0,";
  text += "1]}";
  const Value root = Parse(text);
  const Value& last = root.members()[0].second.items().back();
  // There are 20000 zeros before the 1, so the last index is 20000. The pointer must still come
  // out in full, with the long key in it, although the values do not each store it.
  EXPECT_EQ(last.pointer(), "/" + key + "/20000");
}

TEST(JsonParse, WrongKindAccessIsALogicError) {
  const Value v = Parse("[1]");
  // The value is an array holding one number, so members, text and boolean are each asked of a
  // kind that does not have them. That throws instead of returning an empty or default result.
  EXPECT_THROW(v.members(), std::logic_error);
  EXPECT_THROW(v.text(), std::logic_error);
  EXPECT_THROW(v.items()[0].boolean(), std::logic_error);
}

TEST(JsonQuote, KeepsEchoedTextOnOneLine) {
  EXPECT_EQ(Quote("plain"), "\"plain\"");
  EXPECT_EQ(Quote("a\"b\\c\nd\te\x01"), R"("a\"b\\c\nd\te\u0001")");
  // U+2028 is a line separator, so it is escaped although it is valid UTF-8. The é further down is
  // printed as it is.
  EXPECT_EQ(Quote("line\xE2\x80\xA8sep"), R"("line\u2028sep")");
  EXPECT_EQ(Quote("abc\xE2\x80\xAE"
                  "def"),
            R"("abc\u202Edef")");  // would reverse what follows
  EXPECT_EQ(Quote("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
  // At most 60 characters are shown. The dots follow the closing quote, so they can't be taken for
  // part of the text.
  EXPECT_EQ(Quote(std::string(61, 'x')), "\"" + std::string(60, 'x') + "\"...");
  // Cuts whole characters, never inside one.
  std::string euros;
  for (int i = 0; i < 70; ++i) euros += "\xE2\x82\xAC";
  // The limit counts characters, not bytes: 60 euro signs of three bytes each make 180 bytes.
  EXPECT_EQ(Quote(euros), "\"" + euros.substr(0, 180) + "\"...");
}

}  // namespace
}  // namespace qm::json
