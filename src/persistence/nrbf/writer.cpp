// Writes a graph the way the .NET writer does. Ids come from one counter shared by objects and
// libraries. The .NET writer looks an object's id up each time it meets the object (as the root,
// a member value or an array element): every look-up of an object other than the one looked up
// just before takes the next number, whether the object is new or not, and a new object keeps
// that number; so ids have gaps where an object is met again. The root is looked up first; a
// library takes the next number just before the first record that needs it; a class object or
// array met for the first time is queued, to be written at the top level after everything
// queued before it, and a reference to it is written in place; a string met for the first time
// is written inline, later ones (and equal strings) as a reference.
#include <deque>
#include <limits>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "persistence/nrbf/nrbf.h"
#include "persistence/nrbf/wire.h"

namespace qm::nrbf {
namespace {

using namespace wire;

[[noreturn]] void Invalid(const std::string& what) { throw std::invalid_argument("nrbf::Write: " + what); }

class Writer {
 public:
  explicit Writer(const Graph& g) : g_(g), ids_(g.objects.size(), 0), metadataOfInfo_(g.classes.size(), 0) {}

  std::vector<uint8_t> Run() {
    if (g_.root >= g_.objects.size()) Invalid("the root index is out of range");
    U8(kHeader);
    I32(1);
    I32(-1);
    I32(1);
    I32(0);
    bool isNew = false;
    LookUp(g_.root, &isNew);
    WriteTopLevel(g_.root);
    while (!queue_.empty()) {
      const ObjectIndex next = queue_.front();
      queue_.pop_front();
      WriteTopLevel(next);
    }
    U8(kMessageEnd);
    return std::move(out_);
  }

 private:
  void U8(uint8_t b) { out_.push_back(b); }
  void Raw(uint64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { Raw(static_cast<uint32_t>(v), 4); }

  void Text(std::string_view text, std::string_view what) {
    if (FirstInvalidUtf8(text) != text.size()) Invalid(std::string(what) + " '" + Printable(text) + "' is not UTF-8");
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
      Invalid(std::string(what) + " is too long");
    auto n = static_cast<uint32_t>(text.size());
    do {
      const auto low = static_cast<uint8_t>(n & 0x7F);
      n >>= 7;
      U8(n != 0 ? static_cast<uint8_t>(low | 0x80) : low);
    } while (n != 0);
    out_.insert(out_.end(), text.begin(), text.end());
  }

  const Object& At(ObjectIndex i) const {
    if (i >= g_.objects.size()) Invalid("a reference to object #" + std::to_string(i) + " is out of range");
    return g_.objects[i];
  }

  // The id of an object, taking a number as described above.
  int32_t LookUp(ObjectIndex object, bool* isNew) {
    *isNew = false;
    if (hasPrevious_ && previous_ == object) return ids_[object];
    const int32_t number = nextId_++;
    hasPrevious_ = true;
    previous_ = object;
    if (ids_[object] != 0) return ids_[object];
    ids_[object] = number;
    *isNew = true;
    return number;
  }

  int32_t LibraryId(const std::string& library) {
    const auto it = libraries_.find(library);
    if (it != libraries_.end()) return it->second;
    const int32_t id = nextId_++;
    hasPrevious_ = false;  // the last look-up was the library's
    libraries_.emplace(library, id);
    U8(kBinaryLibrary);
    I32(id);
    Text(library, "a library name");
    return id;
  }

  // Libraries named by a type: written before the record that names them.
  void NeedLibrary(const TypeInfo& t) {
    if (t.binaryType == BinaryType::Class) LibraryId(t.library);
  }

  void TypeDetails(const TypeInfo& t) {
    switch (t.binaryType) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        if (!IsValueType(static_cast<uint8_t>(t.primitive))) Invalid("a primitive type without a valid PrimitiveType");
        U8(static_cast<uint8_t>(t.primitive));
        break;
      case BinaryType::SystemClass: Text(t.className, "a class name"); break;
      case BinaryType::Class:
        Text(t.className, "a class name");
        I32(libraries_.at(t.library));
        break;
      case BinaryType::String:
      case BinaryType::Object:
      case BinaryType::ObjectArray:
      case BinaryType::StringArray: break;
      default: Invalid("an unknown BinaryType");
    }
  }

