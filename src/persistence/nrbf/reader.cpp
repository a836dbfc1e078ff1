// Reads a stream in one pass. Objects written inline inside others are followed with an explicit
// stack of objects being filled (never with recursion), references are collected and resolved
// once the whole stream is read, and every count is checked against the bytes that remain, and
// against the element budget, before anything is sized from it.
//
// Contents:
//   The pass
//   Bytes and primitives
//   Records
//   Member values and elements
//   References
#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

#include "persistence/nrbf/nrbf.h"
#include "persistence/nrbf/wire.h"

namespace qm::nrbf {
namespace {

using namespace wire;

// Turns the bytes into a Graph by moving one cursor, pos_, forward through the records. Run reads
// the header, then either takes a top-level record, when no object is open, or fills the next slot
// of the object on top of the stack. Starting an object appends it to the graph, registers its id
// and opens a frame if values are still to come. References and library names are noted in pending
// lists while reading, and Resolve fills them in after the MessageEnd. Any defect throws, so a
// half-filled graph never leaves Run.
class Reader {
 public:
  // The budget covers the arrays of the whole stream together: 100 bytes allow 400 elements.
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes), budget_(bytes.size() * kMaxElementsPerByte) {}

  // ---- The pass ----

  Graph Run() {
    ReadHeader();
    for (;;) {
      // A record counts as top-level only when no object is waiting for values; otherwise the next
      // bytes belong to the object on top of the stack.
      if (stack_.empty()) {
        if (pos_ == bytes_.size()) Fail("the stream ends without a MessageEnd record", pos_);
        const size_t at = pos_;
        const uint8_t type = bytes_[pos_++];
        if (type == kMessageEnd) break;
        if (type == kBinaryLibrary) {
          ReadLibrary(at);
          continue;
        }
        if (!IsObjectRecord(type)) {
          Fail(RecordName(type) + (type <= kArraySingleString ? " cannot stand at the top level" : " is unknown"), at);
        }
        Begin(BeginObject(type, at));
        continue;
      }
      Frame& frame = stack_.back();
      // Finished frames are popped before anything more is read, and the loop repeats this for
      // parents that are finished too. Where() indexes the members with frame.next, so no read may
      // happen while next equals count.
      if (frame.next == frame.count) {
        stack_.pop_back();
        continue;
      }
      FillSlot();
    }
    // MessageEnd has to be the last byte.
    if (pos_ != bytes_.size()) {
      Fail(std::to_string(bytes_.size() - pos_) + " bytes follow the MessageEnd record", pos_);
    }
    Resolve();
    // The graph is a member, so without the move it would be copied on return.
    return std::move(graph_);
  }

 private:
  // An object with values still to be read. It holds an index rather than a pointer because
  // graph_.objects moves its contents as it grows. Between slots, next equals the number of values
  // already stored in the object.
  struct Frame {
    ObjectIndex object;
    size_t next;   // the member or element read next
    size_t count;  // members or elements in all
  };
  // What starting an object hands back to the caller, which stores the reference first and opens
  // the frame afterwards.
  struct Started {
    ObjectIndex object;
    size_t slots;  // values still to be read as records (0 when the object is complete)
  };
  // A slot that holds a null until the object with this id is known. The offset is kept so that an
  // error found after the pass still points at the reference.
  struct PendingRef {
    ObjectIndex owner;
    size_t slot;
    int32_t id;
    size_t offset;
  };
  // A library name still to be filled in. The kind decides what index means: a position in
  // graph_.classes for OfClass and OfMember, in graph_.objects for OfArray.
  struct PendingLibrary {
    enum Kind : uint8_t { OfClass, OfMember, OfArray } kind;
    uint32_t index;  // class info or object
    size_t member;   // OfMember
    int32_t id;
    size_t offset;
  };
  struct IdEntry {
    ObjectIndex object;
    size_t offset;
    bool ambiguous;  // a negative id defined more than once
  };

  // The place being read is added to the message here, so callers describe only the defect itself.
  [[noreturn]] void Fail(const std::string& what, size_t at) const { throw FormatError(what + Where(), at); }

  // ---- Bytes and primitives ----

