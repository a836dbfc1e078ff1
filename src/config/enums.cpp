// The name tables of the shared enumerations, as the data files and the logs write them.

#include "config/enums.h"

namespace qm {

// Defines one EnumNames specialization per enumeration, each a fixed table of name and value pairs
// that EnumName and ParseEnumName in enums.h scan in both directions. The macro is variadic
// because the commas between the braced pairs would otherwise split them into separate arguments.
// "using enum" lets a row write the bare enumerator, and the static table outlives the call, so
// the returned span and its names stay valid for the whole run.
#define QM_ENUM_TABLE(E, ...)                                                 \
  template <>                                                                 \
  EnumTable<E> EnumNames<E>() {                                               \
    using enum E;                                                             \
    static constexpr std::pair<std::string_view, E> kTable[] = {__VA_ARGS__}; \
    return kTable;                                                            \
  }

// A row's position is not its value: "M0" is the second row here but stands for 0, since None is
// -1. A new enumerator needs a row of its own; without one EnumName gives "?" for it and
// ParseEnumName can't read it. Renaming a string changes what data files must contain, while the
// numeric values stay as enums.h sets them. A new enumeration needs its own table before the two
// templates can be used with it, or the program won't link.
QM_ENUM_TABLE(MilestoneEnum, {"None", None}, {"M0", M0}, {"M1", M1}, {"M2", M2}, {"M3", M3})
QM_ENUM_TABLE(MapChainingEnum, {"None", None}, {"Continue", Continue}, {"Reset", Reset})
QM_ENUM_TABLE(MapStateEnum, {"AtNight", AtNight}, {"AtDay", AtDay})
QM_ENUM_TABLE(ShopTypeEnum, {"None", None}, {"HorizontalLine", HorizontalLine}, {"Rectangle", Rectangle},
              {"HalfSquare", HalfSquare}, {"Triangle", Triangle}, {"Square", Square}, {"Dot", Dot},
              {"VerticalLine2Stack", VerticalLine2Stack}, {"Diamond", Diamond},
              {"HorizontalLine2Stack", HorizontalLine2Stack})
QM_ENUM_TABLE(InfluencerTypeEnum, {"None", None}, {"Credit", Credit}, {"Sales", Sales}, {"Brainwash", Brainwash})
QM_ENUM_TABLE(EmitterTypeEnum, {"Unknown", Unknown}, {"A", A}, {"B", B}, {"C", C}, {"D", D})
QM_ENUM_TABLE(WalkerStateEnum, {"Unknown", Unknown}, {"Walking", Walking}, {"Shopping", Shopping}, {"Waiting", Waiting})
QM_ENUM_TABLE(WalkerEmitterStateEnum, {"Idle", Idle}, {"WaitingForEmission", WaitingForEmission},
              {"Emitting", Emitting}, {"Empty", Empty})
QM_ENUM_TABLE(WindowStateEnum, {"Unavailable", Unavailable}, {"LightOff", LightOff}, {"LightOn", LightOn},
              {"Robbed", Robbed})
QM_ENUM_TABLE(EmotionEnum, {"None", None}, {"Crowded", Crowded}, {"Visited", Visited})
QM_ENUM_TABLE(AwaitingActionTypeEnum, {"Buy", Buy}, {"Upgrade", Upgrade}, {"Exchange", Exchange})
QM_ENUM_TABLE(CapsuleToggleType, {"Refused", Refused}, {"Revenue", Revenue}, {"Occupancy", Occupancy})
QM_ENUM_TABLE(DaySpeedEnum, {"Normal", Normal}, {"Speed", Speed}, {"ExtraSpeed", ExtraSpeed})
QM_ENUM_TABLE(InGameElementSelectableType, {"Unknown", Unknown}, {"Shop", Shop}, {"Influencer", Influencer},
              {"WalkerEmitter", WalkerEmitter})
QM_ENUM_TABLE(CalendarSpecialEventTypeEnum, {"Default", Default}, {"Halloween", Halloween})
QM_ENUM_TABLE(AchievementEnum, {"None", None}, {"UnlockedFirstLeaderboard", UnlockedFirstLeaderboard},
              {"WatchedCreditsTillTheEnd", WatchedCreditsTillTheEnd},
              {"UnlockedMapOfTheMoment", UnlockedMapOfTheMoment}, {"Completed_Tutorial", Completed_Tutorial},
              {"Completed_MAP_000", Completed_MAP_000}, {"Completed_MAP_005", Completed_MAP_005},
              {"Completed_MAP_001", Completed_MAP_001}, {"Completed_MAP_009", Completed_MAP_009},
              {"Completed_MAP_002", Completed_MAP_002}, {"Completed_MAP_006", Completed_MAP_006},
              {"Completed_MAP_003", Completed_MAP_003}, {"Completed_MAP_007", Completed_MAP_007},
              {"Completed_MAP_008", Completed_MAP_008})

#undef QM_ENUM_TABLE

}  // namespace qm