  void WriteTopLevel(ObjectIndex index) {
    const Object& o = g_.objects[index];
    if (const auto* c = std::get_if<ClassObject>(&o.body)) return WriteClass(index, *c);
    if (const auto* a = std::get_if<ArrayObject>(&o.body)) return WriteArray(index, *a);
    const auto& s = std::get<StringObject>(o.body);  // only the root: other strings are written inline
    strings_.try_emplace(s.value, index);
    WriteString(index, s);
  }

  void WriteString(ObjectIndex index, const StringObject& s) {
    U8(kBinaryObjectString);
    I32(ids_[index]);
    Text(s.value, "a string");
  }

  void WriteClass(ObjectIndex index, const ClassObject& c) {
    if (c.classInfo >= g_.classes.size()) Invalid("a class object whose metadata index is out of range");
    const ClassInfo& info = g_.classes[c.classInfo];
    if (c.values.size() != info.members.size()) {
      Invalid("an object of '" + Printable(info.name) + "' has " + std::to_string(c.values.size()) + " values for " +
              std::to_string(info.members.size()) + " members");
    }
    const bool system = info.library.empty();
    // The metadata of an earlier object of the same class (the same name, library and members).
    int32_t& known = metadataOfInfo_[c.classInfo];
    if (known == 0) {
      const auto it = metadata_.find(MetadataKey(info));
      if (it != metadata_.end()) known = it->second;
    }
    if (known != 0) {
      U8(kClassWithId);
      I32(ids_[index]);
      I32(known);
    } else {
      known = ids_[index];
      metadata_.emplace(MetadataKey(info), known);
      const int32_t library = system ? 0 : LibraryId(info.library);
      if (info.typed) {
        for (const Member& m : info.members) NeedLibrary(m.type);
      }
      U8(system ? (info.typed ? kSystemClassWithMembersAndTypes : kSystemClassWithMembers)
                : (info.typed ? kClassWithMembersAndTypes : kClassWithMembers));
      I32(ids_[index]);
      Text(info.name, "a class name");
      I32(static_cast<int32_t>(info.members.size()));
      for (const Member& m : info.members) Text(m.name, "a member name");
      if (info.typed) {
        for (const Member& m : info.members) U8(static_cast<uint8_t>(m.type.binaryType));
        for (const Member& m : info.members) TypeDetails(m.type);
      }
      if (!system) I32(library);
    }
    for (size_t i = 0; i < c.values.size(); ++i) {
      const TypeInfo& type = info.members[i].type;
      if (info.typed && type.binaryType == BinaryType::Primitive) {
        RawPrimitive(c.values[i], type.primitive);
      } else {
        WriteValue(c.values[i]);
      }
    }
  }

  void WriteArray(ObjectIndex index, const ArrayObject& a) {
    size_t total = 1;
    for (const int32_t length : a.lengths) {
      if (length < 0) Invalid("a negative array length");
      const auto n = static_cast<size_t>(length);
      if (n != 0 && total > std::numeric_limits<size_t>::max() / n) Invalid("an array too large to write");
      total *= n;
    }
    if (a.lengths.empty() || total != a.elements.size()) Invalid("an array whose lengths do not match its elements");
    const TypeInfo& t = a.elementType;
    const bool single = a.shape == ArrayShape::Single && a.lengths.size() == 1;
    if (single && (t.binaryType == BinaryType::Primitive || t.binaryType == BinaryType::Object ||
                   t.binaryType == BinaryType::String)) {
      U8(t.binaryType == BinaryType::Primitive ? kArraySinglePrimitive
         : t.binaryType == BinaryType::Object  ? kArraySingleObject
                                               : kArraySingleString);
      I32(ids_[index]);
      I32(a.lengths[0]);
      if (t.binaryType == BinaryType::Primitive) TypeDetails(t);
    } else {
      if (a.shape == ArrayShape::Single && a.lengths.size() != 1) Invalid("a Single array of rank other than 1");
      NeedLibrary(t);
      U8(kBinaryArray);
      I32(ids_[index]);
      U8(static_cast<uint8_t>(a.shape));
      I32(static_cast<int32_t>(a.lengths.size()));
      for (const int32_t length : a.lengths) I32(length);
      U8(static_cast<uint8_t>(t.binaryType));
      TypeDetails(t);
    }
    if (t.binaryType == BinaryType::Primitive) {
      for (const Value& v : a.elements) RawPrimitive(v, t.primitive);
      return;
    }
    for (size_t i = 0; i < a.elements.size();) {
      if (!a.elements[i].isNull()) {
        WriteValue(a.elements[i++]);
        continue;
      }
      size_t run = 1;
      while (i + run < a.elements.size() && a.elements[i + run].isNull()) ++run;
      if (run == 1) {
        U8(kObjectNull);
      } else if (run <= 255) {
        U8(kObjectNullMultiple256);
        U8(static_cast<uint8_t>(run));
      } else {
        U8(kObjectNullMultiple);
        I32(static_cast<int32_t>(run));
      }
      i += run;
    }
  }

