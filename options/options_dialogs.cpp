/*
 * Builds the three settings dialogs and the key filter they share, and carries each dialog's edits
 * into the settings only on confirmation. Each dialog centres itself and refills its fields from
 * settings() on every show, so unconfirmed changes from an earlier showing are dropped. Typed
 * paths always pass through typedPath before they are stored, so a host path becomes a Windows one
 * and text that cannot be held stops the action after a message. TResPathsF edits a working copy
 * of the archive paths row by row and writes them all on OK. TBaseOptF and TTextsOptF write their
 * fields on OK, and each dialog constructs its DialogKeys last so that its filter covers every
 * child widget.
 */
#include "options/options_dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "archives/driver/resources.h"
#include "config/settings.h"
#include "ui/qtext.h"
#include "util/cp1251.h"
#include "platform/files.h"
#include "util/paths.h"

namespace kessik {
namespace {

// Pairs of description and pattern separated by '|', shared by the file dialogs of TResPathsF and
// TBaseOptF.
const char* const kArchiveFilter = "Ресурсные файлы ЗМ (*.res, *.mq)|*.res; *.mq|Все файлы (*.*)|*.*";

// All labels share one height of 17 pixels, so callers give only position and width.
QLabel* addLabel(QWidget* parent, const char* name, const char* utf8, int x, int y, int width) {
  auto* l = new QLabel(qru(utf8), parent);
  l->setObjectName(name);
  l->setGeometry(x, y, width, 17);
  return l;
}

// Edits share one height of 23 pixels; the text is set separately through setEdit.
QLineEdit* addEdit(QWidget* parent, const char* name, int x, int y, int width) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(x, y, width, 23);
  return e;
}

void setEdit(QLineEdit* edit, const std::string& text) { edit->setText(toQ(text)); }

// The path typed into an edit as the program keeps it. The program thinks in
// Windows paths: an absolute host path typed or pasted there
// ("/home/me/game/bases/database/") is turned into its Windows form through
// the drive map, as the command line does ("Z:\home\me\game\bases\database\"),
// a trailing separator kept. Nothing (after a message) when it cannot be
// held.
std::optional<std::string> typedPath(QLineEdit* edit) {
  const QString text = edit->text();
#ifndef _WIN32
  // Only a leading '/' marks a host path; any other text is taken as a Windows path already.
  if (text.startsWith('/')) {
    auto path = fromHostQ(text);
    if (!path) {
      messageDialog(Icon::Error, ru("Путь ") + fromQ(text).value_or(std::string()) +
                                     ru(" не переводится в путь Windows: в нём есть символы вне кодировки cp1251 или "
                                        "недопустимые в имени (\\ :)."));
      return std::nullopt;
    }
    // A trailing '/' of the typed host text comes back as a trailing backslash, so a folder typed
    // as "/home/me/db/" stays a folder path.
    return text.endsWith('/') ? withTrailingBackslash(*path) : *path;
  }
#endif
  // Every text on Windows, and any text off it that does not start with '/', goes through
  // fromQOrRefuse, which gives nothing when the text cannot be held.
  return fromQOrRefuse(text);
}

// A folder edit's folder chooser: starts at the edit's text when that is an
// existing folder, else at DefalDir; a chosen folder goes into the edit with
// a trailing backslash.
void chooseFolderInto(QLineEdit* edit) {
  const auto text = typedPath(edit);
  if (!text) return;
  // An empty edit or a path that is not an existing folder falls back to the DefalDir setting.
  const std::string start = !text->empty() && folderExists(*text) ? *text : settings().DefalDir;
  // The chooser is given the folder without its trailing backslash (an empty start is passed as
  // is); e.g. "C:\game\" starts it at "C:\game", and a choice "C:\game\data" is written back as
  // "C:\game\data\".
  if (auto chosen = chooseFolder(ru("Выберите директорию"), start.empty() ? start : withoutTrailingBackslash(start)))
    setEdit(edit, withTrailingBackslash(*chosen));
}

}  // namespace

// ---- Enter and Escape ----

