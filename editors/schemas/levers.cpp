// levers.ldb: one section of levers (switches). Field 2 packs two places of
// two float32 values each; field 3 is a 4-byte number that can also be
// loaded from a file (its slot, behind the row button); field 8 holds a
// 24-character name part, padded with blanks, followed by the description,
// as one name.
#include "editors/engine/schema.h"

namespace kessik::schemas {
namespace {

constexpr RowDef kRows[] = {
    // name, key, place, codec, check, button, item type, labels, maxlen
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"Place1 (1)", "place1_1", bytesAt(2, 1, 4), Codec::Float32},
    {"Place1 (2)", "place1_2", bytesAt(2, 5, 8), Codec::Float32},
    {"Place2 (1)", "place2_1", bytesAt(2, 9, 12), Codec::Float32},
    {"Place2 (2)", "place2_2", bytesAt(2, 13, 16), Codec::Float32},
    {"Unknown1 (UnsLong - предп)", "unknown1", fieldAt(3), Codec::Int32, CheckKind::Codec, RowButton::Raw},
    {"Scale", "scale", fieldAt(4), Codec::Float32},
    {"Switch Time", "switch_time", fieldAt(5), Codec::Ticks15f},
    {"Material", "material", fieldAt(6), Codec::Name, CheckKind::None},
    {"Switch Sound", "switch_sound", fieldAt(7), Codec::Name, CheckKind::None},
    {"Lever Description (Name)", "lever_name", namePartOf(8, 24), Codec::Name, CheckKind::MaxLen, RowButton::None, 1, nullptr, 24},
    {"Lever Description (Desc)", "lever_description", descPartOf(8, 24), Codec::Name, CheckKind::None},
};

}  // namespace

extern const SchemaDef levers = {.rows = kRows};

}  // namespace kessik::schemas
