// Tests of the binary object-graph writer: mono's streams rewritten byte for byte, strings, null
// runs, the order of deferred objects, cycles, shared metadata and graphs it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "persistence/nrbf/mono_streams.h"
#include "persistence/nrbf/nrbf.h"
#include "persistence/nrbf/stream_builder.h"

namespace qm::nrbf {
namespace {

// Length of the stream header: one record type byte and four 4-byte integers, 1 + 4 * 4 = 17. The
// tests below add to it to find where the first record after the header begins.
constexpr size_t kHeaderSize = 17;

// Copies n bytes from offset at. It does no bounds check, so callers first assert that the stream
// is long enough.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t at, size_t n) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Lower-case hex, two digits a byte and high nibble first. Comparing hex text instead of vectors
// makes a failed test print streams that can be searched for a record.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

TEST(NrbfWriter, RewritesMonoStreamsByteForByte) {
  // What mono wrote, read and written again: the same bytes, ids, order and record kinds included
  // (shared objects, metadata reuse, deferred objects, inline strings, null runs, every array
  // kind, boxed primitives, gaps in the ids).
  for (const auto* stream : {&testing::kMonoEveryKind, &testing::kMonoSharedDay, &testing::kMonoIdGap}) {
    EXPECT_EQ(Hex(Write(Read(*stream))), Hex(*stream));
  }
}

Graph StringRoot(const std::string& s) {
  Graph g;
  g.root = g.addString(s);
  return g;
}

// A string as the root is the smallest graph whose prefix has a fixed place: nothing but the
// header, the record type and the object id stands before it.
TEST(NrbfWriter, PrefixesStringsWithTheirSevenBitLength) {
  struct Case {
    size_t length;
    std::vector<uint8_t> prefix;
  };
  // The prefix holds 7 bits a byte, lowest first, with the high bit set while more follow. 300 is
  // 0x12C: its low seven bits 0x2C with 0x80 give 0xAC, and 300 >> 7 leaves 0x02. The other
  // lengths sit on both sides of the places where a byte is added: 127 and 128, 16383 and 16384.
  const Case cases[] = {
      {0, {0x00}},
      {1, {0x01}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {300, {0xAC, 0x02}},
      {16383, {0xFF, 0x7F}},
      {16384, {0x80, 0x80, 0x01}},
      {2097152, {0x80, 0x80, 0x80, 0x01}},
  };
  for (const Case& c : cases) {
    const std::string text(c.length, 'q');
    const std::vector<uint8_t> bytes = Write(StringRoot(text));
    const size_t at = kHeaderSize + 5;  // record type and object id
    ASSERT_GE(bytes.size(), at + c.prefix.size());
    EXPECT_EQ(Slice(bytes, at, c.prefix.size()), c.prefix) << c.length;
    // The last 1 is the MessageEnd byte. For 300 characters: 22 + 2 + 300 + 1 = 325 bytes, so
    // nothing else may follow the text.
    EXPECT_EQ(bytes.size(), at + c.prefix.size() + c.length + 1);
    const Graph back = Read(bytes);
    EXPECT_EQ(back.objects.size(), 1u);
    EXPECT_EQ(std::get<StringObject>(back.objects[back.root].body).value, text);
  }
}

// Lengths are counted in bytes, not characters, so multi-byte text read back whole shows that
// prefix and payload agree.
TEST(NrbfWriter, KeepsNonAsciiTextAsUtf8) {
  const std::string texts[] = {
      std::string("caf\xC3\xA9"),               // 2-byte sequences
      std::string("\xE5\x9C\xB0\xE5\x9B\xB3"),  // 3-byte
      std::string("\xF0\x9F\x97\xBA"),          // 4-byte
      std::string("nul\0inside", 10),           // U+0000 is text too
      [] {                                      // 20000 bytes of 2-byte characters
        std::string s;
        for (int i = 0; i < 10000; ++i) s += "\xC3\xB6";
        return s;
      }(),
  };
  for (const std::string& t : texts) {
    const Graph back = Read(Write(StringRoot(t)));
    EXPECT_EQ(std::get<StringObject>(back.objects[back.root].body).value, t);
  }
}

// A Holder whose one member is an array of Items with the given nulls between two items.
Graph ArrayWithNullRun(size_t nulls) {
  // The array itself is the root, which keeps the offset of its elements easy to compute. Both
  // items share one ClassInfo, and the array ends up with nulls + 2 elements.
  Graph g;
  ClassInfo item{"Item", "Lib", {{"x", TypeInfo::Primitive(PrimitiveType::Int32)}}, true};
  const uint32_t itemInfo = g.addClassInfo(item);
  std::vector<Value> elements;
  elements.push_back(Value::Ref(g.addClass(itemInfo, {Value::Int32(1)})));
  elements.insert(elements.end(), nulls, Value::Null());
  elements.push_back(Value::Ref(g.addClass(itemInfo, {Value::Int32(2)})));
  g.root = g.addArray(TypeInfo::Class("Item", "Lib"), elements);
  return g;
}

TEST(NrbfWriter, WritesNullRunsAsTheDotNetWriterDoes) {
  struct Case {
    size_t nulls;
    std::vector<uint8_t> run;
  };
  // One null is the single-byte record 10. Runs of 2 to 255 are record 13 with a one-byte count,
  // and longer ones record 14 with a 4-byte little-endian count: 300 is 0x12C, so 2C 01 00 00. 255
  // and 256 check the switch.
  const Case cases[] = {
      {1, {10}},
      {2, {13, 2}},
      {255, {13, 255}},
      {256, {14, 0x00, 0x01, 0x00, 0x00}},
      {300, {14, 0x2C, 0x01, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    const Graph g = ArrayWithNullRun(c.nulls);
    const std::vector<uint8_t> bytes = Write(g);
    // Library record, BinaryArray up to its elements, the first element's MemberReference.
    const size_t at = kHeaderSize + 9 + (1 + 4 + 1 + 4 + 4 + 1 + 5 + 4) + 5;
    // The sum comes to 17 + 9 + 24 + 5 = 55. The 9 is the library record: type, id, length byte
    // and "Lib". The items are written after the array, so the elements before the run take just
    // one 5-byte reference. The comparison is strict because the second item's reference must
    // still follow.
    ASSERT_GT(bytes.size(), at + c.run.size());
    EXPECT_EQ(Slice(bytes, at, c.run.size()), c.run) << c.nulls;
    const Graph back = Read(bytes);
    EXPECT_EQ(std::get<ArrayObject>(back.objects[back.root].body).elements.size(), c.nulls + 2);
  }
}

// Ids follow the order in which the writer meets things, not the order of the add calls: Root 1,
// the library 2, a 3, b 4, the string 5, and c 6 once a is written. b therefore precedes c in the
// stream although c was created first.
TEST(NrbfWriter, DefersObjectsBreadthFirstAndReusesMetadataAndEqualStrings) {
  // Root{a, b, s, t}: a and b are Nodes (a has a child Node c), s and t two equal strings.
  Graph g;
  const TypeInfo node = TypeInfo::Class("Node", "Lib");
  const uint32_t nodeInfo = g.addClassInfo({"Node", "Lib", {{"child", node}}, true});
  const uint32_t rootInfo = g.addClassInfo(
      {"Root", "Lib", {{"a", node}, {"b", node}, {"s", TypeInfo::String()}, {"t", TypeInfo::String()}}, true});
  const ObjectIndex c = g.addClass(nodeInfo, {Value::Null()});
  const ObjectIndex a = g.addClass(nodeInfo, {Value::Ref(c)});
  const ObjectIndex b = g.addClass(nodeInfo, {Value::Null()});
  g.root = g.addClass(rootInfo,
                      {Value::Ref(a), Value::Ref(b), Value::Ref(g.addString("same")), Value::Ref(g.addString("same"))});
  const std::vector<uint8_t> bytes = Write(g);

  testing::Stream expected;
  expected.header().library(2);
  // The four type codes come first, then the extra data of the two class members (class name and
  // library id); strings have none. The record's own library id closes it.
  expected.u8(5).i32(1).str("Root").i32(4).str("a").str("b").str("s").str("t").u8s({4, 4, 1, 1});
  expected.str("Node").i32(2).str("Node").i32(2).i32(2);
  // Members of class type are written as references and their objects deferred, while a string is
  // written in place where it first occurs. The equal string t becomes a reference to id 5.
  expected.ref(3).ref(4).string(5, "same").ref(5);
  expected.u8(5).i32(3).str("Node").i32(1).str("child").u8(4).str("Node").i32(2).i32(2).ref(6);
  // Record type 1 names an earlier object with the same metadata, here id 3, in place of repeating
  // the names and types.
  expected.u8(1).i32(4).i32(3).null();
  expected.u8(1).i32(6).i32(3).null();
  expected.end();
  EXPECT_EQ(Hex(bytes), Hex(expected.bytes));
}

TEST(NrbfWriter, WritesCyclesAsTheDotNetWriterDoes) {
  Graph g;
  const uint32_t info = g.addClassInfo({"N", "Lib", {{"next", TypeInfo::Class("N", "Lib")}}, true});
  // Neither object can be complete when added, as each needs the other's index. The first starts
  // without values and gets them once the second exists; until then the graph could not be
  // written.
  const ObjectIndex first = g.addClass(info, {});
  const ObjectIndex second = g.addClass(info, {Value::Ref(first)});
  std::get<ClassObject>(g.objects[first].body).values = {Value::Ref(second)};
  g.root = first;
  const Graph back = Read(Write(g));
  const ClassObject& r = std::get<ClassObject>(back.objects[back.root].body);
  // Following next twice must lead to the very same object, so addresses are compared, not
  // contents. Read accepts the cycle; refusing it is the separate job of CheckAcyclic.
  EXPECT_EQ(back.classAt(back.classAt(r.values[0])->values[0]), &r);
  EXPECT_THROW(CheckAcyclic(back), FormatError);
}

TEST(NrbfWriter, RoundTripsEveryPrimitiveType) {
  Graph g;
  // A Decimal value holds an index into this list, not the number: the 0 below stands for
  // "-12.50". It is written four times, yet the list read back must again have one entry.
  g.decimals = {"-12.50"};
  // Of takes the raw bits of the value, so 0x8000 as an Int16 is -32768 and 0x80 as an SByte is
  // -128.
  const std::vector<Value> values = {
      Value::Boolean(true),
      Value::Of(PrimitiveType::Byte, 0xFF),
      Value::Of(PrimitiveType::Char, 0x5730),
      Value::Of(PrimitiveType::Decimal, 0),
      Value::Of(PrimitiveType::Double, 0xC00921FB54442D18ULL),
      Value::Of(PrimitiveType::Int16, 0x8000),
      Value::Int32(-1),
      Value::Int64(INT64_MIN),
      Value::Of(PrimitiveType::SByte, 0x80),
      Value::Of(PrimitiveType::Single, 0x3F800000),
      Value::Of(PrimitiveType::TimeSpan, 36000000000ULL),
      Value::Of(PrimitiveType::DateTime, 0x48D5F0E6B0A4C000ULL),
      Value::Of(PrimitiveType::UInt16, 0xFFFF),
      Value::Of(PrimitiveType::UInt32, 0xFFFFFFFF),
      Value::Of(PrimitiveType::UInt64, UINT64_MAX),
  };
  // Boxed in an object[], and raw in one primitive array per type.
  std::vector<Value> members{Value::Ref(g.addArray(TypeInfo::Object(), values))};
  ClassInfo info{"AllTypes", "Lib", {{"boxed", {BinaryType::ObjectArray, PrimitiveType::Null, {}, {}}}}, true};
  // Member 0 is the boxed array; value i then adds its array at 1 + 2 * i and its plain field at 2
  // + 2 * i. Decimal, value 3, has its array at 7 and its field at 8. Names and values must be
  // appended in the same order, because they are matched by position.
  for (const Value& v : values) {
    members.push_back(Value::Ref(g.addArray(TypeInfo::Primitive(v.primitive), {v, v})));
    info.members.push_back({std::string(Name(v.primitive)), {BinaryType::PrimitiveArray, v.primitive, {}, {}}});
    members.push_back(v);
    info.members.push_back({std::string(Name(v.primitive)) + "Field", TypeInfo::Primitive(v.primitive)});
  }
  g.root = g.addClass(g.addClassInfo(info), members);
  const Graph back = Read(Write(g));
  EXPECT_EQ(back.decimals, g.decimals);
  const ClassObject& r = std::get<ClassObject>(back.objects[back.root].body);
  EXPECT_EQ(back.infoOf(r), info);
  EXPECT_EQ(back.arrayAt(r.values[0])->elements, values);
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(back.arrayAt(r.values[1 + 2 * i])->elements, (std::vector<Value>{values[i], values[i]}));
    EXPECT_EQ(r.values[2 + 2 * i], values[i]);
  }
  EXPECT_EQ(Write(back), Write(g));
}

TEST(NrbfWriter, SharesMetadataByContent) {
  // Equal metadata in two ClassInfos: one class record, then ClassWithId. Metadata of one name
  // that differ (no .NET writer makes these, but a stream can hold them): two class records.
  const auto i32 = TypeInfo::Primitive(PrimitiveType::Int32);
  Graph g;
  const uint32_t x1 = g.addClassInfo({"C", "Lib", {{"x", i32}}, true});
  const uint32_t x2 = g.addClassInfo({"C", "Lib", {{"x", i32}}, true});
  const uint32_t y = g.addClassInfo({"C", "Lib", {{"y", i32}}, true});
  const TypeInfo c = TypeInfo::Class("C", "Lib");
  g.root = g.addClass(g.addClassInfo({"R", "Lib", {{"a", c}, {"b", c}, {"c", c}}, true}),
                      {Value::Ref(g.addClass(x1, {Value::Int32(1)})), Value::Ref(g.addClass(x2, {Value::Int32(2)})),
                       Value::Ref(g.addClass(y, {Value::Int32(3)}))});
  const std::vector<uint8_t> bytes = Write(g);
  const Graph back = Read(bytes);
  ASSERT_EQ(back.classes.size(), 3u);  // R, C{x}, C{y}
  const ClassObject& r = std::get<ClassObject>(back.objects[back.root].body);
  // The first two objects must come back with one shared class index, while the third keeps its
  // own member name and value.
  EXPECT_EQ(back.classAt(r.values[0])->classInfo, back.classAt(r.values[1])->classInfo);
  EXPECT_EQ(back.infoOf(*back.classAt(r.values[2])).members[0].name, "y");
  EXPECT_EQ(back.classAt(r.values[2])->values[0], Value::Int32(3));
  EXPECT_EQ(Write(back), bytes);
}

TEST(NrbfWriter, RefusesGraphsItCannotWrite) {
  // Builds a graph with a single object, index 0, whose only member has the given type and value,
  // so that one thing is wrong in each case.
  const auto oneMember = [](TypeInfo type, Value v) {
    Graph g;
    g.root = g.addClass(g.addClassInfo({"C", "Lib", {{"m", std::move(type)}}, true}), {v});
    return g;
  };
  const auto i32 = TypeInfo::Primitive(PrimitiveType::Int32);
  struct Case {
    const char* name;
    Graph graph;
  };
  std::vector<Case> cases;
  cases.push_back({"empty graph", Graph{}});
  cases.push_back({"value of another type", oneMember(i32, Value::Int64(1))});
  cases.push_back({"null for a primitive", oneMember(i32, Value::Null())});
  // The graph has one object, so index 7 names nothing.
  cases.push_back({"reference out of range", oneMember(TypeInfo::Object(), Value::Ref(7))});
  cases.push_back(
      {"Boolean of 2", oneMember(TypeInfo::Primitive(PrimitiveType::Boolean), Value::Of(PrimitiveType::Boolean, 2))});
  // The value 0 refers to the first decimal text, but the graph's list is empty. In the next case
  // the code point would need two UTF-16 units, and a Char holds one.
  cases.push_back({"Decimal without text",
                   oneMember(TypeInfo::Primitive(PrimitiveType::Decimal), Value::Of(PrimitiveType::Decimal, 0))});
  cases.push_back({"Char outside the BMP",
                   oneMember(TypeInfo::Primitive(PrimitiveType::Char), Value::Of(PrimitiveType::Char, 0x1F600))});
  cases.push_back({"string that is not UTF-8", StringRoot("\xFF")});
  {
    Graph g = oneMember(i32, Value::Int32(1));
    // Two values for one declared member: the second would have no type to be written with.
    std::get<ClassObject>(g.objects[0].body).values.push_back(Value::Int32(2));
    cases.push_back({"more values than members", std::move(g)});
  }
  {
    Graph g = StringRoot("x");
    g.root = g.addArray(TypeInfo::Object(), {Value::Null()});
    // The array has one element but claims two, and a reader would take the next record for the
    // second.
    std::get<ArrayObject>(g.objects[g.root].body).lengths = {2};
    cases.push_back({"array lengths that do not match its elements", std::move(g)});
  }
  for (const Case& c : cases) EXPECT_THROW(Write(c.graph), std::invalid_argument) << c.name;
}

}  // namespace
}  // namespace qm::nrbf