DialogKeys::DialogKeys(QDialog* dialog, std::function<void()> enter, std::function<void()> escape)
    : QObject(dialog), enter_(std::move(enter)), escape_(std::move(escape)) {
  // The filter sits on the dialog and on each child that exists now, so it must be built after all
  // the dialog's widgets; a widget added later is not covered. The QObject parent makes the dialog
  // own and delete it.
  dialog->installEventFilter(this);
  for (QWidget* w : dialog->findChildren<QWidget*>()) w->installEventFilter(this);
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return on a focused button presses that button (a focused "Отмена"
    // cancels); the dialog's Enter rule holds everywhere else.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && enter_) {
      // The button test comes first, so Return on a focused "Отмена" cancels instead of running
      // the dialog's Enter handler; a disabled button swallows the key.
      if (auto* button = qobject_cast<QPushButton*>(watched); button && button->hasFocus()) {
        if (button->isEnabled()) button->click();
        return true;
      }
      // With no enter_ handler, Return is not caught here and reaches the widget as usual.
      enter_();
      return true;
    }
    if (key == Qt::Key_Escape && escape_) {
      escape_();
      return true;
    }
  }
  // All other events and keys go on to normal handling.
  return QObject::eventFilter(watched, event);
}

// ---- Archive paths ----

TResPathsF::TResPathsF(QWidget* parent) : QDialog(parent) {
  setObjectName("TResPathsF");
  setWindowTitle(qru("Пути к ресурсным файлам"));
  setFixedClientSize(this, 449, 262);
  FileNamesBox = new QListWidget(this);
  FileNamesBox->setObjectName("FileNamesBox");
  FileNamesBox->setGeometry(8, 8, 150, 246);
  FilePathEd = addEdit(this, "FilePathEd", 166, 8, 275);
  BrowseBut = addButton(this, "BrowseBut", "Обзор...", 166, 38, 100, 25);
  SavePathBut = addButton(this, "SavePathBut", "Запомнить путь", 274, 38, 167, 25);
  OkBut = addButton(this, "OkBut", "ОК", 272, 229, 81, 25);
  CancelBut = addButton(this, "CancelBut", "Отмена", 360, 229, 81, 25);
  SDD1.filter = ru(kArchiveFilter);
  // The list rows follow archivePathsOrder, the same order FormShow uses to fill Paths, so a row
  // number indexes both.
  for (const auto& a : archives::archivePathsOrder()) FileNamesBox->addItem(QString::fromStdString(std::string(a.fileName)));
  connect(FileNamesBox, &QListWidget::currentRowChanged, this, [this] { FileNamesBoxClick(); });
  connect(FilePathEd, &QLineEdit::textChanged, this, [this] { FilePathEdChange(); });
  connect(BrowseBut, &QPushButton::clicked, this, [this] { BrowseButClick(); });
  connect(SavePathBut, &QPushButton::clicked, this, [this] { SavePathButClick(); });
  connect(OkBut, &QPushButton::clicked, this, [this] { OkButClick(); });
  connect(CancelBut, &QPushButton::clicked, this, [this] { CancelButClick(); });
  // Created last so that its filter reaches every widget made above.
  new DialogKeys(this, [this] { EnterKey(); }, [this] { EscapeKey(); });
}

void TResPathsF::showEvent(QShowEvent* event) {
  // FormShow runs before the base handler, so the fields hold the current settings by the time the
  // dialog is drawn.
  centreOnScreen(this);
  FormShow();
  QDialog::showEvent(event);
}

void TResPathsF::FormShow() {
  // The working copy is rebuilt from settings on each show, discarding paths remembered but not
  // confirmed with OK last time.
  Paths.clear();
  for (const auto& a : archives::archivePathsOrder()) Paths.push_back(settings().*a.path);
  // showing_ keeps FileNamesBoxClick from acting while row 0 is selected; showPath(0) then runs
  // explicitly, which also covers a list already on row 0 that emits no row change.
  showing_ = true;
  FileNamesBox->setCurrentRow(0);
  showing_ = false;
  showPath(0);
}

int TResPathsF::current() const { return FileNamesBox->currentRow(); }

void TResPathsF::showPath(int row) {
  // Row -1 (no selection) or a row past Paths is ignored.
  if (row < 0 || row >= static_cast<int>(Paths.size())) return;
  setEdit(FilePathEd, Paths[static_cast<size_t>(row)]);
  // setEdit fires textChanged, which marks the edit pending through FilePathEdChange, so the flag
  // must be cleared after it, not before.
  setEdited(false);
}

