#pragma once

#include <functional>
#include <vector>

#include "data/dataset.h"

namespace workspace {

// The question asked when the user moves a list while one of the lists that
// follow it holds a line being typed or changed.
inline constexpr const char* kUnsavedLineQuestion =
    "รายการที่กำลังแก้ไขยังไม่ได้บันทึก ต้องการบันทึกรายการนี้ก่อนหรือไม่";
inline constexpr const char* kSaveCaption = "บันทึก";
inline constexpr const char* kDiscardCaption = "ไม่บันทึก";
inline constexpr const char* kStayCaption = "กลับไปแก้ไข";

// Runs the move at once when none of the lines is being edited; otherwise
// asks, and once answered saves the line then moves (a refused save stays),
// drops the line then moves, or stays with everything as it was.
void moveUnlessLineUnsaved(const std::vector<data::Dataset*>& lines, std::function<void()> move);

}  // namespace workspace
