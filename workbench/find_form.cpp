/*
 * Drives the cross-database search window: TFindF builds a scope of sections from the window
 * table, starts a TreeSearch, and a 40 ms timer pulls its hits into FindResultsModel until the
 * search ends, is stopped, or passes the hit limit. The model keeps hits_ in the order they
 * arrived and lines_ as the displayed permutation of them, so sorting only reorders indices, and
 * new hits merge into a sorted view. A finished or stopped search is handed to TreeSearch::retire,
 * so the window never waits on a worker thread. Opening a hit first rereads its record file to
 * check that the mask still matches.
 */
#include "workbench/find_form.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "config/settings.h"
#include "core/database.h"
#include "editors/schemas/registry.h"
#include "editors/section_editor.h"
#include "ui/qtext.h"
#include "util/cp1251.h"
#include "util/notify.h"
#include "ui/window_sizes.h"
#include "workbench/engine/table_query.h"

namespace kessik {

namespace {

QString gameName(Game g) { return g == Game::Lmp ? qru("Мульт") : qru("Сингл"); }

// "1 000 000".
QString grouped(std::size_t n) {
  // Inserts a space every three digits from the right: 1234567 gives "1234 567", then "1 234 567";
  // at > 0 keeps a space off the front.
  QString digits = QString::number(n);
  for (int at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, ' ');
  return digits;
}

QString treeChangedNote() {
  return qru("Исходник изменился после поиска: найденное может указывать не на те записи. "
             "Нажмите «Найти», чтобы искать заново.");
}

// Swallows what reading a record for a check would say.
class Quiet : public Notifier {
 public:
  // Answers every message with its default button and shows nothing, so the check in showResult
  // stays silent.
  Answer show(const Message& m) override { return defaultAnswer(m.buttons); }
};

}  // namespace

// ---------------------------------------------------------------------------

int FindResultsModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: only the invisible root has rows, one per hit held.
  return parent.isValid() ? 0 : static_cast<int>(hits_.size());
}

int FindResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant FindResultsModel::data(const QModelIndex& index, int role) const {
  // Only display and tooltip text are served, so a tooltip repeats the cell.
  if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
    return {};
  const SearchHit& h = hit(index.row());
  const SearchSection& s = sections_[static_cast<std::size_t>(h.section)];
  switch (index.column()) {
    case 0: return gameName(s.game);
    case 1: return toQ(s.caption);
    // SearchHit::record is 0-based, and file names count from 1: record 0 is the first file.
    case 2: return toQ(recordFileName(static_cast<std::uint64_t>(h.record) + 1));
    case 3: return toQ(h.mask);
    case 4: return toQ(s.schema->rows[static_cast<std::size_t>(h.row)].name);
    case 5: return toQ(h.value);
    default: return {};
  }
}

QVariant FindResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Row headers number the displayed lines from 1, whatever the sort.
  if (orientation == Qt::Vertical) return section + 1;
  static const char* const names[] = {"Игра", "Раздел", "Файл", "Маска", "Поле", "Значение"};
  return section >= 0 && section < 6 ? qru(names[section]) : QVariant();
}

void FindResultsModel::reset(std::vector<SearchSection> sections) {
  beginResetModel();
  sections_ = std::move(sections);
  // Swapping with an empty vector also frees the capacity left by a large earlier search.
  std::vector<SearchHit>().swap(hits_);
  std::vector<int>().swap(lines_);
  endResetModel();
}

void FindResultsModel::append(std::vector<SearchHit>& hits) {
  if (hits.empty()) return;
  const std::size_t first = hits_.size();
  // Rows are first added at the end, in arrival order; lines_ maps each new line to its own hit
  // index until any reordering.
  beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + hits.size()) - 1);
  hits_.insert(hits_.end(), std::make_move_iterator(hits.begin()), std::make_move_iterator(hits.end()));
  for (std::size_t i = first; i < hits_.size(); ++i) lines_.push_back(static_cast<int>(i));
  endInsertRows();
  // Emptied so that the caller's buffer can be reused on the next poll.
  hits.clear();
  // While sorted, the new hits go to their places among the others.
  if (sortColumn_ >= 0) reorder(first);
}

