/*
 * Builds the list of sections to search, from a database root or from open windows, and searches
 * every cell of their records on a background thread. search() counts each section's record files,
 * cuts them into chunks of 128 records and lets forEachIndex hand chunks to the worker threads;
 * each finished chunk's hits and skipped files are stored under lock_ and the chunk marked done.
 * take() hands out finished chunks strictly in chunk order, so results arrive in section and
 * record order though chunks finish in any order, and wait() blocks until something may be taken.
 * retire hands a cancelled search to a detached thread that destroys it, counted so waitForRetired
 * can block until every retired search has ended.
 */
#include "workbench/engine/tree_search.h"

#include <algorithm>
#include <system_error>

#include "core/database.h"
#include "editors/engine/section.h"
#include "editors/schemas/registry.h"
#include "editors/schemas/tree.h"
#include "platform/files.h"
#include "platform/host.h"
#include "util/cp1251.h"
#include "workbench/engine/snapshot.h"
#include "workbench/engine/table_query.h"

namespace kessik {

namespace {

// 300 records give chunks [0, 128), [128, 256) and [256, 300).
constexpr std::uint64_t kChunkRecords = 128;

// Cells of these codecs are matched element by element in an exact search.
bool isList(Codec c) { return c == Codec::NameList || c == Codec::Code4List; }

// "prints\1\" as "prints/1".
std::string slashedName(std::string folder) {
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

}  // namespace

// The section's name also serves as its caption; className and game keep their defaults.
std::vector<SearchSection> searchSectionsOfRoot(const std::string& root) {
  std::vector<SearchSection> out;
  for (const TreeSection& t : sectionsOfRoot(root)) {
    SearchSection s;
    s.schema = t.schema;
    s.folder = t.folder;
    s.name = t.name;
    s.caption = t.name;
    out.push_back(std::move(s));
  }
  return out;
}

// A window is left out when its schema folder names no schema, the root for its game is empty, or
// the section folder is not there. Lmp windows use lmpRoot, every other game singlRoot.
std::vector<SearchSection> searchSectionsOfWindows(const std::vector<const WindowEntry*>& windows,
                                                   const std::string& singlRoot, const std::string& lmpRoot) {
  std::vector<SearchSection> out;
  for (const WindowEntry* w : windows) {
    const Schema* schema = findSchema(w->schemaFolder);
    const std::string& root = w->game == Game::Lmp ? lmpRoot : singlRoot;
    if (!schema || root.empty()) continue;
    SearchSection s;
    s.schema = schema;
    s.folder = sectionSourceFolder(root, *schema);
    if (!folderExists(s.folder)) continue;
    s.name = slashedName(w->schemaFolder);
    s.caption = w->caption;
    s.className = w->className;
    s.game = w->game;
    out.push_back(std::move(s));
  }
  return out;
}

// ---------------------------------------------------------------------------

struct CellMatcher::Impl {
  SearchQuery query;
  FoldedText needle;
};

// The needle is folded once here; Impl is shared, so copies of a matcher share it.
CellMatcher::CellMatcher(const SearchQuery& query) {
  auto impl = std::make_shared<Impl>();
  impl->query = query;
  impl->needle = FoldedText(query.text);
  impl_ = std::move(impl);
}

// A plain search finds the text anywhere in the cell, letter case aside. An exact search needs the
// whole cell, letter case counting, or for a list codec one comma-separated element: cell "A,B,C"
// with text "B" fails on "A" and then matches the element between the first and second comma.
bool CellMatcher::matches(const Row& row, std::string_view cell) const {
  const SearchQuery& q = impl_->query;
  if (!q.exact) return impl_->needle.foundIn(cell);
  if (cell == q.text) return true;
  if (!isList(row.codec)) return false;
  // A list holds the text when one of its elements is the text.
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = cell.find(',', from);
    if (cell.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from) == q.text)
      return true;
    if (comma == std::string_view::npos) return false;
    from = comma + 1;
  }
}

