#pragma once

// A reader and a writer of the binary object-graph format of the .NET runtime's binary
// formatter, independent of what the objects mean.
//
// Read() turns a stream into a Graph: its objects (class instances, strings, arrays) in the
// order their records appear, the class metadata they share, and values that are nulls,
// primitives or references to objects by index. References are resolved across the whole
// stream (forward ones included), an object referred to twice is one object, and the graph may
// have cycles: whoever converts it into something else checks them (CheckAcyclic).
//
// Write() turns a Graph into the bytes the .NET writer produces for the same objects: header
// (root id 1, header id -1), each library just before the first record that needs it, the root,
// then nested class objects and arrays deferred behind member references and written
// breadth-first in the order first referenced, strings inline (or as a reference to an equal
// string already written), the metadata of a class written once and reused, null runs
// compressed, and the closing MessageEnd.
//
// The reader trusts nothing: every length and count is checked against the bytes that remain
// before anything is sized from it, nesting is followed with an explicit stack, the arrays of a
// stream hold at most kMaxElementsPerByte elements per byte of it (null runs cannot inflate a
// small stream), no room is reserved for values that have not been read, and every defect is a
// FormatError naming what is wrong and where. Time is linear in the stream's length, and the
// graph takes at most about a hundred bytes per byte of it (the worst case: members of a class
// without member types, one byte of stream and one Member of graph each).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qm::nrbf {

// A stream that does not follow the format. offset() is where the defect is, in bytes from the
// start of the stream; the message ends with " at byte <offset>".
class FormatError : public std::runtime_error {
 public:
  FormatError(const std::string& what, size_t offset);
  size_t offset() const { return offset_; }

 private:
  size_t offset_;
};

enum class PrimitiveType : uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class ArrayShape : uint8_t { Single = 0, Jagged = 1, Rectangular = 2 };

std::string_view Name(PrimitiveType type);  // "Int32", ...; "PrimitiveType 4" style text for others
std::string_view Name(BinaryType type);

// The arrays of a stream may hold at most this many elements (null ones included) per byte of
// the stream.
inline constexpr size_t kMaxElementsPerByte = 4;

// The declared type of a member or of the elements of an array.
struct TypeInfo {
  BinaryType binaryType = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Null;  // Primitive and PrimitiveArray
  std::string className;                          // SystemClass and Class
  std::string library;                            // Class: the name of its library

  static TypeInfo Primitive(PrimitiveType type) { return {BinaryType::Primitive, type, {}, {}}; }
  static TypeInfo String() { return {BinaryType::String, PrimitiveType::Null, {}, {}}; }
  static TypeInfo Object() { return {BinaryType::Object, PrimitiveType::Null, {}, {}}; }
  static TypeInfo Class(std::string name, std::string library) {
    return {BinaryType::Class, PrimitiveType::Null, std::move(name), std::move(library)};
  }
  friend bool operator==(const TypeInfo&, const TypeInfo&) = default;
};

using ObjectIndex = uint32_t;  // index into Graph::objects

// A member value or an array element: a null, a primitive, or a reference to an object (a class
// instance, a string or an array) of the graph.
struct Value {
  enum class Kind : uint8_t { Null, Primitive, Object };

  Kind kind = Kind::Null;
  PrimitiveType primitive = PrimitiveType::Null;  // Kind::Primitive
  ObjectIndex object = 0;                         // Kind::Object
  // Kind::Primitive: the value's bits, zero-extended (a Single or Double as its IEEE bits, a Char
  // as its code point, a Decimal as the index of its text in Graph::decimals).
  uint64_t bits = 0;

