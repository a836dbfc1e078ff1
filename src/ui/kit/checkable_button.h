#pragma once

// CheckableButtonUIController: a button with a check mark, shared by the map's manual and the
// menus' language selection. Checked, the mark shows and the background takes the highlight
// colour; unchecked, the background is half-transparent black.

#include <string>

#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"
#include "engine/ui/ui.h"

namespace qm {

class CheckableButtonUIController : public Component {
 public:
  void Check(bool check);
  bool IsChecked() const { return _checked; }
  const std::string& ID() const { return _id; }

  UIGraphic* _BGImage = nullptr;
  UIGraphic* _checkImage = nullptr;
  std::string _id;
  Color _highlightColor{1.0f, 1.0f, 1.0f, 1.0f};

 private:
  bool _checked = false;
};

}  // namespace qm
