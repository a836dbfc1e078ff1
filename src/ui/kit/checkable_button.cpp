// CheckableButtonUIController: showing and hiding the check mark and colouring the background.

#include "ui/kit/checkable_button.h"

namespace qm {

void CheckableButtonUIController::Check(bool check) {
  _checked = check;
  if (_checkImage != nullptr) _checkImage->object().SetActive(check);
  if (_BGImage != nullptr) _BGImage->color = check ? _highlightColor : Color{0.0f, 0.0f, 0.0f, 0.5f};
}

}  // namespace qm
