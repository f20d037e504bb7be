#include "ui/value_table.h"

#include <QAbstractItemView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QHelpEvent>
#include <QHeaderView>
#include <QPainter>
#include <QToolTip>
#include <QLineEdit>
#include <QTableWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QValidator>

#include <optional>

#include "ui/qtext.h"
#include "util/notify.h"

namespace kessik {

namespace {

// Refuses any character that cp1251 cannot hold; the user is told why once
// the key has been handled.
class CellValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    if (fromQ(input)) return Acceptable;
    const QString refused = input;
    QTimer::singleShot(0, [refused] { fromQOrRefuse(refused); });
    return Invalid;
  }
};

const char* const kButtonRow = "kessikRowButtonRow";
const char* const kButtonCovers = "kessikRowButtonCovers";

// The part of a cell its text is drawn in: without the right end that the
// row button covers.
QRect textRect(const QStyleOptionViewItem& option, const QModelIndex& index) {
  QRect r = option.rect;
  const QWidget* view = option.widget;
  if (!view || index.column() != 1) return r;
  bool ok = false;
  const int row = view->property(kButtonRow).toInt(&ok);
  if (ok && row == index.row()) r.setRight(r.right() - view->property(kButtonCovers).toInt());
  return r;
}

// A text longer than its cell is cut short with "…" and shows whole as a
// tool tip.
bool showWholeText(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) {
  if (!event || event->type() != QEvent::ToolTip) return false;
  if (index.data(Qt::ToolTipRole).isValid()) return false;
  const QString text = index.data(Qt::DisplayRole).toString();
  const int room = textRect(option, index).width() - 8;
  if (text.isEmpty() || QFontMetrics(option.font).horizontalAdvance(text) <= room) {
    QToolTip::hideText();
    return true;
  }
  QToolTip::showText(event->globalPos(), text, view->viewport());
  return true;
}

class NameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    return showWholeText(event, view, option, index) ||
           QStyledItemDelegate::helpEvent(event, view, option, index);
  }
};

enum class CellCheck {
  Typing,  // each key that would put a character cp1251 cannot hold is refused
  Model,   // the whole text goes to the model, which refuses it there
  Commit,  // the whole text is checked when committed and refused whole
};

class ValueDelegate : public NameDelegate {
 public:
  ValueDelegate(QObject* parent, CellCheck check) : NameDelegate(parent), check_(check) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    const QRect text = textRect(option, index);
    if (text == option.rect) return QStyledItemDelegate::paint(painter, option, index);
    // The covered end keeps the cell's background; the text ends before it.
    QStyledItemDelegate::paint(painter, option, QModelIndex());
    o.rect = text;
    QStyledItemDelegate::paint(painter, o, index);
  }
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName("ValuesEdEditor");
    editor->setFrame(false);
    if (check_ == CellCheck::Typing) editor->setValidator(new CellValidator(editor));
    return editor;
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    const QString text = static_cast<QLineEdit*>(editor)->text();
    if (check_ == CellCheck::Typing && !fromQOrRefuse(text)) return;  // nothing is written
    if (check_ == CellCheck::Commit && !fromQ(text)) {
      // Said once the view has closed the editor (a message box would take
      // the focus from it while it is still open); should nothing close it, soon.
      if (refused_) return;
      refused_ = Refused{index, text, qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget())};
      QTimer::singleShot(0, this, [this] { editorClosed(false); });
      return;
    }
    model->setData(index, text, Qt::EditRole);
  }

  bool pending() const { return refused_ || reopening_; }

  // The view closed an editor (which had the focus or not).
  void editorClosed(bool hadFocus) const {
    if (!refused_) return;
    reopening_ = std::move(refused_);
    refused_.reset();
    // Closed by Return or by the window itself: said at once. Closed as the
    // focus went elsewhere (a click on another cell or a button): once that
    // click is done, so that it does not close the cell opened again.
    if (hadFocus) sayRefusal();
    else QTimer::singleShot(0, this, [this] { sayRefusal(); });
  }

 private:
  struct Refused {
    QPersistentModelIndex index;
    QString text;
    QPointer<QAbstractItemView> view;
  };

  void sayRefusal() const {
    if (!reopening_) return;
    const Refused& r = *reopening_;
    notifier().beep();
    messageBoxEx(refusedCellMessage(r.text, fromQ(r.index.sibling(r.index.row(), 0).data().toString()).value_or("")), "",
                 Icon::Error);
    // The cell opens again with the text typed: at once when it is still the
    // current cell, else once the move to another is done.
    if (r.view && r.view->currentIndex() == r.index) reopen();
    else QTimer::singleShot(0, this, [this] { reopen(); });
  }

  void reopen() const {
    if (!reopening_) return;
    const Refused r = std::move(*reopening_);
    reopening_.reset();
    if (r.view && r.index.isValid()) reopenCell(r.view, r.index, r.text);
  }

  CellCheck check_;
  mutable std::optional<Refused> refused_;
  mutable std::optional<Refused> reopening_;
};

