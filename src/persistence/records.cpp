#include "persistence/records.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "persistence/nrbf/nrbf.h"

namespace qm {
namespace {

using nrbf::Printable;
using nrbf::TypeInfo;
using nrbf::Value;

// Stored class names.
constexpr std::string_view kGameData = "SavedGameDataV0";
constexpr std::string_view kSession = "SavedGameSessionV0";
constexpr std::string_view kMap = "SavedGameSessionV0+SavedMap";
constexpr std::string_view kMapDay = "SavedGameSessionV0+SavedMapDay";
constexpr std::string_view kShop = "SavedGameSessionV0+SavedShop";
constexpr std::string_view kInf = "SavedGameSessionV0+SavedInf";
constexpr std::string_view kCompletion = "MCV0";
constexpr std::string_view kBst = "MCV0+Bst";
constexpr std::string_view kDay = "MCV0+Day";
constexpr std::string_view kShp = "MCV0+Shp";
constexpr std::string_view kMcInf = "MCV0+Inf";

// Converts to any empty vector: an absent array that reads as an empty one.
struct Empty {
  template <class T>
  operator std::vector<T>() const {  // NOLINT(google-explicit-constructor)
    return {};
  }
};

template <class T>
constexpr std::string_view KindOf() {
  if constexpr (std::is_same_v<T, SavedGameDataV0>) return kGameData;
  if constexpr (std::is_same_v<T, SavedGameSessionV0>) return kSession;
  if constexpr (std::is_same_v<T, MCV0>) return kCompletion;
}

// ---------------------------------------------------------------------------------------------
// Records to the object graph.

class GraphEncoder {
 public:
  nrbf::Graph Finish(Value root) && {
    graph_.root = root.object;
    return std::move(graph_);
  }

  Value Encode(const SavedGameDataV0& r) {
    return Object(kGameData,
                  {{"rzt", I32()}, {"intro", Bool()}, {"manualIndex", I32()}, {"askR", Bool()}, {"nbAskR", I32()},
                   {"idMotM", TypeInfo::String()}, {"mMotM", I32()}, {"notifMotM", Bool()}, {"v", I32()}},
                  {Value::Int32(r.rzt), Value::Boolean(r.intro), Value::Int32(r.manualIndex), Value::Boolean(r.askR),
                   Value::Int32(r.nbAskR), String(r.idMotM, "SavedGameDataV0.idMotM"), Value::Int32(r.mMotM),
                   Value::Boolean(r.notifMotM), Value::Int32(r.v)});
  }

  Value Encode(const SavedGameSessionV0& r) {
    const Value lastMap = r.lastMap ? Encode(*r.lastMap) : Value::Null();
    return Object(kSession, {{"p", Bool()}, {"lastMap", Cls(kMap)}, {"v", I32()}},
                  {Value::Boolean(r.p), lastMap, Value::Int32(r.v)});
  }

  Value Encode(const SavedMap& r) {
    return Object(kMap, {{"id", TypeInfo::String()}, {"m", I32()}, {"days", ArrayOf(kMapDay)}},
                  {String(r.id, "SavedGameSessionV0+SavedMap.id"), Value::Int32(r.m), Array(kMapDay, r.days)});
  }

  Value Encode(const SavedMapDay& r) {
    return Object(kMapDay,
                  {{"index", I32()}, {"money", I64()}, {"total", I64()}, {"debt", I64()}, {"nbFree", I32()},
                   {"shops", ArrayOf(kShop)}, {"infs", ArrayOf(kInf)}},
                  {Value::Int32(r.index), Value::Int64(r.money), Value::Int64(r.total), Value::Int64(r.debt),
                   Value::Int32(r.nbFree), Array(kShop, r.shops), r.infs ? Array(kInf, *r.infs) : Value::Null()});
  }

  Value Encode(const SavedShop& r) {
    return Object(kShop, {{"id", I32()}, {"t", I32()}, {"up", I32()}},
                  {Value::Int32(r.id), Value::Int32(r.t), Value::Int32(r.up)});
  }