// Numbers as numbers, before texts, as the section table sorts; equal cells
// keep the order they had.
bool FindResultsModel::before(int a, int b) const {
  const SearchHit& x = hits_[static_cast<std::size_t>(a)];
  const SearchHit& y = hits_[static_cast<std::size_t>(b)];
  auto text = [&](const SearchHit& h) -> std::string_view {
    const SearchSection& s = sections_[static_cast<std::size_t>(h.section)];
    switch (sortColumn_) {
      case 1: return s.caption;
      case 3: return h.mask;
      case 4: return s.schema->rows[static_cast<std::size_t>(h.row)].name;
      default: return h.value;
    }
  };
  int c = 0;
  if (sortColumn_ == 0) {
    // Column 0 orders by the Game enum's value, so all hits of one game group together.
    c = static_cast<int>(sections_[static_cast<std::size_t>(x.section)].game) -
        static_cast<int>(sections_[static_cast<std::size_t>(y.section)].game);
  } else if (sortColumn_ == 2) {
    c = x.record < y.record ? -1 : x.record > y.record ? 1 : 0;
  } else {
    const std::string_view tx = text(x), ty = text(y);
    const std::optional<double> nx = cellNumber(tx), ny = cellNumber(ty);
    // A number sorts before any text: "5" comes before "abc", and "9" before "10" because both are
    // compared as numbers.
    if (nx.has_value() != ny.has_value()) c = nx ? -1 : 1;
    else if (nx) c = *nx < *ny ? -1 : *ny < *nx ? 1 : 0;
    else c = compareIgnoringCase(tx, ty);
  }
  // Equal cells give false in both directions, which is what lets stable_sort keep their earlier
  // order; descending only flips the sign test.
  return sortOrder_ == Qt::DescendingOrder ? c > 0 : c < 0;
}

void FindResultsModel::reorder(std::size_t sortedPrefix) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Selections and the current index are recorded by hit, not by line, so they follow their hits
  // to the new lines; a row past the end maps to -1 and becomes an invalid index.
  const QModelIndexList kept = persistentIndexList();
  std::vector<int> keptHits;
  for (const QModelIndex& i : kept) keptHits.push_back(i.row() < rowCount() ? lines_[static_cast<std::size_t>(i.row())] : -1);
  if (sortColumn_ < 0) {
    // hits_ is in tree order, so sorting the indices ascending restores the order in which they
    // arrived.
    std::sort(lines_.begin(), lines_.end());
  } else {
    const auto order = [this](int a, int b) { return before(a, b); };
    const auto mid = lines_.begin() + static_cast<std::ptrdiff_t>(sortedPrefix);
    std::stable_sort(mid, lines_.end(), order);
    // The first sortedPrefix lines are already in this order; only the new tail is sorted, then
    // merged in. With sortedPrefix 0, as from sort(), the whole list is sorted and the merge does
    // nothing.
    std::inplace_merge(lines_.begin(), mid, lines_.end(), order);
  }
  std::vector<int> lineOfHit(hits_.size());
  for (std::size_t line = 0; line < lines_.size(); ++line) lineOfHit[static_cast<std::size_t>(lines_[line])] = static_cast<int>(line);
  QModelIndexList moved;
  for (std::size_t k = 0; k < keptHits.size(); ++k)
    moved << (keptHits[k] < 0 ? QModelIndex() : index(lineOfHit[static_cast<std::size_t>(keptHits[k])], kept[k].column()));
  changePersistentIndexList(kept, moved);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FindResultsModel::sort(int column, Qt::SortOrder order) {
  // A column out of range, including the -1 the header sends for no indicator, returns to tree
  // order.
  sortColumn_ = column >= 0 && column < columnCount() ? column : -1;
  sortOrder_ = order;
  reorder(0);
}

// ---------------------------------------------------------------------------