  // Where the reader is, for messages: the member or element being read.
  std::string Where() const {
    if (stack_.empty()) return {};
    const Frame& f = stack_.back();
    const Object& o = graph_.objects[f.object];
    if (const auto* c = std::get_if<ClassObject>(&o.body)) {
      const ClassInfo& ci = graph_.classes[c->classInfo];
      return " (in member '" + Printable(ci.members[f.next].name) + "' of '" + Printable(ci.name) + "', object id " +
             std::to_string(o.id) + ")";
    }
    return " (in element " + std::to_string(f.next) + " of array id " + std::to_string(o.id) + ")";
  }

  size_t Left() const { return bytes_.size() - pos_; }

  // Comparing with what is left, rather than adding n to pos_, cannot overflow, and it keeps pos_
  // from ever passing the end, which Left() relies on.
  void Need(size_t n, std::string_view what) const {
    if (Left() < n) {
      Fail("the stream ends inside " + std::string(what) + " (" + std::to_string(n) + " bytes needed, " +
               std::to_string(Left()) + " left)",
           pos_);
    }
  }

  uint8_t U8(std::string_view what) {
    Need(1, what);
    return bytes_[pos_++];
  }

  // Assembles n bytes, least significant first, into the low bits: 2C 01 gives 0x012C, which is
  // 300. The bits above stay zero, and n may be at most 8.
  uint64_t Raw(size_t n, std::string_view what) {
    Need(n, what);
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += n;
    return v;
  }

  // Going through uint32_t keeps the bit pattern, so FF FF FF FF reads as -1.
  int32_t I32(std::string_view what) { return static_cast<int32_t>(static_cast<uint32_t>(Raw(4, what))); }

  // A count that the stream claims: not negative, and each counted thing takes at least
  // `minBytes` of what remains.
  size_t Count(std::string_view what, size_t minBytes) {
    const size_t at = pos_;
    const int32_t n = I32(what);
    if (n < 0) Fail(std::string(what) + " is negative (" + std::to_string(n) + ")", at);
    const auto count = static_cast<size_t>(n);
    // Dividing avoids the overflow that multiplying count by minBytes could cause. A minBytes of 0
    // skips the test, for array lengths and null counts, where a few bytes can stand for many
    // nulls; those are limited by the budget or by the slots that remain.
    if (minBytes > 0 && count > Left() / minBytes) {
      Fail(std::string(what) + " " + std::to_string(count) + " cannot fit in the " + std::to_string(Left()) +
               " bytes left",
           at);
    }
    return count;
  }

  // Reads a length prefix of seven bits per byte, low bits first, where a set high bit means
  // another byte follows, and then that many bytes of UTF-8. The prefix AC 02 is 0x2C plus 2
  // shifted by 7, so 44 + 256 = 300 bytes.
  std::string Text(std::string_view what) {
    const size_t at = pos_;
    uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = U8(what);
      // The fifth byte may supply only bits 28 to 30. The test also refuses a set high bit there,
      // so the loop ends after five bytes at most and the shift stays below 32.
      if (shift == 28 && b > 0x07) Fail("the length prefix of " + std::string(what) + " exceeds 2^31-1", at);
      length |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    Need(length, what);
    std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    const size_t bad = FirstInvalidUtf8(text);
    // The error points at the first bad byte inside the text, not at its length prefix.
    if (bad != text.size()) Fail(std::string(what) + " is not valid UTF-8", pos_ + bad);
    pos_ += length;
    return text;
  }

  PrimitiveType ReadPrimitiveType(std::string_view what) {
    const size_t at = pos_;
    const uint8_t code = U8(what);
    if (!IsValueType(code)) {
      const std::string name = code == 17 ? " (Null)" : code == 18 ? " (String)" : "";
      Fail("PrimitiveType " + std::to_string(code) + name + " is not a type of primitive values", at);
    }
    return static_cast<PrimitiveType>(code);
  }