void TResPathsF::setEdited(bool edited) {
  Edited = edited;
  // OK stays disabled while an edit is pending, and "Запомнить путь" is enabled only then.
  OkBut->setEnabled(!edited);
  SavePathBut->setEnabled(edited);
}

void TResPathsF::FileNamesBoxClick() {
  if (!showing_) showPath(current());
}

void TResPathsF::FilePathEdChange() { setEdited(true); }

void TResPathsF::SavePathButClick() {
  const int row = current();
  if (row < 0 || row >= static_cast<int>(Paths.size())) return;
  // When the text cannot be converted, the stored path and the pending state are left as they
  // were.
  const auto text = typedPath(FilePathEd);
  if (!text) return;
  Paths[static_cast<size_t>(row)] = *text;
  setEdited(false);
}

void TResPathsF::BrowseButClick() {
  const auto text = typedPath(FilePathEd);
  if (!text) return;
  const std::string folder = folderPart(*text);
  // The save dialog starts in the typed path's folder when that exists, else in DefalDir, with the
  // typed file name preselected.
  SDD1.folder = !folder.empty() && folderExists(folder) ? folder : settings().DefalDir;
  SDD1.fileName = fileNamePart(*text);
  const auto chosen = interaction().saveFile(SDD1);
  if (!chosen) return;
  const std::string chosenFolder = folderPart(*chosen);
  if (!chosenFolder.empty() && folderExists(chosenFolder)) {
    // The chosen file's folder becomes the new DefalDir and is written at once, even if the dialog
    // is later cancelled.
    settings().DefalDir = chosenFolder;
    changeSetting("DefalDir");
  }
  setEdit(FilePathEd, *chosen);
  // Shown in the edit, remembered only by "Запомнить путь".
  setEdited(true);
}

void TResPathsF::OkButClick() {
  // Refused while an edit is pending, also when called directly and not through the disabled
  // button.
  if (Edited) return;
  const auto& order = archives::archivePathsOrder();
  std::vector<std::string> keys;
  for (size_t i = 0; i < order.size(); ++i) {
    // Relies on Paths having one entry per archivePathsOrder entry, as FormShow fills it before
    // the dialog is shown.
    settings().*order[i].path = Paths[i];
    keys.emplace_back(order[i].key);
  }
  Settings& s = settings();
  // The two derived folder settings are recomputed from the database archive paths just stored.
  s.DatabaseResDir = folderNameForArchive(s.DatabaseResPath);
  s.DatabaselmpResDir = folderNameForArchive(s.DatabaselmpResPath);
  saveSettings(keys);
  accept();
}

void TResPathsF::CancelButClick() { reject(); }

void TResPathsF::EnterKey() {
  // Enter remembers a pending edit first; only a second Enter confirms the dialog.
  if (Edited) SavePathButClick();
  else OkButClick();
}

void TResPathsF::EscapeKey() {
  // Escape drops a pending edit by showing the stored path again; only with nothing pending does
  // it close the dialog.
  if (Edited) showPath(current());
  else CancelButClick();
}

// ---- Database options ----

