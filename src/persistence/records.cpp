// The stored records to and from the binary object graph (read as the .NET reader reads it), their
// JSON text form and their log text, all walked from the field tables of record_fields.h.
//
// Contents:
//   Records to the object graph
//   The object graph to records
//   JSON text form
//   Log text
//   Entry points                 the binary and JSON forms of any record, its kind and version

#include "persistence/records.h"

#include <charconv>
#include <limits>
#include <map>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "persistence/nrbf/nrbf.h"
#include "persistence/record_fields.h"
#include "util/json.h"

namespace qm {
namespace {

using nrbf::Printable;
using nrbf::TypeInfo;
using nrbf::Value;
using record_fields::ForEachField;
using record_fields::IsOptional;
using record_fields::IsVector;
using record_fields::Table;

// The member's type with any optional taken off: an absent string, record or array is a null.
template <class M>
using Present = typename IsOptional<M>::Value;

template <class M>
constexpr bool kIsArray = IsVector<Present<M>>::value;
template <class M>
constexpr bool kIsNested = !kIsArray<M> && IsOptional<M>::value && !std::is_same_v<Present<M>, std::string>;

template <class T>
constexpr std::string_view KindOf() {
  return Table<T>::kClass;
}

// ---------------------------------------------------------------------------------------------
// Records to the object graph. Each object is added after the objects it refers to, in member
// order, and its class metadata on its first object.

class GraphEncoder {
 public:
  nrbf::Graph Finish(Value root) && {
    graph_.root = root.object;
    return std::move(graph_);
  }

  template <class R>
  Value Encode(const R& r) {
    std::vector<Value> values;
    ForEachField<R>([&](const auto& f) { values.push_back(Member(Table<R>::kClass, f.name, r.*f.member)); });
    auto it = infos_.find(Table<R>::kClass);
    if (it == infos_.end()) {
      nrbf::ClassInfo info;
      info.name = std::string(Table<R>::kClass);
      info.library = std::string(kRecordLibraryName);
      ForEachField<R>([&](const auto& f) {
        info.members.push_back({std::string(f.name), TypeOf<typename std::remove_cvref_t<decltype(f)>::Type>()});
      });
      it = infos_.emplace(Table<R>::kClass, graph_.addClassInfo(std::move(info))).first;
    }
    return Value::Ref(graph_.addClass(it->second, std::move(values)));
  }

 private:
  static TypeInfo Cls(std::string_view name) {
    return TypeInfo::Class(std::string(name), std::string(kRecordLibraryName));
  }

  // Records as class members, arrays as single-dimension arrays of the element class.
  template <class M>
  static TypeInfo TypeOf() {
    using P = Present<M>;
    if constexpr (std::is_same_v<M, int32_t>) {
      return TypeInfo::Primitive(nrbf::PrimitiveType::Int32);
    } else if constexpr (std::is_same_v<M, int64_t>) {
      return TypeInfo::Primitive(nrbf::PrimitiveType::Int64);
    } else if constexpr (std::is_same_v<M, bool>) {
      return TypeInfo::Primitive(nrbf::PrimitiveType::Boolean);
    } else if constexpr (std::is_same_v<P, std::string>) {
      return TypeInfo::String();
    } else if constexpr (kIsNested<M>) {
      return Cls(Table<P>::kClass);
    } else {
      static_assert(kIsArray<M>);
      return Cls(std::string(Table<typename P::value_type>::kClass) + "[]");
    }
  }

  template <class M>
  Value Member(std::string_view owner, std::string_view field, const M& v) {
    if constexpr (std::is_same_v<M, int32_t>) {
      return Value::Int32(v);
    } else if constexpr (std::is_same_v<M, int64_t>) {
      return Value::Int64(v);
    } else if constexpr (std::is_same_v<M, bool>) {
      return Value::Boolean(v);
    } else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
      if (!v) return Value::Null();
      if (!nrbf::IsValidUtf8(*v)) {
        throw RecordError(std::string(owner) + "." + std::string(field) + " is not valid UTF-8 text");
      }
      return Value::Ref(graph_.addString(*v));
    } else if constexpr (kIsNested<M>) {
      return v ? Encode(*v) : Value::Null();
    } else if constexpr (IsOptional<M>::value) {
      return v ? Array(*v) : Value::Null();
    } else {
      return Array(v);
    }
  }