  Value ReadPrimitive(PrimitiveType type) {
    const size_t at = pos_;
    // A Char takes as many bytes as its UTF-8 form, so it cannot be read at a fixed width: C3 A9
    // is two bytes and gives 0xE9. Code points above 0xFFFF need two UTF-16 units and are refused.
    if (type == PrimitiveType::Char) {
      Need(1, "a Char");
      const std::string_view rest(reinterpret_cast<const char*>(bytes_.data() + pos_), Left());
      char32_t cp = 0;
      const size_t len = DecodeUtf8(rest, 0, &cp);
      if (len == 0 || cp > 0xFFFF) Fail("a Char that is not one UTF-8 encoded UTF-16 code unit", at);
      pos_ += len;
      return Value::Of(type, cp);
    }
    if (type == PrimitiveType::Decimal) {
      std::string text = Text("a Decimal");
      if (!IsDecimalText(text)) Fail("a Decimal whose text '" + Printable(text) + "' is not a decimal number", at);
      // try_emplace copies the text as its key, so the string can still be moved into the graph
      // afterwards. A repeated text gets the index of the first one, and that index is what the
      // value's bits hold.
      const auto [it, added] = decimals_.try_emplace(text, graph_.decimals.size());
      if (added) graph_.decimals.push_back(std::move(text));
      return Value::Of(type, it->second);
    }
    const size_t size = FixedSize(type);
    const uint64_t bits = Raw(size, Name(type));
    if (type == PrimitiveType::Boolean && bits > 1)
      Fail("a Boolean byte " + std::to_string(bits) + " (not 0 or 1)", at);
    return Value::Of(type, bits);
  }

  // Accepts an optional minus, at least one digit, and optionally a point with at least one digit
  // after it. "-12.50" and "7" pass; an empty text, "-", ".5", "5.", "+1" and "1e3" do not.
  static bool IsDecimalText(std::string_view t) {
    size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
    const size_t digitsStart = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == digitsStart) return false;
    if (i < t.size() && t[i] == '.') {
      const size_t fraction = ++i;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
      if (i == fraction) return false;
    }
    return i == t.size();
  }

  // ---- Records ----

  void ReadHeader() {
    if (bytes_.empty()) Fail("an empty stream has no SerializedStreamHeader", 0);
    if (bytes_[0] != kHeader)
      Fail("the stream starts with " + RecordName(bytes_[0]) + ", not a SerializedStreamHeader", 0);
    // The header is the type byte and four Int32 fields, 17 bytes in all.
    pos_ = 1;
    rootId_ = I32("the SerializedStreamHeader");
    I32("the SerializedStreamHeader");  // HeaderId: no meaning for a reader
    const size_t at = pos_;
    const int32_t major = I32("the SerializedStreamHeader");
    const int32_t minor = I32("the SerializedStreamHeader");
    if (major != 1 || minor != 0) {
      Fail("format version " + std::to_string(major) + "." + std::to_string(minor) + " (only 1.0 exists)", at);
    }
  }

  void ReadLibrary(size_t at) {
    const int32_t id = I32("a BinaryLibrary");
    std::string name = Text("a library name");
    // A second definition of an id is refused even when it gives the same name.
    if (!libraries_.emplace(id, std::move(name)).second)
      Fail("library id " + std::to_string(id) + " is defined twice", at);
  }

  static bool IsObjectRecord(uint8_t type) {
    return (type >= kClassWithId && type <= kBinaryArray) ||
           (type >= kArraySinglePrimitive && type <= kArraySingleString);
  }

  // Makes an object findable by its id. Positive ids must be unique. A negative id may come up
  // again, but it is then marked ambiguous, and it becomes an error only if a reference or the
  // root names it.
  void Register(int32_t id, ObjectIndex object, size_t at) {
    if (id == 0) Fail("object id 0 is not valid", at);
    const auto [it, added] = ids_.try_emplace(id, IdEntry{object, at, false});
    if (added) return;
    if (id > 0) {
      Fail("object id " + std::to_string(id) + " is defined twice (first at byte " + std::to_string(it->second.offset) +
               ")",
           at);
    }
    it->second = IdEntry{object, at, true};
  }

  ObjectIndex NewObject(Object object) {
    graph_.objects.push_back(std::move(object));
    return static_cast<ObjectIndex>(graph_.objects.size() - 1);
  }

  void Begin(const Started& s) {
    // Strings, arrays of primitives, empty arrays and classes without members are complete already
    // and never get a frame.
    if (s.slots > 0) stack_.push_back(Frame{s.object, 0, s.slots});
  }

  // Reads what follows a type code, which for several types is nothing. The caller says in pending
  // where the type will be stored; for a Class the library id and its offset are added here and
  // the entry is queued, since the library may be defined later in the stream.
  TypeInfo ReadTypeInfo(BinaryType type, std::string_view what, PendingLibrary pending) {
    TypeInfo t;
    t.binaryType = type;
    switch (type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: t.primitive = ReadPrimitiveType(what); break;
      case BinaryType::SystemClass: t.className = Text("a system class name"); break;
      case BinaryType::Class: {
        t.className = Text("a class name");
        pending.offset = pos_;
        pending.id = I32("a ClassTypeInfo");
        pendingLibraries_.push_back(pending);
        break;
      }
      default: break;
    }
    return t;
  }

