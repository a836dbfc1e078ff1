// Tests of the stored records: both stored forms, their class and member names, edge cases, reading
// as the .NET reader does, refused and hostile input, the JSON text and the log text.
//
// Contents:
//   Round trips                                     both forms, kinds and versions
//   The stored form, seen through the object graph
//   Reading other writers' streams
//   JSON text form
//   Debug log text

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "persistence/nrbf/nrbf.h"
#include "persistence/records.h"

namespace qm {
namespace {

using nrbf::Graph;
using nrbf::TypeInfo;
using nrbf::Value;

// The ends of both integer ranges. The 64-bit ones also show whether a form passes numbers through
// a double, which cannot hold 9223372036854775807 exactly.
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();

// Values are given by position: rzt, intro, manualIndex, askR, nbAskR, idMotM, mMotM, notifMotM,
// v. The version is 0, which the case of a removed version below relies on.
SavedGameDataV0 SampleGameData() { return {3, true, 7, false, 2, "MAP_003", 2, true, 0}; }

// Day 0 has two shops and one influencer; day 1 has an influencer list that is present but empty,
// which is not the same as an absent one. Tests below depend on these counts, for example when
// they reshape the two shops into a 1 by 2 array.
SavedGameSessionV0 SampleSession() {
  return {true,
          SavedMap{"MAP_000",
                   1,
                   {{0, 100, 150, 5, 1, {{1, 2, 0}, {2, 1, 1}}, std::vector<SavedInf>{{3, 1}}},
                    {1, 90, 240, 0, 0, {{1, 2, 1}}, std::vector<SavedInf>{}}}},
          0};
}

// The first best is empty and the second has two days, so tests that need a day go through
// position 1. Only the first day has a shop and an influencer.
MCV0 SampleCompletion() {
  return {
      2,
      "MAP_001",
      1,
      {{}, {{{0, 10, 10, 0, 1, {{1, 0, 0}}, std::vector<MCInf>{{2, 1}}}, {1, 20, 30, 5, 0, {}, std::vector<MCInf>{}}}}},
      0};
}

// Runs f and returns the text of its RecordError. When nothing is thrown it returns a text that
// matches no expected message, so the comparison fails and shows why. Exceptions of other types
// pass through and fail the test themselves.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const RecordError& e) {
    return e.what();
  }
  return "(no RecordError)";
}

// ---------------------------------------------------------------------------------------------
// Round trips: both forms, kinds and versions.

TEST(Records, RoundTripThroughBothForms) {
  // Longer than 16383 bytes, so its length prefix in the binary form takes three bytes.
  std::string longText;
  for (int i = 0; i < 9000; ++i) longText += "\xE5\x9C\xB0";  // 27000 bytes
  // Many empty positions before a filled one: the run at index 299 must not move forward when the
  // empty ones are stored.
  MCV0 manyPositions{0, "", 0, std::vector<MCBst>(300), 0};
  manyPositions.bsts[299] = SampleCompletion().bsts[1];
  // Besides the samples: default records, the integer extremes, an absent string next to an empty
  // one, and a string of 128 bytes, the first length with a two-byte prefix. The string with a NUL
  // is given its length 8, since it would otherwise end at the NUL.
  const StoredRecord records[] = {
      SampleGameData(),
      SavedGameDataV0{},
      SavedGameDataV0{kIntMin, false, kIntMax, true, kIntMin, std::nullopt, kIntMax, true, kIntMax},
      SavedGameDataV0{0, false, 0, false, 0, std::string(128, 'x'), 0, false, 0},
      SavedGameDataV0{0, false, 0, false, 0, std::string("nul\0byte", 8), 0, false, 0},
      SampleSession(),
      SavedGameSessionV0{},
      SavedGameSessionV0{false, SavedMap{}, 1},
      SavedGameSessionV0{
          true, SavedMap{longText, kIntMin, {{kIntMax, kLongMin, kLongMax, -1, kIntMin, {}, std::nullopt}}}, 0},
      SampleCompletion(),
      MCV0{},
      MCV0{kIntMax, std::nullopt, kIntMin, {{}, {}, {}}, -1},
      manyPositions,
  };
  for (const StoredRecord& r : records) {
    // Names the record in a failure; the text is cut because some of these records are very long.
    SCOPED_TRACE(ToJson(r).substr(0, 300));
    EXPECT_TRUE(FromBinary(ToBinary(r)) == r);
    EXPECT_TRUE(FromJson(KindName(r), ToJson(r)) == r);
    // The readers for one fixed kind must agree with those that find the kind themselves. T is the
    // type held in the variant, so each record is asked for as what it is.
    std::visit(
        [&](const auto& typed) {
          using T = std::decay_t<decltype(typed)>;
          EXPECT_TRUE(FromBinaryAs<T>(ToBinary(r)) == typed);
          EXPECT_TRUE(FromJsonAs<T>(ToJson(r)) == typed);
        },
        r);
  }
}

TEST(Records, KindAndVersion) {
  EXPECT_EQ(KindName(SampleGameData()), "SavedGameDataV0");
  EXPECT_EQ(KindName(SampleSession()), "SavedGameSessionV0");
  EXPECT_EQ(KindName(SampleCompletion()), "MCV0");
  EXPECT_EQ(VersionOf(SavedGameSessionV0{false, std::nullopt, 4}), 4);
  // A version other than 0 must survive storage, as a default would hide a version that is not
  // written.
  EXPECT_EQ(VersionOf(FromBinary(ToBinary(MCV0{0, std::nullopt, 0, {}, 7}))), 7);
}

// ---------------------------------------------------------------------------------------------
// The stored form, seen through the object graph.

const nrbf::ClassObject& Root(const Graph& g) { return std::get<nrbf::ClassObject>(g.objects[g.root].body); }
// Finds a value by its member's name: the position in the class's member list is also the position
// in the object's values. An unknown name or a short value list throws, so a test fails there
// instead of comparing some other member.
const Value& Member(const Graph& g, const nrbf::ClassObject& c, std::string_view name) {
  return c.values.at(g.infoOf(c).find(name).value());
}