  template <class T>
  Value Array(const std::vector<T>& items) {
    std::vector<Value> elements;
    elements.reserve(items.size());
    for (const T& item : items) elements.push_back(Encode(item));
    return Value::Ref(graph_.addArray(Cls(Table<T>::kClass), std::move(elements)));
  }

  nrbf::Graph graph_;
  std::map<std::string_view, uint32_t> infos_;
};

// ---------------------------------------------------------------------------------------------
// The object graph to records, the way the .NET reader fills fields: members matched by name,
// unknown ones ignored, missing ones left at their defaults, a value of another type refused.

class GraphDecoder {
 public:
  GraphDecoder(const nrbf::Graph& graph, size_t budget)
      : g_(graph), budget_(budget), memberIndex_(graph.classes.size()) {}

  struct Obj {
    const nrbf::ClassObject* c;
    const nrbf::ClassInfo* info;
    const nrbf::Object* o;
  };

  // The name of the root object's class; nullopt when the root is not a class object.
  std::optional<std::string> RootClass() const {
    if (const nrbf::ClassObject* c = g_.classAt(Value::Ref(g_.root))) return g_.infoOf(*c).name;
    return std::nullopt;
  }
  std::string DescribeRoot() const { return Describe(Value::Ref(g_.root)); }

  Obj Root() const {
    const nrbf::ClassObject* c = g_.classAt(Value::Ref(g_.root));
    return {c, &g_.infoOf(*c), &g_.objects[g_.root]};
  }

  // The members in their stored order, each read (and checked) in turn.
  template <class R>
  R Decode(const Obj& o) {
    R r;
    ForEachField<R>(
        [&](const auto& f) { r.*f.member = Member<typename std::remove_cvref_t<decltype(f)>::Type>(o, f); });
    return r;
  }

 private:
  template <class M, class F>
  M Member(const Obj& o, const F& f) {
    using P = Present<M>;
    if constexpr (std::is_same_v<M, int32_t>) {
      const Value* v = Primitive(o, f.name, nrbf::PrimitiveType::Int32);
      return v != nullptr ? v->asInt32() : 0;
    } else if constexpr (std::is_same_v<M, int64_t>) {
      const Value* v = Primitive(o, f.name, nrbf::PrimitiveType::Int64);
      return v != nullptr ? v->asInt64() : 0;
    } else if constexpr (std::is_same_v<M, bool>) {
      const Value* v = Primitive(o, f.name, nrbf::PrimitiveType::Boolean);
      return v != nullptr && v->asBoolean();
    } else if constexpr (std::is_same_v<P, std::string>) {
      const Value* v = Find(o, f.name);
      if (v == nullptr || v->isNull()) return std::nullopt;
      const nrbf::StringObject* s = g_.stringAt(*v);
      if (s == nullptr) Fail(o, f.name, "expected a string, found " + Describe(*v));
      return s->value;
    } else if constexpr (kIsNested<M>) {
      const Value* v = Find(o, f.name);
      if (v == nullptr || v->isNull()) return std::nullopt;
      return Decode<P>(ClassAt(*v, Table<P>::kClass, o, f.name));
    } else {
      static_assert(kIsArray<M>);
      std::optional<P> items = Array<typename P::value_type>(o, f.name, f.nullElementsAreEmpty);
      if constexpr (IsOptional<M>::value) {
        return items;
      } else {
        return std::move(items).value_or(P{});  // an absent array reads as an empty one
      }
    }
  }

  [[noreturn]] static void Fail(const Obj& o, std::string_view member, const std::string& what) {
    throw RecordError(Printable(o.info->name) + "." + Printable(member) + ": " + what + " (object id " +
                      std::to_string(o.o->id) + " at byte " + std::to_string(o.o->offset) + ")");
  }

  std::string Describe(const Value& v) const {
    switch (v.kind) {
      case Value::Kind::Null: return "null";
      case Value::Kind::Primitive: return std::string(nrbf::Name(v.primitive));
      case Value::Kind::Object: break;
    }
    if (g_.stringAt(v) != nullptr) return "a string";
    if (const nrbf::ClassObject* c = g_.classAt(v)) return "an object of class " + Printable(g_.infoOf(*c).name);
    const nrbf::ArrayObject* a = g_.arrayAt(v);
    if (a->lengths.size() != 1) return "an array of rank " + std::to_string(a->lengths.size());
    return "an array of " + DescribeType(a->elementType);
  }