  BinaryType ReadBinaryType(std::string_view what) {
    const size_t at = pos_;
    const uint8_t code = U8(what);
    if (code > static_cast<uint8_t>(BinaryType::PrimitiveArray))
      Fail("BinaryType " + std::to_string(code) + " is unknown", at);
    return static_cast<BinaryType>(code);
  }

  // Reads the record of an object up to its values; an array of primitives is read whole.
  Started BeginObject(uint8_t type, size_t at) {
    switch (type) {
      case kClassWithId: {
        const int32_t id = I32("a ClassWithId");
        const size_t metaAt = pos_;
        const int32_t metadataId = I32("a ClassWithId");
        // Metadata is looked up at once, unlike object references: without the member list the
        // reader could not tell how many values follow or how they are encoded.
        const auto meta = metadata_.find(metadataId);
        if (meta == metadata_.end()) {
          Fail("ClassWithId refers to metadata id " + std::to_string(metadataId) +
                   ", which no class record read before has",
               metaAt);
        }
        return BeginClass(id, meta->second, at);
      }
      case kSystemClassWithMembers:
      case kClassWithMembers:
      case kSystemClassWithMembersAndTypes:
      case kClassWithMembersAndTypes: return ReadClassRecord(type, at);
      case kBinaryObjectString: {
        const int32_t id = I32("a BinaryObjectString");
        std::string text = Text("a string");
        const ObjectIndex index = NewObject(Object{StringObject{std::move(text)}, id, at});
        Register(id, index, at);
        return {index, 0};
      }
      case kBinaryArray: return ReadBinaryArray(at);
      case kArraySinglePrimitive:
      case kArraySingleObject:
      case kArraySingleString: {
        const int32_t id = I32(RecordName(type));
        const size_t lengthAt = pos_;
        // No minimum size per element applies here, because a single null-run record can fill many
        // slots. StartArray checks the length against the budget.
        const size_t length = Count("the array length", 0);
        TypeInfo element = type == kArraySingleObject ? TypeInfo::Object()
                           : type == kArraySingleString
                               ? TypeInfo::String()
                               : TypeInfo::Primitive(ReadPrimitiveType("an array's PrimitiveType"));
        return StartArray(id, ArrayShape::Single, {static_cast<int32_t>(length)}, std::move(element), length, at,
                          lengthAt);
      }
      default: Fail(RecordName(type) + " is not an object record", at);
    }
  }

  // The parts have a fixed order: id, name, member names, then for typed records all type codes
  // followed by all the type details, and last the library id, which system classes do not have.
  Started ReadClassRecord(uint8_t type, size_t at) {
    const bool typed = type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes;
    const bool system = type == kSystemClassWithMembers || type == kSystemClassWithMembersAndTypes;
    const int32_t id = I32("a ClassInfo");
    ClassInfo info;
    info.typed = typed;
    info.name = Text("a class name");
    // Each member name takes at least the one byte of its length prefix, so the count cannot
    // exceed the bytes left.
    const size_t count = Count("the member count", 1);
    info.members.reserve(std::min(count, Left()));
    for (size_t i = 0; i < count; ++i) info.members.push_back(Member{Text("a member name"), {}});
    // This is the index the class will get when it is pushed below. The pending entries already
    // use it, so nothing in between may add to graph_.classes.
    const auto classIndex = static_cast<uint32_t>(graph_.classes.size());
    if (typed) {
      Need(count, "the member types");
      // The codes come as one block before any details, so each is parked in its member and
      // completed by the second loop.
      for (Member& m : info.members) m.type.binaryType = ReadBinaryType("a member type");
      for (size_t i = 0; i < count; ++i) {
        info.members[i].type = ReadTypeInfo(info.members[i].type.binaryType, "a member's PrimitiveType",
                                            PendingLibrary{PendingLibrary::OfMember, classIndex, i, 0, 0});
      }
    }
    if (!system) {
      const size_t libAt = pos_;
      const int32_t lib = I32("the library id of a class");
      pendingLibraries_.push_back(PendingLibrary{PendingLibrary::OfClass, classIndex, 0, lib, libAt});
    }
    // The class has to be in the graph before BeginClass, which takes the number of values from
    // it.
    graph_.classes.push_back(std::move(info));
    // Only a class record carries metadata: a ClassWithId that names another ClassWithId is
    // refused, as the .NET reader refuses it.
    metadata_[id] = classIndex;
    return BeginClass(id, classIndex, at);
  }

