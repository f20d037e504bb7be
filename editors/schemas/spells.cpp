// spells.sdb: Spell Prototypes (1), Spell Modifiers (2), and the three lists
// of one shape S_Spells (3), S_Armors (4), S_Weapons (5).
//
// Spell Prototypes: 32 rows over fields 1 to 28; the five modifier flags are
// one packed field of five bool bytes (field 21), the two modifier lists are
// code4list items. Spell Modifiers: 9 rows over fields 1 to 9, the code a
// 4-byte code4. Both carry a TypeID row with its labels and the value
// chooser. The S_ lists have repeatable masks.
#include "editors/engine/schema.h"

namespace kessik::schemas {
namespace {

const LabelTable kPrototypeTypes = {{0, "     ELEMENTAL"}, {1, "     SENSES"}, {2, "     ASTRAL"}};

const LabelTable kModifierTypes = {{0, "     RANGE"},    {1, "     TARGETS"}, {2, "     AREA"},
                                   {3, "     EFFECT"},   {4, "     DURATION"}, {5, "     MANA"},
                                   {6, "     FILTER"},   {7, "     ITEM"}};

constexpr RowDef kPrototypes[] = {
    // name, key, place, codec, check, button, item type, labels
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Code", "code", fieldAt(2), Codec::Name, CheckKind::None},
    {"SubType", "subtype", fieldAt(3), Codec::Name, CheckKind::None},
    {"Price", "price", fieldAt(4), Codec::Float32},
    {"TypeID", "type_id", fieldAt(5), Codec::Int32Label, CheckKind::Codec, RowButton::Chooser, 1, &kPrototypeTypes},
    {"Mana", "mana", fieldAt(6), Codec::Float32},
    {"Slots", "slots", fieldAt(7), Codec::Int32},
    {"Speed", "speed", fieldAt(8), Codec::Float32},
    {"Range", "range", fieldAt(9), Codec::Float32},
    {"Area", "area", fieldAt(10), Codec::Float32},
    {"Effect", "effect", fieldAt(11), Codec::Float32},
    {"Target", "target", fieldAt(12), Codec::Char1},
    {"Num Targets", "num_targets", fieldAt(13), Codec::Int32},
    {"Duration", "duration", fieldAt(14), Codec::Int32},
    {"Actions", "actions", fieldAt(15), Codec::Int32},
    {"Require Trace", "require_trace", fieldAt(16), Codec::Int32},
    {"Built-in Mods", "built_in_mods", fieldAt(17), Codec::Code4List},
    {"Special Mods", "special_mods", fieldAt(18), Codec::Code4List},
    {"Texture Type Index", "texture_type_index", fieldAt(19), Codec::Int32},
    {"Unknown1", "unknown1", fieldAt(20), Codec::Int32},
    {"Range Mod", "range_mod", bytesAt(21, 1, 1), Codec::Bool},
    {"Targets Mod", "targets_mod", bytesAt(21, 2, 2), Codec::Bool},
    {"Area Mod", "area_mod", bytesAt(21, 3, 3), Codec::Bool},
    {"Effect Mod", "effect_mod", bytesAt(21, 4, 4), Codec::Bool},
    {"Duration Mod", "duration_mod", bytesAt(21, 5, 5), Codec::Bool},
    {"Complex", "complex", fieldAt(22), Codec::Int32},
    {"ShopInfo", "shop_info", fieldAt(23), Codec::Bitset30},
    {"Unknown2", "unknown2", fieldAt(24), Codec::Float32},
    {"Unknown3", "unknown3", fieldAt(25), Codec::Float32},
    {"Unknown4", "unknown4", fieldAt(26), Codec::Float32},
    {"Unknown5", "unknown5", fieldAt(27), Codec::Float32},
    {"Unknown6", "unknown6", fieldAt(28), Codec::Float32},
};

constexpr RowDef kModifiers[] = {
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Code", "code", fieldAt(2), Codec::Code4},
    {"Price", "price", fieldAt(3), Codec::Float32},
    {"TypeID", "type_id", fieldAt(4), Codec::Int32Label, CheckKind::Codec, RowButton::Chooser, 1, &kModifierTypes},
    {"Mana", "mana", fieldAt(5), Codec::Float32},
    {"Value", "value", fieldAt(6), Codec::Float32},
    {"Complex", "complex", fieldAt(7), Codec::Int32},
    {"Shop", "shop", fieldAt(8), Codec::Name, CheckKind::None},
    {"ShopInfo", "shop_info", fieldAt(9), Codec::Bitset30},
};

// S_Spells, S_Armors, S_Weapons: a prototype, two name lists, a power text
// and the shops.
constexpr RowDef kShopList[] = {
    {"Prototype", "prototype", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Required", "required", fieldAt(2), Codec::NameList},
    {"Optional", "optional", fieldAt(3), Codec::NameList},
    {"Power", "power", fieldAt(4), Codec::Name, CheckKind::None},
    {"ShopInfo", "shop_info", fieldAt(5), Codec::Bitset30},
};

}  // namespace

extern const SchemaDef spellsPrototypes = {.rows = kPrototypes};
extern const SchemaDef spellsModifiers = {.rows = kModifiers};
extern const SchemaDef spellsSSpells = {.rows = kShopList, .masks = MaskRule::Repeatable};
extern const SchemaDef spellsSArmors = {.rows = kShopList, .masks = MaskRule::Repeatable};
extern const SchemaDef spellsSWeapons = {.rows = kShopList, .masks = MaskRule::Repeatable};

}  // namespace kessik::schemas
