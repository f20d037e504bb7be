// quests.qdb (single-player only): Quests (1) and Briefings (2). Raw fields
// are kept in slots and changed only through the raw value dialog; name lists
// are written as items of type 1. A quest holds its own record number; any
// number of quests may be called "dummy", every other mask is unique.
#include "editors/engine/schema.h"

namespace kessik::schemas {
namespace {

constexpr RowDef kQuests[] = {
    // name, key, place, codec, check, button
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Experience", "experience", fieldAt(2), Codec::Float32},
    {"Unknown1", "unknown1", fieldAt(3), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Zone Numer", "zone_number", fieldAt(4), Codec::Int32},
    {"Comment", "comment", fieldAt(5), Codec::Name, CheckKind::None},
    {"Money", "money", fieldAt(6), Codec::Float32},
    {"RecordNum", "record_num", fieldAt(7), Codec::Int32},
    {"Unknown2", "unknown2", fieldAt(8), Codec::Raw, CheckKind::None, RowButton::Raw},
};

constexpr RowDef kBriefings[] = {
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Unknown1", "unknown1", fieldAt(2), Codec::Raw, CheckKind::None, RowButton::Raw},
    {"Money", "money", fieldAt(3), Codec::Float32},
    {"Give Items    (LIST)", "give_items", fieldAt(4), Codec::NameList},
    {"Comment", "comment", fieldAt(5), Codec::Name, CheckKind::None},
    {"Take Items   (LIST)", "take_items", fieldAt(6), Codec::NameList},
    {"GiveQuests   (LIST)", "give_quests", fieldAt(7), Codec::NameList},
    {"GiveQuests2   (LIST)", "give_quests2", fieldAt(8), Codec::NameList},
    {"OpenZones   (LIST)", "open_zones", fieldAt(9), Codec::NameList},
    {"Unknown6   (LIST)", "unknown6", fieldAt(10), Codec::NameList},
    {"BonusNumer", "bonus_number", fieldAt(11), Codec::Int32},
};

constexpr RecordNumberDef kOwnNumber = {"RecordNum", 0, "Значение этого поля должно быть равно номеру записи. В данном случае "};

}  // namespace

extern const SchemaDef questsQuests = {.rows = kQuests, .freeMask = "dummy", .recordNumber = &kOwnNumber};
extern const SchemaDef questsBriefings = {.rows = kBriefings};

}  // namespace kessik::schemas
