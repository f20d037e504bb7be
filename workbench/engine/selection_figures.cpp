#include "workbench/engine/selection_figures.h"

#include <algorithm>
#include <cmath>

#include "util/cp1251.h"

namespace kessik {

namespace {

// A figure of cells that all show whole numbers reads as they do ("5"), while
// it is whole; any other in the number format ("2,5", "0,75").
std::string figure(double v, bool wholeCells) {
  if (wholeCells && v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return formatNumber(v);
}

}  // namespace

std::string selectionFigures(const std::vector<SelectedCell>& cells) {
  std::size_t count = 0;
  double low = 0, high = 0, sum = 0;
  bool whole = true;
  for (const SelectedCell& c : cells) {
    if (!isQuantity(c.codec)) continue;
    // "NAN" and the infinities of a float32 cell are no figure to add up.
    const auto v = parseShownNumber(c.text);
    if (!v || !std::isfinite(*v)) continue;
    low = count ? std::min(low, *v) : *v;
    high = count ? std::max(high, *v) : *v;
    sum += *v;
    ++count;
    whole = whole && isIntegerText(c.text);
  }
  if (count == 0) return {};
  return ru("Выбрано: ") + std::to_string(count) + ru(", мин: ") + figure(low, whole) + ru(", макс: ") +
         figure(high, whole) + ru(", сумма: ") + figure(sum, whole) + ru(", среднее: ") +
         figure(sum / static_cast<double>(count), whole);
}

}  // namespace kessik
