/*
 * Converts a Mod to and from UTF-8 JSON text and files. Writing builds an insertion-ordered JSON
 * document: the manifest first, then each section with its changed, added and removed lists, with
 * cp1251 texts turned into UTF-8. Reading parses without exceptions, then a Reader walks the
 * document and checks each manifest field, each section name against the schema registry, each
 * field key against the schema's rows and each value against its row's rules. The first problem
 * throws a Refusal, which readModText turns into ModRead::problem. The byte-row, fingerprint and
 * name helpers here are also used by the mod-making and checking code.
 */
#include "mods/engine/mod_file.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "core/codecs.h"
#include "core/file_buf.h"
#include "editors/schemas/registry.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/host.h"
#include "util/cp1251.h"
#include "util/paths.h"

namespace kessik {
namespace {

using Json = nlohmann::ordered_json;

std::string u8(const std::string& cp1251) { return cp1251ToUtf8(cp1251); }
std::string inQuotes(const std::string& text) { return ru("«") + text + ru("»"); }

// The occurrence is left out when it is 1, which is the reader's default, so the round trip keeps
// it. The file hint is always written, as 0 when it is unknown.
Json placeJson(const ModPlace& p) {
  Json j;
  j["mask"] = u8(p.mask);
  if (p.occurrence != 1) j["occurrence"] = p.occurrence;
  j["file"] = p.fileHint;
  return j;
}

// Fields come out in the order of record.fields, because ordered_json keeps insertion order.
Json wholeJson(const ModWholeRecord& r) {
  Json j = placeJson(r.place);
  Json fields = Json::object();
  for (const ModValue& v : r.fields) fields[v.key] = u8(v.text);
  j["fields"] = std::move(fields);
  return j;
}

// A problem found while reading; the text is cp1251 and names its place.
struct Refusal {
  std::string text;
};

// Every Reader failure leaves through this throw. Only readModText catches it.
[[noreturn]] void refuse(const std::string& text) { throw Refusal{text}; }

// The schema folder of a section name: "items/2" -> "items\2\".
std::string folderOfSectionName(const std::string& name) {
  std::string folder = name;
  for (char& c : folder)
    if (c == '/') c = '\\';
  return folder + "\\";
}

// Turns a parsed document into a Mod, checking as it goes, so read either returns a fully checked
// mod or throws.
class Reader {
 public:
  Mod read(const Json& doc) {
    if (!doc.is_object()) refuse(ru("мод — не объект JSON"));
    const Json& manifest = member(doc, "manifest", ru("мод"));
    if (!manifest.is_object()) refuse(ru("manifest — не объект"));
    const Json& format = member(manifest, "format", "manifest");
    if (!format.is_number_integer()) refuse(ru("manifest: format — не целое число"));
    // A newer format is refused with both numbers in the message. A format below 1 is refused just
    // after.
    if (format.get<std::int64_t>() > kModFormat)
      refuse(ru("мод записан более новой версией программы (формат ") + std::to_string(format.get<std::int64_t>()) +
             ru(", эта читает формат ") + std::to_string(kModFormat) + ")");
    if (format.get<std::int64_t>() < 1) refuse(ru("manifest: format — неизвестный формат"));
    Mod mod;
    mod.format = static_cast<int>(format.get<std::int64_t>());
    mod.name = text(manifest, "name", "manifest");
    if (!isModName(mod.name)) refuse(ru("manifest: name ") + inQuotes(mod.name) + ru(" — пустое или с разделителем пути"));
    mod.version = text(manifest, "version", "manifest", false);
    mod.author = text(manifest, "author", "manifest", false);
    mod.description = text(manifest, "description", "manifest", false);
    mod.game = text(manifest, "game", "manifest");
    if (mod.game != "SINGL" && mod.game != "LMP")
      refuse(ru("manifest: game ") + inQuotes(mod.game) + ru(" — ожидается SINGL или LMP"));
    mod.made = text(manifest, "made", "manifest", false);
    // When a section has no entry here, its fingerprint stays empty, and checkMods then skips the
    // fingerprint comparison.
    std::map<std::string, std::string> fingerprints;
    if (manifest.contains("fingerprints")) {
      const Json& f = manifest["fingerprints"];
      if (!f.is_object()) refuse(ru("manifest: fingerprints — не объект"));
      for (const auto& [name, value] : f.items())
        fingerprints[name] = text(f, name, "manifest: fingerprints");
    }

    const Json& sections = member(doc, "sections", ru("мод"));
    if (!sections.is_object()) refuse(ru("sections — не объект"));
    for (const auto& [name, body] : sections.items()) {
      ModSection section;
      section.name = name;
      // A name that already holds a backslash is refused as unknown. Only '/'-separated names are
      // mapped to a schema folder, so "items\2" fails while "items/2" is looked up.
      const Schema* schema = name.find('\\') == std::string::npos ? findSchema(folderOfSectionName(name)) : nullptr;
      if (!schema) refuse(ru("раздел ") + name + ru(" неизвестен"));
      if (!body.is_object()) refuse(name + ru(": не объект"));
      section.fingerprint = fingerprints.count(name) ? fingerprints[name] : std::string();
      // Each list keeps its own seen-set, so one place may appear once in changed, once in added
      // and once in removed.
      std::set<std::pair<std::string, int>> seen;
      if (body.contains("changed"))
        for (const Json& r : list(body, "changed", name)) {
          ModChangedRecord record{place(*schema, name, r), {}};
          note(seen, *schema, name, record.place, "changed");
          const Json& fields = member(r, "fields", where(name, record.place));
          if (!fields.is_object()) refuse(where(name, record.place) + ru(": fields — не объект"));
          for (const auto& [key, change] : fields.items()) {
            const std::string at = where(name, record.place) + ": " + key;
            const int row = rowOf(*schema, key, at);
            if (!change.is_object()) refuse(at + ru(": ожидается объект с from и to"));
            ModFieldChange c{key, text(change, "from", at), text(change, "to", at)};
            // Both sides of a change must pass the row's rules, not just the new value.
            value(*schema, row, c.from, at + ": from");
            value(*schema, row, c.to, at + ": to");
            record.fields.push_back(std::move(c));
          }
          // A changed record must carry at least one field.
          if (record.fields.empty()) refuse(where(name, record.place) + ru(": нет изменённых полей"));
          section.changed.push_back(std::move(record));
        }
      std::set<std::pair<std::string, int>> seenAdded;
      if (body.contains("added"))
        for (const Json& r : list(body, "added", name)) {
          // The record is pushed first, so note checks the place that is actually stored.
          section.added.push_back(whole(*schema, name, r));
          note(seenAdded, *schema, name, section.added.back().place, "added");
        }
      std::set<std::pair<std::string, int>> seenRemoved;
      if (body.contains("removed"))
        for (const Json& r : list(body, "removed", name)) {
          section.removed.push_back(whole(*schema, name, r));
          note(seenRemoved, *schema, name, section.removed.back().place, "removed");
        }
      mod.sections.push_back(std::move(section));
    }
    return mod;
  }

