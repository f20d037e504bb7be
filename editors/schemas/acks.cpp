// acks.db: Answers (1), Cryes (2), Others (3). Row 1 is the mask; every other
// row k is the sound list of field k. A sound row keeps the field's bytes in
// its slot, shows how many sounds the list holds, and is changed only by the
// sound list editor behind its row button; whatever is typed into its cell is
// never read.
#include "editors/engine/schema.h"

namespace kessik::schemas {
namespace {

// Row k reads the whole of field k. Name on field 1 carries the mask check, and rows 2 to 36 each
// pair the SoundList codec with the SoundList row button and no check. Unknown1 on field 25 is
// kept as a sound list like its neighbours. Each row names its field with fieldAt, so inserting or
// removing a row does not shift the fields of the others. It only changes the order in which the
// rows appear.
constexpr RowDef kAnswers[] = {
    // name, key, place, codec, check, button
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"SelectVoice", "select_voice", fieldAt(2), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"MoveVoice", "move_voice", fieldAt(3), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"AttackVoice", "attack_voice", fieldAt(4), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"CastVoice", "cast_voice", fieldAt(5), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"LootVoice", "loot_voice", fieldAt(6), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"UseObjVoice", "use_obj_voice", fieldAt(7), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"StealVoice", "steal_voice", fieldAt(8), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"FollowVoice", "follow_voice", fieldAt(9), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"UsePotVoice", "use_pot_voice", fieldAt(10), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"ChPosVoice", "ch_pos_voice", fieldAt(11), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"NoWayVoice", "no_way_voice", fieldAt(12), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"CntChPosVoice", "cnt_ch_pos_voice", fieldAt(13), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"NoPathVoice", "no_path_voice", fieldAt(14), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"CantCastVoice", "cant_cast_voice", fieldAt(15), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"CantTeleVoice", "cant_tele_voice", fieldAt(16), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"SkiFailVoice", "ski_fail_voice", fieldAt(17), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"NoTargetVoice", "no_target_voice", fieldAt(18), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"ComplSpVoice", "compl_sp_voice", fieldAt(19), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"DecToAttVoice", "dec_to_att_voice", fieldAt(20), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"OutStamVoice", "out_stam_voice", fieldAt(21), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"ArmCripVoice", "arm_crip_voice", fieldAt(22), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"LegCripVoice", "leg_crip_voice", fieldAt(23), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"BoredVoice", "bored_voice", fieldAt(24), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"Unknown1", "unknown1", fieldAt(25), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"OverloadVoice", "overload_voice", fieldAt(26), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"InjuredVoice", "injured_voice", fieldAt(27), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"BigAttVoice", "big_att_voice", fieldAt(28), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"ArmorCriVoice", "armor_cri_voice", fieldAt(29), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"WeapCripVoice", "weap_crip_voice", fieldAt(30), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"AttInDefVoice", "att_in_def_voice", fieldAt(31), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"WaitFollVoice", "wait_foll_voice", fieldAt(32), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"ScenarioVoice", "scenario_voice", fieldAt(33), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"StealEmpVoice", "steal_emp_voice", fieldAt(34), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"ShopYesVoice", "shop_yes_voice", fieldAt(35), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"ShopNoVoice", "shop_no_voice", fieldAt(36), Codec::SoundList, CheckKind::None, RowButton::SoundList},
};

// The same shape as kAnswers, with six rows over fields 1 to 6: the mask row first, then five
// sound lists, each with its own row button and no check.
constexpr RowDef kCryes[] = {
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"AgressVoice", "agress_voice", fieldAt(2), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"SuspectVoice", "suspect_voice", fieldAt(3), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"KillVoice", "kill_voice", fieldAt(4), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"RestVoice", "rest_voice", fieldAt(5), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"InAgressVoice", "in_agress_voice", fieldAt(6), Codec::SoundList, CheckKind::None, RowButton::SoundList},
};

// There are three rows over fields 1 to 3. The key rest_voice also appears in kCryes, where it
// reads field 5 rather than field 3. A key therefore picks out a row only within its own section's
// table, and the same key in two sections can name different fields.
constexpr RowDef kOthers[] = {
    {"Name", "name", fieldAt(1), Codec::Name, CheckKind::Mask},
    {"TalkVoice", "talk_voice", fieldAt(2), Codec::SoundList, CheckKind::None, RowButton::SoundList},
    {"RestVoice", "rest_voice", fieldAt(3), Codec::SoundList, CheckKind::None, RowButton::SoundList},
};

}  // namespace

// Only the rows are set. Every other SchemaDef member is left at its default, so this section has
// no type ID rule, no min/max pair, no record number rule and no free mask. The extern is needed
// because a namespace-scope const object otherwise has internal linkage and could not be named
// from other files.
extern const SchemaDef acksAnswers = {.rows = kAnswers};
// The row array lives in the unnamed namespace with static storage duration, so the schema can
// refer to it for the whole run.
extern const SchemaDef acksCryes = {.rows = kCryes};
// The smallest of the three sections: the mask row plus two sound lists, with no extra rules.
extern const SchemaDef acksOthers = {.rows = kOthers};

}  // namespace kessik::schemas
