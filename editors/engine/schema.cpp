/*
 * Turns a schema definition into rows and rules, reads a record's fields into one display text per
 * row, checks edited texts and writes them back into the record's fields. buildSchema checks names
 * and keys and turns the rules' row names into row indices. decodeRecord reads each field once
 * through RowsByField and fills a RecordView. checkRows and encodeRecord then work on that same
 * view: its loadedTexts and loadedBytes decide which rows count as untouched, so a view is
 * expected to come from a whole decode before it is checked and encoded.
 */
#include "editors/engine/schema.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "core/record.h"
#include "util/cp1251.h"

namespace kessik {

// Each field any row writes, counted once and sorted: rows on fields 3, 1, 3 give {1, 3}.
std::vector<int> Schema::writtenFields() const {
  std::vector<int> out;
  for (const auto& r : rows)
    if (std::find(out.begin(), out.end(), r.place.field) == out.end()) out.push_back(r.place.field);
  std::sort(out.begin(), out.end());
  return out;
}

bool Schema::hasButtonRows() const {
  return std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.button != RowButton::None; });
}

namespace {

// The rows of each field, fields ascending, rows in row order: one sorted
// list of row indices cut into runs, so that a record is read without a
// container per field.
class RowsByField {
 public:
  // order_ starts as zeros, but only its first i entries are read while row i is inserted. The
  // comparison is strict, so rows of one field keep row order: rows on fields [2, 1, 2] give order
  // [1, 0, 2] and runs (1, [1]), (2, [0, 2]).
  explicit RowsByField(const Schema& schema) : order_(schema.rows.size()) {
    // Rows mostly stand in field order already: an insertion sort, stable
    // and without a buffer.
    auto fieldOf = [&](int r) { return schema.rows[r].place.field; };
    for (std::size_t i = 0; i < order_.size(); ++i) {
      std::size_t j = i;
      for (; j > 0 && fieldOf(order_[j - 1]) > fieldOf(static_cast<int>(i)); --j) order_[j] = order_[j - 1];
      order_[j] = static_cast<int>(i);
    }
    runs_.reserve(order_.size());
    std::size_t begin = 0;
    // The loop runs to i == size so that the last run is closed too; with no rows there are no
    // runs.
    for (std::size_t i = 1; i <= order_.size(); ++i) {
      if (i < order_.size() && schema.rows[order_[i]].place.field == schema.rows[order_[begin]].place.field) continue;
      runs_.emplace_back(schema.rows[order_[begin]].place.field,
                         std::span<const int>(order_.data() + begin, i - begin));
      begin = i;
    }
  }
  // The runs are spans into order_, so a copy would point into the source object's buffer.
  RowsByField(const RowsByField&) = delete;
  RowsByField& operator=(const RowsByField&) = delete;
  // (field, its rows) in field order.
  auto begin() const { return runs_.begin(); }
  auto end() const { return runs_.end(); }