 private:
  // Returns a reference into the document. A missing key is refused with the place label and the
  // key.
  static const Json& member(const Json& j, const char* key, const std::string& at) {
    auto it = j.find(key);
    if (it == j.end()) refuse(at + ru(": нет ") + key);
    return *it;
  }

  // Converts the UTF-8 string to cp1251 and refuses any character cp1251 lacks. A missing optional
  // key yields an empty string.
  static std::string text(const Json& j, const std::string& key, const std::string& at, bool required = true) {
    auto it = j.find(key);
    if (it == j.end()) {
      if (required) refuse(at + ru(": нет ") + key);
      return {};
    }
    if (!it->is_string()) refuse(at + ": " + key + ru(" — не строка"));
    auto cp = utf8ToCp1251(it->get_ref<const std::string&>());
    if (!cp) refuse(at + ": " + key + ru(" — знак, которого нет в кодировке cp1251"));
    return *cp;
  }

  static const Json& list(const Json& body, const char* key, const std::string& section) {
    // Called only after body.contains(key), so the key always exists here.
    const Json& l = body[key];
    if (!l.is_array()) refuse(section + ": " + key + ru(" — не список"));
    return l;
  }

  // A place label for messages: for mask "Sword" at occurrence 3 in "items/2" it gives items/2:
  // «Sword» #3.
  static std::string where(const std::string& section, const ModPlace& p) {
    std::string s = section + ": " + inQuotes(p.mask);
    if (p.occurrence != 1) s += " #" + std::to_string(p.occurrence);
    return s;
  }

  static int rowOf(const Schema& schema, const std::string& key, const std::string& at) {
    const int row = rowByKey(schema, key);
    if (row < 0) refuse(at + ru(": такого поля в разделе нет"));
    return row;
  }