  static std::string DescribeType(const TypeInfo& t) {
    switch (t.binaryType) {
      case nrbf::BinaryType::Primitive: return std::string(nrbf::Name(t.primitive));
      case nrbf::BinaryType::Class:
      case nrbf::BinaryType::SystemClass: return Printable(t.className);
      default: return std::string(nrbf::Name(t.binaryType));
    }
  }

  // The value of a member, or nullptr when the class has none of that name. The members of a
  // class are indexed by name once, so that a wide class shared by many references costs its
  // width only once.
  const Value* Find(const Obj& o, std::string_view member) const {
    auto& index = memberIndex_[o.c->classInfo];
    if (!index) {
      index.emplace();
      const auto& members = o.info->members;
      for (size_t i = 0; i < members.size(); ++i) {
        const auto [it, added] = index->try_emplace(members[i].name, i);
        if (!added) it->second = kTwice;
      }
    }
    const auto it = index->find(member);
    if (it == index->end()) return nullptr;
    if (it->second == kTwice) Fail(o, member, "the member appears twice");
    return &o.c->values[it->second];
  }

  Obj ClassAt(const Value& v, std::string_view expected, const Obj& owner, std::string_view member) const {
    const nrbf::ClassObject* c = g_.classAt(v);
    if (c == nullptr || g_.infoOf(*c).name != expected) {
      Fail(owner, member, "expected an object of class " + std::string(expected) + ", found " + Describe(v));
    }
    return {c, &g_.infoOf(*c), &g_.objects[v.object]};
  }

  const Value* Primitive(const Obj& o, std::string_view member, nrbf::PrimitiveType type) const {
    const Value* v = Find(o, member);
    if (v != nullptr && !v->is(type))
      Fail(o, member, "expected " + std::string(nrbf::Name(type)) + ", found " + Describe(*v));
    return v;
  }

  // An absent or null array reads as nullopt. Null elements are default records where
  // `nullIsEmpty`, an error elsewhere.
  template <class T>
  std::optional<std::vector<T>> Array(const Obj& o, std::string_view m, bool nullIsEmpty) {
    constexpr std::string_view element = Table<T>::kClass;
    const Value* v = Find(o, m);
    if (v == nullptr || v->isNull()) return std::nullopt;
    const nrbf::ArrayObject* a = g_.arrayAt(*v);
    if (a == nullptr || a->shape != nrbf::ArrayShape::Single || a->lengths.size() != 1 ||
        a->elementType.binaryType != nrbf::BinaryType::Class || a->elementType.className != element) {
      Fail(o, m, "expected an array of " + std::string(element) + ", found " + Describe(*v));
    }
    if (a->elements.size() > budget_) {
      Fail(o, m,
           "shared references make the record larger than its stream may hold (" +
               std::to_string(nrbf::kMaxElementsPerByte) + " elements per byte)");
    }
    budget_ -= a->elements.size();
    std::vector<T> out;
    out.reserve(a->elements.size());
    for (size_t i = 0; i < a->elements.size(); ++i) {
      const Value& e = a->elements[i];
      if (e.isNull()) {
        if (!nullIsEmpty) Fail(o, m, "element " + std::to_string(i) + " is null");
        out.emplace_back();
        continue;
      }
      out.push_back(Decode<T>(ClassAt(e, element, o, std::string(m) + "[" + std::to_string(i) + "]")));
    }
    return out;
  }

  static constexpr size_t kTwice = std::numeric_limits<size_t>::max();