  static Value Null() { return {}; }
  static Value Ref(ObjectIndex index) { return {Kind::Object, PrimitiveType::Null, index, 0}; }
  static Value Of(PrimitiveType type, uint64_t bits) { return {Kind::Primitive, type, 0, bits}; }
  static Value Boolean(bool b) { return Of(PrimitiveType::Boolean, b ? 1 : 0); }
  static Value Int32(int32_t i) { return Of(PrimitiveType::Int32, static_cast<uint32_t>(i)); }
  static Value Int64(int64_t i) { return Of(PrimitiveType::Int64, static_cast<uint64_t>(i)); }

  bool isNull() const { return kind == Kind::Null; }
  bool is(PrimitiveType type) const { return kind == Kind::Primitive && primitive == type; }
  int32_t asInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
  int64_t asInt64() const { return static_cast<int64_t>(bits); }
  bool asBoolean() const { return bits != 0; }

  friend bool operator==(const Value&, const Value&) = default;
};

struct Member {
  std::string name;
  TypeInfo type;
  friend bool operator==(const Member&, const Member&) = default;
};

// The metadata of a class: shared by all its objects of one stream.
struct ClassInfo {
  std::string name;
  std::string library;  // empty for a system class (one without a library record)
  std::vector<Member> members;
  // False when the stream gave no member types (ClassWithMembers, SystemClassWithMembers): the
  // types then read as Object and every value is a record of its own.
  bool typed = true;

  // Index of the first member of that name.
  std::optional<size_t> find(std::string_view member) const;
  friend bool operator==(const ClassInfo&, const ClassInfo&) = default;
};

struct ClassObject {
  uint32_t classInfo = 0;     // index into Graph::classes
  std::vector<Value> values;  // one per member, in member order
};
struct StringObject {
  std::string value;  // UTF-8
};
struct ArrayObject {
  ArrayShape shape = ArrayShape::Single;
  std::vector<int32_t> lengths{0};  // one per dimension (the rank)
  TypeInfo elementType;
  std::vector<Value> elements;  // all of them, row-major; null runs expanded
};

struct Object {
  std::variant<ClassObject, StringObject, ArrayObject> body;
  int32_t id = 0;     // its object id in the stream it was read from; 0 when built
  size_t offset = 0;  // where its record starts in that stream
};

struct Graph {
  std::vector<ClassInfo> classes;
  std::vector<Object> objects;
  std::vector<std::string> decimals;  // texts of the Decimal values (the reader stores each text once)
  ObjectIndex root = 0;

  // Building: each returns the new index.
  uint32_t addClassInfo(ClassInfo info);
  ObjectIndex addClass(uint32_t classInfo, std::vector<Value> values);
  ObjectIndex addString(std::string value);
  ObjectIndex addArray(TypeInfo elementType, std::vector<Value> elements);  // single-dimension

  // The object a value refers to, when it is one of that kind; nullptr otherwise.
  const ClassObject* classAt(const Value& v) const;
  const StringObject* stringAt(const Value& v) const;
  const ArrayObject* arrayAt(const Value& v) const;
  const ClassInfo& infoOf(const ClassObject& c) const { return classes.at(c.classInfo); }
};

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates), as the format's strings
// must be.
bool IsValidUtf8(std::string_view text);

// Text safe for a one-line message: control characters, quotes and backslashes escaped, cut
// (between characters) after about `limit` bytes.
std::string Printable(std::string_view text, size_t limit = 80);

// Throws FormatError.
Graph Read(std::span<const uint8_t> bytes);

// Objects whose class metadata are equal (name, library, members) share one metadata record,
// whether or not they use the same ClassInfo. Every graph that Read() returns can be written.
// Throws std::invalid_argument for a graph that cannot be: an index out of range, a value that
// does not fit its declared type, a value count that differs from the member or element count,
// or text that is not UTF-8.
std::vector<uint8_t> Write(const Graph& graph);

// Throws FormatError (at the offset of the object's record) when an object reachable from the
// root refers back to itself through a chain of references. Time and memory are linear in the
// size of the graph, whatever its depth.
void CheckAcyclic(const Graph& graph);

}  // namespace qm::nrbf