TBaseOptF::TBaseOptF(QWidget* parent) : QDialog(parent) {
  setObjectName("TBaseOptF");
  setWindowTitle(qru("Параметры для баз"));
  setFixedClientSize(this, 449, 250);
  struct Row {
    const char *label, *labelName, *edit, *button;
  };
  // Each row gives the label text, then the object names of the label, edit and button.
  const Row rows[] = {{"database.res", "DbResLab", "DbResEd", "Browse1But"},
                      {"databaselmp.res", "DbLmpResLab", "DbLmpResEd", "Browse2But"},
                      {"Исходник database.res", "DbResIshLab", "DbResIshEd", "Browse3But"},
                      {"Исходник databaselmp.res", "DbLmpResIshLab", "DbLmpResIshEd", "Browse4But"}};
  QLineEdit* edits[4];
  QPushButton* buttons[4];
  for (int i = 0; i < 4; ++i) {
    // Rows are 52 pixels apart (y = 8, 60, 112, 164), the edit 18 pixels under the label and the
    // button one pixel above the edit.
    const int y = 8 + i * 52;
    addLabel(this, rows[i].labelName, rows[i].label, 8, y, 340);
    edits[i] = addEdit(this, rows[i].edit, 8, y + 18, 344);
    buttons[i] = addButton(this, rows[i].button, "Обзор...", 360, y + 17, 81, 25);
  }
  DbResEd = edits[0];
  DbLmpResEd = edits[1];
  DbResIshEd = edits[2];
  DbLmpResIshEd = edits[3];
  Browse1But = buttons[0];
  Browse2But = buttons[1];
  Browse3But = buttons[2];
  Browse4But = buttons[3];
  OkBut = addButton(this, "OkBut", "ОК", 272, 217, 81, 25);
  CancelBut = addButton(this, "CancelBut", "Отмена", 360, 217, 81, 25);
  OFD1.filter = ru(kArchiveFilter);
  connect(Browse1But, &QPushButton::clicked, this, [this] { Browse1ButClick(); });
  connect(Browse2But, &QPushButton::clicked, this, [this] { Browse2ButClick(); });
  connect(Browse3But, &QPushButton::clicked, this, [this] { Browse3ButClick(); });
  connect(Browse4But, &QPushButton::clicked, this, [this] { Browse4ButClick(); });
  connect(OkBut, &QPushButton::clicked, this, [this] { OkButClick(); });
  connect(CancelBut, &QPushButton::clicked, this, [this] { CancelButClick(); });
  // Here Enter is OK and Escape is Cancel, with no pending state to settle.
  new DialogKeys(this, [this] { OkButClick(); }, [this] { CancelButClick(); });
}

void TBaseOptF::showEvent(QShowEvent* event) {
  centreOnScreen(this);
  FormShow();
  QDialog::showEvent(event);
}

void TBaseOptF::FormShow() {
  const Settings& s = settings();
  setEdit(DbResEd, s.DatabaseResPath);
  setEdit(DbLmpResEd, s.DatabaselmpResPath);
  setEdit(DbResIshEd, s.DatabaseResIsh);
  setEdit(DbLmpResIshEd, s.DatabaselmpResIsh);
  // Cleared on every show, so only OK or Cancel can close the dialog.
  MayClose = false;
}

void TBaseOptF::browseArchive(QLineEdit* edit) {
  const auto text = typedPath(edit);
  if (!text) return;
  const std::string folder = folderPart(*text);
  // A typed path whose folder exists opens the dialog there with the file name preselected;
  // otherwise DefalDir with no name. DefalDir is never changed here.
  if (!folder.empty() && folderExists(folder)) {
    OFD1.folder = folder;
    OFD1.fileName = fileNamePart(*text);
  } else {
    OFD1.folder = settings().DefalDir;
    OFD1.fileName.clear();
  }
  if (auto chosen = interaction().openFile(OFD1)) setEdit(edit, *chosen);
}

void TBaseOptF::browseFolder(QLineEdit* edit) { chooseFolderInto(edit); }

void TBaseOptF::Browse1ButClick() { browseArchive(DbResEd); }
void TBaseOptF::Browse2ButClick() { browseArchive(DbLmpResEd); }
// The two source buttons choose folders, not files, and store them with a trailing backslash.
void TBaseOptF::Browse3ButClick() { browseFolder(DbResIshEd); }
void TBaseOptF::Browse4ButClick() { browseFolder(DbLmpResIshEd); }