  // Shared by full class records and by ClassWithId, which differ only in where the class index
  // comes from.
  Started BeginClass(int32_t id, uint32_t classIndex, size_t at) {
    const size_t count = graph_.classes[classIndex].members.size();
    // No room is reserved for the values: a wide class reused by many small nested records must
    // not cost its width for each of them before their values are there.
    const ObjectIndex index = NewObject(Object{ClassObject{classIndex, {}}, id, at});
    Register(id, index, at);
    return {index, count};
  }

  Started ReadBinaryArray(size_t at) {
    const int32_t id = I32("a BinaryArray");
    const size_t kindAt = pos_;
    const uint8_t kind = U8("a BinaryArray");
    if (kind >= kFirstOffsetArrayType && kind <= kLastOffsetArrayType) {
      Fail("BinaryArrayType " + std::to_string(kind) + ": arrays with lower bounds are not supported", kindAt);
    }
    if (kind > static_cast<uint8_t>(ArrayShape::Rectangular))
      Fail("BinaryArrayType " + std::to_string(kind) + " is unknown", kindAt);
    // The cast relies on the check above: kinds past Rectangular have been refused.
    const auto shape = static_cast<ArrayShape>(kind);
    const size_t rankAt = pos_;
    const int32_t rank = I32("a BinaryArray");
    // A Jagged array is one-dimensional too (the .NET reader would take only its first length).
    if (rank < 1 || rank > 32 || (shape != ArrayShape::Rectangular && rank != 1)) {
      Fail("array rank " + std::to_string(rank) + " is not valid for BinaryArrayType " + std::to_string(kind), rankAt);
    }
    std::vector<int32_t> lengths;
    // The lengths multiply, in order, to at most kMaxArrayElements: a 0 after a product past it
    // does not make an array that can exist (the .NET reader refuses it too).
    uint64_t product = 1;
    // Where the product first passed the limit, or 0 while it has not; no length can start at byte
    // 0, so 0 is free to mean that. The remaining lengths are still read, but no longer
    // multiplied, so the product cannot overflow.
    size_t pastLimitAt = 0;
    bool empty = false;
    const size_t lengthAt = pos_;
    for (int32_t i = 0; i < rank; ++i) {
      const size_t thisAt = pos_;
      const size_t length = Count("an array length", 0);
      lengths.push_back(static_cast<int32_t>(length));
      empty = empty || length == 0;
      if (pastLimitAt != 0) continue;
      product *= length;  // at most (2^32-1) * (2^31-1)
      if (product > kMaxArrayElements) pastLimitAt = thisAt;
    }
    // Without a 0 the element budget refuses such an array, and says how many elements it claims.
    if (pastLimitAt != 0 && empty) {
      Fail("the lengths of an array multiply past " + std::to_string(kMaxArrayElements) + " elements", pastLimitAt);
    }
    // kTooMany exceeds any budget, so StartArray refuses the array.
    const size_t total = pastLimitAt != 0 ? kTooMany : static_cast<size_t>(product);
    const BinaryType elementType = ReadBinaryType("the element type of an array");
    // The pending entry names the index the array will have once StartArray adds it. That holds
    // because reading the type adds no objects.
    TypeInfo element =
        ReadTypeInfo(elementType, "the element PrimitiveType of an array",
                     PendingLibrary{PendingLibrary::OfArray, static_cast<uint32_t>(graph_.objects.size()), 0, 0, 0});
    return StartArray(id, shape, std::move(lengths), std::move(element), total, at, lengthAt);
  }

