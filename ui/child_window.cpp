/*
 * Finds child windows by casting the widgets of an MDI area's subwindows to ChildWindow.
 * settleUnsavedEdits puts one question for all windows with unsaved edits and saves them in the
 * order given. It holds QPointers, so a window destroyed by an earlier save is skipped. The first
 * save that fails brings its window forward and stops the loop.
 */
#include "ui/child_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include "ui/qtext.h"
#include "util/cp1251.h"
#include "util/notify.h"

namespace kessik {
namespace {

// A window as the question names it: its caption without the mark of edits.
std::string shownName(QWidget* w) {
  QString title = w->windowTitle();
  // Drops Qt's "[*]" placeholder and any trailing asterisks. "Prints [*]*" becomes "Prints".
  title.remove(QStringLiteral("[*]"));
  while (title.endsWith('*')) title.chop(1);
  // A title that cp1251 cannot hold is named as an empty line.
  return fromQ(title.trimmed()).value_or(std::string());
}

void bringForward(QWidget* w) {
  // Inside an MDI area, the parent is the subwindow frame. Any other window is only activated.
  auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  if (!frame) {
    w->activateWindow();
    return;
  }
  if (frame->isMinimized()) frame->showNormal();
  if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
}

}  // namespace

ChildWindow* childWindow(QWidget* widget) { return dynamic_cast<ChildWindow*>(widget); }

std::vector<QWidget*> childWindows(QMdiArea* area) {
  std::vector<QWidget*> out;
  for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::CreationOrder))
    if (QWidget* w = frame->widget()) out.push_back(w);
  return out;
}

bool settleUnsavedEdits(const std::vector<QWidget*>& windows) {
  std::vector<QPointer<QWidget>> edited;
  std::string names;
  for (QWidget* w : windows) {
    ChildWindow* c = childWindow(w);
    if (!c || !c->hasUnsavedEdits()) continue;
    edited.emplace_back(w);
    names += "\n" + shownName(w);
  }
  if (edited.empty()) return true;
  const Answer a = messageBoxEx(ru("Сохранить изменения в окнах?") + "\n" + names, "", Icon::Question,
                                ButtonYes | ButtonNo | ButtonCancel);
  if (a == Answer::No) return true;
  // Cancel, or any answer other than Yes or No, stops the caller.
  if (a != Answer::Yes) return false;
  for (const QPointer<QWidget>& w : edited) {
    // A window another save took with it, or one that has nothing left to save.
    ChildWindow* c = w ? childWindow(w) : nullptr;
    if (!c || !c->hasUnsavedEdits()) continue;
    if (!c->saveUnsavedEdits()) {
      bringForward(w);
      return false;
    }
  }
  return true;
}

}  // namespace kessik