void TBaseOptF::OkButClick() {
  // Each edit is converted only if the ones before it succeeded, so one bad path shows a single
  // message and nothing is stored.
  const auto res = typedPath(DbResEd);
  const auto lmp = res ? typedPath(DbLmpResEd) : std::nullopt;
  const auto ish = lmp ? typedPath(DbResIshEd) : std::nullopt;
  const auto lmpIsh = ish ? typedPath(DbLmpResIshEd) : std::nullopt;
  if (!lmpIsh) return;
  Settings& s = settings();
  // Compared with the stored values, so an OK that changes nothing triggers neither callback.
  const bool changed = *res != s.DatabaseResPath || *lmp != s.DatabaselmpResPath || *ish != s.DatabaseResIsh ||
                       *lmpIsh != s.DatabaselmpResIsh;
  // An unset SettleRecordEdits counts as agreement; a false answer leaves the dialog open and the
  // settings untouched.
  if (changed && SettleRecordEdits && !SettleRecordEdits()) return;
  s.DatabaseResPath = *res;
  s.DatabaselmpResPath = *lmp;
  s.DatabaseResIsh = *ish;
  s.DatabaselmpResIsh = *lmpIsh;
  // The derived folder settings follow the new archive paths.
  s.DatabaseResDir = folderNameForArchive(s.DatabaseResPath);
  s.DatabaselmpResDir = folderNameForArchive(s.DatabaselmpResPath);
  saveSettings({"DatabaseResPath", "DatabaselmpResPath", "DatabaseResIsh", "DatabaselmpResIsh"});
  // Set before accept so the close handlers let the dialog go.
  MayClose = true;
  accept();
  // Runs only after the new paths are stored and the dialog has closed.
  if (changed && CloseRecordEditors) CloseRecordEditors();
}

void TBaseOptF::CancelButClick() {
  MayClose = true;
  reject();
}

void TBaseOptF::closeEvent(QCloseEvent* event) {
  // The window's close box is refused until OK or Cancel has set MayClose.
  if (!MayClose) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TBaseOptF::reject() {
  // Any reject that does not come through CancelButClick, which sets MayClose first, is ignored.
  if (MayClose) QDialog::reject();
}

// ---- Text editor options ----

TTextsOptF::TTextsOptF(QWidget* parent) : QDialog(parent) {
  setObjectName("TTextsOptF");
  setWindowTitle(qru("Параметры для редактора текстов"));
  setFixedClientSize(this, 449, 120);
  // The edit holds the folder the text editor's browsing starts in.
  addLabel(this, "PathLab", "Директория, с которой начнется осмотр:", 8, 8, 340);
  PathEd = addEdit(this, "PathEd", 8, 26, 344);
  BrowseBut = addButton(this, "BrowseBut", "Обзор...", 360, 25, 81, 25);
  TextsResBut = addButton(this, "TextsResBut", "texts.res", 8, 56, 100, 25);
  TextslmpResBut = addButton(this, "TextslmpResBut", "textslmp.res", 116, 56, 100, 25);
  OkBut = addButton(this, "OkBut", "ОК", 272, 88, 81, 25);
  CancelBut = addButton(this, "CancelBut", "Отмена", 360, 88, 81, 25);
  connect(BrowseBut, &QPushButton::clicked, this, [this] { BrowseButClick(); });
  connect(TextsResBut, &QPushButton::clicked, this, [this] { TextsResButClick(); });
  connect(TextslmpResBut, &QPushButton::clicked, this, [this] { TextslmpResButClick(); });
  connect(OkBut, &QPushButton::clicked, this, [this] { OkButClick(); });
  connect(CancelBut, &QPushButton::clicked, this, [this] { CancelButClick(); });
  new DialogKeys(this, [this] { OkButClick(); }, [this] { CancelButClick(); });
}

void TTextsOptF::showEvent(QShowEvent* event) {
  centreOnScreen(this);
  FormShow();
  QDialog::showEvent(event);
}

void TTextsOptF::FormShow() { setEdit(PathEd, settings().TextsEdStart); }

void TTextsOptF::BrowseButClick() { chooseFolderInto(PathEd); }

// Each archive button fills the edit with the folder derived from that archive's path; nothing is
// stored until OK.
void TTextsOptF::TextsResButClick() { setEdit(PathEd, folderNameForArchive(settings().TextsResPath)); }

void TTextsOptF::TextslmpResButClick() { setEdit(PathEd, folderNameForArchive(settings().TextslmpResPath)); }

void TTextsOptF::OkButClick() {
  const auto text = typedPath(PathEd);
  if (!text) return;
  // An empty edit is stored as a single backslash, any other folder with a trailing backslash
  // ("C:\texts" becomes "C:\texts\").
  settings().TextsEdStart = text->empty() ? std::string("\\") : withTrailingBackslash(*text);
  // Only this one key is written.
  changeSetting("TextsEdStart");
  accept();
}

void TTextsOptF::CancelButClick() { reject(); }

}  // namespace kessik