 private:
  std::vector<int> order_;
  std::vector<std::pair<int, std::span<const int>>> runs_;
};

// The first rule that names the row as its minimum or its maximum; nullptr when no rule does.
const MinMaxRule* minMaxOf(const Schema& schema, int row) {
  for (const auto& m : schema.minMax)
    if (m.minRow == row || m.maxRow == row) return &m;
  return nullptr;
}

std::string decimal(std::int64_t v) { return std::to_string(v); }

// The items of a field payload, front to back; stops at the first item that
// does not lie whole inside the payload.
struct Items {
  // Each payload is a view into the split data and lives only as long as that data.
  std::vector<std::string_view> payloads;
  bool clean = true;  // every byte of the field belongs to a whole item
};

// Empty data gives no items and stays clean. After the first header that cannot be read or whose
// payload runs past the end, nothing more is split.
Items splitItems(std::string_view data) {
  Items out;
  std::size_t pos = 0;
  while (pos < data.size()) {
    auto h = readNodeHeader(data, pos);
    if (!h || !fitsIn(*h, data, pos)) {
      out.clean = false;
      break;
    }
    out.payloads.push_back(data.substr(pos + h->headerSize, h->payloadLength));
    pos += h->headerSize + h->payloadLength;
  }
  return out;
}

// True when a value of the codec can be read from these bytes as a whole.
bool enoughFor(Codec c, std::string_view bytes) {
  // List codecs need the whole field to split into items. Other codecs need at least their fixed
  // width, so a codec whose width is 0 accepts any length.
  if (c == Codec::NameList || c == Codec::Code4List) return splitItems(bytes).clean;
  return bytes.size() >= fixedWidth(c);
}

// Only the space byte is dropped; tabs and other blanks stay.
std::string removeBlanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// Low byte first whatever the host's byte order.
void appendFloat32(ByteString& out, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// A float32 field from a computed value; the texts that gave it are known to
// be numbers or "NAN".
EncodeResult float32Of(double v) {
  // NaN is written as four 0xFF bytes. A magnitude above the float maximum, infinity included, is
  // refused rather than stored as infinity: 1e39 fails.
  EncodeResult r;
  if (std::isnan(v)) {
    r.bytes = std::string(4, '\xFF');
    return r;
  }
  if (std::fabs(v) > std::numeric_limits<float>::max()) {
    r.ok = false;
    r.error = "Floating point overflow";
    return r;
  }
  appendFloat32(r.bytes, static_cast<float>(v));
  return r;
}

// The number of a cell: any text the table itself shows ("5E-6,0", "NAN",
// "-0,0") or a user may type; nothing for no number.
std::optional<double> cellNumber(const std::string& text) { return parseShownNumber(text); }

}  // namespace

// Every definition text goes from UTF-8 to cp1251. A text that cannot be converted, a bad or
// repeated key, a repeated name or a rule naming no row throws logic_error. Rows keep the
// definition's order, and that order is what gives the row indices the rules use.
Schema buildSchema(const SchemaDef& def, std::string folder) {
  auto text = [&](const char* utf8) {
    auto t = utf8ToCp1251(utf8 ? utf8 : "");
    if (!t) throw std::logic_error(folder + ": not a cp1251 text: " + utf8);
    return *t;
  };
  Schema s;
  s.folder = std::move(folder);
  for (const RowDef& d : def.rows) {
    Row r = makeRow(text(d.name), d.place, d.codec, d.check);
    r.key = d.key ? d.key : "";
    if (!isRowKey(r.key)) throw std::logic_error(s.folder + ": row " + d.name + " has no key of a-z, 0-9 and _");
    r.button = d.button;
    // Raw and sound-list button rows keep their raw bytes in slotData, which encodeRecord writes
    // back from.
    r.slot = d.button == RowButton::Raw || d.button == RowButton::SoundList;
    r.itemType = d.itemType;
    r.labels = d.labels;
    r.maxLen = d.maxLen;
    // Names are compared after conversion, so two UTF-8 names that convert to the same cp1251 text
    // count as a repeat.
    for (const Row& earlier : s.rows) {
      if (earlier.name == r.name) throw std::logic_error(s.folder + ": two rows named " + d.name);
      if (earlier.key == r.key) throw std::logic_error(s.folder + ": two rows keyed " + r.key);
    }
    s.rows.push_back(std::move(r));
  }
  // Rules name rows by their definition name; the name is converted the same way before the
  // look-up.
  auto row = [&](const char* name) {
    const std::string n = text(name);
    for (int i = 0; i < static_cast<int>(s.rows.size()); ++i)
      if (s.rows[i].name == n) return i;
    throw std::logic_error(s.folder + ": a rule names no row " + name);
  };
  s.masks = def.masks;
  s.freeMask = text(def.freeMask);
  for (const TypeIdDef& t : def.typeIds) {
    TypeIdRule rule{row(t.typeRow), row(t.idRow), {}};
    for (const TypeId& id : t.ids) rule.ids.emplace_back(text(id.name), id.id);
    s.typeIds.push_back(std::move(rule));
  }
  for (const MinMaxDef& m : def.minMax) s.minMax.push_back({row(m.minRow), row(m.maxRow), m.scale});
  if (def.recordNumber)
    s.recordNumber = RecordNumberRule{row(def.recordNumber->row), def.recordNumber->offset, text(def.recordNumber->message)};
  return s;
}

// Accepts only a non-empty run of lowercase ASCII letters, digits and '_'.
bool isRowKey(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The first row with the key; -1 when none has it.
int rowByKey(const Schema& schema, std::string_view key) {
  if (key.empty()) return -1;  // the key of no row, though a row made by hand has it
  for (int i = 0; i < static_cast<int>(schema.rows.size()); ++i)
    if (schema.rows[i].key == key) return i;
  return -1;
}

std::string unreadableText(int field, bool fieldMissing) {
  // Converted once: a damaged section shows these in many cells.
  static const std::string missingHead = ru("<не прочитано: в записи нет поля ");
  static const std::string missingTail = ru("; поле не будет записано>");
  static const std::string damagedHead = ru("<не прочитано: поле ");
  static const std::string damagedTail = ru(" повреждено или короче, чем нужно; оно сохранится как было>");
  if (fieldMissing) return missingHead + decimal(field) + missingTail;
  return damagedHead + decimal(field) + damagedTail;
}

// Needs the row in range of texts, loadedTexts and loadedBytes. A view decoded without
// DecodeParts::All has empty loaded vectors, so every row of it counts as touched.
bool RecordView::untouched(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < loadedTexts.size() &&
         static_cast<std::size_t>(row) < loadedBytes.size() && static_cast<std::size_t>(row) < texts.size() &&
         texts[row] == loadedTexts[row];
}

// Rows are read field by field. When any row of a field cannot be read, every row of that field
// gets the same unreadable text and is marked unreadable. The min/max rows are then rewritten for
// display, and a whole decode records the final texts as loadedTexts.
RecordView decodeRecord(const Schema& schema, TZapisBaziZm& record, DecodeParts parts) {
  const int n = static_cast<int>(schema.rows.size());
  const bool whole = parts == DecodeParts::All;
  RecordView view;
  view.texts.assign(n, std::string());
  view.readable.assign(n, true);
  if (whole) {
    view.slotData.assign(n, ByteString());
    view.loadedBytes.assign(n, ByteString());
  }
  // Every field the rows read found once; each row's value is a view into
  // its field. The fields past the last one read are never listed: a record
  // file of a gigabyte of zero bytes is hundreds of millions of empty fields.
  const RowsByField byField(schema);
  int lastField = 0;
  for (const auto& [field, rows] : byField) lastField = std::max(lastField, field);
  // The vector may hold fewer than lastField entries, hence the size check when a field is looked
  // up.
  const std::vector<std::optional<std::string_view>> fields = record.FieldViews(lastField);

  for (const auto& [field, rows] : byField) {
    std::optional<std::string_view> payload;
    if (field >= 1 && static_cast<std::size_t>(field) <= fields.size()) payload = fields[field - 1];
    // A field outside 1..FieldCount is missing, which gives the message that the field will not be
    // written instead of the damaged one.
    bool missing = field < 1 || field > record.FieldCount;
    if (missing) record.GetField(field);  // the record object reports the missing field
    bool ok = payload.has_value();
    std::string_view data = ok ? *payload : std::string_view();
    Items items;
    bool itemsSplit = false;
    std::optional<std::string> name;
    // The Name decoding is done at most once per field and shared by its NamePart and DescPart
    // rows.
    auto nameOfField = [&]() -> const std::string& {
      if (!name) name = decode(Codec::Name, data);
      return *name;
    };

    // First read every row of the field; one unreadable row marks them all.
    for (int r : rows) {
      // After one failure the later rows of the field are not read; the block after the loop marks
      // them all.
      if (!ok) break;
      const Row& row = schema.rows[r];
      std::string_view bytes;
      switch (row.place.where) {
        case Where::Field:
          bytes = data;
          break;
        case Where::Item: {
          if (!itemsSplit) {
            items = splitItems(data);
            itemsSplit = true;
          }
          int k = row.place.item;
          // Items are numbered from 1. An item past the last whole item, for example one beyond a
          // damaged header, makes the field unreadable.
          if (k < 1 || k > static_cast<int>(items.payloads.size())) {
            ok = false;
            break;
          }
          bytes = items.payloads[k - 1];
          break;
        }
        case Where::Bytes: {
          int a = row.place.from, b = row.place.to;
          // from..to is an inclusive range from 1: from 3 to 6 is substr(2, 4). A range past the
          // field's end makes the field unreadable.
          if (a < 1 || b < a || static_cast<std::size_t>(b) > data.size()) {
            ok = false;
            break;
          }
          bytes = data.substr(a - 1, b - a + 1);
          break;
        }
        case Where::NamePart: {
          // Name and description rows keep the whole field as their loaded bytes and skip the
          // codec length check below.
          if (whole) view.loadedBytes[r] = ByteString(data);
          const std::string& text = nameOfField();
          // The first `to` bytes without spaces. With to = 8, "AB CD   rest" gives "ABCD", and the
          // description row gets "rest".
          view.texts[r] = removeBlanks(std::string_view(text).substr(0, std::min<std::size_t>(row.place.to, text.size())));
          continue;
        }
        case Where::DescPart: {
          if (whole) view.loadedBytes[r] = ByteString(data);
          const std::string& text = nameOfField();
          view.texts[r] = text.size() > static_cast<std::size_t>(row.place.to) ? text.substr(row.place.to) : std::string();
          continue;
        }
      }
      if (!ok) break;
      // Description codecs are shown whatever the length of their bytes.
      if (!showsDescription(row.codec) && !enoughFor(row.codec, bytes)) {
        ok = false;
        break;
      }
      if (whole) {
        if (row.slot) view.slotData[r] = ByteString(bytes);
        view.loadedBytes[r] = ByteString(bytes);
      }
      view.texts[r] = decode(row.codec, bytes, row.labels);
    }
    if (!ok) {
      const std::string unreadable = unreadableText(field, missing);
      for (int r : rows) {
        view.readable[r] = false;
        view.texts[r] = unreadable;
        if (whole) {
          view.slotData[r].clear();
          view.loadedBytes[r].clear();
        }
      }
    }
  }

  // Minimum and maximum: the min row scaled, the max row the spread scaled
  // plus the min row as shown.
  // Without a readable minimum the maximum cannot be shown (nor written).
  for (const auto& m : schema.minMax) {
    // The maximum row takes the minimum row's unreadable text.
    if (!view.readable[m.minRow]) {
      if (view.readable[m.maxRow]) {
        view.readable[m.maxRow] = false;
        view.texts[m.maxRow] = view.texts[m.minRow];
      }
      continue;
    }
    auto lo = cellNumber(view.texts[m.minRow]);
    // A stored minimum of 2 with scale 10 shows as 20. A NaN minimum keeps its decoded text.
    if (lo && !std::isnan(*lo)) view.texts[m.minRow] = formatNumber(*lo * m.scale);
    if (!view.readable[m.maxRow]) continue;
    auto spread = cellNumber(view.texts[m.maxRow]);
    // The minimum is read back from its formatted text, so the maximum is built on the minimum as
    // shown: a stored spread of 5 shows as 5 * 10 + 20 = 70.
    auto shownLo = cellNumber(view.texts[m.minRow]);
    if (shownLo && spread) view.texts[m.maxRow] = formatNumber(*spread * m.scale + *shownLo);
  }
  // Taken after the min/max rewrite, so untouched() compares against the texts as shown.
  if (whole) view.loadedTexts = view.texts;
  return view;
}

// A row's own message comes first. After that the message depends on the check kind, and a codec
// check uses the codec's message.
std::string rowMessage(const Schema& schema, int row) {
  const Row& r = schema.rows[row];
  if (!r.message.empty()) return r.message;
  switch (r.check) {
    case CheckKind::Mask:
      return ru("Неправильная маска - такая уже есть. Маска берется из выделенного поля.");
    case CheckKind::MaxLen:
      return maxLenMessage(r.maxLen);
    case CheckKind::None:
      return formatMessage();
    case CheckKind::Codec:
      break;
  }
  return checkMessage(r.codec);
}

// A mask row is held to the short limit whatever its codec. Name, list, raw and sound codecs get
// 32767 bytes; the rest get 255.
std::size_t cellTextLimit(const Row& row) {
  constexpr std::size_t kShort = 255, kLong = 32767;
  if (row.check == CheckKind::Mask) return kShort;
  switch (row.codec) {
    case Codec::Name:
    case Codec::NameList:
    case Codec::Code4List:
    case Codec::Raw:
    case Codec::SoundList:
      return kLong;
    default:
      return kShort;
  }
}

// Only the first control byte is reported: a tab gives "U+0009 (TAB)". Bytes from 0x80 up are
// cp1251 letters and pass.
std::optional<std::string> controlCharacterProblem(std::string_view cp1251) {
  for (unsigned char c : cp1251) {
    if (c >= 0x20 && c != 0x7F) continue;
    const char* name = c == 0 ? " (NUL)" : c == '\r' ? " (CR)" : c == '\n' ? " (LF)" : c == '\t' ? " (TAB)" : "";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return ru("значение содержит управляющий символ ") + code + name +
           ru(", которого в ячейке таблицы быть не может; не принято");
  }
  return std::nullopt;
}

// Texts over 100 bytes are cut to 100 and marked with an ellipsis. cp1251 is one byte per
// character, so the cut never splits a character.
std::string quotedText(std::string_view text) {
  constexpr std::size_t kQuoted = 100;
  static const std::string open = ru("«"), close = ru("»"), more = ru("…");
  if (text.size() <= kQuoted) return open + std::string(text) + close;
  return open + std::string(text.substr(0, kQuoted)) + more + close;
}

// Unreadable rows are skipped. With editedOnly set, the rows whose text still equals the loaded
// text are out of play and only get the type-ID step. Only then are control characters and the
// cell limit checked, before each row's own check. Failures come in row order.
std::vector<RowFailure> checkRows(const Schema& schema, RecordView& view, const CheckContext& context) {
  std::vector<RowFailure> failures;
  // The rows looked at: every row, or those whose text differs from what
  // was loaded.
  std::vector<bool> inPlay(schema.rows.size(), true);
  if (context.editedOnly)
    for (std::size_t i = 0; i < inPlay.size(); ++i) inPlay[i] = !view.untouched(static_cast<int>(i));
  for (int i = 0; i < static_cast<int>(schema.rows.size()); ++i) {
    if (!view.readable[i]) continue;
    const Row& row = schema.rows[i];
    std::string& text = view.texts[i];
    // The ID a type name sets (for an untouched ID row: only when the type
    // row was edited).
    auto setIdFromType = [&] {
      for (const auto& rule : schema.typeIds) {
        // Applies when the ID row or its type row is in play. A type text that matches no name
        // leaves the ID text as it is. When several rules set the same ID row, the last match
        // wins.
        if (rule.idRow != i || (!inPlay[i] && !inPlay[rule.typeRow])) continue;
        for (const auto& [typeName, id] : rule.ids)
          if (view.texts[rule.typeRow] == typeName) text = decimal(id);
      }
    };
    if (!inPlay[i]) {
      setIdFromType();  // untouched: neither checked nor rewritten otherwise
      continue;
    }
    if (context.editedOnly) {
      std::optional<std::string> refusal = controlCharacterProblem(text);
      if (!refusal && text.size() > cellTextLimit(row)) refusal = maxLenMessage(cellTextLimit(row));
      if (refusal) {
        failures.push_back({i, std::move(*refusal), {}});
        continue;
      }
    }
    const bool untouched = view.untouched(i);
    bool passed = true;
    switch (row.check) {
      case CheckKind::None:
        break;
      case CheckKind::Mask:
        // Without a maskAllowed callback every mask passes.
        passed = !context.maskAllowed || context.maskAllowed(text);
        break;
      case CheckKind::MaxLen:
        passed = checkMaxLen(text, row.maxLen);
        break;
      case CheckKind::Codec: {
        if (showsDescription(row.codec)) break;
        RowCheck rc = checkRow(row.codec, text);
        // The normalised text replaces only an edited one, so an untouched value keeps its shown
        // form and its bytes.
        if (!untouched) text = rc.text;
        passed = rc.accepted;
        break;
      }
    }
    std::string message, expectedText;
    if (passed && schema.recordNumber && schema.recordNumber->row == i) {
      // The record index counts from 0: index 4 with offset 0 expects 5, and the expected number
      // is added to the message.
      std::int32_t expected = context.recordIndex + 1 + schema.recordNumber->offset;
      auto v = parseInt32(text);
      if (!v || *v != expected) {
        passed = false;
        message = schema.recordNumber->message + decimal(expected);
        expectedText = ru("число ") + decimal(expected);
      }
    }
    // A type name sets the ID only on a row that passed its own check.
    if (passed) setIdFromType();
    if (!passed) failures.push_back({i, message.empty() ? rowMessage(schema, i) : message, expectedText});
  }
  return failures;
}

// Each field whose rows are all readable is rebuilt from its rows; any other field is not set, so
// it keeps its bytes. Any failure returns before SetField, so the record and slotData are left as
// they were.
BuildResult encodeRecord(const Schema& schema, RecordView& view, TZapisBaziZm& record) {
  std::vector<std::pair<int, ByteString>> fields;
  std::vector<std::pair<int, ByteString>> newSlots;
  auto fail = [](int row, std::string error) {
    BuildResult b;
    b.ok = false;
    b.row = row;
    b.error = std::move(error);
    return b;
  };

  for (const auto& [field, rowsOfField] : RowsByField(schema)) {
    bool readable = std::all_of(rowsOfField.begin(), rowsOfField.end(), [&](int r) { return view.readable[r]; });
    if (!readable) continue;

    // Encode every row of the field; an untouched row keeps its bytes.
    std::vector<std::pair<int, ByteString>> values;  // row, bytes
    for (int r : rowsOfField) {
      const Row& row = schema.rows[r];
      const std::string& text = view.texts[r];
      // These rows add no value; their field is put together from the texts in the switch below.
      if (row.place.where == Where::NamePart || row.place.where == Where::DescPart) continue;
      if (const MinMaxRule* m = minMaxOf(schema, r)) {
        // The maximum is shown on top of the minimum: it keeps its bytes
        // only while both are untouched.
        if (view.untouched(r) && (r == m->minRow || view.untouched(m->minRow))) {
          values.emplace_back(r, view.loadedBytes[r]);
          continue;
        }
        // The spread needs the minimum, which is readable whenever the
        // maximum is (decodeRecord sees to it).
        auto lo = cellNumber(view.texts[m->minRow]);
        // The shown minimum is divided by the scale: 20 with scale 10 stores 2.
        if (!lo) return fail(m->minRow, encode(Codec::Float32, view.texts[m->minRow]).error);
        double v = *lo / m->scale;
        if (r == m->maxRow) {
          // A minimum typed anew as the value it had (another spelling of
          // it) leaves an untouched maximum's spread as it was.
          if (view.untouched(r) && static_cast<std::size_t>(m->minRow) < view.loadedBytes.size() &&
              view.loadedBytes[m->minRow].size() == 4) {
            EncodeResult min = float32Of(v);
            if (min.ok && min.bytes == view.loadedBytes[m->minRow]) {
              values.emplace_back(r, view.loadedBytes[r]);
              continue;
            }
          }
          auto hi = cellNumber(view.texts[m->maxRow]);
          if (!hi) return fail(r, encode(Codec::Float32, view.texts[m->maxRow]).error);
          // Shown max 70 and min 20 with scale 10 give a spread of 7 - 2 = 5.
          v = *hi / m->scale - *lo / m->scale;
        }
        EncodeResult e = float32Of(v);
        if (!e.ok) return fail(r, e.error);
        values.emplace_back(r, e.bytes);
        continue;
      }
      // Description codecs write their slot bytes back unchanged. Other slot rows keep the slot
      // while it is untouched and unchanged, are encoded anew with the row's item type only when
      // their text differs from the slot's decoded text, and the new slot reaches slotData only
      // after the whole record succeeds.
      if (row.slot) {
        if (showsDescription(row.codec)) {
          values.emplace_back(r, view.slotData[r]);
          continue;
        }
        ByteString slot = view.slotData[r];
        if (view.untouched(r) && slot == view.loadedBytes[r]) {
          values.emplace_back(r, slot);
          continue;
        }
        if (text != decode(row.codec, slot, row.labels)) {
          EncodeResult e = encode(row.codec, text, row.itemType);
          if (!e.ok) return fail(r, e.error);
          slot = e.bytes;
          newSlots.emplace_back(r, slot);
        }
        // A number keeps its codec's width: the first bytes of a longer
        // slot, a shorter one padded with zeros (the number it shows).
        std::size_t w = fixedWidth(row.codec);
        // An Int32 of width 4 takes the first 4 bytes of a 6-byte slot or pads a 2-byte slot to 4
        // with zeros. A width of 0 keeps the whole slot.
        ByteString value = w ? slot.substr(0, w) : slot;
        if (value.size() < w) value.append(w - value.size(), '\0');
        values.emplace_back(r, value);
        continue;
      }
      if (view.untouched(r)) {
        values.emplace_back(r, view.loadedBytes[r]);
        continue;
      }
      // Ordinary rows are encoded with item type 1.
      EncodeResult e = encode(row.codec, text, 1);
      if (!e.ok) return fail(r, e.error);
      values.emplace_back(r, e.bytes);
    }

    // Put the field together.
    const Row& first = schema.rows[rowsOfField.front()];
    ByteString payload;
    switch (first.place.where) {
      case Where::Field:
        // Only the first value is written; a field with no values is written empty.
        payload = values.empty() ? ByteString() : values.front().second;
        break;
      case Where::Item: {
        // Values go in item-number order, each wrapped by appendItem with its row's item type.
        // Items that no row reads are not carried into the new payload.
        std::sort(values.begin(), values.end(), [&](const auto& a, const auto& b) {
          return schema.rows[a.first].place.item < schema.rows[b.first].place.item;
        });
        for (const auto& [r, bytes] : values) appendItem(payload, schema.rows[r].itemType, bytes);
        break;
      }
      case Where::Bytes: {
        // Ranges are joined in `from` order. Bytes that no row's range covers, between ranges or
        // after them, are not kept.
        std::sort(values.begin(), values.end(), [&](const auto& a, const auto& b) {
          return schema.rows[a.first].place.from < schema.rows[b.first].place.from;
        });
        for (const auto& [r, bytes] : values) payload += bytes;
        break;
      }
      case Where::NamePart:
      case Where::DescPart: {
        if (std::all_of(rowsOfField.begin(), rowsOfField.end(), [&](int r) { return view.untouched(r); })) {
          // A name row's loaded bytes are the whole field, so an untouched field is written back
          // byte for byte.
          payload = view.loadedBytes[rowsOfField.front()];
          break;
        }
        std::string name, desc;
        std::size_t width = static_cast<std::size_t>(first.place.to);
        for (int r : rowsOfField) {
          if (schema.rows[r].place.where == Where::NamePart) name = view.texts[r];
          if (schema.rows[r].place.where == Where::DescPart) desc = view.texts[r];
        }
        // The name is padded with spaces to the width but never cut. Width 8, name "ABCD",
        // description "x" give "ABCD    x" and a NUL.
        if (name.size() < width) name.append(width - name.size(), ' ');
        payload = name + desc;
        payload += '\0';
        break;
      }
    }
    fields.emplace_back(field, std::move(payload));
  }

  // Fields are set only once every field has been built; Rebuild then runs once for the whole
  // record.
  for (auto& [field, payload] : fields) record.SetField(field, payload);
  record.Rebuild();
  for (auto& [r, slot] : newSlots) view.slotData[r] = std::move(slot);
  return {};
}

// Field 1 without its last byte, the NUL that setMask adds; a missing or empty field gives an
// empty mask.
std::string maskOf(TZapisBaziZm& record) {
  auto f = record.FieldOrNothing(1);
  if (!f || f->empty()) return std::string();
  return f->substr(0, f->size() - 1);
}

void setMask(TZapisBaziZm& record, const std::string& mask) {
  ByteString v = mask;
  v += '\0';
  record.SetField(1, v);
}

std::string chooserEntries(const Row& row) {
  std::string out;
  if (!row.labels) return out;
  // Each entry is the decimal value directly followed by the label text and a CR.
  for (const auto& e : *row.labels) out += decimal(e.value) + e.label + '\r';
  return out;
}

int chooserIndex(const Row& row, const std::string& text) {
  if (!row.labels) return 0;
  // Only the text before the first space is compared: "12 ..." looks for value 12. No labels or no
  // match gives 0.
  std::string code = text.substr(0, text.find(' '));
  for (std::size_t i = 0; i < row.labels->size(); ++i)
    if (decimal((*row.labels)[i].value) == code) return static_cast<int>(i);
  return 0;
}

// Returns true only when it rewrote the field; a missing field gives false. The number here
// already counts from 1, unlike checkRows: number 7 with offset 100 expects 107. A field shorter
// than 4 bytes is always rewritten.
bool applyRecordNumber(const Schema& schema, TZapisBaziZm& record, int recordNumber) {
  if (!schema.recordNumber) return false;
  int field = schema.rows[schema.recordNumber->row].place.field;
  auto f = record.FieldOrNothing(field);
  if (!f) return false;
  std::int32_t expected = recordNumber + schema.recordNumber->offset;
  if (f->size() >= 4 && decode(Codec::Int32, *f) == decimal(expected)) return false;
  record.SetField(field, encode(Codec::Int32, decimal(expected)).bytes);
  record.Rebuild();
  return true;
}

}  // namespace kessik