  // The mask is checked with row 0's rules, so row 0 is treated as the mask row.
  ModPlace place(const Schema& schema, const std::string& section, const Json& r) {
    if (!r.is_object()) refuse(section + ru(": запись — не объект"));
    ModPlace p;
    p.mask = text(r, "mask", section);
    value(schema, 0, p.mask, section + ": " + inQuotes(p.mask));
    if (r.contains("occurrence")) {
      const Json& o = r["occurrence"];
      // The bound of 1 to 1000000000 keeps the cast to int exact.
      if (!o.is_number_integer() || o.get<std::int64_t>() < 1 || o.get<std::int64_t>() > 1000000000)
        refuse(section + ": " + inQuotes(p.mask) + ru(": occurrence — не число от 1"));
      p.occurrence = static_cast<int>(o.get<std::int64_t>());
    }
    if (r.contains("file")) {
      const Json& f = r["file"];
      // Only a non-negative JSON integer up to 9999999 is accepted. A negative number is not
      // unsigned in nlohmann and is refused.
      if (!f.is_number_unsigned() || f.get<std::uint64_t>() > 9999999)
        refuse(where(section, p) + ru(": file — не номер файла записи"));
      p.fileHint = f.get<std::uint64_t>();
    }
    return p;
  }

  // A mask twice in one list, or a second record of a mask where masks are unique.
  static void note(std::set<std::pair<std::string, int>>& seen, const Schema& schema, const std::string& section,
                   const ModPlace& p, const char* list) {
    // A mask is unique when the schema never repeats masks, or when masks are Unique and this mask
    // is not the schema's freeMask. A unique mask must be named with occurrence 1.
    const bool unique = !schema.masksMayRepeat() || (schema.masks == MaskRule::Unique && p.mask != schema.freeMask);
    if (unique && p.occurrence != 1)
      refuse(where(section, p) + ru(": маска в этом разделе неповторима, а запись названа повторной"));
    // The same (mask, occurrence) twice in one list is refused.
    if (!seen.insert({p.mask, p.occurrence}).second)
      refuse(where(section, p) + ru(": запись названа в ") + list + ru(" дважды"));
  }

  // An added or removed record must give every schema row. Its fields are kept in the file's key
  // order, not in row order.
  ModWholeRecord whole(const Schema& schema, const std::string& section, const Json& r) {
    ModWholeRecord record{place(schema, section, r), {}};
    const std::string at = where(section, record.place);
    const Json& fields = member(r, "fields", at);
    if (!fields.is_object()) refuse(at + ru(": fields — не объект"));
    std::vector<bool> given(schema.rows.size(), false);
    for (const auto& [key, v] : fields.items()) {
      const int row = rowOf(schema, key, at + ": " + key);
      ModValue value_{key, text(fields, key, at)};
      value(schema, row, value_.text, at + ": " + key);
      given[row] = true;
      record.fields.push_back(std::move(value_));
    }
    for (std::size_t i = 0; i < schema.rows.size(); ++i)
      if (!given[i]) refuse(at + ": " + schema.rows[i].key + ru(": нет значения (запись даётся целиком)"));
    // When the first field given is row 0's key, its value must equal the place's mask.
    if (record.fields[0].key == schema.rows[0].key && record.fields[0].text != record.place.mask)
      refuse(at + ": " + schema.rows[0].key + ru(": не совпадает с маской записи"));
    return record;
  }

