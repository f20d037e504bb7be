/*
 * Builds a Mod by comparing a base tree with a modified tree, and checks a list of mods against
 * one tree. makeMod compares each section found in both trees. Changed records keep only their
 * differing fields, with before and after values, and added and removed records are kept whole.
 * Each record is placed by its mask and its occurrence counted within its own tree. checkMods
 * reads each tree section once, on first use, into an index by mask, then gives each field or
 * record a verdict of present, applies or conflict, and notes fingerprint mismatches. It also
 * remembers across the list which mod set each field or added each record, so that a later mod
 * that disagrees is a conflict.
 */
#include "mods/engine/mod_work.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "editors/schemas/registry.h"
#include "editors/schemas/tree.h"
#include "util/cp1251.h"

namespace kessik {
namespace {

std::string inQuotes(const std::string& text) { return ru("«") + text + ru("»"); }

// The mask is row 0's text; a record with no texts has an empty mask.
std::string maskText(const SheetRecord& r) { return r.view.texts.empty() ? std::string() : r.view.texts[0]; }

// Reads only the leading decimal digits: "0042.x" gives 42, and a name without a leading digit
// gives 0.
std::uint64_t fileNumber(const std::string& file) {
  std::uint64_t n = 0;
  for (char c : file) {
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// Each record's place among the records of its mask (from 1), by address.
std::unordered_map<const SheetRecord*, int> occurrences(const std::vector<SheetRecord>& records) {
  std::unordered_map<const SheetRecord*, int> out;
  std::unordered_map<std::string, int> count;
  // Counts per mask in vector order: masks A, B, A get 1, 1, 2. The map is keyed by address, so it
  // holds only while that vector lives unmoved.
  for (const SheetRecord& r : records) out[&r] = ++count[maskText(r)];
  return out;
}

// Every schema row, in row order, with byte rows as hex.
ModWholeRecord wholeRecord(const Schema& schema, const SheetRecord& r, int occurrence) {
  ModWholeRecord out{{maskText(r), occurrence, fileNumber(r.file)}, {}};
  for (std::size_t i = 0; i < schema.rows.size(); ++i)
    out.fields.push_back({schema.rows[i].key, modValueOf(schema, static_cast<int>(i), r.view)});
  return out;
}

// The same label as the reader's, but with a space after the section instead of a colon.
std::string placeText(const std::string& section, const ModPlace& p) {
  std::string s = section + " " + inQuotes(p.mask);
  if (p.occurrence != 1) s += " #" + std::to_string(p.occurrence);
  return s;
}

// A section of the checked tree, read once, its records found by mask.
struct TreeSectionIndex {
  const Schema* schema = nullptr;
  // False when the tree has no section of that name. Absent sections are cached this way too.
  bool present = false;
  std::vector<SheetRecord> records;
  std::string fingerprint;
  // Points into records, so records must not change after this is filled.
  std::unordered_map<std::string, std::vector<const SheetRecord*>> byMask;

  // Occurrence counts from 1: with two records of a mask, occurrence 3 gives null.
  const SheetRecord* find(const ModPlace& p) const {
    auto it = byMask.find(p.mask);
    if (it == byMask.end() || static_cast<std::size_t>(p.occurrence) > it->second.size()) return nullptr;
    return it->second[p.occurrence - 1];
  }
};

}  // namespace

MadeMod makeMod(const std::string& baseRoot, const std::string& moddedRoot, const Mod& manifest,
                const std::vector<std::string>& schemaFolders) {
  MadeMod out;
  // Only the manifest fields are taken; any sections in it are dropped.
  out.mod = manifest;
  out.mod.sections.clear();
  std::map<std::string, TreeSection> modded;
  for (const TreeSection& s : sectionsOfRoot(moddedRoot)) modded.emplace(s.name, s);
  std::set<std::string> inBase;
  for (const TreeSection& base : sectionsOfRoot(baseRoot)) {
    inBase.insert(base.name);
    const Schema& schema = *base.schema;
    // An empty schemaFolders means every schema.
    if (!schemaFolders.empty() &&
        std::find(schemaFolders.begin(), schemaFolders.end(), schema.folder) == schemaFolders.end())
      continue;
    auto other = modded.find(base.name);
    if (other == modded.end()) {
      out.notes.push_back(base.name + ru(": раздела нет в изменённом дереве; мод его не касается"));
      continue;
    }
    const std::vector<SheetRecord> before = readSectionQuietly(schema, base.folder);
    const std::vector<SheetRecord> after = readSectionQuietly(schema, other->second.folder);
    const SectionComparison comparison = compareSection(schema, before, after);
    // Sections with no differences are left out of the mod.
    if (comparison.changes.empty()) continue;
    // Removed and changed records are placed by their order in the base tree, added ones by their
    // order in the modified tree.
    const auto placesBefore = occurrences(before), placesAfter = occurrences(after);
    ModSection section;
    section.name = base.name;
    // The fingerprint is of the base section, which checkMods later compares with the target tree.
    section.fingerprint = sectionFingerprint(before);
    for (const RecordChange& c : comparison.changes) {
      if (!c.after) {
        section.removed.push_back(wholeRecord(schema, *c.before, placesBefore.at(c.before)));
      } else if (!c.before) {
        section.added.push_back(wholeRecord(schema, *c.after, placesAfter.at(c.after)));
      } else {
        // c.before must point into before; at() throws for any other address.
        ModChangedRecord record{{maskText(*c.before), placesBefore.at(c.before), fileNumber(c.before->file)}, {}};
        for (int i : c.rows)
          record.fields.push_back({schema.rows[i].key, modValueOf(schema, i, c.before->view),
                                   modValueOf(schema, i, c.after->view)});
        // Each changed field counts one and each added or removed record counts one: two fields
        // plus one added record give 3.
        out.changes += static_cast<int>(record.fields.size());
        section.changed.push_back(std::move(record));
      }
    }
    out.changes += static_cast<int>(section.added.size() + section.removed.size());
    out.mod.sections.push_back(std::move(section));
  }
  // Sections only in the modified tree are noted under the same folder filter.
  for (const auto& [name, s] : modded)
    if (!inBase.count(name) && (schemaFolders.empty() || std::find(schemaFolders.begin(), schemaFolders.end(),
                                                                   s.schema->folder) != schemaFolders.end()))
      out.notes.push_back(name + ru(": раздела нет в исходном дереве; мод его не касается"));
  return out;
}

std::vector<ModCheckLine> checkMods(const std::string& root, const std::vector<Mod>& mods) {
  std::vector<ModCheckLine> lines;
  std::map<std::string, TreeSectionIndex> tree;
  std::map<std::string, TreeSection> present;
  for (const TreeSection& s : sectionsOfRoot(root)) present.emplace(s.name, s);
  // Each section is read and fingerprinted on first use and then served from the cache.
  auto sectionOfTree = [&](const std::string& name) -> const TreeSectionIndex& {
    auto it = tree.find(name);
    if (it != tree.end()) return it->second;
    TreeSectionIndex& index = tree[name];
    auto p = present.find(name);
    if (p == present.end()) return index;
    index.schema = p->second.schema;
    index.present = true;
    index.records = readSectionQuietly(*index.schema, p->second.folder);
    index.fingerprint = sectionFingerprint(index.records);
    // These pointers stay valid because the index lives in a std::map node and its records are not
    // touched again.
    for (const SheetRecord& r : index.records) index.byMask[maskText(r)].push_back(&r);
    return index;
  };

  // What an earlier mod of the list sets: (section, mask, place, key) -> value, mod.
  using FieldId = std::tuple<std::string, std::string, int, std::string>;
  // Only the first mod to set a field is kept; a later identical value does not replace it.
  std::map<FieldId, std::pair<std::string, std::string>> setBy;
  // The first mod to add each (section, mask, occurrence).
  std::map<std::tuple<std::string, std::string, int>, std::string> addedBy;

  for (const Mod& mod : mods) {
    auto say = [&](ModVerdict v, const std::string& text) { lines.push_back({v, mod.name + ": " + text}); };
    for (const ModSection& section : mod.sections) {
      const TreeSectionIndex& index = sectionOfTree(section.name);
      if (!index.present) {
        say(ModVerdict::Conflict, section.name + ru(": конфликт: раздела в дереве нет"));
        continue;
      }
      const Schema& schema = *index.schema;
      // A mismatch only adds a Note; the section is still checked. An empty fingerprint skips the
      // comparison.
      if (!section.fingerprint.empty() && section.fingerprint != index.fingerprint)
        say(ModVerdict::Note, section.name + ru(": мод сделан на другой версии раздела (отпечаток ") +
                                  section.fingerprint + ru(", в дереве ") + index.fingerprint + ")");

      for (const ModChangedRecord& change : section.changed) {
        const std::string at = placeText(section.name, change.place);
        const SheetRecord* record = index.find(change.place);
        if (!record) {
          say(ModVerdict::Conflict, at + ru(": конфликт: записи в дереве нет"));
          continue;
        }
        for (const ModFieldChange& f : change.fields) {
          const int row = rowByKey(schema, f.key);
          const std::string value = modValueOf(schema, row, record->view);
          const FieldId id{section.name, change.place.mask, change.place.occurrence, f.key};
          auto earlier = setBy.find(id);
          // A conflict arises only when an earlier mod sets a different value. The comparison is
          // with the tree, not with the result of applying the earlier mod.
          if (earlier != setBy.end() && earlier->second.first != f.to) {
            say(ModVerdict::Conflict, at + ": " + f.key + ru(": конфликт: мод ") + earlier->second.second +
                                          ru(" ставит ") + inQuotes(earlier->second.first) + ru(", этот ") +
                                          inQuotes(f.to));
            continue;
          }
          setBy.emplace(id, std::make_pair(f.to, mod.name));
          // "to" is checked before "from", so a field already at the new value counts as present
          // even when from equals to.
          if (value == f.to)
            say(ModVerdict::Present, at + ": " + f.key + ru(": уже есть"));
          else if (value == f.from)
            say(ModVerdict::Applies, at + ": " + f.key + ru(": применится"));
          else
            say(ModVerdict::Conflict, at + ": " + f.key + ru(": конфликт: в дереве ") + inQuotes(value) +
                                          ru(", мод ждёт ") + inQuotes(f.from));
        }
      }

      // The first value of the mod's record that the tree's differs from, null when none.
      auto firstDifference = [&](const ModWholeRecord& r, const SheetRecord& in) -> const ModValue* {
        // Compares every field of the mod's record with the tree record's value of that key, in
        // the mod's field order.
        for (const ModValue& v : r.fields)
          if (modValueOf(schema, rowByKey(schema, v.key), in.view) != v.text) return &v;
        return nullptr;
      };
      // A removal applies only when the tree still holds exactly the record the mod removes.
      for (const ModWholeRecord& r : section.removed) {
        const std::string at = placeText(section.name, r.place) + ru(": удаление");
        const SheetRecord* record = index.find(r.place);
        if (!record) {
          say(ModVerdict::Conflict, at + ru(": конфликт: записи в дереве нет"));
          continue;
        }
        if (const ModValue* v = firstDifference(r, *record))
          say(ModVerdict::Conflict, at + ru(": конфликт: запись в дереве другая (") + v->key + ": " +
                                        inQuotes(modValueOf(schema, rowByKey(schema, v->key), record->view)) +
                                        ru(", в моде ") + inQuotes(v->text) + ")");
        else
          say(ModVerdict::Applies, at + ru(": применится"));
      }
      for (const ModWholeRecord& r : section.added) {
        const std::string at = placeText(section.name, r.place) + ru(": добавление");
        const auto key = std::make_tuple(section.name, r.place.mask, r.place.occurrence);
        auto earlier = addedBy.find(key);
        // The same place added again, by an earlier mod or earlier in this one, is a conflict and
        // is not looked up in the tree.
        if (earlier != addedBy.end()) {
          say(ModVerdict::Conflict, at + ru(": конфликт: эту запись добавляет и мод ") + earlier->second);
          continue;
        }
        addedBy.emplace(key, mod.name);
        const SheetRecord* record = index.find(r.place);
        // An identical record is present. With no record there, or where masks may repeat, it
        // applies. A different record under a unique mask is a conflict.
        if (record && !firstDifference(r, *record))
          say(ModVerdict::Present, at + ru(": уже есть"));
        else if (!record || schema.masksMayRepeat())
          say(ModVerdict::Applies, at + ru(": применится"));
        else
          say(ModVerdict::Conflict, at + ru(": конфликт: запись с этой маской в дереве уже есть и она другая"));
      }
    }
  }
  return lines;
}

}  // namespace kessik
