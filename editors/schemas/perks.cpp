// perks.pdb: Skills (1) and Perks (2). Every field is a single value except
// the skills' base attributes, a name list written as items of type 1. A
// perk's skill number follows its skill's name.
#include "editors/engine/schema.h"

namespace kessik::schemas {
namespace {

constexpr RowDef kSkills[] = {
    // name, key, place, codec, check, button
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Code", "code", fieldAt(2), Codec::Name, CheckKind::None},
    {"Texture Type Index", "texture_type_index", fieldAt(3), Codec::Int32},
    {"Base Attributes   (LIST)", "base_attributes", fieldAt(4), Codec::NameList},
};

constexpr RowDef kPerks[] = {
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Code", "code", fieldAt(2), Codec::Name, CheckKind::None},
    {"Texture Type Index", "texture_type_index", fieldAt(3), Codec::Int32},
    {"Perk", "perk", fieldAt(4), Codec::Name, CheckKind::None},
    {"Skill", "skill", fieldAt(5), Codec::Name, CheckKind::None},
    {"Skill ID (генер. автоматич.)", "skill_id", fieldAt(6), Codec::Int32},
    {"Unknown1", "unknown1", fieldAt(7), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"SL", "sl", fieldAt(8), Codec::Int32},
    {"Str", "str", fieldAt(9), Codec::Float32},
    {"Dex", "dex", fieldAt(10), Codec::Float32},
    {"Int", "int", fieldAt(11), Codec::Float32},
    {"Cost", "cost", fieldAt(12), Codec::Int32},
    {"Modifier", "modifier", fieldAt(13), Codec::Int32},
    {"Mult", "mult", fieldAt(14), Codec::Int32},
    {"Add", "add", fieldAt(15), Codec::Int32},
    {"Active", "active", fieldAt(16), Codec::Bool},
    {"Perk Exclusive", "perk_exclusive", fieldAt(17), Codec::Int32},
};

constexpr TypeId kSkillIds[] = {
    {"melee", 0}, {"archery", 1}, {"elemental", 3}, {"sense", 4}, {"astral", 5}, {"none", 2147483647},
};
constexpr TypeIdDef kSkillNumber[] = {{"Skill", "Skill ID (генер. автоматич.)", kSkillIds}};

}  // namespace

extern const SchemaDef perksSkills = {.rows = kSkills};
extern const SchemaDef perksPerks = {.rows = kPerks, .typeIds = kSkillNumber};

}  // namespace kessik::schemas
