// Mouse buttons and the shift state that comes with every mouse event.
#pragma once

namespace quellar::ui {

enum class TMouseButton { Left, Right, Middle };

using TShiftState = unsigned;
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;

}  // namespace quellar::ui