  Started StartArray(int32_t id, ArrayShape shape, std::vector<int32_t> lengths, TypeInfo element, size_t count,
                     size_t at, size_t lengthAt) {
    // Checked before anything is reserved, and before the subtraction below, which would otherwise
    // wrap around. In a stream of 50 bytes the budget is 200: an array of 150 leaves 50, and a
    // second one of 60 is refused.
    if (count > budget_) {
      Fail("an array of " + (count == kTooMany ? "more than " + std::to_string(budget_) : std::to_string(count)) +
               " elements is more than a stream of " + std::to_string(bytes_.size()) + " bytes may hold (" +
               std::to_string(kMaxElementsPerByte) + " per byte, all arrays together)",
           lengthAt);
    }
    budget_ -= count;
    ArrayObject a;
    a.shape = shape;
    a.lengths = std::move(lengths);
    a.elementType = std::move(element);
    // Elements of a Primitive type are bare bytes without record types, so they are read here in
    // one go. All other elements are records and are left to FillSlot.
    const bool raw = a.elementType.binaryType == BinaryType::Primitive;
    const PrimitiveType primitive = a.elementType.primitive;
    if (raw) {
      // Counting at least one byte per value keeps the division defined should FixedSize give 0
      // for a type.
      const size_t size = std::max<size_t>(1, FixedSize(primitive));
      if (count > Left() / size) {
        Fail("an array of " + std::to_string(count) + " " + std::string(Name(primitive)) +
                 " values cannot fit in the " + std::to_string(Left()) + " bytes left",
             lengthAt);
      }
    }
    a.elements.reserve(count);  // within the budget, so at most kMaxElementsPerByte per byte of input
    const ObjectIndex index = NewObject(Object{std::move(a), id, at});
    Register(id, index, at);
    if (!raw) return {index, count};
    // This reference stays valid through the loop, since ReadPrimitive adds to graph_.decimals but
    // not to graph_.objects.
    auto& elements = std::get<ArrayObject>(graph_.objects[index].body).elements;
    for (size_t i = 0; i < count; ++i) elements.push_back(ReadPrimitive(primitive));
    // No slots are left, so the caller opens no frame.
    return {index, 0};
  }

  // ---- Member values and elements ----

  // Reads the next member value or array element of the object on top of the stack.
  void FillSlot() {
    Frame& frame = stack_.back();
    Object& owner = graph_.objects[frame.object];
    auto* cls = std::get_if<ClassObject>(&owner.body);
    // Valid only until an object is added, so the branch for nested objects fetches the vector
    // again.
    std::vector<Value>& values = cls != nullptr ? cls->values : std::get<ArrayObject>(owner.body).elements;
    if (cls != nullptr) {
      const ClassInfo& info = graph_.classes[cls->classInfo];
      const TypeInfo& type = info.members[frame.next].type;
      // Only a typed Primitive member is stored as bare bytes. In a class without member types,
      // even a primitive comes as a record with its own type.
      if (info.typed && type.binaryType == BinaryType::Primitive) {
        values.push_back(ReadPrimitive(type.primitive));
        ++frame.next;
        return;
      }
    }
    size_t at = pos_;
    uint8_t type = U8("a value record");
    // Libraries may be defined right before the record that needs them. They fill no slot, so
    // reading goes on until a value record appears, and at moves along to name that record's start
    // in errors.
    while (type == kBinaryLibrary) {
      ReadLibrary(at);
      at = pos_;
      type = U8("a value record");
    }
    switch (type) {
      case kObjectNull:
        values.push_back(Value::Null());
        ++frame.next;
        return;
      case kObjectNullMultiple256:
      case kObjectNullMultiple: {
        if (cls != nullptr) Fail(RecordName(type) + " stands for a member value; null runs belong in arrays", at);
        const size_t countAt = pos_;
        const size_t n = type == kObjectNullMultiple256 ? U8("a null count") : Count("a null count", 0);
        const size_t remaining = frame.count - frame.next;
        // With 10 elements of which 7 are filled, a run of 4 is refused because only 3 remain.
        // This keeps next from passing count, which the equality test in Run depends on.
        if (n == 0 || n > remaining) {
          Fail("a run of " + std::to_string(n) + " nulls where " + std::to_string(remaining) + " elements remain",
               countAt);
        }
        values.insert(values.end(), n, Value::Null());
        frame.next += n;
        return;
      }
      case kMemberReference: {
        const int32_t id = I32("a MemberReference");
        // The id is not looked up yet, as the object may be defined further on.
        pendingRefs_.push_back(PendingRef{frame.object, frame.next, id, at});
        values.push_back(Value::Null());  // until resolved
        ++frame.next;
        return;
      }
      case kMemberPrimitiveTyped: {
        const PrimitiveType primitive = ReadPrimitiveType("a MemberPrimitiveTyped");
        const Value v = ReadPrimitive(primitive);
        // ReadPrimitive may have grown graph_.decimals only; `values` is still valid.
        values.push_back(v);
        ++frame.next;
        return;
      }
      default: break;
    }
    if (!IsObjectRecord(type)) {
      Fail(RecordName(type) + (type <= kArraySingleString ? " cannot stand for a value" : " is unknown"), at);
    }
    // The nested object's record may add objects (and so move `values`): the slot is held by a
    // null until it is known, and the frame (still on top) moves on only after, so that a
    // message about the nested record names this member.
    const ObjectIndex ownerIndex = frame.object;
    const size_t slot = frame.next;
    values.push_back(Value::Null());
    const Started nested = BeginObject(type, at);
    // Looks the vector up again because BeginObject may have moved graph_.objects.
    ValuesOf(ownerIndex)[slot] = Value::Ref(nested.object);
    // The parent must advance before Begin pushes the nested frame, because after that back() is
    // the child. The child is then filled completely before the parent's next slot is read.
    ++stack_.back().next;
    Begin(nested);
  }

