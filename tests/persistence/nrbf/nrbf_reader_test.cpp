// Tests of the binary object-graph reader on streams as mono writes them: every record kind,
// references, null runs, nesting, cycles, and damaged streams.
//
// Contents:
//   What the reader reads
//   Malformed and hostile streams

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "persistence/nrbf/mono_streams.h"
#include "persistence/nrbf/nrbf.h"
#include "persistence/nrbf/stream_builder.h"

namespace qm::nrbf {
namespace {

using testing::Stream;

// Throws if the index is out of range or the object is not a class. The reference points into the
// graph, so the Graph must outlive it.
const ClassObject& ClassOf(const Graph& g, ObjectIndex i) { return std::get<ClassObject>(g.objects.at(i).body); }
const ArrayObject& ArrayOf(const Graph& g, const Value& v) {
  EXPECT_NE(g.arrayAt(v), nullptr);
  return *g.arrayAt(v);
}
// Names live in the shared ClassInfo and values in the object, matched by position: the index
// found for the name selects the value.
const Value& MemberOf(const Graph& g, const ClassObject& c, std::string_view name) {
  const auto i = g.infoOf(c).find(name);
  EXPECT_TRUE(i.has_value()) << name;
  return c.values.at(*i);
}

// ---- What the reader reads ----

TEST(NrbfReader, ReadsEveryKindMonoWrites) {
  // One captured stream holds the object H, whose members each cover another kind of value; the
  // checks below go through them one by one.
  const Graph g = Read(testing::kMonoEveryKind);
  const ClassObject& h = ClassOf(g, g.root);
  const ClassInfo& info = g.infoOf(h);
  EXPECT_EQ(info.name, "H");
  EXPECT_EQ(info.library, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
  EXPECT_EQ(g.stringAt(MemberOf(g, h, "o"))->value, "s");

  const ArrayObject& oa = ArrayOf(g, MemberOf(g, h, "oa"));
  ASSERT_EQ(oa.elements.size(), 4u);
  EXPECT_EQ(oa.elementType.binaryType, BinaryType::Object);
  // A primitive inside an object array becomes the element itself, while a string element is a
  // reference that stringAt has to look up.
  EXPECT_EQ(oa.elements[0], Value::Int32(1));
  EXPECT_EQ(g.stringAt(oa.elements[1])->value, "x");
  EXPECT_TRUE(oa.elements[2].isNull());
  EXPECT_TRUE(oa.elements[3].isNull());

  const ArrayObject& sa = ArrayOf(g, MemberOf(g, h, "sa"));
  ASSERT_EQ(sa.elements.size(), 2u);
  EXPECT_EQ(g.stringAt(sa.elements[0])->value, "a");
  EXPECT_TRUE(sa.elements[1].isNull());

  const ArrayObject& ia = ArrayOf(g, MemberOf(g, h, "ia"));
  EXPECT_EQ(ia.elements, (std::vector<Value>{Value::Int32(1), Value::Int32(2)}));
  // The member holds a boxed Int64 and yields the primitive value directly, with no separate
  // object to follow.
  EXPECT_EQ(MemberOf(g, h, "boxed"), Value::Int64(5));

  const ArrayObject& rect = ArrayOf(g, MemberOf(g, h, "rect"));
  EXPECT_EQ(rect.shape, ArrayShape::Rectangular);
  EXPECT_EQ(rect.lengths, (std::vector<int32_t>{2, 2}));
  // The elements of a rectangular array are kept in one flat list, 2 * 2 = 4 of them, with the
  // shape held only in `lengths`.
  EXPECT_EQ(rect.elements.size(), 4u);

  const ArrayObject& jag = ArrayOf(g, MemberOf(g, h, "jag"));
  EXPECT_EQ(jag.shape, ArrayShape::Jagged);
  ASSERT_EQ(jag.elements.size(), 1u);
  // A jagged array holds references to its inner arrays, so each element has to be resolved again.
  EXPECT_EQ(ArrayOf(g, jag.elements[0]).elements, std::vector<Value>{Value::Int32(1)});

  // A Char is held as its UTF-16 code unit, here 0xE9, and not as the two UTF-8 bytes it has in
  // the stream.
  EXPECT_EQ(MemberOf(g, h, "c"), Value::Of(PrimitiveType::Char, 0xE9));
  const Value& d = MemberOf(g, h, "d");
  ASSERT_TRUE(d.is(PrimitiveType::Decimal));
  // A Decimal is text in the stream and does not fit the value's bits, so these serve as a key
  // into the graph's `decimals`.
  EXPECT_EQ(g.decimals.at(d.bits), "12.5");
  // Doubles are compared by bit pattern, which is exact; this one is 1.5.
  EXPECT_EQ(MemberOf(g, h, "dd"), Value::Of(PrimitiveType::Double, 0x3FF8000000000000ULL));
}

TEST(NrbfReader, ResolvesForwardAndSharedReferencesAndReusesMetadata) {
  // Root P{a, b, c}: a and b refer to one array defined later; c to a string defined inline in
  // that array, after the reference. The array holds two Q objects, the second through
  // ClassWithId (its metadata always that of the class record), and an inline Q written as a
  // nested record.
  Stream s;
  // Ids 5 and 8 are not defined yet at this point, so the reader has to keep the references open
  // and settle them once the objects turn up.
  s.header().library(2).objectClass(1, "P", {"a", "b", "c"}).ref(5).ref(5).ref(8);
  s.classArray(5, 4, "Q")
      .ref(6)
      .ref(7)
      .string(8, "shared")
      .intClass(9, "Q", {"x"})  // an inline class record, not deferred
      .i32(-3);
  // Objects 6 and 7 are first referred to in the array and defined only here, at the top level.
  // Metadata id 9 is valid because the class record of object 9 has been read by now.
  s.u8(1).i32(6).i32(9).i32(10);  // ClassWithId for object 6, metadata of object 9
  s.u8(1).i32(7).i32(9).i32(20);
  s.end();
  const Graph g = Read(s.bytes);
  const ClassObject& p = ClassOf(g, g.root);
  EXPECT_EQ(p.values[0], p.values[1]);  // one object, referenced twice
  const ArrayObject& a = ArrayOf(g, p.values[0]);
  ASSERT_EQ(a.elements.size(), 4u);
  // The string was written inline in the array, yet it is an object with an id like others, so the
  // member and the element are equal references. The reader also accepts it in an array declared
  // to hold Q.
  EXPECT_EQ(p.values[2], a.elements[2]);
  EXPECT_EQ(g.stringAt(p.values[2])->value, "shared");
  const ClassObject& q6 = *g.classAt(a.elements[0]);
  const ClassObject& q7 = *g.classAt(a.elements[1]);
  const ClassObject& q9 = *g.classAt(a.elements[3]);
  // Equal `classInfo` values mean that the three objects share one metadata entry, not three equal
  // copies.
  EXPECT_EQ(q6.classInfo, q9.classInfo);
  EXPECT_EQ(q7.classInfo, q9.classInfo);
  EXPECT_EQ(q6.values, std::vector<Value>{Value::Int32(10)});
  EXPECT_EQ(q7.values, std::vector<Value>{Value::Int32(20)});
  EXPECT_EQ(q9.values, std::vector<Value>{Value::Int32(-3)});
  EXPECT_EQ(g.infoOf(q9).library, "Lib");
  // A reference holds an index into `objects`, while the id from the stream is kept in the object:
  // the two numbers need not agree.
  EXPECT_EQ(g.objects[a.elements[0].object].id, 6);
}

TEST(NrbfReader, ExpandsNullRuns) {
  struct Case {
    std::vector<uint8_t> run;
    size_t nulls;
  };
  // Record 13 carries a one-byte count and record 14 a four-byte little-endian one: 0x2C, 0x01 is
  // 44 + 256 = 300. 255 and 256 are the last count that fits the short form and the first that
  // does not.
  const Case cases[] = {
      {{10}, 1},
      {{13, 2}, 2},
      {{13, 255}, 255},
      {{14, 0x00, 0x01, 0x00, 0x00}, 256},
      {{14, 0x2C, 0x01, 0x00, 0x00}, 300},
  };
  for (const Case& c : cases) {
    Stream s;
    // The run stands between two references to object 3, so a run expanded one element too short
    // or too long would shift the last reference or leave the array with a wrong length.
    s.header().library(2).classArray(1, static_cast<int32_t>(c.nulls + 2), "Q").ref(3);
    s.bytes.insert(s.bytes.end(), c.run.begin(), c.run.end());
    s.ref(3).intClass(3, "Q", {"x"}).i32(1).end();
    const Graph g = Read(s.bytes);
    const ArrayObject& a = std::get<ArrayObject>(g.objects[g.root].body);
    ASSERT_EQ(a.elements.size(), c.nulls + 2) << c.nulls;
    EXPECT_FALSE(a.elements.front().isNull());
    EXPECT_FALSE(a.elements.back().isNull());
    for (size_t i = 1; i <= c.nulls; ++i) EXPECT_TRUE(a.elements[i].isNull());
  }
}

TEST(NrbfReader, ReadsUntypedClassesSystemClassesAndSingleArrays) {
  Stream s;
  s.header();
  // SystemClassWithMembers: no library, no member types; every value is a record.
  s.u8(2).i32(1).str("System.Tuple").i32(4).str("i").str("s").str("arr").str("n");
  s.u8(8).u8(8).i32(7);         // boxed Int32
  s.string(2, "\xE2\x82\xAC");  // inline string, non-ASCII
  s.ref(3);
  s.null();
  s.u8(17).i32(3).i32(3).ref(2).null().string(4, "b");          // ArraySingleString: reference, null, inline
  // No reference leads to this array, but it must be in the graph all the same, as must the class
  // after it.
  s.u8(15).i32(5).i32(2).u8(6).i64(0x4000000000000000).i64(0);  // unreferenced ArraySinglePrimitive of Double
  s.library(6, "L");
  s.u8(3).i32(7).str("Untyped").i32(1).str("b").i32(6).u8(8).u8(1).u8(1);  // ClassWithMembers with a boxed Boolean
  s.end();
  const Graph g = Read(s.bytes);
  const ClassObject& t = ClassOf(g, g.root);
  EXPECT_FALSE(g.infoOf(t).typed);
  EXPECT_EQ(g.infoOf(t).library, "");
  EXPECT_EQ(t.values[0], Value::Int32(7));
  EXPECT_EQ(g.stringAt(t.values[1])->value, "\xE2\x82\xAC");
  const ArrayObject& arr = ArrayOf(g, t.values[2]);
  EXPECT_EQ(arr.elementType.binaryType, BinaryType::String);
  ASSERT_EQ(arr.elements.size(), 3u);
  EXPECT_EQ(arr.elements[0], t.values[1]);
  EXPECT_TRUE(arr.elements[1].isNull());
  EXPECT_EQ(g.stringAt(arr.elements[2])->value, "b");
  EXPECT_TRUE(t.values[3].isNull());
  // Ids 1, 2, 3, 4, 5 and 7 make six objects in the order they were defined; id 6 is a library and
  // takes no place. The array with id 5 is therefore at index 4 and the class with id 7 at index
  // 5.
  ASSERT_EQ(g.objects.size(), 6u);
  const auto& doubles = std::get<ArrayObject>(g.objects[4].body);
  EXPECT_EQ(doubles.elements[0], Value::Of(PrimitiveType::Double, 0x4000000000000000));
  const auto& untyped = std::get<ClassObject>(g.objects[5].body);
  EXPECT_EQ(g.infoOf(untyped).library, "L");
  EXPECT_EQ(untyped.values[0], Value::Boolean(true));
}

TEST(NrbfReader, FollowsDeepInlineNestingWithoutRecursion) {
  // 200000 objects, each written inline as the only member value of the one before.
  constexpr int kDepth = 200000;
  Stream s;
  s.header().library(2).objectClass(1, "N", {"next"});
  // Each ClassWithId takes its metadata from object 1 and has no value of its own after it: the
  // next record is that value, and the final null closes the innermost object.
  for (int i = 2; i <= kDepth; ++i) s.u8(1).i32(i).i32(1);
  s.null().end();
  const auto start = std::chrono::steady_clock::now();
  const Graph g = Read(s.bytes);
  EXPECT_EQ(g.objects.size(), static_cast<size_t>(kDepth));
  // The cycle check and the writer walk the same chain of 200000 objects, so they too must do
  // without a call per level.
  CheckAcyclic(g);
  const std::vector<uint8_t> rewritten = Write(g);
  EXPECT_EQ(Read(rewritten).objects.size(), static_cast<size_t>(kDepth));
  // The bound is generous; it is there to catch work that grows with the square of the depth, not
  // to measure speed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(NrbfReader, ReadsCyclesButCheckAcyclicRejectsThem) {
  // Object 1's member refers to object 3, whose member refers back to 1.
  Stream s;
  s.header().library(2).objectClass(1, "N", {"next"}).ref(3);
  const size_t second = s.bytes.size();
  s.u8(1).i32(3).i32(1).ref(1).end();
  // Reading must succeed, since a cycle is legal in the format. Refusing it is left to
  // CheckAcyclic, which callers run when they need a graph without cycles.
  const Graph g = Read(s.bytes);
  try {
    CheckAcyclic(g);
    FAIL() << "a cycle was not reported";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("cycle: object id 1 (N)"), std::string::npos) << e.what();
    // The offset is that of the record defining object 1, right after the header and the library
    // record, not that of the reference that closes the cycle.
    EXPECT_EQ(e.offset(), 26u);
  }
  (void)second;
  // A self-reference, and a cycle through an array.
  Stream self;
  self.header().library(2).objectClass(1, "N", {"me"}).ref(1).end();
  EXPECT_THROW(CheckAcyclic(Read(self.bytes)), FormatError);
  Stream viaArray;
  viaArray.header().library(2).objectClass(1, "N", {"arr"}).ref(3).classArray(3, 1, "N").ref(1).end();
  EXPECT_THROW(CheckAcyclic(Read(viaArray.bytes)), FormatError);
  // Sharing without a cycle is fine.
  Stream diamond;
  // Object 3 is reached twice from object 1, so a check that merely looked for objects already
  // visited would wrongly report a cycle here.
  diamond.header().library(2).objectClass(1, "N", {"a", "b"}).ref(3).ref(3).intClass(3, "M", {"x"}).i32(0).end();
  EXPECT_NO_THROW(CheckAcyclic(Read(diamond.bytes)));
}

// ---- Malformed and hostile streams ----

struct Malformed {
  // One damaged stream and the error it must cause. The tables below feed it to the reader, and
  // `name` identifies the case in a failure.
  const char* name;
  std::vector<uint8_t> bytes;
  const char* message;  // a part of the message
  // The byte FormatError must point at: the damaged field where there is one, such as a length, or
  // else the start of the record.
  size_t offset;
};

// The header takes 17 bytes, one for the record type and four Int32 values, so a record that
// follows it directly starts at offset 17.
Stream Header(int32_t root = 1) { return Stream().header(root); }
Stream WithLib() { return Stream().header().library(2); }  // 17 + 8 bytes

// The offsets follow from the record layouts. A string record "a" takes 1 + 4 + 1 + 1 = 7 bytes,
// so after the 17-byte header a missing MessageEnd is noticed at 24, and a byte after a present
// one lies at 25.
std::vector<Malformed> MalformedStreams() {
  std::vector<Malformed> m;
  const auto add = [&](const char* name, const Stream& s, const char* message, size_t offset) {
    m.push_back({name, s.bytes, message, offset});
  };
  add("empty", Stream(), "an empty stream has no SerializedStreamHeader", 0);
  add("no header", Stream().end(), "the stream starts with MessageEnd (11), not a SerializedStreamHeader", 0);
  add("truncated header", Stream().u8s({0, 1, 0}), "the stream ends inside the SerializedStreamHeader", 1);
  add("version 2.0", Stream().u8(0).i32(1).i32(-1).i32(2).i32(0).end(), "format version 2.0 (only 1.0 exists)", 9);
  add("no MessageEnd", Header().string(1, "a"), "the stream ends without a MessageEnd record", 24);
  add("bytes after MessageEnd", Header().string(1, "a").end().u8(0), "1 bytes follow the MessageEnd record", 25);
  add("unknown record type", Header().u8(42), "record type 42 is unknown", 17);
  add("method call record", Header().u8(21), "record type 21 is unknown", 17);
  add("reference at the top level", Header().ref(1), "MemberReference (9) cannot stand at the top level", 17);
  add("null at the top level", Header().null(), "ObjectNull (10) cannot stand at the top level", 17);
  add("second header", Header().header(), "SerializedStreamHeader (0) cannot stand at the top level", 17);
  // The four 0xFF bytes give 28 set bits, and 0x08 in the fifth adds 2^31, which is past the
  // largest length. With 0x07 the value would be exactly 2^31-1.
  add("length prefix past 2^31-1", Header().u8(6).i32(1).u8s({0xFF, 0xFF, 0xFF, 0xFF, 0x08}),
      "the length prefix of a string exceeds 2^31-1", 22);
  add("string longer than the stream", Header().u8(6).i32(1).u8(100).raw("abc"),
      "the stream ends inside a string (100 bytes needed, 3 left)", 23);
  // The text starts at 17 + 1 + 4 + 1 = 23, and the offset is that of the first bad byte, two
  // further on. In the next two cases the sequence is bad from its start, hence 23.
  add("invalid UTF-8", Header().string(1, "ok\xFFno").end(), "a string is not valid UTF-8", 25);
  add("overlong UTF-8", Header().string(1, "\xC0\x80").end(), "a string is not valid UTF-8", 23);
  add("UTF-8 surrogate", Header().string(1, "\xED\xA0\x80").end(), "a string is not valid UTF-8", 23);
  add("object id 0", Header(0).string(0, "a").end(), "object id 0 is not valid", 17);
  // The array record takes 9 bytes and the first string 7, so the definitions lie at 26 and 33.
  // The error names both, the earlier one in its message.
  add("duplicate object id", Header().u8(16).i32(1).i32(2).string(3, "a").string(3, "b").end(),
      "object id 3 is defined twice (first at byte 26)", 33);
  add("duplicate library id", WithLib().library(2).end(), "library id 2 is defined twice", 26);
  add("undefined reference", Header().u8(16).i32(1).i32(1).ref(7).end(),
      "a reference names object id 7, which the stream never defines", 26);
  // Reported only at the end of the stream, but the offset leads back to the root id in the
  // header, at byte 1.
  add("undefined root", Header(5).string(1, "a").end(), "the root id names object id 5, which the stream never defines",
      1);
  add("library never defined", Header().intClass(1, "C", {"x"}, 7).i32(0).end(), "library id 7 is never defined", 32);
  add("ClassWithId without metadata", Header().u8(1).i32(1).i32(9).end(),
      "ClassWithId refers to metadata id 9, which no class record read before has", 22);
  add("ClassWithId naming a string", Header().u8(16).i32(1).i32(2).string(3, "a").u8(1).i32(4).i32(3),
      "ClassWithId refers to metadata id 3, which no class record read before has", 38);
  {
    // The metadata of a ClassWithId is that of a class record: not that of another ClassWithId,
    // even one that reused the metadata itself.
    Stream s = WithLib().u8(16).i32(1).i32(3).intClass(3, "Q", {"x"}).i32(1).u8(1).i32(4).i32(3).i32(2);
    // The bad field is the metadata id, which follows the record type (1 byte) and the object id
    // (4 bytes) of the next record, hence 5.
    const size_t at = s.bytes.size() + 5;
    s.u8(1).i32(5).i32(4).i32(3).end();
    add("ClassWithId naming a ClassWithId", s,
        "ClassWithId refers to metadata id 4, which no class record read before has", at);
  }
  add("negative member count", WithLib().u8(5).i32(1).str("C").i32(-1), "the member count is negative (-1)", 33);
  // Each member needs at least the one-byte length prefix of its name, so a count above the bytes
  // left can be refused before room is made for it.
  add("member count beyond the stream", WithLib().u8(5).i32(1).str("C").i32(1000000).str("a"),
      "the member count 1000000 cannot fit in the 2 bytes left", 33);
  add("unknown BinaryType", WithLib().u8(5).i32(1).str("C").i32(1).str("x").u8(8), "BinaryType 8 is unknown", 39);
  add("Null as a member's PrimitiveType", WithLib().u8(5).i32(1).str("C").i32(1).str("x").u8(0).u8(17),
      "PrimitiveType 17 (Null) is not a type of primitive values", 40);
  add("unused PrimitiveType 4", WithLib().u8(5).i32(1).str("C").i32(1).str("x").u8(0).u8(4),
      "PrimitiveType 4 is not a type of primitive values", 40);
  add("Boolean byte 2", WithLib().u8(5).i32(1).str("C").i32(1).str("b").u8(0).u8(1).i32(2).u8(2).end(),
      "a Boolean byte 2 (not 0 or 1) (in member 'b' of 'C', object id 1)", 45);
  add("negative array length", Header().u8(16).i32(1).i32(-5), "the array length is negative (-5)", 22);
  add("array far larger than the stream", WithLib().classArray(1, 0x7FFFFFFF, "Q").u8s({13, 255}).end(),
      "an array of 2147483647 elements is more than a stream of 50 bytes may hold", 36);
  // 30 Int32 values need 120 bytes, while only the 4 bytes of a single value and the MessageEnd
  // are left.
  add("primitive array beyond the stream", Header().u8(15).i32(1).i32(30).u8(8).i32(0).end(),
      "an array of 30 Int32 values cannot fit in the 5 bytes left", 22);
  // The stream of 41 bytes may hold 4 * 41 = 164 elements. The first length alone is beyond that,
  // so the offset is that of the first length.
  add("rectangular dimensions that multiply past the budget",
      Header().u8(7).i32(1).u8(2).i32(3).i32(0x7FFFFFFF).i32(0x7FFFFFFF).i32(0x7FFFFFFF).u8(2).end(),
      "an array of more than 164 elements is more than a stream of 41 bytes may hold", 27);
  // The product reaches 2^32 at the second length, at byte 31, and is refused there. The 0 that
  // follows would make the array empty, but it does not excuse the lengths before it.
  add("rectangular lengths that multiply past 2^32-1 before a length 0",
      Header().u8(7).i32(1).u8(2).i32(3).i32(65536).i32(65536).i32(0).u8(0).u8(8).end(),
      "the lengths of an array multiply past 4294967295 elements", 31);
  add("Single array of rank 2", Header().u8(7).i32(1).u8(0).i32(2), "array rank 2 is not valid for BinaryArrayType 0",
      23);
  add("Jagged array of rank 2", Header().u8(7).i32(1).u8(1).i32(2).i32(2).i32(3).u8(7).u8(8).u8s({13, 6}).end(),
      "array rank 2 is not valid for BinaryArrayType 1", 23);
  add("array rank 0", Header().u8(7).i32(1).u8(2).i32(0), "array rank 0 is not valid for BinaryArrayType 2", 23);
  add("lower bounds", Header().u8(7).i32(1).u8(3).i32(1).i32(1).i32(5),
      "BinaryArrayType 3: arrays with lower bounds are not supported", 22);
  add("unknown BinaryArrayType", Header().u8(7).i32(1).u8(9), "BinaryArrayType 9 is unknown", 22);
  add("null run of zero", Header().u8(16).i32(1).i32(3).u8s({13, 0}), "a run of 0 nulls where 3 elements remain", 27);
  // The ObjectNull fills element 0, which leaves 2 of 3 places for a run of 5. The offset is that
  // of the run's count, one byte after its record type.
  add("null run past the end of the array", Header().u8(16).i32(1).i32(3).null().u8(14).i32(5),
      "a run of 5 nulls where 2 elements remain (in element 1 of array id 1)", 28);
  add("null run as a member value", WithLib().objectClass(1, "C", {"x"}).u8s({13, 2}),
      "ObjectNullMultiple256 (13) stands for a member value; null runs belong in arrays", 44);
  add("MessageEnd as a value", Header().u8(16).i32(1).i32(1).end(), "MessageEnd (11) cannot stand for a value", 26);
  add("header as a value", Header().u8(16).i32(1).i32(1).u8(0), "SerializedStreamHeader (0) cannot stand for a value",
      26);
  add("unknown record as a value", Header().u8(16).i32(1).i32(1).u8(99), "record type 99 is unknown", 26);
  // The message names the innermost object being read, D, and not C, in whose member 'y' it is
  // nested.
  add("stream ends inside a nested object", WithLib().objectClass(1, "C", {"x", "y"}).null().intClass(3, "D", {"z"}),
      "the stream ends inside Int32 (4 bytes needed, 0 left) (in member 'z' of 'D', object id 3)", 67);
  add("Decimal that is no number", Header().u8(16).i32(1).i32(1).u8(8).u8(5).str("1e5").end(),
      "a Decimal whose text '1e5' is not a decimal number", 28);
  add("invalid Char", Header().u8(16).i32(1).i32(1).u8(8).u8(3).u8(0xFF).end(),
      "a Char that is not one UTF-8 encoded UTF-16 code unit", 28);
  // The four bytes are one valid UTF-8 character, but it needs two UTF-16 code units and a Char
  // holds one.
  add("Char outside the BMP", Header().u8(16).i32(1).i32(1).u8(8).u8(3).raw("\xF0\x9F\x98\x80").end(),
      "a Char that is not one UTF-8 encoded UTF-16 code unit", 28);
  add("boxed Null", Header().u8(16).i32(1).i32(1).u8(8).u8(17), "PrimitiveType 17 (Null) is not a type", 27);
  // Names come from the stream, so a raw line break in one could split a message. The tab and the
  // newline must appear as \x09 and \x0a.
  add("control characters in names are escaped",
      WithLib().u8(5).i32(1).str("C\n").i32(1).str("a\tb").u8(0).u8(8).i32(2),
      "(in member 'a\\x09b' of 'C\\x0a', object id 1)", 48);
  return m;
}

TEST(NrbfReader, RejectsMalformedStreamsWithWhatAndWhere) {
  for (const Malformed& c : MalformedStreams()) {
    try {
      Read(c.bytes);
      // Not a fatal failure, so one stream that is wrongly accepted does not hide the results of
      // the rest.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const FormatError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
      EXPECT_EQ(e.offset(), c.offset) << c.name << ": " << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << c.name;
    }
  }
}

std::vector<uint8_t> CorpusFile(const char* name) {
  // The corpus belongs to the fuzzer and is found relative to the test data, two directories up. A
  // file that is not there gives an empty vector.
  std::ifstream in(std::filesystem::path(QM_TEST_DATA_DIR) / ".." / ".." / "fuzz" / "corpus" / "nrbf" / name,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NrbfReader, RejectsTheStreamsTheFuzzerFound) {
  // Mutations of real records, kept in the fuzzer's corpus: a Jagged array whose seven lengths
  // multiply past anything that can exist on their way to a 0 (read as empty, the graph could
  // not be written), and a ClassWithId whose metadata id names a ClassWithId.
  const Malformed cases[] = {
      {"hostile_jagged_rank7_lengths.bin", CorpusFile("hostile_jagged_rank7_lengths.bin"),
       "array rank 7 is not valid for BinaryArrayType 1", 267},
      {"hostile_classwithid_metadata_not_a_class.bin", CorpusFile("hostile_classwithid_metadata_not_a_class.bin"),
       "ClassWithId refers to metadata id 30, which no class record read before has", 1541},
  };
  for (const Malformed& c : cases) {
    // Stops a missing corpus file here; as an empty stream it would also be refused, but for a
    // reason that has nothing to do with the case.
    ASSERT_GT(c.bytes.size(), 100u) << c.name;
    try {
      Read(c.bytes);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
      EXPECT_EQ(e.offset(), c.offset) << c.name << ": " << e.what();
    }
  }
}

TEST(NrbfReader, ReadsEmptyRectangularArraysWhoseOtherLengthsAreLarge) {
  // What the .NET runtime creates: the lengths multiply, in order, to at most 2^32-1 before
  // the 0, or the 0 comes first.
  const std::vector<int32_t> cases[] = {
      {65535, 65537, 0},
      {0, 0x7FFFFFFF, 0x7FFFFFFF},
      {1, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
  };
  for (const std::vector<int32_t>& lengths : cases) {
    Stream s;
    s.header().u8(7).i32(1).u8(2).i32(static_cast<int32_t>(lengths.size()));
    for (const int32_t length : lengths) s.i32(length);
    s.u8(0).u8(8).end();
    const Graph g = Read(s.bytes);
    const ArrayObject& a = std::get<ArrayObject>(g.objects.at(g.root).body);
    // The lengths must survive as read even though no element exists, because the writer has to
    // put them back into the stream.
    EXPECT_EQ(a.lengths, lengths);
    EXPECT_TRUE(a.elements.empty());
    const std::vector<uint8_t> written = Write(g);
    // Compares the writer's output with itself after another round trip: what was written must be
    // readable and must come out the same again.
    EXPECT_EQ(Write(Read(written)), written);
  }
}

TEST(NrbfReader, RejectsEveryTruncationOfAValidStream) {
  // Starts at 0, so the empty stream is covered, and stops one byte short of the full stream,
  // which is the one length that must be accepted.
  for (size_t n = 0; n < testing::kMonoEveryKind.size(); ++n) {
    const std::span<const uint8_t> prefix(testing::kMonoEveryKind.data(), n);
    try {
      Read(prefix);
      ADD_FAILURE() << "a prefix of " << n << " bytes was accepted";
    } catch (const FormatError& e) {
      // An offset past n would point at a byte the reader was never given; n itself is allowed, as
      // the place where the stream ends.
      EXPECT_LE(e.offset(), n) << e.what();
    }
  }
}

TEST(NrbfReader, HostileCountsFailFastAndSmall) {
  // Counts that claim far more than the stream holds are refused before anything is sized.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) {
    EXPECT_THROW(Read(WithLib().classArray(1, 0x7FFFFFFF, "Q").u8(14).i32(0x7FFFFFFF).end().bytes), FormatError);
    EXPECT_THROW(Read(Header().u8(15).i32(1).i32(0x7FFFFFFF).u8(9).end().bytes), FormatError);
    EXPECT_THROW(Read(WithLib().u8(5).i32(1).str("C").i32(0x7FFFFFFF).end().bytes), FormatError);
    // This prefix is exactly 2^31-1, the largest valid length, so it must be refused because the
    // bytes are not there and not for the prefix itself.
    EXPECT_THROW(Read(Header().u8(6).i32(1).u8s({0xFF, 0xFF, 0xFF, 0xFF, 0x07}).end().bytes), FormatError);
  }
  // 800 refusals have to fit into 5 seconds, which would be hard to meet if each one first made
  // room for billions of elements.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Null runs may fill arrays only up to the budget: 4 elements per byte of the stream.
  Stream fits;
  // 50 bytes * 4 allows exactly 200 elements. The next stream is just as long, since only the
  // values of its two counts change, and its 201 elements are one too many.
  fits.header().library(2).classArray(1, 200, "Q").u8s({13, 200}).end();  // 50 bytes
  ASSERT_EQ(fits.bytes.size(), 50u);
  EXPECT_EQ(std::get<ArrayObject>(Read(fits.bytes).objects[0].body).elements.size(), 200u);
  Stream tooMany;
  tooMany.header().library(2).classArray(1, 201, "Q").u8s({13, 201}).end();
  EXPECT_THROW(Read(tooMany.bytes), FormatError);
}

}  // namespace
}  // namespace qm::nrbf
