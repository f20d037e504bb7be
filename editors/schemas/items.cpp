// items.idb: Materials (1), Weapons (2), Armors (3), Quick Items (4), Quest
// Items (5), Loot Items (6). Most rows are a whole field each; the
// absorption and damage proportions are packed runs of float32 values; raw
// rows keep their bytes in a slot edited through a file. Weapons, Armors and
// Quick Items share their general rows (fields 6 to 16). The section rules:
// Materials' own index in field 4, the IDs set from type names, and Weapons'
// damage stored as a tenth of the minimum and of the spread.
#include "editors/engine/schema.h"

namespace kessik::schemas {
namespace {

// Materials does not reuse kGeneral, because its general values start at field 5 instead of 8 and
// its field order differs. There are 20 rows over fields 1 to 14. Field 12 is cut into seven
// 4-byte ranges, 1–4 through 25–28, each read as one float32, so the field spans 28 bytes. Field 4
// is an Int32 row whose display name kMaterialIndex repeats exactly.
constexpr RowDef kMaterials[] = {
    // name, key, place, codec, check, button
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Material Type", "material_type", fieldAt(2), Codec::Name, CheckKind::None},
    {"Material Code Name", "material_code_name", fieldAt(3), Codec::Name, CheckKind::None},
    {"Unknown1 (точно UnsLong)", "unknown1", fieldAt(4), Codec::Int32},
    {"General Price", "general_price", fieldAt(5), Codec::Float32},
    {"General Weight", "general_weight", fieldAt(6), Codec::Float32},
    {"General Mana", "general_mana", fieldAt(7), Codec::Float32},
    {"General Slots", "general_slots", fieldAt(8), Codec::Int32},
    {"General Durability", "general_durability", fieldAt(9), Codec::Float32},
    {"Material Skill", "material_skill", fieldAt(10), Codec::Int32},
    {"Material Damage", "material_damage", fieldAt(11), Codec::Float32},
    {"Absorption Piercing", "absorption_piercing", bytesAt(12, 1, 4), Codec::Float32},
    {"Absorption Slashing", "absorption_slashing", bytesAt(12, 5, 8), Codec::Float32},
    {"Absorption Bludgeoning", "absorption_bludgeoning", bytesAt(12, 9, 12), Codec::Float32},
    {"Absorption Termal", "absorption_termal", bytesAt(12, 13, 16), Codec::Float32},
    {"Absorption Chemic", "absorption_chemic", bytesAt(12, 17, 20), Codec::Float32},
    {"Absorption Electric", "absorption_electric", bytesAt(12, 21, 24), Codec::Float32},
    {"Absorption General", "absorption_general", bytesAt(12, 25, 28), Codec::Float32},
    {"Unknown2 (редактир. кнопкой)", "unknown2", fieldAt(13), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"ShopInfo", "shop_info", fieldAt(14), Codec::Bitset30},
};

// Fields 6 to 16 of Weapons, Armors and Quick Items.
constexpr RowDef kGeneral[] = {
    {"Graphics Data Texture Type Index", "graphics_data_texture_type_index", fieldAt(6), Codec::Int32},
    {"Graphics Data Texture Type Index2", "graphics_data_texture_type_index2", fieldAt(7), Codec::Int32},
    {"General Price", "general_price", fieldAt(8), Codec::Float32},
    {"General Weight", "general_weight", fieldAt(9), Codec::Float32},
    {"General Size", "general_size", fieldAt(10), Codec::Float32},
    {"General Mana", "general_mana", fieldAt(11), Codec::Float32},
    {"General Slots", "general_slots", fieldAt(12), Codec::Int32},
    {"General Durability", "general_durability", fieldAt(13), Codec::Float32},
    {"General Components", "general_components", fieldAt(14), Codec::Int32},
    {"ShopInfo", "shop_info", fieldAt(15), Codec::Bitset30},
    {"General Deconstructable", "general_deconstructable", fieldAt(16), Codec::Bool},
};

// Fields 1 to 5 of a weapon. The Weapon Type name on field 2 and the Int32 ID on field 3 are the
// pair that kWeaponId names by these same display strings. Field 5 is kept raw, with its own
// button.
constexpr RowDef kWeaponsHead[] = {
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Weapon Type", "weapon_type", fieldAt(2), Codec::Name, CheckKind::None},
    {"Weapon ID (генер-ся автоматически)", "weapon_id", fieldAt(3), Codec::Int32},
    {"Weapon Material Type", "weapon_material_type", fieldAt(4), Codec::Name, CheckKind::None},
    {"Unknown1", "unknown1", fieldAt(5), Codec::Raw, CheckKind::None, RowButton::Raw},
};

// Fields 17 to 26. Field 22 holds seven float32 values over bytes 1–28. Damage Min and Max on
// fields 20 and 21 are the rows that kWeaponDamage names. Unknown2, Unknown3 and Unknown4 stay
// raw, each with a button.
constexpr RowDef kWeaponsTail[] = {
    {"Weapon Actions", "weapon_actions", fieldAt(17), Codec::Int32},
    {"Unknown2", "unknown2", fieldAt(18), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Weapon Range", "weapon_range", fieldAt(19), Codec::Float32},
    {"Weapon Damage Min", "weapon_damage_min", fieldAt(20), Codec::Float32},
    {"Weapon Damage Max", "weapon_damage_max", fieldAt(21), Codec::Float32},
    {"Damage proportions Piercing", "damage_proportions_piercing", bytesAt(22, 1, 4), Codec::Float32},
    {"Damage proportions Slashing", "damage_proportions_slashing", bytesAt(22, 5, 8), Codec::Float32},
    {"Damage proportions Bludgeoning", "damage_proportions_bludgeoning", bytesAt(22, 9, 12), Codec::Float32},
    {"Damage proportions Termal", "damage_proportions_termal", bytesAt(22, 13, 16), Codec::Float32},
    {"Damage proportions Chemic", "damage_proportions_chemic", bytesAt(22, 17, 20), Codec::Float32},
    {"Damage proportions Electric", "damage_proportions_electric", bytesAt(22, 21, 24), Codec::Float32},
    {"Damage proportions General", "damage_proportions_general", bytesAt(22, 25, 28), Codec::Float32},
    {"Unknown3", "unknown3", fieldAt(23), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Unknown4", "unknown4", fieldAt(24), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Attack bonus", "attack_bonus", fieldAt(25), Codec::Float32},
    {"Defence bonus", "defence_bonus", fieldAt(26), Codec::Float32},
};

// Head, general and tail cover fields 1–5, 6–16 and 17–26 in that order: 5 + 11 + 16 = 32 rows,
// fixed at compile time.
constexpr auto kWeapons = joinRows(kWeaponsHead, kGeneral, kWeaponsTail);

// Fields 1 to 5 of an armor, laid out like kWeaponsHead. Armor Type and Armor ID are the pair that
// kArmorId refers to by these names.
constexpr RowDef kArmorsHead[] = {
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Armor Type", "armor_type", fieldAt(2), Codec::Name, CheckKind::None},
    {"Armor ID (генер-ся автоматически)", "armor_id", fieldAt(3), Codec::Int32},
    {"Armor Material Type", "armor_material_type", fieldAt(4), Codec::Name, CheckKind::None},
    {"Unknown1", "unknown1", fieldAt(5), Codec::Raw, CheckKind::None, RowButton::Raw},
};

// Fields 17 and 18 each pack nine float32 values over bytes 1–36. The ninth value sits at bytes
// 33–36 and is shown as Unknown2 or Unknown3, so here those keys are float slices rather than raw
// fields. Fields 19 to 22 are whole-field rows, and the last two stay raw.
constexpr RowDef kArmorsTail[] = {
    {"Main Absorption", "main_absorption", bytesAt(17, 1, 4), Codec::Float32},
    {"Main Piercing", "main_piercing", bytesAt(17, 5, 8), Codec::Float32},
    {"Main Slashing", "main_slashing", bytesAt(17, 9, 12), Codec::Float32},
    {"Main Bludgeoning", "main_bludgeoning", bytesAt(17, 13, 16), Codec::Float32},
    {"Main Termal", "main_termal", bytesAt(17, 17, 20), Codec::Float32},
    {"Main Chemic", "main_chemic", bytesAt(17, 21, 24), Codec::Float32},
    {"Main Electric", "main_electric", bytesAt(17, 25, 28), Codec::Float32},
    {"Main General", "main_general", bytesAt(17, 29, 32), Codec::Float32},
    {"Unknown2", "unknown2", bytesAt(17, 33, 36), Codec::Float32},
    {"Additional Absorption", "additional_absorption", bytesAt(18, 1, 4), Codec::Float32},
    {"Additional Piercing", "additional_piercing", bytesAt(18, 5, 8), Codec::Float32},
    {"Additional Slashing", "additional_slashing", bytesAt(18, 9, 12), Codec::Float32},
    {"Additional Bludgeoning", "additional_bludgeoning", bytesAt(18, 13, 16), Codec::Float32},
    {"Additional Termal", "additional_termal", bytesAt(18, 17, 20), Codec::Float32},
    {"Additional Chemic", "additional_chemic", bytesAt(18, 21, 24), Codec::Float32},
    {"Additional Electric", "additional_electric", bytesAt(18, 25, 28), Codec::Float32},
    {"Additional General", "additional_general", bytesAt(18, 29, 32), Codec::Float32},
    {"Unknown3", "unknown3", bytesAt(18, 33, 36), Codec::Float32},
    {"Graphics Data Apply Wounds", "graphics_data_apply_wounds", fieldAt(19), Codec::Bool},
    {"Graphics Data Wear Order", "graphics_data_wear_order", fieldAt(20), Codec::Int32},
    {"Unknown4", "unknown4", fieldAt(21), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Unknown5", "unknown5", fieldAt(22), Codec::Raw, CheckKind::None, RowButton::Raw},
};

// 5 + 11 + 22 = 38 rows, covering fields 1–22 in order.
constexpr auto kArmors = joinRows(kArmorsHead, kGeneral, kArmorsTail);

// Unlike weapons and armors, field 3 here is a raw field, not the ID. The Quick Items ID moves to
// field 17 in the tail.
constexpr RowDef kQuickItemsHead[] = {
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Quick Items Type", "quick_items_type", fieldAt(2), Codec::Name, CheckKind::None},
    {"Unknown1", "unknown1", fieldAt(3), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Quick Items Material Type", "quick_items_material_type", fieldAt(4), Codec::Name, CheckKind::None},
    {"Unknown2", "unknown2", fieldAt(5), Codec::Raw, CheckKind::None, RowButton::Raw},
};

// Fields 17 to 23. The ID on field 17 is the target of kQuickItemId, field 21 names a spell as
// plain text, and three fields stay raw.
constexpr RowDef kQuickItemsTail[] = {
    {"QItem ID (генер. автом.)", "qitem_id", fieldAt(17), Codec::Int32},
    {"Graphics Data Level", "graphics_data_level", fieldAt(18), Codec::Int32},
    {"Quick Items Damage", "quick_items_damage", fieldAt(19), Codec::Float32},
    {"Unknown3", "unknown3", fieldAt(20), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Quick Items Spell", "quick_items_spell", fieldAt(21), Codec::Name, CheckKind::None},
    {"Unknown4", "unknown4", fieldAt(22), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Unknown5", "unknown5", fieldAt(23), Codec::Raw, CheckKind::None, RowButton::Raw},
};

// 5 + 11 + 7 = 23 rows, covering fields 1–23 in order.
constexpr auto kQuickItems = joinRows(kQuickItemsHead, kGeneral, kQuickItemsTail);

// Fields 6 to 16 use the same codecs as kGeneral, field by field, but they are spelled out here so
// they can carry their own display names and keys, such as unknown5 for the price field. Field 18
// is a name list, and no ID rule applies to this section.
constexpr RowDef kQuestItems[] = {
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Unknown1 (предп. ItemType)", "unknown1", fieldAt(2), Codec::Name, CheckKind::None},
    {"Unknown2 (предп. Item Type ID)", "unknown2", fieldAt(3), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Unknown3 (предп. Material)", "unknown3", fieldAt(4), Codec::Name, CheckKind::None},
    {"Unknown4", "unknown4", fieldAt(5), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Graphics Data Texture Type Index", "graphics_data_texture_type_index", fieldAt(6), Codec::Int32},
    {"Graphics Data Texture Type Index2", "graphics_data_texture_type_index2", fieldAt(7), Codec::Int32},
    {"Unknown5 (предп. General Price)", "unknown5", fieldAt(8), Codec::Float32},
    {"Unknown6 (предп. General Weight)", "unknown6", fieldAt(9), Codec::Float32},
    {"Unknown7 (предп. General Size)", "unknown7", fieldAt(10), Codec::Float32},
    {"Unknown8 (предп. General Mana)", "unknown8", fieldAt(11), Codec::Float32},
    {"Unknown9 (предп. General Slots)", "unknown9", fieldAt(12), Codec::Int32},
    {"Unknown10 (предп. General Durability)", "unknown10", fieldAt(13), Codec::Float32},
    {"Unknown11 (предп. General Components)", "unknown11", fieldAt(14), Codec::Int32},
    {"Shop Info", "shop_info", fieldAt(15), Codec::Bitset30},
    {"Unknown12 (пр. General Deconstructable)", "unknown12", fieldAt(16), Codec::Bool},
    {"Quest Items ScriptID", "quest_items_script_id", fieldAt(17), Codec::Int32},
    {"Quest Items Zones   (LIST)", "quest_items_zones", fieldAt(18), Codec::NameList},
};

// Like kQuestItems, this table repeats kGeneral's codecs on fields 6 to 16 under its own names.
// Fields 17 to 19 are Int32, and Loot Type ID on field 17 is the target of kLootId.
constexpr RowDef kLootItems[] = {
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Loot Type", "loot_type", fieldAt(2), Codec::Name, CheckKind::None},
    {"Unknown1", "unknown1", fieldAt(3), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Unknown2 (предп. Material)", "unknown2", fieldAt(4), Codec::Name, CheckKind::None},
    {"Unknown3", "unknown3", fieldAt(5), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Graphics Data Texture Type Index", "graphics_data_texture_type_index", fieldAt(6), Codec::Int32},
    {"Graphics Data Texture Type Index2", "graphics_data_texture_type_index2", fieldAt(7), Codec::Int32},
    {"General Price", "general_price", fieldAt(8), Codec::Float32},
    {"General Weight", "general_weight", fieldAt(9), Codec::Float32},
    {"General Size", "general_size", fieldAt(10), Codec::Float32},
    {"Unknown4 (предп. Ganeral Mana)", "unknown4", fieldAt(11), Codec::Float32},
    {"Unknown5 (предп. General Slots)", "unknown5", fieldAt(12), Codec::Int32},
    {"Unknown6 (предп. General Durability)", "unknown6", fieldAt(13), Codec::Float32},
    {"Unknown7 (предп. General Components)", "unknown7", fieldAt(14), Codec::Int32},
    {"ShopInfo", "shop_info", fieldAt(15), Codec::Bitset30},
    {"Unknown8 (пр. GeneralDeconstructable)", "unknown8", fieldAt(16), Codec::Bool},
    {"Loot Type ID", "loot_type_id", fieldAt(17), Codec::Int32},
    {"Unknown9", "unknown9", fieldAt(18), Codec::Int32},
    {"Unknown10", "unknown10", fieldAt(19), Codec::Int32},
};

// The rule names the Materials row by its display text, with an offset of −1. Its message says
// field 4 must equal the record number minus one: record 1 expects 0, and record 5 expects 4.
// Compare kOwnNumber in quests, whose offset is 0.
constexpr RecordNumberDef kMaterialIndex = {"Unknown1 (точно UnsLong)", -1,
                                            "Значение этого поля должно быть равно номеру записи-1. В данном случае "};

// The weapon type names map to IDs 0 through 6 in the listed order, so "bow" yields 5.
constexpr TypeId kWeaponIds[] = {{"sword", 0}, {"axe", 1},    {"dagger", 2},  {"spear", 3},
                                 {"hammer", 4}, {"bow", 5},   {"crossbow", 6}};
// The type name is read from the Weapon Type row and its ID is written to the Weapon ID row. Both
// are named by the exact display strings used in kWeaponsHead.
constexpr TypeIdDef kWeaponId[] = {{"Weapon Type", "Weapon ID (генер-ся автоматически)", kWeaponIds}};
// The third value, 10, is the divisor the file header describes. A weapon shown with minimum 5 and
// maximum 12 would store 0.5 in field 20 and (12 − 5) / 10 = 0.7 in field 21.
constexpr MinMaxDef kWeaponDamage[] = {{"Weapon Damage Min", "Weapon Damage Max", 10}};

// The armor type names take IDs 0 through 6 in the listed order, so "boots" yields 5.
constexpr TypeId kArmorIds[] = {{"helm", 0},  {"plate", 1}, {"leggings", 2}, {"shirt", 3},
                                {"pants", 4}, {"boots", 5}, {"gloves", 6}};
// The same pairing as kWeaponId, from the Armor Type row to the Armor ID row.
constexpr TypeIdDef kArmorId[] = {{"Armor Type", "Armor ID (генер-ся автоматически)", kArmorIds}};

// These IDs are not consecutive. Each name carries its own number, so "wand" yields 5 and "scroll"
// yields 8, not their positions in the list.
constexpr TypeId kQuickItemIds[] = {{"dangersensor", 0}, {"wand", 5}, {"scroll", 8}};
// The type is read from field 2, and the ID is written to field 17, the first row of the tail.
constexpr TypeIdDef kQuickItemId[] = {{"Quick Items Type", "QItem ID (генер. автом.)", kQuickItemIds}};

// The three loot type names take IDs 0, 1 and 2, so "instruction" yields 2.
constexpr TypeId kLootIds[] = {{"treasure", 0}, {"material", 1}, {"instruction", 2}};
// The type is read from field 2 and its ID is written to field 17.
constexpr TypeIdDef kLootId[] = {{"Loot Type", "Loot Type ID", kLootIds}};

}  // namespace

// Only Materials carries a record number rule, passed as the address of kMaterialIndex. That
// object has static storage, so the pointer stays valid for the whole run.
extern const SchemaDef itemsMaterials = {.rows = kMaterials, .recordNumber = &kMaterialIndex};
// Weapons is the only section with both an ID rule and a min/max damage pair.
extern const SchemaDef itemsWeapons = {.rows = kWeapons, .typeIds = kWeaponId, .minMax = kWeaponDamage};
// Armors has the ID rule but no min/max pair.
extern const SchemaDef itemsArmors = {.rows = kArmors, .typeIds = kArmorId};
// Quick Items gets its ID rule from kQuickItemId, with its non-consecutive numbers.
extern const SchemaDef itemsQuickItems = {.rows = kQuickItems, .typeIds = kQuickItemId};
// Quest Items sets rows only, so none of the section rules apply.
extern const SchemaDef itemsQuestItems = {.rows = kQuestItems};
// Loot Items has only the loot type ID rule.
extern const SchemaDef itemsLootItems = {.rows = kLootItems, .typeIds = kLootId};

}  // namespace kessik::schemas