  void RawPrimitive(const Value& v, PrimitiveType type) {
    if (!v.is(type)) Invalid("a value that is not the declared " + std::string(Name(type)));
    PrimitiveBody(v);
  }

  void PrimitiveBody(const Value& v) {
    switch (v.primitive) {
      case PrimitiveType::Boolean:
        if (v.bits > 1) Invalid("a Boolean that is neither 0 nor 1");
        U8(static_cast<uint8_t>(v.bits));
        return;
      case PrimitiveType::Char: {
        if (v.bits > 0xFFFF || (v.bits >= 0xD800 && v.bits <= 0xDFFF)) Invalid("a Char that is not a BMP character");
        std::string utf8;
        AppendUtf8(utf8, static_cast<char32_t>(v.bits));
        out_.insert(out_.end(), utf8.begin(), utf8.end());
        return;
      }
      case PrimitiveType::Decimal:
        if (v.bits >= g_.decimals.size()) Invalid("a Decimal whose text index is out of range");
        Text(g_.decimals[v.bits], "a Decimal");
        return;
      default: {
        const size_t size = FixedSize(v.primitive);
        if (size == 0) Invalid("a primitive value of an invalid PrimitiveType");
        Raw(v.bits, size);
      }
    }
  }

  // A value that is a record of its own: a member not of a primitive type, or an array element.
  void WriteValue(const Value& v) {
    switch (v.kind) {
      case Value::Kind::Null: U8(kObjectNull); return;
      case Value::Kind::Primitive:
        if (!IsValueType(static_cast<uint8_t>(v.primitive))) Invalid("a primitive value of an invalid PrimitiveType");
        U8(kMemberPrimitiveTyped);
        U8(static_cast<uint8_t>(v.primitive));
        PrimitiveBody(v);
        return;
      case Value::Kind::Object: break;
    }
    const Object& o = At(v.object);
    bool isNew = false;
    if (const auto* s = std::get_if<StringObject>(&o.body)) {
      // An equal string written before counts as the same object.
      const ObjectIndex same = strings_.try_emplace(s->value, v.object).first->second;
      const int32_t id = LookUp(same, &isNew);
      if (isNew) {
        WriteString(same, *s);
      } else {
        U8(kMemberReference);
        I32(id);
      }
      return;
    }
    const int32_t id = LookUp(v.object, &isNew);
    if (isNew) queue_.push_back(v.object);
    U8(kMemberReference);
    I32(id);
  }

  static std::string MetadataKey(const ClassInfo& info) {
    std::string key;
    const auto add = [&key](std::string_view part) {
      key += std::to_string(part.size());
      key += ':';
      key += part;
    };
    add(info.name);
    add(info.library);
    key += info.typed ? 'T' : 'U';
    for (const Member& m : info.members) {
      add(m.name);
      key += static_cast<char>(m.type.binaryType);
      key += static_cast<char>(m.type.primitive);
      add(m.type.className);
      add(m.type.library);
    }
    return key;
  }

  const Graph& g_;
  std::vector<uint8_t> out_;
  std::vector<int32_t> ids_;  // per object, 0 until it has one
  int32_t nextId_ = 1;
  std::deque<ObjectIndex> queue_;
  std::map<std::string, int32_t> libraries_;
  std::vector<int32_t> metadataOfInfo_;                   // per class info: the object id whose record carries it
  std::unordered_map<std::string, int32_t> metadata_;     // metadata content -> that object id
  std::unordered_map<std::string, ObjectIndex> strings_;  // text -> the first string object of it
  bool hasPrevious_ = false;
  ObjectIndex previous_ = 0;  // the object looked up last
};

}  // namespace

std::vector<uint8_t> Write(const Graph& graph) { return Writer(graph).Run(); }

}  // namespace qm::nrbf