// Looks at the raw graph and not at what FromBinary returns. A wrong name used by both writer and
// reader would pass each round trip, yet streams from other programs could no longer be read.
TEST(Records, StoredFormUsesTheClassAndMemberNamesAndTypesOfTheRecords) {
  const Graph g = nrbf::Read(ToBinary(SampleCompletion()));
  const nrbf::ClassObject& root = Root(g);
  const nrbf::ClassInfo& info = g.infoOf(root);
  EXPECT_EQ(info.name, "MCV0");
  EXPECT_EQ(info.library, kRecordLibraryName);
  const auto lib = std::string(kRecordLibraryName);
  const std::vector<nrbf::Member> members = {
      {"rzt", TypeInfo::Primitive(nrbf::PrimitiveType::Int32)}, {"id", TypeInfo::String()},
      {"m", TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},   {"bsts", TypeInfo::Class("MCV0+Bst[]", lib)},
      {"v", TypeInfo::Primitive(nrbf::PrimitiveType::Int32)},  // the base's member, after the class's own
  };
  EXPECT_EQ(info.members, members);
  const nrbf::ArrayObject& bsts = *g.arrayAt(Member(g, root, "bsts"));
  // The member's declared type is the array class, "MCV0+Bst[]", while the array record names its
  // element class without the brackets. Both have to be right.
  EXPECT_EQ(bsts.elementType, TypeInfo::Class("MCV0+Bst", lib));
  // Position 1, because the sample's best at 0 has no days to look into.
  const nrbf::ClassObject& best = *g.classAt(bsts.elements.at(1));
  const nrbf::ArrayObject& days = *g.arrayAt(Member(g, best, "days"));
  const nrbf::ClassObject& day = *g.classAt(days.elements.at(0));
  const std::vector<std::string> dayMembers = {"id", "mon", "tot", "dbt", "nbF", "shps", "infs"};
  std::vector<std::string> names;
  for (const nrbf::Member& m : g.infoOf(day).members) names.push_back(m.name);
  EXPECT_EQ(names, dayMembers);
  EXPECT_EQ(g.infoOf(day).name, "MCV0+Day");
  // By the order just checked, index 1 is mon, which must be 64 bits wide, and 6 is infs.
  EXPECT_EQ(g.infoOf(day).members[1].type, TypeInfo::Primitive(nrbf::PrimitiveType::Int64));
  EXPECT_EQ(g.infoOf(day).members[6].type, TypeInfo::Class("MCV0+Inf[]", lib));
  EXPECT_EQ(g.infoOf(*g.classAt(g.arrayAt(Member(g, day, "shps"))->elements.at(0))).name, "MCV0+Shp");
  EXPECT_EQ(g.infoOf(*g.classAt(g.arrayAt(Member(g, day, "infs"))->elements.at(0))).name, "MCV0+Inf");

  const Graph s = nrbf::Read(ToBinary(SampleSession()));
  // The session's nested classes carry the outer class before a plus sign, just as those of MCV0
  // do, but have long names where MCV0 has short ones.
  const nrbf::ClassObject& map = *s.classAt(Member(s, Root(s), "lastMap"));
  EXPECT_EQ(s.infoOf(map).name, "SavedGameSessionV0+SavedMap");
  const nrbf::ClassObject& mapDay = *s.classAt(s.arrayAt(Member(s, map, "days"))->elements.at(0));
  EXPECT_EQ(s.infoOf(mapDay).name, "SavedGameSessionV0+SavedMapDay");
  EXPECT_EQ(s.infoOf(*s.classAt(s.arrayAt(Member(s, mapDay, "shops"))->elements.at(0))).name,
            "SavedGameSessionV0+SavedShop");
  EXPECT_EQ(s.infoOf(*s.classAt(s.arrayAt(Member(s, mapDay, "infs"))->elements.at(0))).name,
            "SavedGameSessionV0+SavedInf");
}

TEST(Records, StoredFormOfTheEdgeCases) {
  // Positions 0 and 1 empty, position 2 a three-day run: three Bst elements, the first two with
  // empty days arrays; loaded back, two empty bests and the run.
  MCV0 c{2, "MAP_000", 0, {{}, {}, {}}, 0};
  c.bsts[2].days = {{0, 1, 1, 0, 0, {}, std::vector<MCInf>{}},
                    {1, 2, 3, 0, 0, {}, std::vector<MCInf>{}},
                    {2, 3, 6, 0, 0, {}, std::vector<MCInf>{}}};
  const std::vector<uint8_t> bytes = ToBinary(c);
  const Graph g = nrbf::Read(bytes);
  const nrbf::ArrayObject& bsts = *g.arrayAt(Member(g, Root(g), "bsts"));
  ASSERT_EQ(bsts.elements.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const nrbf::ClassObject* best = g.classAt(bsts.elements[i]);
    // Empty positions are objects with an empty array, not nulls. The check has to stop the test,
    // as the pointer is dereferenced next.
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(g.arrayAt(Member(g, *best, "days"))->elements.size(), i < 2 ? 0u : 3u);
  }
  const MCV0 back = FromBinaryAs<MCV0>(bytes);
  EXPECT_EQ(back.rzt, 2);  // the reset version survives
  EXPECT_TRUE(back == c);

  // No previous Map of the Moment: a null idMotM and 0 in mMotM.
  const Graph gd = nrbf::Read(ToBinary(SavedGameDataV0{}));
  EXPECT_TRUE(Member(gd, Root(gd), "idMotM").isNull());
  EXPECT_EQ(Member(gd, Root(gd), "mMotM"), Value::Int32(0));

  // No last played map: a null lastMap.
  const Graph gs = nrbf::Read(ToBinary(SavedGameSessionV0{true, std::nullopt, 0}));
  EXPECT_TRUE(Member(gs, Root(gs), "lastMap").isNull());
  // The stored flag p must still be read when there is no map after it.
  EXPECT_TRUE(FromBinaryAs<SavedGameSessionV0>(ToBinary(SavedGameSessionV0{true, std::nullopt, 0})).p);

  // A day without open influencers: an empty infs array, not null; an absent list: null.
  SavedGameSessionV0 s{
      false, SavedMap{"M", 0, {{0, 0, 0, 0, 0, {}, std::vector<SavedInf>{}}, {1, 0, 0, 0, 0, {}, std::nullopt}}}, 0};
  const Graph gi = nrbf::Read(ToBinary(s));
  const nrbf::ArrayObject& days = *gi.arrayAt(Member(gi, *gi.classAt(Member(gi, Root(gi), "lastMap")), "days"));
  const Value& emptyInfs = Member(gi, *gi.classAt(days.elements[0]), "infs");
  // An influencer list that is stored as null would give no array here, and the next line needs
  // one.
  ASSERT_NE(gi.arrayAt(emptyInfs), nullptr);
  EXPECT_TRUE(gi.arrayAt(emptyInfs)->elements.empty());
  EXPECT_TRUE(Member(gi, *gi.classAt(days.elements[1]), "infs").isNull());
}