  // A value the row's codec and rules take; hex bytes for raw and sound-list rows.
  static void value(const Schema& schema, int r, const std::string& text, const std::string& at) {
    const Row& row = schema.rows[r];
    if (valueIsBytes(row)) {
      bool hex = text.size() % 2 == 0;
      for (char c : text) hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
      if (!hex) refuse(at + ru(": ") + inQuotes(text) + ru(" — не байты в шестнадцатеричной записи"));
      return;
    }
    bool ok = true;
    switch (row.check) {
      case CheckKind::None: break;
      case CheckKind::MaxLen: ok = checkMaxLen(text, row.maxLen); break;
      default: ok = check(row.codec, text); break;
    }
    if (!ok) refuse(at + ": " + inQuotes(text) + ru(" — ") + rowMessage(schema, r));
  }
};

}  // namespace

bool valueIsBytes(const Row& row) { return row.button == RowButton::Raw || row.button == RowButton::SoundList; }

// Bytes become two lowercase hex digits each, high nibble first; the bytes {0xA7, 0x05} give
// "a705".
std::string modValueOf(const Schema& schema, int row, const RecordView& view) {
  if (!valueIsBytes(schema.rows[row])) return view.texts[row];
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : view.slotData[row]) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// FNV-1a 64 over each record's file name, then its byte count as 8 little-endian bytes, then its
// bytes. The count keeps one record's bytes from being read as the next record's name. A size of
// 300 adds 2c 01 00 00 00 00 00 00. Record order changes the result.
std::string sectionFingerprint(const std::vector<SheetRecord>& records) {
  std::uint64_t h = 14695981039346656037ull;
  auto add = [&](std::string_view bytes) {
    for (unsigned char c : bytes) {
      h ^= c;
      h *= 1099511628211ull;
    }
  };
  for (const SheetRecord& r : records) {
    add(r.file);
    const std::uint64_t size = r.bytes.size();
    char sizeBytes[8];
    for (int i = 0; i < 8; ++i) sizeBytes[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    add(std::string_view(sizeBytes, 8));
    add(r.bytes);
  }
  static const char* digits = "0123456789abcdef";
  std::string out(16, '0');
  // Fills from the right, so the most significant nibble comes first and leading zeros are kept;
  // the result is always 16 characters.
  for (int i = 15; i >= 0; --i, h >>= 4) out[i] = digits[h & 15];
  return out;
}

bool isModName(std::string_view name) {
  // "." and ".." are refused as well as separators, since they too name folders.
  return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos && name != "." && name != "..";
}

// Every section gets a fingerprint entry and all three lists, even when they are empty. dump(2)
// indents, one key per line, and a final newline ends the text.
std::string modText(const Mod& mod) {
  Json doc;
  Json& m = doc["manifest"];
  m["format"] = mod.format;
  m["name"] = u8(mod.name);
  m["version"] = u8(mod.version);
  m["author"] = u8(mod.author);
  m["description"] = u8(mod.description);
  m["game"] = mod.game;
  m["made"] = u8(mod.made);
  Json fingerprints = Json::object();
  for (const ModSection& s : mod.sections) fingerprints[s.name] = u8(s.fingerprint);
  m["fingerprints"] = std::move(fingerprints);
  Json sections = Json::object();
  for (const ModSection& s : mod.sections) {
    Json body = Json::object();
    Json changed = Json::array(), added = Json::array(), removed = Json::array();
    for (const ModChangedRecord& r : s.changed) {
      Json j = placeJson(r.place);
      Json fields = Json::object();
      for (const ModFieldChange& f : r.fields) fields[f.key] = Json{{"from", u8(f.from)}, {"to", u8(f.to)}};
      j["fields"] = std::move(fields);
      changed.push_back(std::move(j));
    }
    for (const ModWholeRecord& r : s.added) added.push_back(wholeJson(r));
    for (const ModWholeRecord& r : s.removed) removed.push_back(wholeJson(r));
    body["changed"] = std::move(changed);
    body["added"] = std::move(added);
    body["removed"] = std::move(removed);
    sections[s.name] = std::move(body);
  }
  doc["sections"] = std::move(sections);
  return doc.dump(2) + "\n";
}

ModRead readModText(std::string_view json) {
  ModRead out;
  // With no callback and exceptions off, bad JSON yields a discarded value instead of throwing.
  Json doc = Json::parse(json.begin(), json.end(), nullptr, false);
  if (doc.is_discarded()) {
    out.problem = ru("не JSON (или JSON с ошибкой)");
    return out;
  }
  try {
    out.mod = Reader().read(doc);
  } catch (const Refusal& r) {
    out.problem = r.text;
  } catch (const nlohmann::json::exception&) {
    out.problem = ru("мод устроен не так, как ожидается");
  }
  return out;
}

ModRead readModFile(const std::string& path) {
  ModRead out;
  // The size is checked before loading, so an oversized file is never read into memory.
  if (fileSize64(path) > kModFileLimit) {
    out.problem = path + ru(": файл больше 64 МБ — это не мод");
    return out;
  }
  TFileInString buffer;
  if (!buffer.LoadFromFile(path)) {
    out.problem = path + ru(": не прочитан");
    return out;
  }
  out = readModText(buffer.data());
  // A problem from the text gets the path in front of it, so messages from readModText name the
  // file.
  if (!out.problem.empty()) out.problem = path + ": " + out.problem;
  return out;
}

// The text is built before any file is touched. The path is converted to host form, then the file
// is written and committed. An empty return means success; otherwise the message includes the path
// and reasonText of file.error().
std::string writeModFile(const std::string& path, const Mod& mod) {
  const std::string text = modText(mod);
  auto host = platform::toHost(path);
  if (!host) return path + ru(": имя файла не годится для этой системы");
  platform::ReplacingFile file(*host);
  if (!file.isOpen() || !file.write(text) || !file.commit())
    return ru("Не удалось записать файл «") + path + ru("»: ") + reasonText(file.error()) + ".";
  return {};
}

}  // namespace kessik
