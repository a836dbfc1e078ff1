// The object graph of the binary format: the names of its primitive and binary types, adding
// classes, strings and arrays, and the check that a graph holds no cycle.

#include <algorithm>
#include <utility>

#include "persistence/nrbf/nrbf.h"
#include "persistence/nrbf/wire.h"

namespace qm::nrbf {

// Builds and examines the object graph without touching any stream. The add methods append to the
// graph's vectors and return the new position, and those positions are the only links between
// objects, so entries can be shared and can form cycles. The typed lookups turn a value back into
// the body it refers to. CheckAcyclic follows the references from the root and reports a cycle as
// a FormatError, which puts the byte offset into its message and also keeps it as a number.
FormatError::FormatError(const std::string& what, size_t offset)
    : std::runtime_error(what + " at byte " + std::to_string(offset)), offset_(offset) {}

std::string_view Name(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean: return "Boolean";
    case PrimitiveType::Byte: return "Byte";
    case PrimitiveType::Char: return "Char";
    case PrimitiveType::Decimal: return "Decimal";
    case PrimitiveType::Double: return "Double";
    case PrimitiveType::Int16: return "Int16";
    case PrimitiveType::Int32: return "Int32";
    case PrimitiveType::Int64: return "Int64";
    case PrimitiveType::SByte: return "SByte";
    case PrimitiveType::Single: return "Single";
    case PrimitiveType::TimeSpan: return "TimeSpan";
    case PrimitiveType::DateTime: return "DateTime";
    case PrimitiveType::UInt16: return "UInt16";
    case PrimitiveType::UInt32: return "UInt32";
    case PrimitiveType::UInt64: return "UInt64";
    case PrimitiveType::Null: return "Null";
    case PrimitiveType::String: return "String";
  }
  return "an unknown PrimitiveType";
}

std::string_view Name(BinaryType type) {
  switch (type) {
    case BinaryType::Primitive: return "Primitive";
    case BinaryType::String: return "String";
    case BinaryType::Object: return "Object";
    case BinaryType::SystemClass: return "SystemClass";
    case BinaryType::Class: return "Class";
    case BinaryType::ObjectArray: return "ObjectArray";
    case BinaryType::StringArray: return "StringArray";
    case BinaryType::PrimitiveArray: return "PrimitiveArray";
  }
  return "an unknown BinaryType";
}

bool IsValidUtf8(std::string_view text) { return wire::FirstInvalidUtf8(text) == text.size(); }

std::optional<size_t> ClassInfo::find(std::string_view member) const {
  for (size_t i = 0; i < members.size(); ++i) {
    if (members[i].name == member) return i;
  }
  return std::nullopt;
}

uint32_t Graph::addClassInfo(ClassInfo info) {
  classes.push_back(std::move(info));
  return static_cast<uint32_t>(classes.size() - 1);
}

ObjectIndex Graph::addClass(uint32_t classInfo, std::vector<Value> values) {
  objects.push_back(Object{ClassObject{classInfo, std::move(values)}});
  return static_cast<ObjectIndex>(objects.size() - 1);
}

ObjectIndex Graph::addString(std::string value) {
  objects.push_back(Object{StringObject{std::move(value)}});
  return static_cast<ObjectIndex>(objects.size() - 1);
}

// The length is taken from the vector before the vector is moved into the array, so the one
// dimension and the element count agree.
ObjectIndex Graph::addArray(TypeInfo elementType, std::vector<Value> elements) {
  ArrayObject a;
  a.lengths = {static_cast<int32_t>(elements.size())};
  a.elementType = std::move(elementType);
  a.elements = std::move(elements);
  objects.push_back(Object{std::move(a)});
  return static_cast<ObjectIndex>(objects.size() - 1);
}

namespace {
template <class T>
const T* BodyAt(const Graph& g, const Value& v) {
  // Nulls, primitives and indices past the end all give nullptr here, before objects is indexed;
  // get_if then gives nullptr for an object of another kind.
  if (v.kind != Value::Kind::Object || v.object >= g.objects.size()) return nullptr;
  return std::get_if<T>(&g.objects[v.object].body);
}
}  // namespace

const ClassObject* Graph::classAt(const Value& v) const { return BodyAt<ClassObject>(*this, v); }
const StringObject* Graph::stringAt(const Value& v) const { return BodyAt<StringObject>(*this, v); }
const ArrayObject* Graph::arrayAt(const Value& v) const { return BodyAt<ArrayObject>(*this, v); }

void CheckAcyclic(const Graph& graph) {
  if (graph.objects.empty()) return;
  // An object is kOnPath while its own values are still being walked and kDone once they all have
  // been. Only meeting a kOnPath object is a cycle: if A and B both refer to C, C is kDone at the
  // second visit and is skipped.
  enum : uint8_t { kUnseen, kOnPath, kDone };
  std::vector<uint8_t> state(graph.objects.size(), kUnseen);
  const auto children = [&](ObjectIndex i) -> const std::vector<Value>* {
    const auto& body = graph.objects[i].body;
    if (const auto* c = std::get_if<ClassObject>(&body)) return &c->values;
    if (const auto* a = std::get_if<ArrayObject>(&body)) return &a->elements;
    return nullptr;
  };
  // One level of the walk: the object and the position of the value to look at next. The explicit
  // path replaces recursion, so deep graphs do not use up the call stack.
  struct Step {
    ObjectIndex object;
    size_t next;
  };
  std::vector<Step> path;
  const auto enter = [&](ObjectIndex i) {
    state[i] = kOnPath;
    path.push_back({i, 0});
  };
  if (graph.root >= graph.objects.size()) return;
  enter(graph.root);
  while (!path.empty()) {
    Step& step = path.back();
    const std::vector<Value>* values = children(step.object);
    // A string has no children, so it is finished as soon as it is entered, as is an object whose
    // values are used up.
    if (values == nullptr || step.next == values->size()) {
      state[step.object] = kDone;
      path.pop_back();
      continue;
    }
    // The position advances before enter() is called, because enter() may reallocate path and
    // leave step dangling. The value itself lives in the graph and stays valid.
    const Value& v = (*values)[step.next++];
    if (v.kind != Value::Kind::Object || v.object >= graph.objects.size()) continue;
    // With A referring to B and B back to A, A is still on the path when B's value is read, so A
    // is the object named in the error.
    if (state[v.object] == kOnPath) {
      const Object& o = graph.objects[v.object];
      // Objects that were built rather than read have id 0 and are named by their index instead.
      const std::string who = o.id != 0 ? "object id " + std::to_string(o.id) : "object #" + std::to_string(v.object);
      std::string what;
      if (const auto* c = std::get_if<ClassObject>(&o.body)) {
        what = " (" + Printable(graph.classes.at(c->classInfo).name) + ")";
      }
      throw FormatError("cycle: " + who + what + " refers back to itself through its members", o.offset);
    }
    if (state[v.object] == kUnseen) enter(v.object);
  }
}

}  // namespace qm::nrbf
