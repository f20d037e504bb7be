/*
 * Builds the "Сервис" menu and runs its three items: the section table, the search across the
 * databases, and where a record is used. The table and usages items are enabled only while the
 * active MDI subwindow holds a SectionEditor. This is checked again whenever the menu is about to
 * show and whenever another subwindow becomes active. Section tables are kept one per editor class
 * as QPointers, so a table that was closed reads as null and a new one is opened. The single
 * search window is shared by the search and usages items.
 */
#include "workbench/service_menu.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>


#include "editors/section_editor.h"
#include "ui/qtext.h"
#include "util/cp1251.h"
#include "util/notify.h"
#include "workbench/find_form.h"
#include "workbench/section_table.h"

namespace kessik {

ServiceMenu::ServiceMenu(QMenuBar* bar, QMdiArea* mdi, Frame frame)
    : QObject(bar), mdi_(mdi), frame_(std::move(frame)) {
  setObjectName("ServiceMenuHandler");
  menu_ = new QMenu(qru("Се&рвис"), bar);
  menu_->setObjectName("ServiceMenu");
  menu_->menuAction()->setObjectName("ServiceMenuItem");
  // Each action gets an application-wide shortcut, so its keys work from any window and not only
  // while the menu is open.
  auto add = [&](const char* name, const char* caption, const QKeySequence& keys, const char* hint) {
    QAction* a = menu_->addAction(qru(caption));
    a->setObjectName(name);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::ApplicationShortcut);
    a->setStatusTip(qru(hint));
    return a;
  };
  tableItem_ = add("SectionTableMenu", "&Таблица раздела", QKeySequence(Qt::CTRL | Qt::Key_T),
                   "Все записи раздела активного окна в одной таблице");
  findItem_ = add("FindMenu", "&Поиск по базам…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
                  "Поиск текста во всех записях баз");
  usagesItem_ = add("UsagesMenu", "&Где используется", QKeySequence(),
                    "Где во всех базах встречается маска записи активного окна");
  connect(tableItem_, &QAction::triggered, this, [this] { SectionTableMenuClick(); });
  connect(findItem_, &QAction::triggered, this, [this] { FindMenuClick(); });
  connect(usagesItem_, &QAction::triggered, this, [this] { UsagesMenuClick(); });
  connect(menu_, &QMenu::aboutToShow, this, [this] { syncEnabled(); });
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { syncEnabled(); });
  bar->addMenu(menu_);
  // Sets the initial enabled state, before any activation signal has arrived.
  syncEnabled();
}

SectionEditor* ServiceMenu::activeEditor() const {
  QMdiSubWindow* w = mdi_->currentSubWindow();
  // qobject_cast yields nullptr when the active subwindow is not a section editor (a table or the
  // search window), and that disables both editor-bound items.
  return w ? qobject_cast<SectionEditor*>(w->widget()) : nullptr;
}

void ServiceMenu::syncEnabled() {
  const bool editor = activeEditor() != nullptr;
  tableItem_->setEnabled(editor);
  usagesItem_->setEnabled(editor);
}

TSectionTableF* ServiceMenu::table(const std::string& className) const {
  auto it = tables_.find(className);
  // A QPointer is null once its table has been deleted, so a closed table counts as not open and
  // its stale entry is overwritten by the next opening.
  return it == tables_.end() ? nullptr : it->second.data();
}

TFindF* ServiceMenu::findForm() const { return find_.data(); }

void ServiceMenu::bringForward(QWidget* child) {
  // Without an addChild callback there is no frame, and the child is neither shown nor activated.
  QMdiSubWindow* frame = frame_.addChild ? frame_.addChild(child) : nullptr;
  if (frame) {
    if (frame->isMinimized()) frame->showNormal();
    mdi_->setActiveSubWindow(frame);
  }
}

void ServiceMenu::SectionTableMenuClick() {
  SectionEditor* editor = activeEditor();
  if (!editor) return;
  const WindowEntry& entry = editor->entry();
  if (TSectionTableF* open = table(entry.className)) {
    bringForward(open);
    open->table()->setFocus();
    return;
  }
  TSectionTableF* t = TSectionTableF::open(entry, mdi_);
  // A null result means the section folder was missing and the error box has already been shown.
  if (!t) return;
  t->showEditor = frame_.showEditor;
  tables_[entry.className] = t;
  bringForward(t);
  t->table()->setFocus();
}

void ServiceMenu::FindMenuClick() {
  if (!find_) {
    find_ = new TFindF(mdi_);
    find_->showEditor = frame_.showEditor;
    bringForward(find_);
  } else {
    bringForward(find_);
  }
  if (QWidget* ed = find_->findChild<QWidget*>("FindEd")) ed->setFocus();
}

void ServiceMenu::UsagesMenuClick() {
  SectionEditor* editor = activeEditor();
  if (!editor) return;
  // A negative index means no record is loaded, so the user is asked to choose one instead of a
  // search being started.
  if (editor->loadedIndex() < 0) {
    messageBoxEx(ru("Выберите запись в окне раздела: будет найдено, где используется её маска."), "",
                 Icon::Information);
    return;
  }
  const std::string mask = editor->CurMask, file = editor->CurFile;
  // Calling FindMenuClick first guarantees find_ is non-null before findUsages is called on it.
  FindMenuClick();
  find_->findUsages(mask, editor->entry().className, file);
}

}  // namespace kessik