  Value Encode(const SavedInf& r) {
    return Object(kInf, {{"id", I32()}, {"t", I32()}}, {Value::Int32(r.id), Value::Int32(r.t)});
  }

  Value Encode(const MCV0& r) {
    return Object(kCompletion,
                  {{"rzt", I32()}, {"id", TypeInfo::String()}, {"m", I32()}, {"bsts", ArrayOf(kBst)}, {"v", I32()}},
                  {Value::Int32(r.rzt), String(r.id, "MCV0.id"), Value::Int32(r.m), Array(kBst, r.bsts),
                   Value::Int32(r.v)});
  }

  Value Encode(const MCBst& r) { return Object(kBst, {{"days", ArrayOf(kDay)}}, {Array(kDay, r.days)}); }

  Value Encode(const MCDay& r) {
    return Object(kDay,
                  {{"id", I32()}, {"mon", I64()}, {"tot", I64()}, {"dbt", I64()}, {"nbF", I32()},
                   {"shps", ArrayOf(kShp)}, {"infs", ArrayOf(kMcInf)}},
                  {Value::Int32(r.id), Value::Int64(r.mon), Value::Int64(r.tot), Value::Int64(r.dbt),
                   Value::Int32(r.nbF), Array(kShp, r.shps), r.infs ? Array(kMcInf, *r.infs) : Value::Null()});
  }

  Value Encode(const MCShp& r) {
    return Object(kShp, {{"id", I32()}, {"t", I32()}, {"up", I32()}},
                  {Value::Int32(r.id), Value::Int32(r.t), Value::Int32(r.up)});
  }

  Value Encode(const MCInf& r) {
    return Object(kMcInf, {{"id", I32()}, {"t", I32()}}, {Value::Int32(r.id), Value::Int32(r.t)});
  }

 private:
  static TypeInfo I32() { return TypeInfo::Primitive(nrbf::PrimitiveType::Int32); }
  static TypeInfo I64() { return TypeInfo::Primitive(nrbf::PrimitiveType::Int64); }
  static TypeInfo Bool() { return TypeInfo::Primitive(nrbf::PrimitiveType::Boolean); }
  static TypeInfo Cls(std::string_view name) { return TypeInfo::Class(std::string(name), std::string(kRecordLibraryName)); }
  static TypeInfo ArrayOf(std::string_view element) { return Cls(std::string(element) + "[]"); }

  Value Object(std::string_view name, std::initializer_list<std::pair<const char*, TypeInfo>> members,
               std::vector<Value> values) {
    auto it = infos_.find(name);
    if (it == infos_.end()) {
      nrbf::ClassInfo info;
      info.name = std::string(name);
      info.library = std::string(kRecordLibraryName);
      for (const auto& [member, type] : members) info.members.push_back({member, type});
      it = infos_.emplace(name, graph_.addClassInfo(std::move(info))).first;
    }
    return Value::Ref(graph_.addClass(it->second, std::move(values)));
  }

  Value String(const std::optional<std::string>& s, std::string_view field) {
    if (!s) return Value::Null();
    if (!nrbf::IsValidUtf8(*s)) throw RecordError(std::string(field) + " is not valid UTF-8 text");
    return Value::Ref(graph_.addString(*s));
  }