  const nrbf::Graph& g_;
  size_t budget_;  // array elements the record may still have
  mutable std::vector<std::optional<std::unordered_map<std::string_view, size_t>>> memberIndex_;  // per class info
};

nrbf::Graph ReadGraph(std::span<const uint8_t> bytes) {
  try {
    nrbf::Graph g = nrbf::Read(bytes);
    nrbf::CheckAcyclic(g);
    return g;
  } catch (const nrbf::FormatError& e) {
    throw RecordError(e.what());
  }
}

[[noreturn]] void NotARecord(const GraphDecoder& d) {
  const std::optional<std::string> cls = d.RootClass();
  throw RecordError("the root object is " + (cls ? "of class " + Printable(*cls) : d.DescribeRoot()) +
                    ", not a SavedGameDataV0, SavedGameSessionV0 or MCV0 record");
}

// The kind of StoredRecord whose class name is `kind`: f(T{}) for it, false when none is.
template <class F, size_t I = 0>
bool WithKind(std::string_view kind, F&& f) {
  if constexpr (I == std::variant_size_v<StoredRecord>) {
    return false;
  } else {
    using T = std::variant_alternative_t<I, StoredRecord>;
    if (kind == KindOf<T>()) {
      f(std::type_identity<T>{});
      return true;
    }
    return WithKind<F, I + 1>(kind, std::forward<F>(f));
  }
}

// ---------------------------------------------------------------------------------------------
// JSON text form. Written with two-space indents, one member or element a line, "key": value,
// and in strings only '"', '\\' and the control characters escaped (with JSON's short forms where
// there is one): other UTF-8 text goes through as it is. Files already stored and the tools'
// output hold exactly this text. Read with the data files' reader (util/json.h), which hands
// over the text of numbers, so that every 64-bit value reads back exactly.

class JsonWriter {
 public:
  explicit JsonWriter(std::string_view kind) : kind_(kind) {}

  std::string Finish() && { return std::move(out_); }

  template <class M>
  void Write(const M& v, int level) {
    if constexpr (IsOptional<M>::value) {
      if (v) {
        Write(*v, level);
      } else {
        out_ += "null";
      }
    } else if constexpr (IsVector<M>::value) {
      out_ += '[';
      for (const auto& item : v) {
        Next(level + 1);
        Write(item, level + 1);
      }
      Close(level, v.empty(), ']');
    } else if constexpr (requires { Table<M>::kClass; }) {
      out_ += '{';
      bool empty = true;
      ForEachField<M>([&](const auto& f) {
        Next(level + 1);
        String(f.name);
        out_ += ": ";
        Write(v.*f.member, level + 1);
        empty = false;
      });
      Close(level, empty, '}');
    } else if constexpr (std::is_same_v<M, bool>) {
      out_ += v ? "true" : "false";
    } else if constexpr (std::is_same_v<M, std::string>) {
      String(v);
    } else {
      static_assert(std::is_same_v<M, int32_t> || std::is_same_v<M, int64_t>);
      out_ += std::to_string(v);
    }
  }

 private:
  // Before a member or element: the comma after the one before it (unless it opens the
  // object or array) and the new line.
  void Next(int level) {
    if (out_.back() != '[' && out_.back() != '{') out_ += ',';
    out_ += '\n';
    out_.append(2 * static_cast<size_t>(level), ' ');
  }

  // An empty object or array closes on its own line: {} and [].
  void Close(int level, bool empty, char bracket) {
    if (!empty) {
      out_ += '\n';
      out_.append(2 * static_cast<size_t>(level), ' ');
    }
    out_ += bracket;
  }

  void String(std::string_view text) {
    if (!nrbf::IsValidUtf8(text)) throw RecordError(std::string(kind_) + ": a string is not valid UTF-8 text");
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
          if (c < 0x20U) {
            out_ += "\\u00";
            out_ += kHex[c >> 4U];
            out_ += kHex[c & 0xFU];
          } else {
            out_ += ch;
          }
      }
    }
    out_ += '"';
  }

  std::string_view kind_;
  std::string out_;
};

// The deepest record nests 7 levels. A value inside more arrays and objects than this is refused.
constexpr int kMaxJsonDepth = 16;