  // ---- References ----

  std::vector<Value>& ValuesOf(ObjectIndex i) {
    Object& o = graph_.objects[i];
    if (auto* c = std::get_if<ClassObject>(&o.body)) return c->values;
    return std::get<ArrayObject>(o.body).elements;
  }

  // Runs once every id and library is known, so forward references resolve like backward ones. The
  // stack is empty by then, so errors carry only the stored offsets.
  void Resolve() {
    for (const PendingRef& r : pendingRefs_) {
      ValuesOf(r.owner)[r.slot] = Value::Ref(Lookup(r.id, "a reference", r.offset));
    }
    for (const PendingLibrary& p : pendingLibraries_) {
      const auto it = libraries_.find(p.id);
      // Only libraries that some class or type uses must exist; an unused definition is ignored.
      if (it == libraries_.end()) Fail("library id " + std::to_string(p.id) + " is never defined", p.offset);
      switch (p.kind) {
        case PendingLibrary::OfClass: graph_.classes[p.index].library = it->second; break;
        case PendingLibrary::OfMember: graph_.classes[p.index].members[p.member].type.library = it->second; break;
        case PendingLibrary::OfArray:
          std::get<ArrayObject>(graph_.objects[p.index].body).elementType.library = it->second;
          break;
      }
    }
    // The offset is 1 because the root id field directly follows the header's type byte.
    graph_.root = Lookup(rootId_, "the root id", 1);
  }

  ObjectIndex Lookup(int32_t id, std::string_view what, size_t at) const {
    const auto it = ids_.find(id);
    if (it == ids_.end())
      Fail(std::string(what) + " names object id " + std::to_string(id) + ", which the stream never defines", at);
    // Choosing one of several objects with the same negative id would be a guess, so the reference
    // is refused.
    if (it->second.ambiguous) {
      Fail(std::string(what) + " names object id " + std::to_string(id) + ", which the stream defines more than once",
           at);
    }
    return it->second.object;
  }

  static constexpr size_t kTooMany = std::numeric_limits<size_t>::max();
  // The most elements the lengths of an array may come to, at every step of their product: the
  // .NET runtime's limit (its arrays count their elements in 32 bits).
  static constexpr uint64_t kMaxArrayElements = std::numeric_limits<uint32_t>::max();

  std::span<const uint8_t> bytes_;
  // Offset of the next unread byte, never past the end of bytes_.
  size_t pos_ = 0;
  // Array elements the rest of the stream may still claim.
  size_t budget_;
  int32_t rootId_ = 0;
  Graph graph_;
  std::vector<Frame> stack_;
  // Every object registered so far, whatever its kind: classes, strings and arrays share one set
  // of ids.
  std::unordered_map<int32_t, IdEntry> ids_;
  std::unordered_map<int32_t, uint32_t> metadata_;  // object id -> class info
  std::unordered_map<int32_t, std::string> libraries_;
  std::unordered_map<std::string, size_t> decimals_;  // text -> index: equal Decimals share one
  std::vector<PendingRef> pendingRefs_;
  std::vector<PendingLibrary> pendingLibraries_;
};

}  // namespace

// A fresh Reader serves each call. The graph holds copies of its texts and no views, so the bytes
// need to live only until Read returns.
Graph Read(std::span<const uint8_t> bytes) { return Reader(bytes).Run(); }

}  // namespace qm::nrbf