// Tab and Shift+Tab go from value cell to value cell, also out of a cell
// being edited; past the last value cell (or before the first) they leave
// the table. The read-only name cells are never stopped on.
class ValueTable : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    if (action != MoveNext && action != MovePrevious) return QTableWidget::moveCursor(action, modifiers);
    const QModelIndex current = currentIndex();
    int row;
    if (action == MoveNext)
      row = !current.isValid() ? 0 : current.column() == 0 ? current.row() : current.row() + 1;
    else
      row = !current.isValid() ? rowCount() - 1 : current.row() - 1;
    if (row < 0 || row >= rowCount()) return QModelIndex();
    return model()->index(row, 1);
  }

  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
    const bool hadFocus = editor && editor->hasFocus();
    auto* delegate = dynamic_cast<ValueDelegate*>(itemDelegateForColumn(1));
    // A refused text stays where it was typed: the cell opens again with it.
    if (delegate && delegate->pending()) hint = QAbstractItemDelegate::NoHint;
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if ((next || hint == QAbstractItemDelegate::EditPreviousItem) &&
        !moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier).isValid()) {
      QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
      QWidget::focusNextPrevChild(next);
    } else {
      QTableWidget::closeEditor(editor, hint);
    }
    if (delegate) delegate->editorClosed(hadFocus);
  }
};

}  // namespace

QStyledItemDelegate* newCp1251CellDelegate(QObject* parent) { return new ValueDelegate(parent, CellCheck::Typing); }

QStyledItemDelegate* newModelCheckedCellDelegate(QObject* parent) { return new ValueDelegate(parent, CellCheck::Model); }

QStyledItemDelegate* newCommitCheckedCellDelegate(QObject* parent) {
  return new ValueDelegate(parent, CellCheck::Commit);
}

bool cellRefusalPending(const QAbstractItemView* view) {
  for (int c = 0; c < view->model()->columnCount(); ++c)
    if (auto* d = dynamic_cast<const ValueDelegate*>(view->itemDelegateForColumn(c)); d && d->pending()) return true;
  return false;
}

void reopenCell(QAbstractItemView* view, const QModelIndex& at, const QString& text) {
  view->setFocus();
  view->setCurrentIndex(at);
  view->scrollTo(at);
  view->edit(at);
  if (auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(at))) {
    editor->setText(text);
    editor->setFocus();
  }
}

void setRowButtonCell(QTableWidget* table, int row, int covered) {
  const bool changed =
      table->property(kButtonRow).toInt() != row || table->property(kButtonCovers).toInt() != covered;
  table->setProperty(kButtonRow, row);
  table->setProperty(kButtonCovers, covered);
  if (changed) table->viewport()->update();
}

QTableWidget* newValueTable(QWidget* parent, const std::vector<std::string>& names, const QRect& geometry,
                            int column1, int column2, int rowHeight, bool checkedOnCommit) {
  auto* t = new ValueTable(static_cast<int>(names.size()), 2, parent);
  t->setObjectName("ValuesEd");
  t->setGeometry(geometry);
  t->setHorizontalHeaderLabels({qru("Имя поля"), qru("Значение")});
  t->verticalHeader()->hide();
  t->verticalHeader()->setMinimumSectionSize(rowHeight);
  t->verticalHeader()->setDefaultSectionSize(rowHeight);
  t->horizontalHeader()->setFixedHeight(rowHeight + 2);
  t->horizontalHeader()->setSectionsClickable(false);
  t->horizontalHeader()->setStretchLastSection(false);
  t->setColumnWidth(0, column1);
  t->setColumnWidth(1, column2);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setSelectionBehavior(QAbstractItemView::SelectItems);
  t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                     QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  t->setItemDelegateForColumn(0, new NameDelegate(t));
  t->setItemDelegateForColumn(1, checkedOnCommit ? newCommitCheckedCellDelegate(t) : newCp1251CellDelegate(t));
  t->setTextElideMode(Qt::ElideRight);
  setRowButtonCell(t, -1, 0);
  for (int r = 0; r < t->rowCount(); ++r) {
    auto* name = new QTableWidgetItem(toQ(names[r]));
    name->setFlags(Qt::ItemIsEnabled);
    t->setItem(r, 0, name);
    t->setItem(r, 1, new QTableWidgetItem());
  }
  return t;
}

}  // namespace kessik
