// The field tables that describe the stored records once for the binary form, the JSON text
// form, the log text and the conversions of the day history.

#include "persistence/record_fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "persistence/completion.h"
#include "persistence/user_data.h"

namespace qm {
namespace {

using record_fields::ForEachField;
using record_fields::IsOptional;
using record_fields::IsVector;
using record_fields::Table;

// Converts to any member type: counts the members of an aggregate without naming them.
struct AnyMember {
  template <class T>
  operator T() const {  // NOLINT(google-explicit-constructor)
    return T{};
  }
};

template <class T, class... A>
constexpr size_t MemberCount() {
  if constexpr (requires { T{A{}..., AnyMember{}}; }) {
    return MemberCount<T, A..., AnyMember>();
  } else {
    return sizeof...(A);
  }
}

// A value of a member's type that differs from the default one.
template <class M>
M Changed() {
  if constexpr (std::is_same_v<M, bool>) {
    return true;
  } else if constexpr (std::is_integral_v<M>) {
    return 7;
  } else if constexpr (IsOptional<M>::value) {
    return typename IsOptional<M>::Value{};  // present
  } else {
    static_assert(IsVector<M>::value);
    return M(1);  // one element
  }
}

template <class... R>
struct Records {};
using AllRecords = Records<SavedShop, SavedInf, SavedMapDay, SavedMap, SavedGameSessionV0, SavedGameDataV0, MCShp,
                           MCInf, MCDay, MCBst, MCV0>;

// Each table lists every member of its record exactly once, under a name of its own: so no member
// is left out of any form and none is written twice.
template <class R>
void ExpectTableCoversEveryMemberOnce() {
  SCOPED_TRACE(std::string(Table<R>::kClass));
  std::vector<R> changed;  // the record with one member changed, per field
  std::set<std::string_view> names;
  ForEachField<R>([&](const auto& f) {
    EXPECT_TRUE(names.insert(f.name).second) << "member " << f.name << " is listed twice";
    R r{};
    r.*f.member = Changed<typename std::remove_cvref_t<decltype(f)>::Type>();
    changed.push_back(r);
  });
  EXPECT_EQ(changed.size(), MemberCount<R>());
  for (size_t i = 0; i < changed.size(); ++i) {
    EXPECT_FALSE(changed[i] == R{}) << i;
    for (size_t j = 0; j < i; ++j)
      EXPECT_FALSE(changed[i] == changed[j]) << "fields " << j << " and " << i << " are one member";
  }
}

template <class... R>
void ExpectTablesCoverEveryMemberOnce(Records<R...>) {
  (ExpectTableCoversEveryMemberOnce<R>(), ...);
}

TEST(RecordFields, EveryMemberOfEveryRecordIsListedOnce) { ExpectTablesCoverEveryMemberOnce(AllRecords{}); }

// Every value of a day snapshot comes back from both stored forms of a day, each in its own place.
TEST(RecordFields, ADayKeepsEveryValueThroughBothStoredForms) {
  const MapDayModel day(3, 40, 500, 6, 7, {{11, ShopTypeEnum::Diamond, 2}, {12, ShopTypeEnum::Square, 0}},
                        {{21, InfluencerTypeEnum::Sales}, {22, InfluencerTypeEnum::Brainwash}});
  EXPECT_TRUE(ToMapDay(ToSavedMapDay(day))->SameValues(day));
  EXPECT_TRUE(ToMapDay(ToMCDay(day))->SameValues(day));
  const SavedMapDay session = ToSavedMapDay(day);
  EXPECT_EQ(session, (SavedMapDay{3,
                                  40,
                                  500,
                                  6,
                                  7,
                                  {{11, ToInt(ShopTypeEnum::Diamond), 2}, {12, ToInt(ShopTypeEnum::Square), 0}},
                                  std::vector<SavedInf>{{21, ToInt(InfluencerTypeEnum::Sales)},
                                                        {22, ToInt(InfluencerTypeEnum::Brainwash)}}}));
  const MCDay completion = ToMCDay(day);
  EXPECT_EQ(
      completion,
      (MCDay{3,
             40,
             500,
             6,
             7,
             {{11, ToInt(ShopTypeEnum::Diamond), 2}, {12, ToInt(ShopTypeEnum::Square), 0}},
             std::vector<MCInf>{{21, ToInt(InfluencerTypeEnum::Sales)}, {22, ToInt(InfluencerTypeEnum::Brainwash)}}}));
}

}  // namespace
}  // namespace qm