// Example shape: section name, "/", the record's file name (record + 1), the mask in «», the row's
// name and the cell's text, separated by ": ".
std::string hitLine(const SearchSection& section, const SearchHit& hit) {
  return section.name + "/" + recordFileName(static_cast<std::uint64_t>(hit.record) + 1) + " " + ru("«") + hit.mask +
         ru("»") + ": " + section.schema->rows[hit.row].name + ": " + hit.value;
}

// ---------------------------------------------------------------------------

struct TreeSearch::Chunk {
  int section = 0;
  std::uint64_t from = 0, to = 0;  // records [from, to), 0-based
  std::vector<SearchHit> hits;
  std::vector<std::string> skipped;  // "PATH: reason" of each file not read
  bool done = false;
};

// A thread count below 1 is raised to 1.
TreeSearch::TreeSearch(std::vector<SearchSection> sections, SearchQuery query, int threads)
    : sections_(std::move(sections)), query_(std::move(query)), threads_(std::max(threads, 1)) {}

// Cancelling first lets the runner stop after its current record, so the join does not wait for
// the whole search.
TreeSearch::~TreeSearch() {
  cancel();
  if (runner_.joinable()) runner_.join();
}

void TreeSearch::start() {
  // A search runs once; starting it again while its thread exists does nothing.
  if (runner_.joinable()) return;
  runner_ = std::thread([this] { run(); });
}

// Workers check cancel_ before each record and chunk; the notify wakes wait().
void TreeSearch::cancel() {
  cancel_ = true;
  changed_.notify_all();
}

namespace {

// The searches retired and not yet ended.
std::mutex retiredLock;
std::condition_variable retiredEnded;
int retiredCount = 0;

}  // namespace