// Both forms refuse such text when writing, so it never reaches a file. The binary form names the
// member and the JSON form the kind of record. The inputs are a lead byte without its second byte,
// a byte that UTF-8 never uses, and the three-byte encoding of a surrogate, which has the right
// shape but is not allowed.
TEST(Records, RefusesTextThatIsNotUtf8) {
  EXPECT_NE(Message([] {
              ToBinary(SavedGameDataV0{0, false, 0, false, 0, "\xC3", 0, false, 0});
            }).find("SavedGameDataV0.idMotM is not valid UTF-8"),
            std::string::npos);
  EXPECT_EQ(Message([] { ToJson(MCV0{0, "\xFF", 0, {}, 0}); }), "MCV0: a string is not valid UTF-8 text");
  EXPECT_EQ(Message([] {
              ToJson(SavedGameDataV0{0, false, 0, false, 0, "\xED\xA0\x80", 0, false, 0});
            }),
            "SavedGameDataV0: a string is not valid UTF-8 text");
}

// ---------------------------------------------------------------------------------------------
// Reading other writers' streams: the stored form edited through the object graph.

uint32_t InfoNamed(const Graph& g, std::string_view name) {
  // Returns the first class of that name. A wrong name in a test throws logic_error, which Message
  // does not catch, so it cannot be mistaken for a refused record.
  for (uint32_t i = 0; i < g.classes.size(); ++i) {
    if (g.classes[i].name == name) return i;
  }
  throw std::logic_error("no class " + std::string(name));
}

// Indexes of the objects of one class, in graph order, so [0] and [1] below are the first and
// second such object. Indexes stay usable when an edit adds objects, which references into the
// graph may not.
std::vector<nrbf::ObjectIndex> ObjectsOf(const Graph& g, std::string_view name) {
  std::vector<nrbf::ObjectIndex> out;
  for (nrbf::ObjectIndex i = 0; i < g.objects.size(); ++i) {
    const auto* c = std::get_if<nrbf::ClassObject>(&g.objects[i].body);
    if (c != nullptr && g.infoOf(*c).name == name) out.push_back(i);
  }
  return out;
}

nrbf::ClassObject& ObjectAt(Graph& g, nrbf::ObjectIndex i) { return std::get<nrbf::ClassObject>(g.objects[i].body); }

// The result refers into the graph and can be assigned to. Create any new object before calling
// this, since adding one may move the storage it points to.
Value& MemberOf(Graph& g, nrbf::ObjectIndex object, std::string_view member) {
  nrbf::ClassObject& c = ObjectAt(g, object);
  return c.values.at(g.infoOf(c).find(member).value());
}

// Every object of a class: a member added (its value made for each object), removed, or
// replaced.
void AddMember(Graph& g, std::string_view cls, nrbf::Member member, const std::function<Value(Graph&)>& value) {
  // The class and its objects must change together: the writer refuses an object whose number of
  // values differs from its class's number of members.
  g.classes[InfoNamed(g, cls)].members.push_back(std::move(member));
  for (const nrbf::ObjectIndex i : ObjectsOf(g, cls)) {
    // The value is made first, because making it may add objects to the graph and so move the list
    // that ObjectAt refers into. The indexes were collected before the loop, so objects added here
    // are not visited.
    const Value v = value(g);
    ObjectAt(g, i).values.push_back(v);
  }
}
void RemoveMember(Graph& g, std::string_view cls, std::string_view member) {
  auto& members = g.classes[InfoNamed(g, cls)].members;
  // The position is taken before the member is erased, as its name can no longer be found
  // afterwards, and then serves for the values of every object of the class.
  const auto at = static_cast<std::ptrdiff_t>(g.classes[InfoNamed(g, cls)].find(member).value());
  members.erase(members.begin() + at);
  for (const nrbf::ObjectIndex i : ObjectsOf(g, cls)) ObjectAt(g, i).values.erase(ObjectAt(g, i).values.begin() + at);
}
void Retype(Graph& g, std::string_view cls, std::string_view member, TypeInfo type,
            const std::function<Value(Graph&)>& value) {
  auto& info = g.classes[InfoNamed(g, cls)];
  // Changes the declared type and then the value of each object, since the writer refuses a value
  // that does not fit its member's type.
  info.members[info.find(member).value()].type = std::move(type);
  for (const nrbf::ObjectIndex i : ObjectsOf(g, cls)) {
    const Value v = value(g);
    MemberOf(g, i, member) = v;
  }
}

// Stores a record, changes its graph and writes it again, which gives a stream that ToBinary
// itself would not produce. The edited graph must still be one that nrbf::Write accepts: the
// faults the tests want are faults of the record, not of the stream.
std::vector<uint8_t> Edited(const StoredRecord& r, const std::function<void(Graph&)>& edit) {
  Graph g = nrbf::Read(ToBinary(r));
  edit(g);
  return nrbf::Write(g);
}

const auto kNull = [](Graph&) { return Value::Null(); };
constexpr std::string_view kMapDay = "SavedGameSessionV0+SavedMapDay";

