// The field/value table of the editors: the columns "Имя поля" and "Значение",
// one row per field, the name read-only and the value edited in place by a
// plain line editor (objectName "ValuesEdEditor") that refuses, as it is typed
// or pasted, any character cp1251 cannot hold and tells the user why (or,
// checkedOnCommit, refuses a committed text holding one whole). A text
// longer than its cell is cut short with "…" and shows whole as a tool tip. Tab and
// Shift+Tab move from value cell to value cell and leave the table past the
// last (before the first) one.
#pragma once

#include <QRect>
#include <QStyledItemDelegate>

#include <string>
#include <vector>

class QAbstractItemView;
class QModelIndex;
class QTableWidget;
class QWidget;

namespace kessik {

// The table "ValuesEd" with a row per field name (cp1251), rows of rowHeight
// pixels and the two column widths, at the given place in parent.
// checkedOnCommit: its value cells are those of newCommitCheckedCellDelegate.
QTableWidget* newValueTable(QWidget* parent, const std::vector<std::string>& names, const QRect& geometry,
                            int column1, int column2, int rowHeight, bool checkedOnCommit = false);

QStyledItemDelegate* newCp1251CellDelegate(QObject* parent);
// The same cells for a model that checks a committed text itself (a
// character cp1251 cannot hold among the rest): the line editor takes any
// text and hands it over whole.
QStyledItemDelegate* newModelCheckedCellDelegate(QObject* parent);
// The same cells checking a committed text themselves, for a model that
// takes any text: one holding a character cp1251 cannot hold is refused
// whole (the cell keeps its value), said once the editor is closed (the
// character and the row, named by the text of column 0), and the cell opens
// again with the text typed, to be put right; Escape gives it up.
QStyledItemDelegate* newCommitCheckedCellDelegate(QObject* parent);
// A text refused by such cells of the view, still to be said or to be put
// back into its cell.
bool cellRefusalPending(const QAbstractItemView* view);
// Opens a cell's line editor again with the given text, the focus in it.
void reopenCell(QAbstractItemView* view, const QModelIndex& at, const QString& text);

// The value cell of a row carries a row button over the right `covered`
// pixels of its cell (row -1: no cell does): the cell's text ends before it.
void setRowButtonCell(QTableWidget* table, int row, int covered);

}  // namespace kessik
