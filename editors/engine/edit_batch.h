// Edited records checked and built for the writers that came after the
// section editor: the section table's "Сохранить всё" and a sheet's import
// (and whatever writes a batch of cell edits next). One road for all of them:
// only the cells that differ from what was shown are checked (their codec,
// the rules that tie them, the unique masks across the section as it will
// stand), and an untouched value keeps its bytes and is never the reason a
// save is refused.
//
//   EditBatch batch(schema);
//   for (each record i of the section, in any order)
//     if (edited) batch.add(i, file, mask, bytes, texts); else batch.keep(i, mask);
//   EditBatch::Result r = batch.finish();   // r.refusals, or r.files to write
//
// Records are list indices (record i is file i + 1). Texts are cp1251.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/node.h"
#include "core/section_save.h"
#include "editors/engine/schema.h"

namespace kessik {

// The masks of a section and the records that carry them, with the schema's
// mask rule: one look-up whatever the size of the section.
class MaskIndex {
 public:
  explicit MaskIndex(const Schema& schema) : schema_(&schema) {}
  void reserve(std::size_t records) { holders_.reserve(records); }
  void add(const std::string& mask, int record);
  void remove(const std::string& mask, int record);
  // A record other than `record` that carries the mask where the schema
  // keeps masks unique; -1 when the mask is free for it.
  int takenBy(const std::string& mask, int record) const;

 private:
  struct Holders {
    int first = -1;
    std::vector<int> more;
  };
  const Schema* schema_;
  std::unordered_map<std::string, Holders> holders_;
};

// True when the schema lets records share the mask (repeatable masks, the
// schema's free mask).
bool maskMayRepeat(const Schema& schema, const std::string& mask);

// The mask message of the schema naming the record that has the mask.
std::string maskTakenMessage(const Schema& schema, int holder);

// One edited record checked and built.
struct EditedBuild {
  std::vector<RowFailure> failures;  // the rows refused by their checks, in row order
  // A text that passed its check but could not be converted (a number
  // beyond 32 bits), with the row it is laid to.
  std::optional<RowFailure> unconverted;
  // Every row's text after the checks (lists normalised, an ID set from a
  // type name).
  std::vector<std::string> texts;
  ByteString bytes;  // the record's new bytes when nothing failed
  bool maskEdited = false;  // the mask cell differs from what was shown
};

// Reads a record's bytes as the scan does (record k from 1, the
// record-number rule applied in memory) and decodes them.
RecordView decodeAsScanned(const Schema& schema, const ByteString& bytes, int k, TZapisBaziZm& record);

// Checks the edited rows of record `index` (its file bytes as read; texts:
// every row's text, the shown one where not edited) and builds it.
// maskTakenBy gives the record that has a mask (-1: free); without it the
// mask's uniqueness is not checked here. A failed conversion is laid to
// `preferredRow` when that row's own text cannot be converted either.
EditedBuild buildEditedRecord(const Schema& schema, int index, const ByteString& bytes,
                              std::vector<std::string> texts,
                              const std::function<int(const std::string& mask)>& maskTakenBy = {},
                              int preferredRow = -1);

struct CellRefusal {
  int record = 0;
  int row = 0;
  std::string message;  // cp1251
};

class EditBatch {
 public:
  // `edited`: how many records are likely to be added (room is made for
  // their bytes at once).
  explicit EditBatch(const Schema& schema, std::size_t edited = 0);
  // A record the batch leaves as it is, with its mask as the scan took it.
  void keep(int index, const std::string& mask);
  // An edited record: checked and built now; its mask, when edited, is
  // checked by finish() against the section as it will stand.
  void add(int index, const std::string& file, const std::string& mask, const ByteString& bytes,
           std::vector<std::string> texts);

  struct Result {
    std::vector<CellRefusal> refusals;  // by record and row; nothing may be written when any
    std::vector<RecordBytes> files;     // the records whose bytes change, in the order added
  };
  // The index of masks is let go here.
  Result finish();
  // Where the built records go from here on instead of Result::files, each
  // as soon as it is built (a refusal still to come is finish()'s).
  void sendBuiltTo(std::function<void(RecordBytes)> sink) { sink_ = std::move(sink); }
  // Whether a cell was refused so far.
  bool refused() const { return !result_.refusals.empty(); }

 private:
  const Schema& schema_;
  MaskIndex masks_;
  std::vector<std::pair<int, std::string>> editedMasks_;  // record, its new mask
  Result result_;
  std::function<void(RecordBytes)> sink_;
};

}  // namespace kessik
