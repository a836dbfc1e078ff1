// The few behaviours of the authored configs: the log text of a day's emission, a shop's windows up
// to a level, and the settings' colours and time scales by emitter type and day speed.

#include "config/configs.h"

#include <charconv>

namespace qm {
namespace {
// Numbers in their shortest default text form, as the logs show them.
std::string Text(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}
Color PickColor(const std::vector<Color>& colors, EmitterTypeEnum type) {
  constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
  const int i = ToInt(type);
  if (i < 0 || static_cast<size_t>(i) >= colors.size()) return kGrey;
  return colors[static_cast<size_t>(i)];
}
}  // namespace

std::string DailyEmissionConfig::ToString() const {
  return "Interval:" + Text(Interval) + " WalkerSpeed:" + Text(WalkerSpeed) +
         " NbWalkers:" + std::to_string(NbWalkers) + " WalkerMoney:" + std::to_string(WalkerMoney) +
         " WalkerDebtCapacity:" + std::to_string(WalkerDebtCapacity) + " Delay:" + Text(Delay);
}

int32_t ShopConfig::CumulatedNumberOfWindowsUntilIndex(int index) const {
  if (ShopLevelConfigs.empty() || index < 0) return 0;
  int32_t total = 0;
  for (size_t i = 0; i < ShopLevelConfigs.size() && static_cast<int>(i) <= index; ++i) {
    total += ShopLevelConfigs[i].Windows;
  }
  return total;
}

Color SettingsSO::GetEmitterTypeColor(EmitterTypeEnum type) const { return PickColor(_emitterTypeColors, type); }
Color SettingsSO::GetEmitterTypeFrequencyLineColor(EmitterTypeEnum type) const {
  return PickColor(_emitterTypeFrequencyLineColors, type);
}
float SettingsSO::TimeScaleFor(DaySpeedEnum speed) const {
  const auto i = static_cast<size_t>(ToInt(speed));
  return i < TimeScaleDaySpeed.size() ? TimeScaleDaySpeed[i] : 1.0f;
}

}  // namespace qm