[[noreturn]] void TooDeep() {
  throw RecordError("the JSON text nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

// The reader stops at the first array or object inside kMaxJsonDepth others, where the text turns
// too deep; this finds the other values there, an array or object at that depth being allowed
// only when it is empty. `depth`: the arrays and objects around v.
void CheckDepth(const json::Value& v, int depth) {
  if (depth > kMaxJsonDepth) TooDeep();
  if (v.isArray()) {
    for (const json::Value& item : v.items()) CheckDepth(item, depth + 1);
  } else if (v.isObject()) {
    for (const auto& member : v.members()) CheckDepth(member.second, depth + 1);
  }
}

json::Value ParseJson(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // put before UTF-8 text by some editors
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  json::Value root;
  try {
    root = json::Parse(text, kMaxJsonDepth + 1);
  } catch (const json::ParseError& e) {
    switch (e.reason) {
      case json::ParseError::Reason::DuplicateKey:
        throw RecordError("the JSON key \"" + Printable(e.key) + "\" appears twice in one object");
      case json::ParseError::Reason::TooDeep: TooDeep();
      case json::ParseError::Reason::Syntax: break;
    }
    throw RecordError(std::string("not JSON text: ") + e.what());
  }
  CheckDepth(root, 0);
  return root;
}

class JsonDecoder {
 public:
  // Only the record's own keys; each one read (and checked) in member order. Of several unknown
  // keys the first in byte order is named, whatever order they were written in.
  template <class R>
  static R Decode(const json::Value& j, const std::string& p) {
    if (!j.isObject()) Fail(p, "expected an object, found " + TypeName(j));
    const std::string* unknown = nullptr;
    for (const auto& member : j.members()) {
      bool known = false;
      ForEachField<R>([&](const auto& f) { known = known || f.name == member.first; });
      if (!known && (unknown == nullptr || member.first < *unknown)) unknown = &member.first;
    }
    if (unknown != nullptr) Fail(p, "unknown key \"" + Printable(*unknown) + "\"");
    R r;
    ForEachField<R>([&](const auto& f) {
      using M = typename std::remove_cvref_t<decltype(f)>::Type;
      if (const json::Value* v = j.find(f.name)) {
        r.*f.member = Member<M>(*v, p + "." + std::string(f.name), f.nullElementsAreEmpty);
      }
    });
    return r;
  }

 private:
  [[noreturn]] static void Fail(const std::string& path, const std::string& what) {
    throw RecordError(path + ": " + what);
  }

  static bool IsInteger(const json::Value& j) {
    return j.isNumber() && j.text().find_first_of(".eE") == std::string::npos;
  }

  static std::string TypeName(const json::Value& j) {
    switch (j.kind()) {
      case json::Kind::Null: return "a null";
      case json::Kind::Bool: return "a boolean";
      case json::Kind::Number: return IsInteger(j) ? "an integer" : "a number with a fraction or exponent";
      case json::Kind::String: return "a string";
      case json::Kind::Array: return "an array";
      case json::Kind::Object: return "an object";
    }
    return "a value";
  }

  // A member that is present; an absent one keeps its default.
  template <class M>
  static M Member(const json::Value& v, const std::string& path, bool nullElementsAreEmpty) {
    using P = Present<M>;
    if constexpr (std::is_same_v<M, int32_t>) {
      return static_cast<int32_t>(Integer(v, path, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max(), "a 32-bit integer"));
    } else if constexpr (std::is_same_v<M, int64_t>) {
      return Integer(v, path, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                     "a 64-bit integer");
    } else if constexpr (std::is_same_v<M, bool>) {
      if (!v.isBool()) Fail(path, "expected true or false, found " + TypeName(v));
      return v.boolean();
    } else if constexpr (std::is_same_v<P, std::string>) {
      if (v.isNull()) return std::nullopt;
      if (!v.isString()) Fail(path, "expected a string or null, found " + TypeName(v));
      return v.text();
    } else if constexpr (kIsNested<M>) {
      if (v.isNull()) return std::nullopt;
      return Decode<P>(v, path);
    } else {
      static_assert(kIsArray<M>);
      if (v.isNull()) return M{};  // nullopt, or an empty array where one is always present
      if (!v.isArray()) Fail(path, "expected an array or null, found " + TypeName(v));
      using T = typename P::value_type;
      const std::vector<json::Value>& items = v.items();
      P out;
      out.reserve(items.size());
      for (size_t i = 0; i < items.size(); ++i) {
        const std::string ep = path + "[" + std::to_string(i) + "]";
        if (items[i].isNull()) {
          if (!nullElementsAreEmpty) Fail(ep, "a null element");
          out.emplace_back();
          continue;
        }
        out.push_back(Decode<T>(items[i], ep));
      }
      return out;
    }
  }

  // From the number's own digits, so that no value is rounded on the way.
  static int64_t Integer(const json::Value& j, const std::string& path, int64_t min, int64_t max, const char* what) {
    if (!IsInteger(j)) Fail(path, std::string("expected ") + what + ", found " + TypeName(j));
    const std::string& text = j.text();
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
      Fail(path, std::string("the integer is out of the range of ") + what);
    }
    return value;
  }
};

// ---------------------------------------------------------------------------------------------
// Log text: each field's label and value; numbers in decimal, truth values as True or False.

template <class R>
std::string LogText(const R& r);

template <class F, class R>
void LogField(std::string& out, const F& f, const R& r) {
  if (!f.log.shown) return;
  const auto& v = r.*f.member;
  using M = std::remove_cvref_t<decltype(v)>;
  if constexpr (kIsArray<M>) {
    const std::vector<typename Present<M>::value_type>* items;
    if constexpr (IsOptional<M>::value) {
      if (!v) return;  // an absent array is left out
      items = &*v;
    } else {
      items = &v;
    }
    out += f.log.before;
    for (const auto& item : *items) (out += LogText(item)) += f.log.between;
    out += f.log.after;
  } else {
    out += f.log.before;
    if constexpr (std::is_same_v<M, bool>) {
      out += v ? "True" : "False";
    } else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
      out += v.value_or("");
    } else if constexpr (kIsNested<M>) {
      if (v) out += LogText(*v);
      out += f.log.after;
    } else {
      out += std::to_string(v);
    }
  }
}

