// The search across the databases, TFindF: a text, a scope (both games, one
// game, or one section), "Только маски" and "Целиком"; the hits stream into
// ResultsView while the search runs (Escape stops it), and a double click
// (or Return) shows the hit's record in its section's editor with the row
// selected, once the record file is seen to still hold the hit's mask. A
// click on a column header sorts the hits. Record files that could not be
// read are counted in FoundLabel (their lines in its tooltip).
//
// Controls by objectName: FindEd, ScopeBox, MasksOnlyCB, ExactCB, FindBut,
// FindProgress, FoundLabel, ResultsView.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/schemas/window_table.h"
#include "ui/child_window.h"
#include "workbench/engine/tree_search.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace kessik {

class SectionEditor;

class FindResultsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Column -1 is the tree order the hits came in.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  void reset(std::vector<SearchSection> sections);
  void append(std::vector<SearchHit>& hits);
  const SearchHit& hit(int line) const { return hits_[static_cast<std::size_t>(lines_[static_cast<std::size_t>(line)])]; }
  const SearchSection& sectionOf(int line) const { return sections_[static_cast<std::size_t>(hit(line).section)]; }

 private:
  bool before(int a, int b) const;
  // Puts lines_ in the order of the sort column, keeping what is selected.
  void reorder(std::size_t sortedPrefix);

  std::vector<SearchSection> sections_;
  std::vector<SearchHit> hits_;
  std::vector<int> lines_;  // the hits in the order shown
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

class TFindF : public QWidget, public ChildWindow {
  Q_OBJECT

 public:
  explicit TFindF(QWidget* parent);
  ~TFindF() override;

  // How the window reaches a section's editor, opening it or bringing it
  // forward (set by the main window).
  std::function<SectionEditor*(const WindowEntry&)> showEditor;

  // Starts a search of the text with the window's options.
  void FindButClick();
  // Stops a running search; the hits found so far stay.
  void stopSearch();
  bool searching() const { return bool(search_); }
  // "Где используется": an exact search of every cell of every section, but
  // for the mask cell of the record itself (its editor's class and file).
  void findUsages(const std::string& mask, const std::string& className = {}, const std::string& file = {});
  // Opens the hit's record, when its file still holds the hit's mask; else
  // says that the tree changed and offers to search again.
  void showResult(const QModelIndex& index);
  // The source trees were rebuilt: the hits name records that may be gone.
  void treeChanged();
  // The window lists records of the source trees but holds no edits: for a
  // new tree it stays open and says that its hits are of the old one.
  bool showsSourceTree() const override { return true; }
  void closeForNewTree() override { treeChanged(); }
  FindResultsModel* results() const { return model_; }
  // More hits than anyone reads: the search stops there and says so.
  void setHitLimit(std::size_t limit) { hitLimit_ = limit; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class End { Done, Stopped, HitLimit };
  void poll();
  void finish(End end);
  void clearResults(const QString& note = {});
  void searchAgain();
  QString skippedNote() const;
  std::vector<SearchSection> scopeSections() const;

  // What the last search was asked, to run it again.
  struct Asked {
    QString text;
    int scope = 0;
    bool masksOnly = false, exact = false;
    std::string ownClass, ownFile;  // "Где используется": the record's own mask cell is left out
  };
  Asked asked_;
  std::size_t hitLimit_ = 1000000;
  std::vector<std::string> skipped_;  // "PATH: reason" of the files the search could not read

  QLineEdit* FindEd = nullptr;
  QComboBox* ScopeBox = nullptr;
  QCheckBox* MasksOnlyCB = nullptr;
  QCheckBox* ExactCB = nullptr;
  QPushButton* FindBut = nullptr;
  QProgressBar* FindProgress = nullptr;
  QLabel* FoundLabel = nullptr;
  QTableView* ResultsView = nullptr;
  FindResultsModel* model_ = nullptr;
  QTimer* poll_ = nullptr;
  std::unique_ptr<TreeSearch> search_;
  std::vector<const WindowEntry*> scopeWindows_;  // ScopeBox items from 3 on
};


}  // namespace kessik
