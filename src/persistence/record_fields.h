#pragma once
// Each stored record described once, as a table of its fields: the member name written into the
// files (which is also its JSON key), the member that holds it, its place in the log text and,
// for the day-history records, what it carries in the in-memory record. The binary form, the
// JSON text form, the log text and the conversions of the day-history records are all walked
// from these tables.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "persistence/records.h"
#include "simulation/day_history.h"

namespace qm::record_fields {

// How a field shows in the log text: `before` its value; for a nested record or an array,
// `after` it; for an array, `between` follows each element. An absent array is left out whole.
struct LogForm {
  std::string_view before;
  std::string_view between = {};
  std::string_view after = {};
  bool shown = true;
};
inline constexpr LogForm kNotLogged{{}, {}, {}, false};

struct NoModel {};  // the record is converted to its in-memory one by hand

template <class R, class M, class Carries = NoModel>
struct Field {
  using Record = R;
  using Type = M;
  std::string_view name;  // as stored and as the JSON key
  M R::*member;
  LogForm log;
  // Day-history records: the in-memory record's member (or accessor) this field carries.
  Carries carries = {};
  // For an array of records: a null element reads as a default record instead of an error.
  bool nullElementsAreEmpty = false;
};

// Spelled out for compilers that do not deduce the arguments of an aggregate (clang before 17).
template <class R, class M>
Field(std::string_view, M R::*, LogForm) -> Field<R, M>;
template <class R, class M, class Carries>
Field(std::string_view, M R::*, LogForm, Carries) -> Field<R, M, Carries>;
template <class R, class M, class Carries>
Field(std::string_view, M R::*, LogForm, Carries, bool) -> Field<R, M, Carries>;

template <class R>
struct Table;  // one per stored record type, below

// ---- Shared by the session and the completion ----

// Shops and influencers are stored alike in the session and in a completion, under another
// class name.
template <class Shop>
struct ShopFields {
  using Model = ShopModel;
  static constexpr std::tuple kFields{
      Field{"id", &Shop::id, LogForm{"<b>id=</b>"}, &ShopModel::ShopID},
      Field{"t", &Shop::t, LogForm{" <b>t=</b>"}, &ShopModel::ShopType},
      Field{"up", &Shop::up, LogForm{" <b>up=</b>"}, &ShopModel::UpgradeLevel},
  };
};

template <class Inf>
struct InfFields {
  using Model = InfluencerModel;
  static constexpr std::tuple kFields{
      Field{"id", &Inf::id, LogForm{"<b>id=</b>"}, &InfluencerModel::InfluencerID},
      Field{"t", &Inf::t, LogForm{" <b>t=</b>"}, &InfluencerModel::InfluencerType},
  };
};

// From the second day on, each day starts on a line of its own in the log.
constexpr std::string_view DayLogLead(int32_t dayIndex) { return dayIndex >= 2 ? "\n\t\t" : ""; }

// ---- The game session ----

template <>
struct Table<SavedShop> : ShopFields<SavedShop> {
  static constexpr std::string_view kClass = "SavedGameSessionV0+SavedShop";
};

template <>
struct Table<SavedInf> : InfFields<SavedInf> {
  static constexpr std::string_view kClass = "SavedGameSessionV0+SavedInf";
};

template <>
struct Table<SavedMapDay> {
  static constexpr std::string_view kClass = "SavedGameSessionV0+SavedMapDay";
  using Model = MapDayModel;
  static constexpr std::tuple kFields{
      Field{"index", &SavedMapDay::index, LogForm{"\t<b>index =</b>"}, &MapDayModel::DayIndex},
      Field{"money", &SavedMapDay::money, LogForm{"<b> money =</b>"}, &MapDayModel::CurrentMoney},
      Field{"total", &SavedMapDay::total, LogForm{"<b> total =</b>"}, &MapDayModel::CurrentTotalMoney},
      Field{"debt", &SavedMapDay::debt, LogForm{"<b> debt =</b>"}, &MapDayModel::CurrentTotalDebt},
      Field{"nbFree", &SavedMapDay::nbFree, LogForm{"<b> nbFree =</b>"}, &MapDayModel::CurrentNbFreeShop},
      Field{"shops", &SavedMapDay::shops, LogForm{"\t<b>Shops ={</b>", "\t", "<b>}</b>"}, &MapDayModel::Shops},
      Field{"infs", &SavedMapDay::infs, LogForm{"\t<b>Infs ={</b>", "\t", "<b>}</b>"}, &MapDayModel::Influencers},
  };
  static constexpr std::string_view LogLead(const SavedMapDay& d) { return DayLogLead(d.index); }
};

template <>
struct Table<SavedMap> {
  static constexpr std::string_view kClass = "SavedGameSessionV0+SavedMap";
  static constexpr std::tuple kFields{
      Field{"id", &SavedMap::id, LogForm{"<b>id=</b>"}},
      Field{"m", &SavedMap::m, LogForm{"<b> m=</b>"}},
      Field{"days", &SavedMap::days, LogForm{"\t<b>Days ={</b>", "\n", "<b>}</b>"}},
  };
};

// The three top-level records also have the version `v` of their common base, stored after
// their own members (where .NET writes inherited ones) and shown first in the log.
template <>
struct Table<SavedGameSessionV0> {
  static constexpr std::string_view kClass = "SavedGameSessionV0";
  static constexpr std::tuple kFields{
      Field{"p", &SavedGameSessionV0::p, LogForm{"\t<b>p =</b>"}},
      Field{"lastMap", &SavedGameSessionV0::lastMap, LogForm{"\t<b>lastMap ={</b>", {}, "<b>}</b>"}},
  };
  static constexpr Field kVersion{"v", &SavedGameSessionV0::v, LogForm{"\t<b>v =</b>"}};
};

// ---- The game data ----

template <>
struct Table<SavedGameDataV0> {
  static constexpr std::string_view kClass = "SavedGameDataV0";
  static constexpr std::tuple kFields{
      Field{"rzt", &SavedGameDataV0::rzt, LogForm{"\t<b>reset =</b>"}},
      Field{"intro", &SavedGameDataV0::intro, LogForm{"\t<b>intro =</b>"}},
      Field{"manualIndex", &SavedGameDataV0::manualIndex, LogForm{"\t<b>manualIndex =</b>"}},
      Field{"askR", &SavedGameDataV0::askR, LogForm{"\t<b>shouldAsk =</b>"}},
      Field{"nbAskR", &SavedGameDataV0::nbAskR, LogForm{"\t<b>nbAsk =</b>"}},
      Field{"idMotM", &SavedGameDataV0::idMotM, LogForm{"\t<b>idMotM =</b>"}},
      Field{"mMotM", &SavedGameDataV0::mMotM, LogForm{"\t<b>mMotM =</b>"}},
      Field{"notifMotM", &SavedGameDataV0::notifMotM, LogForm{"\t<b>notifMotM =</b>"}},
  };
  static constexpr Field kVersion{"v", &SavedGameDataV0::v, LogForm{"\t<b>v =</b>"}};
};

// ---- The map completion ----

template <>
struct Table<MCShp> : ShopFields<MCShp> {
  static constexpr std::string_view kClass = "MCV0+Shp";
};

template <>
struct Table<MCInf> : InfFields<MCInf> {
  static constexpr std::string_view kClass = "MCV0+Inf";
};

// Logged as the session's days are.
template <>
struct Table<MCDay> {
  static constexpr std::string_view kClass = "MCV0+Day";
  using Model = MapDayModel;
  static constexpr std::tuple kFields{
      Field{"id", &MCDay::id, LogForm{"\t<b>index =</b>"}, &MapDayModel::DayIndex},
      Field{"mon", &MCDay::mon, LogForm{"<b> money =</b>"}, &MapDayModel::CurrentMoney},
      Field{"tot", &MCDay::tot, LogForm{"<b> total =</b>"}, &MapDayModel::CurrentTotalMoney},
      Field{"dbt", &MCDay::dbt, LogForm{"<b> debt =</b>"}, &MapDayModel::CurrentTotalDebt},
      Field{"nbF", &MCDay::nbF, LogForm{"<b> nbFree =</b>"}, &MapDayModel::CurrentNbFreeShop},
      Field{"shps", &MCDay::shps, LogForm{"\t<b>Shops ={</b>", "\t", "<b>}</b>"}, &MapDayModel::Shops},
      Field{"infs", &MCDay::infs, LogForm{"\t<b>Infs ={</b>", "\t", "<b>}</b>"}, &MapDayModel::Influencers},
  };
  static constexpr std::string_view LogLead(const MCDay& d) { return DayLogLead(d.id); }
};

template <>
struct Table<MCBst> {
  static constexpr std::string_view kClass = "MCV0+Bst";
  static constexpr std::tuple kFields{
      Field{"days", &MCBst::days, LogForm{"\n<b>BestSavedMap ={</b>", {}, "<b>}</b>"}},
  };
};

template <>
struct Table<MCV0> {
  static constexpr std::string_view kClass = "MCV0";
  static constexpr std::tuple kFields{
      Field{"rzt", &MCV0::rzt, kNotLogged},
      Field{"id", &MCV0::id, LogForm{"<b>id=</b>"}},
      Field{"m", &MCV0::m, LogForm{"<b> m=</b>"}},
      // A null element is a position without a best.
      Field{"bsts", &MCV0::bsts, LogForm{"\t<b>bests ={</b>", "\n", "<b>}</b>"}, NoModel{}, true},
  };
  static constexpr Field kVersion{"v", &MCV0::v, LogForm{"<b>v=</b>"}};
};

// ---------------------------------------------------------------------------------------------
// Walking the tables.

template <class R>
concept Versioned = requires {
  Table<R>::kVersion;
};

// Every member of R in the order it is stored: its own, then the version of a top-level record.
template <class R>
constexpr auto StoredFields() {
  if constexpr (Versioned<R>) {
    return std::tuple_cat(Table<R>::kFields, std::tuple{Table<R>::kVersion});
  } else {
    return Table<R>::kFields;
  }
}

// Calls f(field) for each stored member of R, in order.
template <class R, class F>
constexpr void ForEachField(F&& f) {
  std::apply([&](const auto&... field) { (f(field), ...); }, StoredFields<R>());
}

// Value: the type with any optional taken off.
template <class T>
struct IsOptional : std::false_type {
  using Value = T;
};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Value = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// ---------------------------------------------------------------------------------------------
// The day-history records to and from their stored forms, through the `carries` column: the
// stored members in table order are the in-memory record's constructor arguments.

template <class Stored>
using ModelOf = typename Table<Stored>::Model;

template <class F>
using CarriedType = std::remove_cvref_t<std::invoke_result_t<decltype(F::carries), const ModelOf<typename F::Record>&>>;

template <class Stored>
auto ModelArgs(const Stored& stored);

// A stored value as the in-memory type it carries.
template <class Target, class Source>
Target ModelValue(const Source& v) {
  if constexpr (std::is_same_v<Target, Source>) {
    return v;
  } else if constexpr (std::is_enum_v<Target>) {
    return static_cast<Target>(v);
  } else if constexpr (IsOptional<Source>::value) {  // an absent array reads as an empty list
    return v ? ModelValue<Target>(*v) : Target{};
  } else {
    Target out;
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(std::make_from_tuple<typename Target::value_type>(ModelArgs(e)));
    return out;
  }
}

template <class Stored>
auto ModelArgs(const Stored& stored) {
  return std::apply(
      [&](const auto&... f) {
        return std::make_tuple(ModelValue<CarriedType<std::remove_cvref_t<decltype(f)>>>(stored.*f.member)...);
      },
      Table<Stored>::kFields);
}

// The in-memory record of a stored one.
template <class Stored>
ModelOf<Stored> ToModel(const Stored& stored) {
  return std::make_from_tuple<ModelOf<Stored>>(ModelArgs(stored));
}
// The same, shared: a day snapshot is never changed once read.
template <class Stored>
std::shared_ptr<const ModelOf<Stored>> ToSharedModel(const Stored& stored) {
  return std::apply(
      [](auto&&... a) { return std::make_shared<const ModelOf<Stored>>(std::forward<decltype(a)>(a)...); },
      ModelArgs(stored));
}

template <class Stored>
Stored ToStored(const ModelOf<Stored>& model);

// An in-memory value as the stored type that carries it.
template <class Target, class Source>
Target StoredValue(const Source& v) {
  if constexpr (std::is_same_v<Target, Source>) {
    return v;
  } else if constexpr (std::is_enum_v<Source>) {
    return ToInt(v);
  } else if constexpr (IsOptional<Target>::value) {  // always written, empty when there is none
    return StoredValue<typename IsOptional<Target>::Value>(v);
  } else {
    Target out;
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(ToStored<typename Target::value_type>(e));
    return out;
  }
}

template <class Stored>
Stored ToStored(const ModelOf<Stored>& model) {
  Stored stored;
  std::apply(
      [&](const auto&... f) {
        ((stored.*f.member =
              StoredValue<typename std::remove_cvref_t<decltype(f)>::Type>(std::invoke(f.carries, model))),
         ...);
      },
      Table<Stored>::kFields);
  return stored;
}

}  // namespace qm::record_fields