template <class R>
std::string LogText(const R& r) {
  std::string out;
  if constexpr (requires { Table<R>::LogLead(r); }) out += Table<R>::LogLead(r);
  if constexpr (record_fields::Versioned<R>) LogField(out, Table<R>::kVersion, r);
  std::apply([&](const auto&... f) { (LogField(out, f, r), ...); }, Table<R>::kFields);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry points: the binary and JSON forms of any record, its kind and version.

std::vector<uint8_t> ToBinary(const StoredRecord& record) {
  GraphEncoder encoder;
  const Value root = std::visit([&](const auto& r) { return encoder.Encode(r); }, record);
  return nrbf::Write(std::move(encoder).Finish(root));
}

StoredRecord FromBinary(std::span<const uint8_t> bytes) {
  const nrbf::Graph g = ReadGraph(bytes);
  GraphDecoder d(g, bytes.size() * nrbf::kMaxElementsPerByte);
  StoredRecord record;
  const bool known =
      WithKind(d.RootClass().value_or(""), [&]<class T>(std::type_identity<T>) { record = d.Decode<T>(d.Root()); });
  if (!known) NotARecord(d);
  return record;
}

template <class T>
T FromBinaryAs(std::span<const uint8_t> bytes) {
  const nrbf::Graph g = ReadGraph(bytes);
  GraphDecoder d(g, bytes.size() * nrbf::kMaxElementsPerByte);
  const std::string kind = d.RootClass().value_or("");
  if (kind == KindOf<T>()) return d.Decode<T>(d.Root());
  if (!WithKind(kind, [](auto) {})) NotARecord(d);
  throw RecordError("expected a " + std::string(KindOf<T>()) + " record, found " + kind);
}

std::string ToJson(const StoredRecord& record) {
  JsonWriter writer(KindName(record));
  std::visit([&](const auto& r) { writer.Write(r, 0); }, record);
  return std::move(writer).Finish();
}

StoredRecord FromJson(std::string_view kind, std::string_view text) {
  StoredRecord record;
  const bool known = WithKind(kind, [&]<class T>(std::type_identity<T>) { record = FromJsonAs<T>(text); });
  if (!known) {
    throw RecordError("unknown record kind \"" + Printable(kind) +
                      "\" (expected SavedGameDataV0, SavedGameSessionV0 or MCV0)");
  }
  return record;
}

template <class T>
T FromJsonAs(std::string_view text) {
  return JsonDecoder::Decode<T>(ParseJson(text), std::string(KindOf<T>()));
}

std::string_view KindName(const StoredRecord& record) {
  return std::visit([](const auto& r) { return KindOf<std::decay_t<decltype(r)>>(); }, record);
}

int32_t VersionOf(const StoredRecord& record) {
  return std::visit([](const auto& r) { return r.v; }, record);
}

std::string ToLogText(const SavedGameDataV0& r) { return LogText(r); }
std::string ToLogText(const SavedGameSessionV0& r) { return LogText(r); }
std::string ToLogText(const MCV0& r) { return LogText(r); }

template SavedGameDataV0 FromBinaryAs<SavedGameDataV0>(std::span<const uint8_t>);
template SavedGameSessionV0 FromBinaryAs<SavedGameSessionV0>(std::span<const uint8_t>);
template MCV0 FromBinaryAs<MCV0>(std::span<const uint8_t>);
template SavedGameDataV0 FromJsonAs<SavedGameDataV0>(std::string_view);
template SavedGameSessionV0 FromJsonAs<SavedGameSessionV0>(std::string_view);
template MCV0 FromJsonAs<MCV0>(std::string_view);

}  // namespace qm