  template <class T>
  Value Array(std::string_view element, const std::vector<T>& items) {
    std::vector<Value> elements;
    elements.reserve(items.size());
    for (const T& item : items) elements.push_back(Encode(item));
    return Value::Ref(graph_.addArray(Cls(element), std::move(elements)));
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

  SavedGameDataV0 GameData(const Obj& o) {
    SavedGameDataV0 r;
    r.rzt = Int32(o, "rzt");
    r.intro = Bool(o, "intro");
    r.manualIndex = Int32(o, "manualIndex");
    r.askR = Bool(o, "askR");
    r.nbAskR = Int32(o, "nbAskR");
    r.idMotM = String(o, "idMotM");
    r.mMotM = Int32(o, "mMotM");
    r.notifMotM = Bool(o, "notifMotM");
    r.v = Int32(o, "v");
    return r;
  }

  SavedGameSessionV0 Session(const Obj& o) {
    SavedGameSessionV0 r;
    r.p = Bool(o, "p");
    if (const Value* v = Find(o, "lastMap"); v != nullptr && !v->isNull()) r.lastMap = Map(ClassAt(*v, kMap, o, "lastMap"));
    r.v = Int32(o, "v");
    return r;
  }

  SavedMap Map(const Obj& o) {
    SavedMap r;
    r.id = String(o, "id");
    r.m = Int32(o, "m");
    r.days = Array<SavedMapDay>(o, "days", kMapDay, false, [&](const Obj& e) { return MapDay(e); }).value_or(Empty{});
    return r;
  }

  SavedMapDay MapDay(const Obj& o) {
    SavedMapDay r;
    r.index = Int32(o, "index");
    r.money = Int64(o, "money");
    r.total = Int64(o, "total");
    r.debt = Int64(o, "debt");
    r.nbFree = Int32(o, "nbFree");
    r.shops = Array<SavedShop>(o, "shops", kShop, false, [&](const Obj& e) {
                return SavedShop{Int32(e, "id"), Int32(e, "t"), Int32(e, "up")};
              }).value_or(Empty{});
    r.infs = Array<SavedInf>(o, "infs", kInf, false, [&](const Obj& e) { return SavedInf{Int32(e, "id"), Int32(e, "t")}; });
    return r;
  }

  MCV0 Completion(const Obj& o) {
    MCV0 r;
    r.rzt = Int32(o, "rzt");
    r.id = String(o, "id");
    r.m = Int32(o, "m");
    r.bsts = Array<MCBst>(o, "bsts", kBst, true, [&](const Obj& e) {
               return MCBst{Array<MCDay>(e, "days", kDay, false, [&](const Obj& d) { return Day(d); }).value_or(Empty{})};
             }).value_or(Empty{});
    r.v = Int32(o, "v");
    return r;
  }

  MCDay Day(const Obj& o) {
    MCDay r;
    r.id = Int32(o, "id");
    r.mon = Int64(o, "mon");
    r.tot = Int64(o, "tot");
    r.dbt = Int64(o, "dbt");
    r.nbF = Int32(o, "nbF");
    r.shps = Array<MCShp>(o, "shps", kShp, false, [&](const Obj& e) {
               return MCShp{Int32(e, "id"), Int32(e, "t"), Int32(e, "up")};
             }).value_or(Empty{});
    r.infs = Array<MCInf>(o, "infs", kMcInf, false, [&](const Obj& e) { return MCInf{Int32(e, "id"), Int32(e, "t")}; });
    return r;
  }

 private:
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
    if (v != nullptr && !v->is(type)) Fail(o, member, "expected " + std::string(nrbf::Name(type)) + ", found " + Describe(*v));
    return v;
  }
  int32_t Int32(const Obj& o, std::string_view m) const {
    const Value* v = Primitive(o, m, nrbf::PrimitiveType::Int32);
    return v != nullptr ? v->asInt32() : 0;
  }
  int64_t Int64(const Obj& o, std::string_view m) const {
    const Value* v = Primitive(o, m, nrbf::PrimitiveType::Int64);
    return v != nullptr ? v->asInt64() : 0;
  }
  bool Bool(const Obj& o, std::string_view m) const {
    const Value* v = Primitive(o, m, nrbf::PrimitiveType::Boolean);
    return v != nullptr && v->asBoolean();
  }
  std::optional<std::string> String(const Obj& o, std::string_view m) const {
    const Value* v = Find(o, m);
    if (v == nullptr || v->isNull()) return std::nullopt;
    const nrbf::StringObject* s = g_.stringAt(*v);
    if (s == nullptr) Fail(o, m, "expected a string, found " + Describe(*v));
    return s->value;
  }

