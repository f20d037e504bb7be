// What the main window asks of its child windows, whatever their kind: read
// the lists again (F5), close because the source tree under them is gone,
// and whether they hold edits not saved yet, which it can have saved. A child
// window class derives from QWidget and from ChildWindow; the main window
// finds them among the windows of its frame, its one list of open windows.
#pragma once

#include <string>
#include <vector>

class QMdiArea;
class QWidget;

namespace kessik {

class ChildWindow {
 public:
  virtual ~ChildWindow() = default;

  // F5: reads what the window lists again.
  virtual void reloadLists() {}

  // Whether the window shows the records of a source tree; once the tree is
  // rebuilt or another chosen, such a window closes, its edits dropped (one
  // that only lists records, as the search does, says they are of the old
  // tree instead).
  virtual bool showsSourceTree() const { return false; }
  virtual void closeForNewTree() {}

  // Edits not saved yet (a cell still being typed into counts).
  virtual bool hasUnsavedEdits() { return false; }
  // Saves them; false when a save failed or was refused (the window has
  // said why, and keeps its edits).
  virtual bool saveUnsavedEdits() { return true; }
};

// The child window interface of a widget, or nullptr.
ChildWindow* childWindow(QWidget* widget);

// The windows of a frame in the order they were opened.
std::vector<QWidget*> childWindows(QMdiArea* area);

// Before the windows go (or the work goes on without their edits): the
// windows among these with unsaved edits are named in one question (Да /
// Нет / Отмена). Да saves them one after another; Нет leaves them unsaved.
// True when the caller may go on: no edits, Нет, or every save done. False
// on Отмена, or at the first save that failed or was refused: that window
// is brought forward with its edits, and the windows after it are not saved.
bool settleUnsavedEdits(const std::vector<QWidget*>& windows);

}  // namespace kessik