TFindF::TFindF(QWidget* parent) : QWidget(parent) {
  setObjectName("TFindF");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(qru("Поиск по базам"));

  FindEd = new QLineEdit(this);
  FindEd->setObjectName("FindEd");
  ScopeBox = new QComboBox(this);
  ScopeBox->setObjectName("ScopeBox");
  ScopeBox->addItems({qru("Все базы"), qru("Сингл"), qru("Мульт")});
  // Only windows whose schema is known become scope entries; ScopeBox item 3 + i maps to
  // scopeWindows_[i].
  for (const WindowEntry& w : windowTable()) {
    if (!findSchema(w.schemaFolder)) continue;
    scopeWindows_.push_back(&w);
    ScopeBox->addItem(toQ(w.caption));
  }
  MasksOnlyCB = new QCheckBox(qru("Только маски"), this);
  MasksOnlyCB->setObjectName("MasksOnlyCB");
  ExactCB = new QCheckBox(qru("Целиком"), this);
  ExactCB->setObjectName("ExactCB");
  FindBut = new QPushButton(qru("Найти"), this);
  FindBut->setObjectName("FindBut");
  FindProgress = new QProgressBar(this);
  FindProgress->setObjectName("FindProgress");
  FindProgress->setRange(0, 1000);
  FindProgress->setValue(0);
  FindProgress->setTextVisible(false);
  FoundLabel = new QLabel(this);
  FoundLabel->setObjectName("FoundLabel");
  // A long note is cut at the window's edge rather than widening it.
  FoundLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Searches a closed window left to end on their own are waited for
  // before the program ends.
  static const bool waitsAtExit = (qAddPostRoutine(&TreeSearch::waitForRetired), true);
  (void)waitsAtExit;

  model_ = new FindResultsModel(this);
  ResultsView = new QTableView(this);
  ResultsView->setObjectName("ResultsView");
  ResultsView->setModel(model_);
  ResultsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ResultsView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ResultsView->setSelectionMode(QAbstractItemView::SingleSelection);
  ResultsView->setWordWrap(false);
  // Fixed row heights spare the view from measuring each row, which matters with up to hitLimit_
  // rows.
  ResultsView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ResultsView->verticalHeader()->setDefaultSectionSize(ResultsView->fontMetrics().height() + 6);
  ResultsView->horizontalHeader()->setStretchLastSection(true);
  const int widths[] = {60, 230, 90, 150, 150};
  // Only the first five columns get widths; the value column stretches to fill the rest.
  for (int c = 0; c < 5; ++c) ResultsView->setColumnWidth(c, widths[c]);
  // A click on a header sorts; before any, the hits stand in tree order.
  ResultsView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // Enabling sorting makes the view call sort() with the indicator set just above, so the model
  // starts in tree order.
  ResultsView->setSortingEnabled(true);
  ResultsView->installEventFilter(this);

  auto* line = new QHBoxLayout;
  auto* label = new QLabel(qru("Найти:"), this);
  label->setBuddy(FindEd);
  line->addWidget(label);
  line->addWidget(FindEd, 1);
  line->addWidget(FindBut);
  auto* options = new QHBoxLayout;
  options->addWidget(new QLabel(qru("Где:"), this));
  options->addWidget(ScopeBox, 1);
  options->addWidget(MasksOnlyCB);
  options->addWidget(ExactCB);
  auto* status = new QHBoxLayout;
  status->addWidget(FindProgress, 1);
  status->addWidget(FoundLabel, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(line);
  layout->addLayout(options);
  layout->addLayout(status);
  layout->addWidget(ResultsView, 1);

  poll_ = new QTimer(this);
  poll_->setInterval(40);
  connect(poll_, &QTimer::timeout, this, &TFindF::poll);
  connect(FindBut, &QPushButton::clicked, this, [this] { FindButClick(); });
  connect(FindEd, &QLineEdit::returnPressed, this, [this] { FindButClick(); });
  connect(ResultsView, &QTableView::doubleClicked, this, &TFindF::showResult);
  resize(760, 460);
  rememberWindowSize(this, "TFindF");
}

TFindF::~TFindF() {
  // A search still running is handed off rather than joined, so closing the window does not block
  // on a large record file.
  if (search_) TreeSearch::retire(std::move(search_));
}

std::vector<SearchSection> TFindF::scopeSections() const {
  std::vector<const WindowEntry*> windows;
  const int scope = ScopeBox->currentIndex();
  if (scope >= 3) {
    windows.push_back(scopeWindows_[static_cast<std::size_t>(scope - 3)]);
  } else {
    for (const WindowEntry* w : scopeWindows_)
      if (scope == 0 || (scope == 1) == (w->game == Game::Singl)) windows.push_back(w);
  }
  const Settings& s = settings();
  return searchSectionsOfWindows(windows, s.DatabaseResIsh, s.DatabaselmpResIsh);
}

void TFindF::clearResults(const QString& note) {
  model_->reset({});
  skipped_.clear();
  FindProgress->setValue(0);
  FoundLabel->setText(note);
  FoundLabel->setToolTip({});
}

void TFindF::FindButClick() {
  stopSearch();
  // The own-record exclusion is taken out of asked_ here, so it applies only when findUsages or
  // searchAgain set it just before; a plain click clears it.
  const std::string ownClass = std::exchange(asked_.ownClass, {}), ownFile = std::exchange(asked_.ownFile, {});
  // A refused text leaves no hits of an earlier search behind it.
  auto text = fromQOrRefuse(FindEd->text());
  // An empty optional from the conversion clears the old hits and starts nothing.
  if (!text) return clearResults();
  if (text->empty()) {
    clearResults();
    messageBoxEx(ru("Введите текст, который нужно найти."), "", Icon::Information);
    return;
  }
  std::vector<SearchSection> sections = scopeSections();
  if (sections.empty()) return clearResults(qru("Нет ни одной папки исходника в выбранной области поиска."));
  asked_ = {FindEd->text(), ScopeBox->currentIndex(), MasksOnlyCB->isChecked(), ExactCB->isChecked(), ownClass, ownFile};
  clearResults(qru("Поиск... (Esc — остановить)"));
  // The model gets a copy of the sections, and the search gets the original; both keep the same
  // order, so SearchHit::section indexes either.
  model_->reset(sections);
  search_ = std::make_unique<TreeSearch>(std::move(sections), SearchQuery{*text, asked_.masksOnly, asked_.exact});
  search_->start();
  poll_->start();
}

void TFindF::poll() {
  if (!search_) return;
  std::vector<SearchHit> hits;
  // take returns false once everything has been handed over; this batch is still shown before
  // finish runs.
  const bool more = search_->take(hits, &skipped_);
  if (!asked_.ownClass.empty()) {
    // "Где используется": the record's own mask is no use of itself.
    std::erase_if(hits, [&](const SearchHit& h) {
      const SearchSection& s = search_->sections()[static_cast<std::size_t>(h.section)];
      return h.row == 0 && s.className == asked_.ownClass &&
             recordFileName(static_cast<std::uint64_t>(h.record) + 1) == asked_.ownFile;
    });
  }
  const auto shown = static_cast<std::size_t>(model_->rowCount());
  const bool overLimit = shown + hits.size() > hitLimit_;
  // Keeps just enough to reach the limit: with a limit of 1,000,000, 999,990 shown and 20 new, 10
  // are appended.
  if (overLimit) hits.resize(shown < hitLimit_ ? hitLimit_ - shown : 0);
  model_->append(hits);
  // total is 0 while the search is still counting, so the bar stays put; done * 1000 / total fits
  // the bar's 0..1000 range.
  if (search_->total()) FindProgress->setValue(static_cast<int>(search_->done() * 1000 / search_->total()));
  // The limit is checked before the end, so a search that also ended in this batch still reports
  // the limit.
  if (overLimit) return finish(End::HitLimit);
  if (!more) return finish(End::Done);
  FoundLabel->setText(qru("Поиск... найдено: %1 (Esc — остановить)").arg(model_->rowCount()) + skippedNote());
}

QString TFindF::skippedNote() const {
  if (skipped_.empty()) return {};
  if (skipped_.size() == 1) return qru("; пропущен файл ") + toQ(skipped_.front());
  return qru("; пропущено файлов: %1 (список — в подсказке)").arg(skipped_.size());
}

void TFindF::finish(End end) {
  poll_->stop();
  // Read before retire moves search_ away.
  std::string failure = search_->failure();
  // The threads end at the record at hand; a record file of gigabytes takes
  // a while, so the window does not wait for them.
  TreeSearch::retire(std::move(search_));
  // The bar is filled only for a search that ran to its end without a failure.
  if (end == End::Done && failure.empty()) FindProgress->setValue(FindProgress->maximum());
  const int n = model_->rowCount();
  QString text = n ? qru("Найдено: %1").arg(n) : qru("Ничего не найдено");
  if (end == End::Stopped) text += qru(" (поиск остановлен)");
  if (end == End::HitLimit)
    text += qru(" (поиск остановлен: больше %1 совпадений не показывается)").arg(grouped(hitLimit_));
  if (!failure.empty()) text += qru(" (поиск прерван: ") + toQ(failure) + ")";
  FoundLabel->setText(text + skippedNote());
  // Every file left out, one line each (the first hundred).
  QString lines;
  for (std::size_t i = 0; i < skipped_.size() && i < 100; ++i) lines += (i ? "\n" : "") + toQ(skipped_[i]);
  if (skipped_.size() > 100) lines += qru("\nи ещё %1").arg(skipped_.size() - 100);
  FoundLabel->setToolTip(lines);
}

void TFindF::stopSearch() {
  if (!search_) return;
  search_->cancel();
  // cancel is asked first; finish then retires the search without waiting for the record at hand.
  finish(End::Stopped);
}

void TFindF::findUsages(const std::string& mask, const std::string& className, const std::string& file) {
  FindEd->setText(toQ(mask));
  ScopeBox->setCurrentIndex(0);
  MasksOnlyCB->setChecked(false);
  // Exact matching over every section and every cell; the own mask cell is dropped later in poll.
  ExactCB->setChecked(true);
  asked_.ownClass = className;
  asked_.ownFile = file;
  FindButClick();
}

void TFindF::searchAgain() {
  // Copied first; the own-record fields are put back into asked_ so that FindButClick's exchange
  // picks them up again.
  const Asked again = asked_;
  FindEd->setText(again.text);
  ScopeBox->setCurrentIndex(again.scope);
  MasksOnlyCB->setChecked(again.masksOnly);
  ExactCB->setChecked(again.exact);
  asked_.ownClass = again.ownClass;
  asked_.ownFile = again.ownFile;
  FindButClick();
}

void TFindF::treeChanged() {
  stopSearch();
  // With no hits on screen there is nothing stale to warn about.
  if (model_->rowCount() == 0) return;
  FoundLabel->setText(treeChangedNote());
}

void TFindF::showResult(const QModelIndex& index) {
  if (!index.isValid() || index.row() >= model_->rowCount() || !showEditor) return;
  const SearchSection& s = model_->sectionOf(index.row());
  const SearchHit& h = model_->hit(index.row());
  const WindowEntry* entry = findWindow(s.className);
  if (!entry) return;
  const std::string file = recordFileName(static_cast<std::uint64_t>(h.record) + 1);
  const int row = h.row;
  // The record file must still be the record that was found: the tree may
  // have been unpacked or edited since.
  bool same = false;
  {
    Quiet quiet;
    // The quiet notifier is held for the block only, so messages from reading the record are
    // swallowed just for this check.
    ThreadNotifier hold(quiet);
    SnapshotRecord now;
    if (readSnapshotRecord(*s.schema, s.folder, static_cast<std::uint64_t>(h.record) + 1, now))
      same = (now.readable(0) ? now.texts[0] : std::string_view(now.mask)) == h.mask;
  }
  if (!same) {
    FoundLabel->setText(treeChangedNote());
    const Answer a = messageBoxEx(s.folder + file + ru(" - уже не запись «") + h.mask +
                                      ru("», найденная поиском: исходник изменился после поиска. Искать заново?"),
                                  "", Icon::Question, ButtonYes | ButtonNo);
    if (a == Answer::Yes) searchAgain();
    return;
  }
  if (SectionEditor* editor = showEditor(*entry)) editor->showRecord(file, row);
}

bool TFindF::eventFilter(QObject* watched, QEvent* event) {
  // Return on a hit opens it, as a double click does.
  if (watched == ResultsView && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ResultsView->currentIndex().isValid()) {
      showResult(ResultsView->currentIndex());
      // Consumed, so the view does not also handle Return itself.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFindF::keyPressEvent(QKeyEvent* event) {
  // Escape with no search running goes on to QWidget's own handling.
  if (event->key() == Qt::Key_Escape && search_) {
    stopSearch();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TFindF::closeEvent(QCloseEvent* event) {
  // Stops and retires any running search before WA_DeleteOnClose deletes the window, so the
  // destructor finds search_ empty.
  stopSearch();
  event->accept();
}

}  // namespace kessik