  // An absent or null array reads as nullopt. Null elements are default records where
  // `nullIsEmpty`, an error elsewhere.
  template <class T, class F>
  std::optional<std::vector<T>> Array(const Obj& o, std::string_view m, std::string_view element, bool nullIsEmpty,
                                      F decode) {
    const Value* v = Find(o, m);
    if (v == nullptr || v->isNull()) return std::nullopt;
    const nrbf::ArrayObject* a = g_.arrayAt(*v);
    if (a == nullptr || a->shape != nrbf::ArrayShape::Single || a->lengths.size() != 1 ||
        a->elementType.binaryType != nrbf::BinaryType::Class || a->elementType.className != element) {
      Fail(o, m, "expected an array of " + std::string(element) + ", found " + Describe(*v));
    }
    if (a->elements.size() > budget_) {
      Fail(o, m, "shared references make the record larger than its stream may hold (" +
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
      out.push_back(decode(ClassAt(e, element, o, std::string(m) + "[" + std::to_string(i) + "]")));
    }
    return out;
  }

  static constexpr size_t kTwice = std::numeric_limits<size_t>::max();

  const nrbf::Graph& g_;
  size_t budget_;  // array elements the record may still have
  mutable std::vector<std::optional<std::unordered_map<std::string_view, size_t>>> memberIndex_;  // per class info
};

template <class T>
T DecodeAs(GraphDecoder& d, const GraphDecoder::Obj& root) {
  if constexpr (std::is_same_v<T, SavedGameDataV0>) return d.GameData(root);
  if constexpr (std::is_same_v<T, SavedGameSessionV0>) return d.Session(root);
  if constexpr (std::is_same_v<T, MCV0>) return d.Completion(root);
}

nrbf::Graph ReadGraph(std::span<const uint8_t> bytes) {
  try {
    nrbf::Graph g = nrbf::Read(bytes);
    nrbf::CheckAcyclic(g);
    return g;
  } catch (const nrbf::FormatError& e) {
    throw RecordError(e.what());
  }
}

bool IsKind(std::string_view name) { return name == kGameData || name == kSession || name == kCompletion; }

[[noreturn]] void NotARecord(const GraphDecoder& d) {
  const std::optional<std::string> cls = d.RootClass();
  throw RecordError("the root object is " + (cls ? "of class " + Printable(*cls) : d.DescribeRoot()) +
                    ", not a SavedGameDataV0, SavedGameSessionV0 or MCV0 record");
}

// ---------------------------------------------------------------------------------------------
// JSON text form.

using Json = nlohmann::ordered_json;  // written: keys in field order
using In = nlohmann::json;           // read

Json JText(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

template <class T, class F>
Json JArray(const std::vector<T>& items, F f) {
  Json a = Json::array();
  for (const T& item : items) a.push_back(f(item));
  return a;
}

Json ToJsonValue(const SavedGameDataV0& r) {
  return Json{{"rzt", r.rzt},        {"intro", r.intro},   {"manualIndex", r.manualIndex},
              {"askR", r.askR},      {"nbAskR", r.nbAskR}, {"idMotM", JText(r.idMotM)},
              {"mMotM", r.mMotM},    {"notifMotM", r.notifMotM}, {"v", r.v}};
}

Json ToJsonValue(const SavedGameSessionV0& r) {
  Json lastMap = nullptr;
  if (r.lastMap) {
    const SavedMap& m = *r.lastMap;
    lastMap = Json{{"id", JText(m.id)}, {"m", m.m}, {"days", JArray(m.days, [](const SavedMapDay& d) {
                     Json infs = nullptr;
                     if (d.infs) infs = JArray(*d.infs, [](const SavedInf& i) { return Json{{"id", i.id}, {"t", i.t}}; });
                     return Json{{"index", d.index}, {"money", d.money}, {"total", d.total}, {"debt", d.debt},
                                 {"nbFree", d.nbFree},
                                 {"shops", JArray(d.shops, [](const SavedShop& s) {
                                    return Json{{"id", s.id}, {"t", s.t}, {"up", s.up}};
                                  })},
                                 {"infs", infs}};
                   })}};
  }
  return Json{{"p", r.p}, {"lastMap", lastMap}, {"v", r.v}};
}

Json ToJsonValue(const MCV0& r) {
  return Json{{"rzt", r.rzt},
              {"id", JText(r.id)},
              {"m", r.m},
              {"bsts", JArray(r.bsts,
                              [](const MCBst& b) {
                                return Json{{"days", JArray(b.days, [](const MCDay& d) {
                                               Json infs = nullptr;
                                               if (d.infs) {
                                                 infs = JArray(*d.infs,
                                                               [](const MCInf& i) { return Json{{"id", i.id}, {"t", i.t}}; });
                                               }
                                               return Json{{"id", d.id}, {"mon", d.mon}, {"tot", d.tot}, {"dbt", d.dbt},
                                                           {"nbF", d.nbF},
                                                           {"shps", JArray(d.shps, [](const MCShp& s) {
                                                              return Json{{"id", s.id}, {"t", s.t}, {"up", s.up}};
                                                            })},
                                                           {"infs", infs}};
                                             })}};
                              })},
              {"v", r.v}};
}

constexpr int kMaxJsonDepth = 16;  // the deepest record nests 7 levels

class JsonDecoder {
 public:
  SavedGameDataV0 GameData(const In& j, const std::string& p) {
    Keys(j, p, {"rzt", "intro", "manualIndex", "askR", "nbAskR", "idMotM", "mMotM", "notifMotM", "v"});
    SavedGameDataV0 r;
    r.rzt = Int32(j, p, "rzt");
    r.intro = Bool(j, p, "intro");
    r.manualIndex = Int32(j, p, "manualIndex");
    r.askR = Bool(j, p, "askR");
    r.nbAskR = Int32(j, p, "nbAskR");
    r.idMotM = Text(j, p, "idMotM");
    r.mMotM = Int32(j, p, "mMotM");
    r.notifMotM = Bool(j, p, "notifMotM");
    r.v = Int32(j, p, "v");
    return r;
  }

  SavedGameSessionV0 Session(const In& j, const std::string& p) {
    Keys(j, p, {"p", "lastMap", "v"});
    SavedGameSessionV0 r;
    r.p = Bool(j, p, "p");
    if (const In* m = Get(j, "lastMap"); m != nullptr && !m->is_null()) {
      const std::string mp = p + ".lastMap";
      Keys(*m, mp, {"id", "m", "days"});
      SavedMap map;
      map.id = Text(*m, mp, "id");
      map.m = Int32(*m, mp, "m");
      map.days = Array<SavedMapDay>(*m, mp, "days", false, [&](const In& d, const std::string& dp) {
                   Keys(d, dp, {"index", "money", "total", "debt", "nbFree", "shops", "infs"});
                   SavedMapDay day;
                   day.index = Int32(d, dp, "index");
                   day.money = Int64(d, dp, "money");
                   day.total = Int64(d, dp, "total");
                   day.debt = Int64(d, dp, "debt");
                   day.nbFree = Int32(d, dp, "nbFree");
                   day.shops = Array<SavedShop>(d, dp, "shops", false, [&](const In& s, const std::string& sp) {
                                 Keys(s, sp, {"id", "t", "up"});
                                 return SavedShop{Int32(s, sp, "id"), Int32(s, sp, "t"), Int32(s, sp, "up")};
                               }).value_or(Empty{});
                   day.infs = Array<SavedInf>(d, dp, "infs", false, [&](const In& i, const std::string& ip) {
                     Keys(i, ip, {"id", "t"});
                     return SavedInf{Int32(i, ip, "id"), Int32(i, ip, "t")};
                   });
                   return day;
                 }).value_or(Empty{});
      r.lastMap = std::move(map);
    }
    r.v = Int32(j, p, "v");
    return r;
  }

  MCV0 Completion(const In& j, const std::string& p) {
    Keys(j, p, {"rzt", "id", "m", "bsts", "v"});
    MCV0 r;
    r.rzt = Int32(j, p, "rzt");
    r.id = Text(j, p, "id");
    r.m = Int32(j, p, "m");
    r.bsts = Array<MCBst>(j, p, "bsts", true, [&](const In& b, const std::string& bp) {
               Keys(b, bp, {"days"});
               MCBst best;
               best.days = Array<MCDay>(b, bp, "days", false, [&](const In& d, const std::string& dp) {
                             Keys(d, dp, {"id", "mon", "tot", "dbt", "nbF", "shps", "infs"});
                             MCDay day;
                             day.id = Int32(d, dp, "id");
                             day.mon = Int64(d, dp, "mon");
                             day.tot = Int64(d, dp, "tot");
                             day.dbt = Int64(d, dp, "dbt");
                             day.nbF = Int32(d, dp, "nbF");
                             day.shps = Array<MCShp>(d, dp, "shps", false, [&](const In& s, const std::string& sp) {
                                          Keys(s, sp, {"id", "t", "up"});
                                          return MCShp{Int32(s, sp, "id"), Int32(s, sp, "t"), Int32(s, sp, "up")};
                                        }).value_or(Empty{});
                             day.infs = Array<MCInf>(d, dp, "infs", false, [&](const In& i, const std::string& ip) {
                               Keys(i, ip, {"id", "t"});
                               return MCInf{Int32(i, ip, "id"), Int32(i, ip, "t")};
                             });
                             return day;
                           }).value_or(Empty{});
               return best;
             }).value_or(Empty{});
    r.v = Int32(j, p, "v");
    return r;
  }

 private:
  [[noreturn]] static void Fail(const std::string& path, const std::string& what) { throw RecordError(path + ": " + what); }

  static std::string TypeName(const In& j) {
    if (j.is_number_float()) return "a number with a fraction or exponent";
    if (j.is_number()) return "an integer";
    const std::string_view name = j.type_name();
    return std::string(name == "object" || name == "array" ? "an " : "a ") + std::string(name);
  }

  static void Keys(const In& j, const std::string& path, std::initializer_list<std::string_view> allowed) {
    if (!j.is_object()) Fail(path, "expected an object, found " + TypeName(j));
    for (const auto& [key, value] : j.items()) {
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) Fail(path, "unknown key \"" + Printable(key) + "\"");
    }
  }

  static const In* Get(const In& j, const char* key) {
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  }

  static int64_t Integer(const In& j, const std::string& path, int64_t min, int64_t max, const char* what) {
    bool ok = false;
    int64_t value = 0;
    if (j.is_number_unsigned()) {
      const auto u = j.get<uint64_t>();
      ok = u <= static_cast<uint64_t>(max);
      value = ok ? static_cast<int64_t>(u) : 0;
    } else if (j.is_number_integer()) {
      value = j.get<int64_t>();
      ok = value >= min && value <= max;
    } else {
      Fail(path, std::string("expected ") + what + ", found " + TypeName(j));
    }
    if (!ok) Fail(path, std::string("the integer is out of the range of ") + what);
    return value;
  }

  static int32_t Int32(const In& j, const std::string& p, const char* key) {
    const In* v = Get(j, key);
    if (v == nullptr) return 0;
    return static_cast<int32_t>(Integer(*v, p + "." + key, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max(), "a 32-bit integer"));
  }
  static int64_t Int64(const In& j, const std::string& p, const char* key) {
    const In* v = Get(j, key);
    if (v == nullptr) return 0;
    return Integer(*v, p + "." + key, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                   "a 64-bit integer");
  }
  static bool Bool(const In& j, const std::string& p, const char* key) {
    const In* v = Get(j, key);
    if (v == nullptr) return false;
    if (!v->is_boolean()) Fail(p + "." + key, "expected true or false, found " + TypeName(*v));
    return v->get<bool>();
  }
  static std::optional<std::string> Text(const In& j, const std::string& p, const char* key) {
    const In* v = Get(j, key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    if (!v->is_string()) Fail(p + "." + key, "expected a string or null, found " + TypeName(*v));
    return v->get<std::string>();
  }

  template <class T, class F>
  static std::optional<std::vector<T>> Array(const In& j, const std::string& p, const char* key, bool nullIsEmpty, F f) {
    const In* v = Get(j, key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    const std::string path = p + "." + key;
    if (!v->is_array()) Fail(path, "expected an array or null, found " + TypeName(*v));
    std::vector<T> out;
    out.reserve(v->size());
    for (size_t i = 0; i < v->size(); ++i) {
      const std::string ep = path + "[" + std::to_string(i) + "]";
      const In& e = (*v)[i];
      if (e.is_null()) {
        if (!nullIsEmpty) Fail(ep, "a null element");
        out.emplace_back();
        continue;
      }
      out.push_back(f(e, ep));
    }
    return out;
  }
};

In ParseJson(std::string_view text) {
  std::vector<std::set<std::string>> keys;  // per open object
  const auto callback = [&keys](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    if (depth > kMaxJsonDepth) throw RecordError("the JSON text nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    if (event == E::object_start) keys.emplace_back();
    if (event == E::object_end && !keys.empty()) keys.pop_back();
    if (event == E::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second) {
      throw RecordError("the JSON key \"" + Printable(parsed.get<std::string>()) + "\" appears twice in one object");
    }
    return true;
  };
  try {
    return In::parse(text.begin(), text.end(), callback);
  } catch (const nlohmann::json::exception& e) {
    throw RecordError(std::string("not JSON text: ") + e.what());
  }
}

template <class T>
T DecodeJson(const In& j) {
  JsonDecoder d;
  const std::string path(KindOf<T>());
  if constexpr (std::is_same_v<T, SavedGameDataV0>) return d.GameData(j, path);
  if constexpr (std::is_same_v<T, SavedGameSessionV0>) return d.Session(j, path);
  if constexpr (std::is_same_v<T, MCV0>) return d.Completion(j, path);
}

// ---------------------------------------------------------------------------------------------
// Log text.

std::string B(bool b) { return b ? "True" : "False"; }
std::string S(const std::optional<std::string>& s) { return s.value_or(""); }

template <class Shop>
std::string ShopText(const Shop& s) {
  return "<b>id=</b>" + std::to_string(s.id) + " <b>t=</b>" + std::to_string(s.t) + " <b>up=</b>" + std::to_string(s.up);
}
template <class Inf>
std::string InfText(const Inf& i) {
  return "<b>id=</b>" + std::to_string(i.id) + " <b>t=</b>" + std::to_string(i.t);
}
template <class Shop, class Inf>
std::string DayText(int32_t index, int64_t money, int64_t total, int64_t debt, int32_t nbFree,
                    const std::vector<Shop>& shops, const std::optional<std::vector<Inf>>& infs) {
  std::string out = index >= 2 ? "\n\t\t" : "";
  out += "\t<b>index =</b>" + std::to_string(index) + "<b> money =</b>" + std::to_string(money) +
         "<b> total =</b>" + std::to_string(total) + "<b> debt =</b>" + std::to_string(debt) + "<b> nbFree =</b>" +
         std::to_string(nbFree) + "\t<b>Shops ={</b>";
  for (const Shop& s : shops) out += ShopText(s) + "\t";
  out += "<b>}</b>";
  if (infs) {
    out += "\t<b>Infs ={</b>";
    for (const Inf& i : *infs) out += InfText(i) + "\t";
    out += "<b>}</b>";
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::vector<uint8_t> ToBinary(const StoredRecord& record) {
  GraphEncoder encoder;
  const Value root = std::visit([&](const auto& r) { return encoder.Encode(r); }, record);
  return nrbf::Write(std::move(encoder).Finish(root));
}

StoredRecord FromBinary(std::span<const uint8_t> bytes) {
  const nrbf::Graph g = ReadGraph(bytes);
  GraphDecoder d(g, bytes.size() * nrbf::kMaxElementsPerByte);
  const std::string kind = d.RootClass().value_or("");
  if (kind == kGameData) return DecodeAs<SavedGameDataV0>(d, d.Root());
  if (kind == kSession) return DecodeAs<SavedGameSessionV0>(d, d.Root());
  if (kind == kCompletion) return DecodeAs<MCV0>(d, d.Root());
  NotARecord(d);
}

template <class T>
T FromBinaryAs(std::span<const uint8_t> bytes) {
  const nrbf::Graph g = ReadGraph(bytes);
  GraphDecoder d(g, bytes.size() * nrbf::kMaxElementsPerByte);
  const std::string kind = d.RootClass().value_or("");
  if (kind == KindOf<T>()) return DecodeAs<T>(d, d.Root());
  if (!IsKind(kind)) NotARecord(d);
  throw RecordError("expected a " + std::string(KindOf<T>()) + " record, found " + kind);
}

std::string ToJson(const StoredRecord& record) {
  const Json j = std::visit([](const auto& r) { return ToJsonValue(r); }, record);
  try {
    return j.dump(2);
  } catch (const nlohmann::json::exception&) {
    throw RecordError(std::string(KindName(record)) + ": a string is not valid UTF-8 text");
  }
}

StoredRecord FromJson(std::string_view kind, std::string_view text) {
  if (kind == kGameData) return FromJsonAs<SavedGameDataV0>(text);
  if (kind == kSession) return FromJsonAs<SavedGameSessionV0>(text);
  if (kind == kCompletion) return FromJsonAs<MCV0>(text);
  throw RecordError("unknown record kind \"" + Printable(kind) + "\" (expected SavedGameDataV0, SavedGameSessionV0 or MCV0)");
}

template <class T>
T FromJsonAs(std::string_view text) {
  return DecodeJson<T>(ParseJson(text));
}

std::string_view KindName(const StoredRecord& record) {
  return std::visit([](const auto& r) { return KindOf<std::decay_t<decltype(r)>>(); }, record);
}

int32_t VersionOf(const StoredRecord& record) {
  return std::visit([](const auto& r) { return r.v; }, record);
}

std::string ToLogText(const SavedGameDataV0& r) {
  return "\t<b>v =</b>" + std::to_string(r.v) + "\t<b>reset =</b>" + std::to_string(r.rzt) + "\t<b>intro =</b>" +
         B(r.intro) + "\t<b>manualIndex =</b>" + std::to_string(r.manualIndex) + "\t<b>shouldAsk =</b>" + B(r.askR) +
         "\t<b>nbAsk =</b>" + std::to_string(r.nbAskR) + "\t<b>idMotM =</b>" + S(r.idMotM) + "\t<b>mMotM =</b>" +
         std::to_string(r.mMotM) + "\t<b>notifMotM =</b>" + B(r.notifMotM);
}

std::string ToLogText(const SavedGameSessionV0& r) {
  std::string map;
  if (r.lastMap) {
    map = "<b>id=</b>" + S(r.lastMap->id) + "<b> m=</b>" + std::to_string(r.lastMap->m) + "\t<b>Days ={</b>";
    for (const SavedMapDay& d : r.lastMap->days) {
      map += DayText(d.index, d.money, d.total, d.debt, d.nbFree, d.shops, d.infs) + "\n";
    }
    map += "<b>}</b>";
  }
  return "\t<b>v =</b>" + std::to_string(r.v) + "\t<b>p =</b>" + B(r.p) + "\t<b>lastMap ={</b>" + map + "<b>}</b>";
}

std::string ToLogText(const MCV0& r) {
  std::string out = "<b>v=</b>" + std::to_string(r.v) + "<b>id=</b>" + S(r.id) + "<b> m=</b>" + std::to_string(r.m) +
                    "\t<b>bests ={</b>";
  for (const MCBst& b : r.bsts) {
    out += "\n<b>BestSavedMap ={</b>";
    for (const MCDay& d : b.days) out += DayText(d.id, d.mon, d.tot, d.dbt, d.nbF, d.shps, d.infs);
    out += "<b>}</b>\n";
  }
  return out + "<b>}</b>";
}

template SavedGameDataV0 FromBinaryAs<SavedGameDataV0>(std::span<const uint8_t>);
template SavedGameSessionV0 FromBinaryAs<SavedGameSessionV0>(std::span<const uint8_t>);
template MCV0 FromBinaryAs<MCV0>(std::span<const uint8_t>);
template SavedGameDataV0 FromJsonAs<SavedGameDataV0>(std::string_view);
template SavedGameSessionV0 FromJsonAs<SavedGameSessionV0>(std::string_view);
template MCV0 FromJsonAs<MCV0>(std::string_view);

}  // namespace qm