TEST(Records, ReadLikeTheDotNetReader) {
  // The record is stored, edit changes its graph, and the result must be read as expected.
  struct Case {
    const char* name;
    StoredRecord record;
    std::function<void(Graph&)> edit;
    StoredRecord expected;
  };
  // Each expected record is a sample with only the edited part changed, so a comparison also shows
  // that the rest of the record was left alone.
  SavedGameSessionV0 noInfs = SampleSession();
  for (SavedMapDay& d : noInfs.lastMap->days) d.infs.reset();
  SavedGameSessionV0 noMoney = SampleSession();
  for (SavedMapDay& d : noMoney.lastMap->days) d.money = 0;
  SavedGameSessionV0 noShops = SampleSession();
  for (SavedMapDay& d : noShops.lastMap->days) d.shops.clear();
  SavedGameSessionV0 noDays = SampleSession();
  noDays.lastMap->days.clear();
  SavedGameSessionV0 noMap = SampleSession();
  noMap.lastMap.reset();
  MCV0 secondEmpty = SampleCompletion();
  secondEmpty.bsts[1] = {};
  MCV0 noBests = SampleCompletion();
  noBests.bsts.clear();
  // The stored version is 3 and the expected one 0. Starting from a sample whose version is 0
  // already would prove nothing.
  SavedGameDataV0 version3 = SampleGameData();
  version3.v = 3;
  SavedGameDataV0 noMotM = SampleGameData();
  noMotM.idMotM.reset();

  const Case cases[] = {
      {"unknown members are ignored", SampleSession(),
       [](Graph& g) {
         // One unknown member refers to a new string object, the other holds a number boxed in an
         // Object member. The reader has to pass over both kinds and still find the members it
         // knows.
         AddMember(g, kMapDay, {"weather", TypeInfo::String()},
                   [](Graph& gg) { return Value::Ref(gg.addString("rain")); });
         AddMember(g, "SavedGameSessionV0", {"extra", TypeInfo::Object()}, [](Graph&) { return Value::Int64(5); });
       },
       SampleSession()},
      {"a missing influencer array reads as absent", SampleSession(),
       [](Graph& g) { RemoveMember(g, kMapDay, "infs"); }, noInfs},
      {"a missing number reads as 0", SampleSession(), [](Graph& g) { RemoveMember(g, kMapDay, "money"); }, noMoney},
      {"a missing version reads as 0", version3, [](Graph& g) { RemoveMember(g, "SavedGameDataV0", "v"); },
       SampleGameData()},
      {"members in any order", SampleCompletion(),
       [](Graph& g) {
         // Names and values are reversed together, so each value keeps its member. The reader must
         // look members up by name and not by place.
         for (nrbf::ClassInfo& info : g.classes) std::reverse(info.members.begin(), info.members.end());
         for (nrbf::Object& o : g.objects) {
           if (auto* c = std::get_if<nrbf::ClassObject>(&o.body)) std::reverse(c->values.begin(), c->values.end());
         }
       },
       SampleCompletion()},
      {"a null influencer array reads as absent", SampleSession(),
       [](Graph& g) {
         // Null and a removed member must give the same result, a list that is absent and not one
         // that is empty. Shops and days, which cannot be absent in a record, become empty lists
         // in the cases that follow.
         for (const auto i : ObjectsOf(g, kMapDay)) MemberOf(g, i, "infs") = Value::Null();
       },
       noInfs},
      {"a null shop array reads as empty", SampleSession(),
       [](Graph& g) {
         for (const auto i : ObjectsOf(g, kMapDay)) MemberOf(g, i, "shops") = Value::Null();
       },
       noShops},
      {"a null day array reads as empty", SampleSession(),
       [](Graph& g) { MemberOf(g, ObjectsOf(g, "SavedGameSessionV0+SavedMap")[0], "days") = Value::Null(); }, noDays},
      {"a null last map", SampleSession(), [](Graph& g) { MemberOf(g, g.root, "lastMap") = Value::Null(); }, noMap},
      {"a null string", SampleGameData(), [](Graph& g) { MemberOf(g, g.root, "idMotM") = Value::Null(); }, noMotM},
      {"a null best is an empty position", SampleCompletion(),
       [](Graph& g) {
         // A member that refers to an array holds the object's index; the array body is reached
         // through it. A null element is accepted here because an empty best means an unplayed
         // position, while null days and shops are refused in the next test.
         auto& bsts = std::get<nrbf::ArrayObject>(g.objects[MemberOf(g, g.root, "bsts").object].body);
         bsts.elements[1] = Value::Null();
       },
       secondEmpty},
      {"a null days array in a best is an empty position", SampleCompletion(),
       [](Graph& g) { MemberOf(g, ObjectsOf(g, "MCV0+Bst")[1], "days") = Value::Null(); }, secondEmpty},
      {"a null best array reads as no bests", SampleCompletion(),
       [](Graph& g) { MemberOf(g, g.root, "bsts") = Value::Null(); }, noBests},
      {"another library name", SampleGameData(),
       [](Graph& g) {
         // Classes are recognised by their name alone, so a stream from a program with another
         // library name still loads.
         for (nrbf::ClassInfo& info : g.classes) info.library = "Other, Version=1.0.0.0";
       },
       SampleGameData()},
  };
  for (const Case& c : cases) {
    // An exception stops the test with the name of its case; a wrong result prints the record as
    // JSON and lets the other cases run.
    StoredRecord read;
    ASSERT_NO_THROW(read = FromBinary(Edited(c.record, c.edit))) << c.name;
    EXPECT_TRUE(read == c.expected) << c.name << "\n" << ToJson(read);
  }
}