// A search whose thread never started is destroyed when `search` goes out of scope. Otherwise it
// is counted before the thread exists, so waitForRetired cannot miss it, and `end` destroys it
// (joining its runner) before counting it off.
void TreeSearch::retire(std::unique_ptr<TreeSearch> search) {
  if (!search) return;
  search->cancel();
  if (!search->runner_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(retiredLock);
    ++retiredCount;
  }
  auto end = [](std::unique_ptr<TreeSearch> s) {
    s.reset();
    std::lock_guard<std::mutex> hold(retiredLock);
    --retiredCount;
    retiredEnded.notify_all();
  };
  TreeSearch* retired = search.release();
  try {
    std::thread([end, retired] { end(std::unique_ptr<TreeSearch>(retired)); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: it ends here, after the record at hand.
    end(std::unique_ptr<TreeSearch>(retired));
  }
}

void TreeSearch::waitForRetired() {
  std::unique_lock<std::mutex> hold(retiredLock);
  // Blocks until every retired search has been destroyed.
  retiredEnded.wait(hold, [] { return retiredCount == 0; });
}

void TreeSearch::run() {
  // Nothing may escape the thread: too little memory for the search ends it
  // with a note instead.
  try {
    search();
  } catch (const std::exception&) {
    std::lock_guard<std::mutex> hold(lock_);
    failure_ = ru("не хватает памяти для поиска");
  }
  // Set whether or not the search threw, so take() and wait() see the end either way.
  finished_ = true;
  changed_.notify_all();
}

void TreeSearch::search() {
  // Each section's records, in chunks the threads take one after another.
  std::vector<Chunk> chunks;
  std::uint64_t total = 0;
  // Cancelling stops the counting too; a folder whose count is not given counts as 0 records.
  for (int s = 0; s < static_cast<int>(sections_.size()) && !cancel_; ++s) {
    const std::uint64_t n = countRecordFiles(sections_[s].folder).value_or(0);
    for (std::uint64_t from = 0; from < n; from += kChunkRecords)
      chunks.push_back({s, from, std::min(n, from + kChunkRecords), {}, {}, false});
    total += n;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    chunks_ = std::move(chunks);
  }
  // chunks_ is published before counted_ is set, so take() never reads chunks before they exist.
  total_ = total;
  counted_ = true;
  changed_.notify_all();

  const CellMatcher matcher(query_);
  forEachIndex(chunks_.size(), threads_, [&](std::uint64_t c) {
    if (cancel_) return false;
    Chunk& chunk = chunks_[c];
    const SearchSection& section = sections_[chunk.section];
    const Schema& schema = *section.schema;
    const auto host = platform::toHost(section.folder);
    std::optional<platform::FolderReader> reader;
    if (host) reader.emplace(*host, kMaxRecordFileSize);
    const platform::FolderReader* open = reader && reader->isOpen() ? &*reader : nullptr;
    std::vector<SearchHit> hits;
    std::vector<std::string> skipped;
    SnapshotRecord r;
    for (std::uint64_t k = chunk.from; k < chunk.to && !cancel_; ++k) {
      std::string notRead;
      // A false return ends this chunk early; its remaining records are neither read nor counted
      // in done_.
      if (!readSnapshotRecord(schema, section.folder, k + 1, r, open, &notRead)) break;
      // A file not read is skipped, and said so; its empty record holds nothing.
      if (!notRead.empty()) {
        skipped.push_back(std::move(notRead));
        ++done_;
        continue;
      }
      // The mask shown with a hit comes from the first row when that was readable, else from the
      // scan's mask.
      const std::string_view mask = r.readable(0) ? r.texts[0] : std::string_view(r.mask);
      // A mask-only search looks at the first row alone.
      const int rows = query_.masksOnly ? 1 : static_cast<int>(schema.rows.size());
      // Every cell as the editor shows it: descriptions of raw values and
      // sound lists, and what a cell that could not be read says, too.
      for (int row = 0; row < rows; ++row) {
        if (!matcher.matches(schema.rows[row], r.texts[row])) continue;
        hits.push_back({chunk.section, static_cast<int>(k), row, std::string(mask), std::string(r.texts[row])});
      }
      ++done_;
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      chunk.hits = std::move(hits);
      chunk.skipped = std::move(skipped);
      chunk.done = true;
    }
    changed_.notify_all();
    // A false return tells forEachIndex to hand out no further chunks.
    return !cancel_;
  });
}

// Cancelled: false at once. Until chunks are counted, true while the search runs. Then only the
// unbroken run of done chunks from delivered_ is handed out: with chunks 0 and 2 done and 1 not,
// only 0 goes, and 2 waits for 1. Swapping with empty vectors frees the chunks' memory.
bool TreeSearch::take(std::vector<SearchHit>& out, std::vector<std::string>* skipped) {
  if (cancel_) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (!counted_) return !finished_;
  while (delivered_ < chunks_.size() && chunks_[delivered_].done) {
    Chunk& chunk = chunks_[delivered_];
    out.insert(out.end(), std::make_move_iterator(chunk.hits.begin()), std::make_move_iterator(chunk.hits.end()));
    std::vector<SearchHit>().swap(chunk.hits);
    if (skipped) skipped->insert(skipped->end(), chunk.skipped.begin(), chunk.skipped.end());
    std::vector<std::string>().swap(chunk.skipped);
    ++delivered_;
  }
  // True while anything is left to hand out or the search still runs.
  return delivered_ < chunks_.size() || !finished_;
}

std::string TreeSearch::failure() const {
  std::lock_guard<std::mutex> hold(lock_);
  return failure_;
}

void TreeSearch::wait(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(lock_);
  // Wakes on cancel, on the end, or when the next chunk to hand out is done, else after the
  // timeout.
  changed_.wait_for(hold, timeout, [&] {
    return cancel_ || finished_ || (counted_ && delivered_ < chunks_.size() && chunks_[delivered_].done);
  });
}

}  // namespace kessik
