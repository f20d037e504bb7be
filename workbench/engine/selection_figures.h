// The figures of a selection of table cells, as a spreadsheet's status line
// shows them: how many numbers, their minimum, maximum, sum and mean, over
// the cells of quantity rows (int32, float32, byte, ticks) that hold a
// number; text cells, labels, flags and sets are left out.
//
//   std::vector<SelectedCell> cells = {{"2", Codec::Int32}, {"0,5", Codec::Float32}};
//   selectionFigures(cells) == "Выбрано: 2, мин: 0,5, макс: 2,0, сумма: 2,5, среднее: 1,25"
//
// Figures of cells that all show whole numbers read as those do ("сумма: 5"),
// as long as they are whole.
//
// Qt-free.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/codecs.h"

namespace kessik {

// A selected cell: its text as shown (cp1251) and the codec of its row.
struct SelectedCell {
  std::string_view text;
  Codec codec = Codec::Name;
};

// "Выбрано: N, мин: …, макс: …, сумма: …, среднее: …" (cp1251, numbers in
// the program's number format, decimal comma); empty when no cell is a
// number of a quantity row.
std::string selectionFigures(const std::vector<SelectedCell>& cells);

}  // namespace kessik