TEST(Records, RefusesValuesOfAnotherType) {
  // The message is a part of the expected text. Most cases leave out the object id and byte
  // position at its end, so that they do not depend on the layout of the stream.
  struct Case {
    const char* name;
    StoredRecord record;
    std::function<void(Graph&)> edit;
    const char* message;
  };
  const auto i32 = TypeInfo::Primitive(nrbf::PrimitiveType::Int32);
  const auto i64 = TypeInfo::Primitive(nrbf::PrimitiveType::Int64);
  // The case of a bool does give its position. Byte 93 is where the root's record starts, after
  // the 17-byte header and the library record, so the number changes with the length of the
  // library name.
  const Case cases[] = {
      {"Int64 for an int", SampleSession(),
       [&](Graph& g) { Retype(g, kMapDay, "index", i64, [](Graph&) { return Value::Int64(1); }); },
       "SavedGameSessionV0+SavedMapDay.index: expected Int32, found Int64 (object id "},
      {"Int32 for a long", SampleCompletion(),
       [&](Graph& g) { Retype(g, "MCV0+Day", "mon", i32, [](Graph&) { return Value::Int32(1); }); },
       "MCV0+Day.mon: expected Int64, found Int32"},
      {"Int32 for a bool", SampleSession(),
       [&](Graph& g) { Retype(g, "SavedGameSessionV0", "p", i32, [](Graph&) { return Value::Int32(1); }); },
       "SavedGameSessionV0.p: expected Boolean, found Int32 (object id 1 at byte 93)"},
      {"null for an int", SampleCompletion(), [&](Graph& g) { Retype(g, "MCV0+Shp", "up", TypeInfo::Object(), kNull); },
       "MCV0+Shp.up: expected Int32, found null"},
      {"a string for a record", SampleSession(),
       [](Graph& g) { MemberOf(g, g.root, "lastMap") = Value::Ref(g.addString("MAP")); },
       "SavedGameSessionV0.lastMap: expected an object of class SavedGameSessionV0+SavedMap, found a string"},
      {"a record for a string", SampleCompletion(),
       [](Graph& g) {
         // The new object is made before MemberOf is called, for the reason given there. Its class
         // has no members, so its class name is all that the reader can object to.
         const Value other = Value::Ref(g.addClass(g.addClassInfo({"X", "L", {}, true}), {}));
         MemberOf(g, g.root, "id") = other;
       },
       "MCV0.id: expected a string, found an object of class X"},
      {"an array of another class", SampleSession(),
       [](Graph& g) {
         // The array only claims another element class; its elements are still days. The reader
         // must compare the array's declared class and not just look at what it holds.
         const Value days = MemberOf(g, ObjectsOf(g, "SavedGameSessionV0+SavedMap")[0], "days");
         std::get<nrbf::ArrayObject>(g.objects[days.object].body).elementType.className =
             "SavedGameSessionV0+SavedShop";
       },
       "SavedGameSessionV0+SavedMap.days: expected an array of SavedGameSessionV0+SavedMapDay, found an array of "
       "SavedGameSessionV0+SavedShop"},
      {"an element of another class", SampleCompletion(),
       [](Graph& g) {
         // The reverse of the case before: the array's class is right, and one element refers to
         // an influencer that is already in the graph. The message gives the index of the element.
         const Value shps = MemberOf(g, ObjectsOf(g, "MCV0+Day")[0], "shps");
         const Value inf = Value::Ref(ObjectsOf(g, "MCV0+Inf")[0]);
         std::get<nrbf::ArrayObject>(g.objects[shps.object].body).elements[0] = inf;
       },
       "MCV0+Day.shps[0]: expected an object of class MCV0+Shp, found an object of class MCV0+Inf"},
      {"a two-dimensional array", SampleSession(),
       [](Graph& g) {
         // Day 0 has two shops, and 1 * 2 = 2, so the lengths still match the elements and the
         // stream is valid. The refusal has to come from the record reader, which accepts arrays
         // of rank 1.
         const Value shops = MemberOf(g, ObjectsOf(g, kMapDay)[0], "shops");
         auto& a = std::get<nrbf::ArrayObject>(g.objects[shops.object].body);
         a.shape = nrbf::ArrayShape::Rectangular;
         a.lengths = {1, 2};
       },
       "SavedGameSessionV0+SavedMapDay.shops: expected an array of SavedGameSessionV0+SavedShop, found an array of rank 2"},
      {"a null day", SampleSession(),
       [](Graph& g) {
         // A day has no empty meaning as a best has, so null is an error here.
         const Value days = MemberOf(g, ObjectsOf(g, "SavedGameSessionV0+SavedMap")[0], "days");
         std::get<nrbf::ArrayObject>(g.objects[days.object].body).elements[1] = Value::Null();
       },
       "SavedGameSessionV0+SavedMap.days: element 1 is null"},
      {"a null shop", SampleCompletion(),
       [](Graph& g) {
         const Value shps = MemberOf(g, ObjectsOf(g, "MCV0+Day")[0], "shps");
         std::get<nrbf::ArrayObject>(g.objects[shps.object].body).elements[0] = Value::Null();
       },
       "MCV0+Day.shps: element 0 is null"},
      {"a member twice", SampleSession(),
       [](Graph& g) { g.classes[InfoNamed(g, "SavedGameSessionV0+SavedShop")].members[1].name = "id"; },
       "SavedGameSessionV0+SavedShop.id: the member appears twice"},
      {"a root of another class", SampleGameData(),
       [](Graph& g) { g.classes[InfoNamed(g, "SavedGameDataV0")].name = "Other"; },
       "the root object is of class Other, not a SavedGameDataV0, SavedGameSessionV0 or MCV0 record"},
      {"a string as the root", SampleGameData(), [](Graph& g) { g.root = g.addString("SavedGameDataV0"); },
       "the root object is a string, not a SavedGameDataV0, SavedGameSessionV0 or MCV0 record"},
      {"a cycle through a member nobody reads", SampleSession(),
       [](Graph& g) {
         // Each shop points back to the root through a member that the record reader would ignore.
         // The cycle is refused all the same, so the check has to cover the whole graph and not
         // only the members that are read.
         AddMember(g, "SavedGameSessionV0+SavedShop", {"owner", TypeInfo::Object()},
                   [](Graph& gg) { return Value::Ref(gg.root); });
       },
       "cycle: object id 1 (SavedGameSessionV0) refers back to itself"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = Edited(c.record, c.edit);
    const std::string message = Message([&] { FromBinary(bytes); });
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
  }
}

TEST(Records, SharedReferencesMayNotInflateARecord) {
  // bsts holds n references to one Bst, whose days hold n references to one Day, whose shps
  // hold n references to one Shp: n^3 shops from a stream of a few times n bytes.
  const auto build = [](int n) {
    // Starts with one best, one day and one shop, so each of the three arrays has a single element
    // to repeat.
    Graph g = nrbf::Read(ToBinary(MCV0{0, "M", 0, {{{{0, 0, 0, 0, 0, {{1, 2, 3}}, std::nullopt}}}}, 0}));
    for (const char* array : {"bsts", "days", "shps"}) {
      for (nrbf::Object& o : g.objects) {
        auto* c = std::get_if<nrbf::ClassObject>(&o.body);
        // Looks for the object that has the array as a member. Each class has one object here, so
        // the search can stop at the first.
        if (c == nullptr || !g.infoOf(*c).find(array)) continue;
        const Value arr = c->values[*g.infoOf(*c).find(array)];
        auto& elements = std::get<nrbf::ArrayObject>(g.objects[arr.object].body);
        elements.elements.assign(static_cast<size_t>(n), elements.elements[0]);
        // The declared length must follow the number of elements, or the writer refuses the graph.
        elements.lengths = {n};
        break;
      }
    }
    return nrbf::Write(g);
  };
  // With n = 3 the record has 27 shops, which is allowed: sharing is not an error in itself, and
  // each reference is read as a full copy of its target.
  const MCV0 small = FromBinaryAs<MCV0>(build(3));
  ASSERT_EQ(small.bsts.size(), 3u);
  EXPECT_EQ(small.bsts[2].days.size(), 3u);
  EXPECT_TRUE(small.bsts[2].days[1].shps == (std::vector<MCShp>(3, MCShp{1, 2, 3})));
  // With n = 100 the three arrays hold 300 references of 5 bytes, about 1500 bytes, but would
  // unfold to 100 * 100 * 100 = 1000000 shops. The reader must stop on the size of the result
  // compared with that of the stream.
  const std::string message = Message([&] { FromBinary(build(100)); });
  EXPECT_NE(message.find("shared references make the record larger than its stream may hold"), std::string::npos)
      << message;
}

// Matching names anew for each reference would take about 20000 * 20000 = 400 million steps. The
// reader has to do the work for a class once and reuse it.
TEST(Records, AWideClassSharedManyTimesReadsInLinearTime) {
  // A shop class with 20000 members nobody knows, and one shop referenced 20000 times.
  Graph g = nrbf::Read(ToBinary(MCV0{0, "M", 0, {{{{0, 0, 0, 0, 0, {{1, 2, 3}}, std::nullopt}}}}, 0}));
  // The first extra member goes in through AddMember. The rest are appended directly, which avoids
  // a search through the graph for each of them.
  AddMember(g, "MCV0+Shp", {"pad0", TypeInfo::Primitive(nrbf::PrimitiveType::Boolean)},
            [](Graph&) { return Value::Boolean(false); });
  // Both references stay valid through the loop, as it adds neither classes nor objects, only
  // members and values inside these two.
  nrbf::ClassInfo& shp = g.classes[InfoNamed(g, "MCV0+Shp")];
  nrbf::ClassObject& shop = ObjectAt(g, ObjectsOf(g, "MCV0+Shp")[0]);
  for (int i = 1; i < 20000; ++i) {
    // Member and value are added in pairs to keep the two lists equally long.
    shp.members.push_back({"pad" + std::to_string(i), TypeInfo::Primitive(nrbf::PrimitiveType::Boolean)});
    shop.values.push_back(Value::Boolean(true));
  }
  const Value shps = MemberOf(g, ObjectsOf(g, "MCV0+Day")[0], "shps");
  auto& a = std::get<nrbf::ArrayObject>(g.objects[shps.object].body);
  a.elements.assign(20000, a.elements[0]);
  a.lengths = {20000};
  const std::vector<uint8_t> bytes = nrbf::Write(g);
  // The clock starts after the stream is built, so only reading is measured. The limit is wide: it
  // is there to catch quadratic growth, not a slow machine.
  const auto start = std::chrono::steady_clock::now();
  const MCV0 read = FromBinaryAs<MCV0>(bytes);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_EQ(read.bsts.at(0).days.at(0).shps.size(), 20000u);
  // The last reference must give the same shop as the first would, with the unknown members
  // skipped.
  EXPECT_TRUE(read.bsts[0].days[0].shps[19999] == (MCShp{1, 2, 3}));
}

// These streams are valid and hold a known record, so the message says which kind was found and
// does not call the stream damaged.
TEST(Records, NamesTheKindFoundWhenAnotherIsExpected) {
  EXPECT_EQ(Message([] { FromBinaryAs<MCV0>(ToBinary(SampleGameData())); }),
            "expected a MCV0 record, found SavedGameDataV0");
  EXPECT_EQ(Message([] { FromBinaryAs<SavedGameDataV0>(ToBinary(SampleSession())); }),
            "expected a SavedGameDataV0 record, found SavedGameSessionV0");
  EXPECT_EQ(Message([] { FromBinaryAs<SavedGameSessionV0>(ToBinary(SampleCompletion())); }),
            "expected a SavedGameSessionV0 record, found MCV0");
}

TEST(Records, ReportsStreamsThatAreNotStreams) {
  const std::vector<uint8_t> bytes = ToBinary(SampleSession());
  // Only the last byte is cut off, the MessageEnd record. All the data is still there, yet the
  // stream must be refused, because a complete file cannot be told from a shortened one otherwise.
  const std::string truncated = Message([&] { FromBinary(std::span(bytes).first(bytes.size() - 1)); });
  EXPECT_NE(truncated.find("the stream ends without a MessageEnd record at byte"), std::string::npos) << truncated;
  // JSON text handed to the binary reader fails at its first byte, as '{' is not the record type 0
  // that begins a stream.
  const std::vector<uint8_t> text = {'{', '"', 'v', '"', ':', '0', '}'};
  EXPECT_NE(Message([&] { FromBinary(text); }).find("not a SerializedStreamHeader at byte 0"), std::string::npos);
  EXPECT_NE(Message([] { FromBinary({}); }).find("empty stream"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// JSON text form.

TEST(Records, JsonTextUsesTheFieldNames) {
  // Both sides are parsed before they are compared, so spacing and the order of keys do not count
  // here; the exact text is checked in the next test. The 64-bit extremes must appear as whole
  // numbers.
  const nlohmann::json session = nlohmann::json::parse(ToJson(SavedGameSessionV0{
      true, SavedMap{std::nullopt, 1, {{0, kLongMax, kLongMin, 0, 1, {{1, 2, 3}}, std::nullopt}}}, 0}));
  const nlohmann::json expected = nlohmann::json::parse(R"({"p": true, "v": 0, "lastMap": {"id": null, "m": 1, "days": [
      {"index": 0, "money": 9223372036854775807, "total": -9223372036854775808, "debt": 0, "nbFree": 1,
       "shops": [{"id": 1, "t": 2, "up": 3}], "infs": null}]}})");
  EXPECT_EQ(session, expected);
  EXPECT_EQ(nlohmann::json::parse(ToJson(SavedGameSessionV0{})),
            nlohmann::json::parse(R"({"p": false, "lastMap": null, "v": 0})"));
  EXPECT_EQ(nlohmann::json::parse(ToJson(SampleGameData())),
            nlohmann::json::parse(R"({"rzt": 3, "intro": true, "manualIndex": 7, "askR": false, "nbAskR": 2,
                                      "idMotM": "MAP_003", "mMotM": 2, "notifMotM": true, "v": 0})"));
  // The inner braces make one empty best, which is written as an object with an empty days array.
  // The expected text is not a raw string because its UTF-8 bytes are given as escapes.
  EXPECT_EQ(
      nlohmann::json::parse(ToJson(MCV0{1, "\xC3\xA9", 2, {{}}, 0})),
      nlohmann::json::parse("{\"rzt\": 1, \"id\": \"\xC3\xA9\", \"m\": 2, \"bsts\": [{\"days\": []}], \"v\": 0}"));
}

// The exact text, as files already written hold it: two-space indents, one member or element a
// line, empty arrays as [], and strings with only quotes, backslashes and control characters
// escaped (the usual short forms where there is one), any other UTF-8 written as it is.
TEST(Records, JsonTextKeepsItsLayoutAndEscapes) {
  struct Case {
    StoredRecord record;
    std::string text;
  };
  const Case cases[] = {
      {SavedGameDataV0{-1, true, 0, false, kIntMax,
                       std::string("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f \xC3\xA9\xE5\x9C\xB0\0", 21), kIntMin, true, 0},
       "{\n"
       "  \"rzt\": -1,\n"
       "  \"intro\": true,\n"
       "  \"manualIndex\": 0,\n"
       "  \"askR\": false,\n"
       "  \"nbAskR\": 2147483647,\n"
       "  \"idMotM\": \"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f \xC3\xA9\xE5\x9C\xB0\\u0000\",\n"
       "  \"mMotM\": -2147483648,\n"
       "  \"notifMotM\": true,\n"
       "  \"v\": 0\n"
       "}"},
      {SavedGameSessionV0{}, "{\n  \"p\": false,\n  \"lastMap\": null,\n  \"v\": 0\n}"},
      {SavedGameSessionV0{
           true, SavedMap{"MAP_000", 1, {{2, kLongMax, kLongMin, 0, 1, {{1, 2, 3}}, std::vector<SavedInf>{}}}}, 0},
       "{\n"
       "  \"p\": true,\n"
       "  \"lastMap\": {\n"
       "    \"id\": \"MAP_000\",\n"
       "    \"m\": 1,\n"
       "    \"days\": [\n"
       "      {\n"
       "        \"index\": 2,\n"
       "        \"money\": 9223372036854775807,\n"
       "        \"total\": -9223372036854775808,\n"
       "        \"debt\": 0,\n"
       "        \"nbFree\": 1,\n"
       "        \"shops\": [\n"
       "          {\n"
       "            \"id\": 1,\n"
       "            \"t\": 2,\n"
       "            \"up\": 3\n"
       "          }\n"
       "        ],\n"
       "        \"infs\": []\n"
       "      }\n"
       "    ]\n"
       "  },\n"
       "  \"v\": 0\n"
       "}"},
      {MCV0{0, std::nullopt, 2, {{}, {{{1, 0, 0, 0, 0, {}, std::nullopt}}}}, 0},
       "{\n"
       "  \"rzt\": 0,\n"
       "  \"id\": null,\n"
       "  \"m\": 2,\n"
       "  \"bsts\": [\n"
       "    {\n"
       "      \"days\": []\n"
       "    },\n"
       "    {\n"
       "      \"days\": [\n"
       "        {\n"
       "          \"id\": 1,\n"
       "          \"mon\": 0,\n"
       "          \"tot\": 0,\n"
       "          \"dbt\": 0,\n"
       "          \"nbF\": 0,\n"
       "          \"shps\": [],\n"
       "          \"infs\": null\n"
       "        }\n"
       "      ]\n"
       "    }\n"
       "  ],\n"
       "  \"v\": 0\n"
       "}"},
      {MCV0{}, "{\n  \"rzt\": 0,\n  \"id\": null,\n  \"m\": 0,\n  \"bsts\": [],\n  \"v\": 0\n}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Compared as text, so this also fixes the order of the members: as in the record, with v
    // last.
    EXPECT_EQ(ToJson(c.record), c.text);
  }
}

// A key that is left out takes the member's default: 0, false, an empty list for shops, absent for
// influencers. In the MCV0 text a null best and a best with null days both become empty positions,
// null shops become an empty list, and an influencer list that is present stays present although
// empty.
TEST(Records, JsonTextReadsMissingKeysAsDefaultsAndNullsAsTheBinaryFormDoes) {
  EXPECT_TRUE(FromJsonAs<SavedGameDataV0>("{}") == SavedGameDataV0{});
  EXPECT_TRUE(FromJsonAs<SavedGameSessionV0>(R"({"lastMap": {"days": [{"index": 2}]}})") ==
              (SavedGameSessionV0{false, SavedMap{std::nullopt, 0, {{2, 0, 0, 0, 0, {}, std::nullopt}}}, 0}));
  EXPECT_TRUE(FromJsonAs<MCV0>(R"({"bsts": [null, {"days": null}, {"days": [{"shps": null, "infs": []}]}]})") ==
              (MCV0{0, std::nullopt, 0, {{}, {}, {{{0, 0, 0, 0, 0, {}, std::vector<MCInf>{}}}}}, 0}));
}

// Text edited by hand: a byte order mark before it, escapes for any character, -0.
TEST(Records, JsonTextReadsWhatEditorsWrite) {
  EXPECT_TRUE(FromJsonAs<SavedGameDataV0>("\xEF\xBB\xBF{\"rzt\": -0, \"idMotM\": \"a\\u0000\\ud83d\\ude00\"}") ==
              (SavedGameDataV0{0, false, 0, false, 0, std::string("a\0\xF0\x9F\x98\x80", 6), 0, false, 0}));
}

// None of these brackets is closed, and the expected message is about depth: the limit has to act
// while the text is still being read, before its missing end is noticed. The strings live outside
// the test because its cases keep pointers to their characters.
const std::string kDeep(100000, '[');
// Seventeen arrays one inside the other: as deep as the text may nest, when the innermost is empty.
const std::string kDeepest = std::string(17, '[') + std::string(17, ']');
// The value inside the seventeenth array lies one level too deep. Without it the text passes the
// depth check and is refused for being an array.
const std::string kTooDeep = std::string(17, '[') + "1" + std::string(17, ']');

// Hand-edited text must fail loudly: a misspelt key or a number that does not fit is refused, with
// the path to it, and never dropped or rounded.
TEST(Records, JsonTextIsStrict) {
  struct Case {
    const char* kind;
    const char* text;
    const char* message;
  };
  // Notes on single cases: of two unknown keys the alphabetically first is reported, so "aa" and
  // not "zz". 1.0 and 1e2 are refused although their values are whole. An integer too large even
  // for 64 bits gets the same range message as 2147483648. Columns count from 1, which puts the
  // brace after the trailing comma at 11.
  const Case cases[] = {
      {"SavedGameDataV0", R"({"rzt": 1, "reset": 2})", "SavedGameDataV0: unknown key \"reset\""},
      {"SavedGameSessionV0", R"({"lastMap": {"days": [{"shops": [{"id": 1, "kind": 2}]}]}})",
       "SavedGameSessionV0.lastMap.days[0].shops[0]: unknown key \"kind\""},
      {"SavedGameDataV0", R"({"rzt": "3"})", "SavedGameDataV0.rzt: expected a 32-bit integer, found a string"},
      {"SavedGameDataV0", R"({"rzt": 1.0})",
       "SavedGameDataV0.rzt: expected a 32-bit integer, found a number with a fraction"},
      {"SavedGameDataV0", R"({"rzt": 2147483648})",
       "SavedGameDataV0.rzt: the integer is out of the range of a 32-bit integer"},
      {"SavedGameDataV0", R"({"rzt": -2147483649})", "out of the range of a 32-bit integer"},
      {"MCV0", R"({"bsts": [{"days": [{"mon": 9223372036854775808}]}]})",
       "MCV0.bsts[0].days[0].mon: the integer is out of the range of a 64-bit integer"},
      {"SavedGameDataV0", R"({"intro": 1})", "SavedGameDataV0.intro: expected true or false, found an integer"},
      {"SavedGameDataV0", R"({"idMotM": 5})", "SavedGameDataV0.idMotM: expected a string or null, found an integer"},
      {"SavedGameSessionV0", R"({"lastMap": []})", "SavedGameSessionV0.lastMap: expected an object, found an array"},
      {"SavedGameSessionV0", R"({"lastMap": {"days": {}}})",
       "SavedGameSessionV0.lastMap.days: expected an array or null, found an object"},
      {"SavedGameSessionV0", R"({"lastMap": {"days": [null]}})", "SavedGameSessionV0.lastMap.days[0]: a null element"},
      {"MCV0", R"({"bsts": [{"days": [{"shps": [null]}]}]})", "MCV0.bsts[0].days[0].shps[0]: a null element"},
      {"MCV0", "[]", "MCV0: expected an object, found an array"},
      {"MCV0", R"({"rzt": 1, "rzt": 2})", "the JSON key \"rzt\" appears twice in one object"},
      {"MCV0", R"({"rzt": 1,})", "not JSON text: line 1, column 11: trailing comma before '}'"},
      {"SavedGameDataV0", R"({"zz": 1, "aa": 2})", "SavedGameDataV0: unknown key \"aa\""},
      {"SavedGameDataV0", R"({"rzt": 99999999999999999999})",
       "SavedGameDataV0.rzt: the integer is out of the range of a 32-bit integer"},
      {"SavedGameDataV0", R"({"rzt": 1e999})",
       "SavedGameDataV0.rzt: expected a 32-bit integer, found a number with a fraction or exponent"},
      {"MCV0", "", "not JSON text"},
      {"MCV0", kDeep.c_str(), "the JSON text nests deeper than 16 levels"},
      {"MCV0", kTooDeep.c_str(), "the JSON text nests deeper than 16 levels"},
      {"MCV0", kDeepest.c_str(), "MCV0: expected an object, found an array"},
      {"SavedGameDataV0", R"({"rzt": 1e2})",
       "SavedGameDataV0.rzt: expected a 32-bit integer, found a number with a fraction or exponent"},
      {"SavedGameDataV0", R"({"intro": null})", "SavedGameDataV0.intro: expected true or false, found a null"},
      {"SavedGameDataV0", R"({"idMotM": false})", "SavedGameDataV0.idMotM: expected a string or null, found a boolean"},
      {"SavedGameDataV0", R"({"idMotM": {}})", "SavedGameDataV0.idMotM: expected a string or null, found an object"},
      {"MCV1", "{}", "unknown record kind \"MCV1\""},
  };
  for (const Case& c : cases) {
    // A text that is accepted by mistake gives the placeholder of Message, which contains none of
    // the expected parts, so the case fails.
    const std::string message = Message([&] { FromJson(c.kind, c.text); });
    EXPECT_NE(message.find(c.message), std::string::npos) << c.text << "\n" << message;
  }
}

// ---------------------------------------------------------------------------------------------
// Debug log text.

TEST(Records, LogText) {
  // The log has labels of its own: rzt appears as reset, askR as shouldAsk and nbAskR as nbAsk.
  // The version comes first, unlike in the JSON text, and booleans are written True and False.
  EXPECT_EQ(ToLogText(SavedGameDataV0{1, true, 2, false, 3, "MAP_003", 1, false, 0}),
            "\t<b>v =</b>0\t<b>reset =</b>1\t<b>intro =</b>True\t<b>manualIndex =</b>2\t<b>shouldAsk =</b>False"
            "\t<b>nbAsk =</b>3\t<b>idMotM =</b>MAP_003\t<b>mMotM =</b>1\t<b>notifMotM =</b>False");
  // An absent map still prints its braces, with nothing between them.
  EXPECT_EQ(ToLogText(SavedGameSessionV0{false, std::nullopt, 0}),
            "\t<b>v =</b>0\t<b>p =</b>False\t<b>lastMap ={</b><b>}</b>");
  // Day 0 has an empty influencer list and day 2 an absent one. The first prints an empty Infs
  // block and the second no Infs block at all, so the log tells the two apart.
  const SavedGameSessionV0 session{
      true,
      SavedMap{"M", 1, {{0, 5, 6, 7, 1, {{1, 2, 3}}, std::vector<SavedInf>{}}, {2, 1, 2, 3, 0, {}, std::nullopt}}}, 0};
  EXPECT_EQ(ToLogText(session),
            "\t<b>v =</b>0\t<b>p =</b>True\t<b>lastMap ={</b><b>id=</b>M<b> m=</b>1\t<b>Days ={</b>"
            "\t<b>index =</b>0<b> money =</b>5<b> total =</b>6<b> debt =</b>7<b> nbFree =</b>1"
            "\t<b>Shops ={</b><b>id=</b>1 <b>t=</b>2 <b>up=</b>3\t<b>}</b>\t<b>Infs ={</b><b>}</b>\n"
            "\n\t\t\t<b>index =</b>2<b> money =</b>1<b> total =</b>2<b> debt =</b>3<b> nbFree =</b>0"
            "\t<b>Shops ={</b><b>}</b>\n"
            "<b>}</b><b>}</b>");
  // An empty best keeps its block, so positions can be counted in the log. Days of this kind print
  // the same long labels as those of a session, although their members are called mon, tot and
  // dbt.
  const MCV0 completion{0, "X", 2, {{}, {{{1, 2, 3, 4, 5, {}, std::vector<MCInf>{{6, 7}}}}}}, 0};
  EXPECT_EQ(ToLogText(completion),
            "<b>v=</b>0<b>id=</b>X<b> m=</b>2\t<b>bests ={</b>"
            "\n<b>BestSavedMap ={</b><b>}</b>\n"
            "\n<b>BestSavedMap ={</b>\t<b>index =</b>1<b> money =</b>2<b> total =</b>3<b> debt =</b>4<b> nbFree =</b>5"
            "\t<b>Shops ={</b><b>}</b>\t<b>Infs ={</b><b>id=</b>6 <b>t=</b>7\t<b>}</b><b>}</b>\n"
            "<b>}</b>");
}

}  // namespace
}  // namespace qm
