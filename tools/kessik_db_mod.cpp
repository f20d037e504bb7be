// kessik-db mod: mods made of two source trees, shown, and checked against a
// tree.
//   kessik-db mod make BASE_ROOT MODDED_ROOT -o FILE.kmod --name NAME [--version V] [--author A]
//                      [--description D] [--game SINGL|LMP] [--schema DB/N ...]
//   kessik-db mod show FILE.kmod
//   kessik-db mod check SOURCE_ROOT FILE.kmod ...
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "editors/schemas/registry.h"
#include "editors/schemas/tree.h"
#include "kessik_db.h"
#include "mods/engine/mod_work.h"
#include "util/cp1251.h"
#include "util/paths.h"

namespace kessik::tool {
namespace {

constexpr const char* kUsage =
    "Usage: kessik-db mod make BASE_ROOT MODDED_ROOT -o FILE.kmod --name NAME [--version V] [--author A]\n"
    "                         [--description D] [--game SINGL|LMP] [--schema DB/N ...]\n"
    "       kessik-db mod show FILE.kmod\n"
    "       kessik-db mod check SOURCE_ROOT FILE.kmod ...\n";

// Always returns ExitUsage, so callers can return its result directly. An empty problem, as when
// mod is given no subcommand, prints only the usage text.
int usage(const std::string& problem) {
  clearProgressLine();
  if (!problem.empty()) std::fprintf(stderr, "kessik-db mod: %s\n", problem.c_str());
  std::fputs(kUsage, stderr);
  return ExitUsage;
}

// UTC time as year-month-dayThh:mm:ssZ, 20 characters, which fit the 32-byte buffer. gmtime_s and
// gmtime_r take their arguments in opposite orders.
std::string nowUtc() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
#ifdef _WIN32
  gmtime_s(&tm, &t);
#else
  gmtime_r(&t, &tm);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// A command-line text (UTF-8) as cp1251; a message and nothing when it cannot be.
std::optional<std::string> cp1251Argument(const char* option, const std::string& utf8) {
  auto text = utf8ToCp1251(utf8);
  // The message names the option whose value could not be converted.
  if (!text) std::fprintf(stderr, "kessik-db mod: %s: a character cp1251 cannot hold\n", option);
  return text;
}

// The mod files of the arguments, read and checked; nothing after the first
// that is refused (its problem said).
std::optional<std::vector<Mod>> readMods(const std::vector<std::string>& hostPaths) {
  // Stops at the first path that fails; windowsPathOf reports its own problem. On success there is
  // one Mod per path, in the order given.
  std::vector<Mod> mods;
  for (const std::string& p : hostPaths) {
    auto path = windowsPathOf(p);
    if (!path) return std::nullopt;
    ModRead read = readModFile(*path);
    if (!read.problem.empty()) {
      sayLine(stderr, read.problem + ru(". Мод не принят."));
      return std::nullopt;
    }
    mods.push_back(std::move(read.mod));
  }
  return mods;
}

int make(const std::vector<std::string>& args) {
  std::vector<std::string> positional, schemas;
  std::string output;
  Mod manifest;
  // A mod has version "1" unless --version says otherwise.
  manifest.version = "1";
  bool named = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Every argument of two or more characters that begins with a dash takes the next argument as
    // its value, before the option is recognised. A later repeat of an option overwrites the
    // earlier one.
    if (a.size() > 1 && a[0] == '-') {
      if (i + 1 >= args.size()) return usage(a + " needs a value");
      const std::string& v = args[++i];
      std::string* text = a == "--name" ? &manifest.name
                          : a == "--version" ? &manifest.version
                          : a == "--author" ? &manifest.author
                          : a == "--description" ? &manifest.description
                          : nullptr;
      if (text) {
        auto cp = cp1251Argument(a.c_str(), v);
        if (!cp) return ExitUsage;
        *text = *cp;
        // Records that --name was given at all; what the name may contain is checked by isModName
        // below.
        named = named || a == "--name";
      } else if (a == "-o" || a == "--output") {
        output = v;
      } else if (a == "--game") {
        if (v != "SINGL" && v != "LMP") return usage("--game takes SINGL or LMP");
        manifest.game = v;
      } else if (a == "--schema") {
        std::string folder = v;
        for (char& c : folder)
          if (c == '/') c = '\\';
        folder = withTrailingBackslash(folder);
        if (!findSchema(folder)) return usage("unknown section " + v + " (the list: kessik-db --help)");
        // --schema may be repeated. "items/2" is stored as "items\2\", the form findSchema
        // accepted.
        schemas.push_back(folder);
      } else {
        return usage("unknown option " + a);
      }
      continue;
    }
    positional.push_back(a);
  }
  if (positional.size() != 2) return usage("make takes BASE_ROOT and MODDED_ROOT");
  if (output.empty()) return usage("make needs -o FILE.kmod");
  if (!named) return usage("make needs --name NAME");
  if (!isModName(manifest.name)) {
    sayLine(stderr, ru("Имя мода ") + manifest.name + ru(" не годится: оно пустое или в нём разделитель пути."));
    return ExitFailed;
  }
  auto base = existingFolder(positional[0]);
  // Each step runs only when the one before succeeded, so only the first problem is reported. Each
  // helper prints its own message.
  auto modded = base ? existingFolder(positional[1]) : std::nullopt;
  auto file = modded ? windowsPathOf(output) : std::nullopt;
  if (!file) return ExitFailed;
  // The base tree must hold at least one section the program knows.
  if (sectionsOfRoot(*base).empty()) {
    sayNoKnownSection(*base);
    return ExitFailed;
  }
  manifest.made = nowUtc();
  const MadeMod made = makeMod(*base, *modded, manifest, schemas);
  // The notes from makeMod are printed even when there turn out to be no changes.
  for (const auto& note : made.notes) sayLine(stderr, note);
  if (made.changes == 0) {
    sayLine(stderr, ru("Изменений нет: деревья ") + *base + ru(" и ") + *modded + ru(" одинаковы. Мод не записан."));
    return ExitFailed;
  }
  // What the readers of the mod would refuse (a mask repeated where masks are
  // unique, a value the row's codec refuses) is not written.
  const ModRead again = readModText(modText(made.mod));
  // The mod is written as text and read back by the same reader the show and check commands use.
  // Anything that reader refuses stops the file from being written.
  if (!again.problem.empty()) {
    sayLine(stderr, again.problem + ru(". Мод не записан."));
    return ExitFailed;
  }
  const std::string problem = writeModFile(*file, made.mod);
  if (!problem.empty()) {
    sayLine(stderr, problem);
    return ExitFailed;
  }
  // Reports the number of sections in the mod and the number of changes makeMod counted.
  sayLine(stdout, ru("Мод записан: ") + *file + ru("; разделов: ") + std::to_string(made.mod.sections.size()) +
                      ru(", изменений: ") + std::to_string(made.changes) + ".");
  return ExitOk;
}

// Example: mask "blood", occurrence 2, file hint 7 give «blood» #2 (файл 7). Occurrence 1 is left
// out of the text.
std::string placeText(const ModPlace& p) {
  std::string s = ru("«") + p.mask + ru("»");
  if (p.occurrence != 1) s += " #" + std::to_string(p.occurrence);
  return s + ru(" (файл ") + std::to_string(p.fileHint) + ")";
}

int show(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage("show takes one FILE.kmod");
  auto mods = readMods(args);
  if (!mods) return ExitFailed;
  // readMods returns one mod per path, and there is exactly one path here, so front exists.
  const Mod& mod = mods->front();
  sayLine(stdout, ru("Мод: ") + mod.name + ru(", версия ") + mod.version);
  sayLine(stdout, ru("Автор: ") + mod.author);
  sayLine(stdout, ru("Описание: ") + mod.description);
  sayLine(stdout, ru("Игра: ") + mod.game + ru("; сделан ") + mod.made + ru("; формат ") + std::to_string(mod.format));
  for (const ModSection& s : mod.sections) {
    sayLine(stdout, "");
    sayLine(stdout, s.name + ru(": изменено записей ") + std::to_string(s.changed.size()) + ru(", добавлено ") +
                        std::to_string(s.added.size()) + ru(", удалено ") + std::to_string(s.removed.size()) +
                        ru("; отпечаток ") + s.fingerprint);
    for (const ModChangedRecord& r : s.changed)
      for (const ModFieldChange& f : r.fields)
        sayLine(stdout, "  " + placeText(r.place) + ": " + f.key + ": " + f.from + " -> " + f.to);
    for (const ModWholeRecord& r : s.added) sayLine(stdout, ru("  + ") + placeText(r.place));
    for (const ModWholeRecord& r : s.removed) sayLine(stdout, ru("  - ") + placeText(r.place));
  }
  return ExitOk;
}

int check(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage("check takes SOURCE_ROOT and at least one FILE.kmod");
  auto root = existingFolder(args[0]);
  if (!root) return ExitFailed;
  auto mods = readMods(std::vector<std::string>(args.begin() + 1, args.end()));
  if (!mods) return ExitFailed;
  int conflicts = 0, applies = 0, present = 0;
  for (const ModCheckLine& line : checkMods(*root, *mods)) {
    sayLine(stdout, line.text);
    // Each bool counts as 0 or 1. Only conflicts decide the exit status; the lines that would
    // apply or are already there do not.
    conflicts += line.verdict == ModVerdict::Conflict;
    applies += line.verdict == ModVerdict::Applies;
    present += line.verdict == ModVerdict::Present;
  }
  // The totals go to standard error, so standard output holds only the per-change lines.
  sayLine(stderr, ru("Применится: ") + std::to_string(applies) + ru("; уже есть: ") + std::to_string(present) +
                      ru("; конфликтов: ") + std::to_string(conflicts) + ".");
  return conflicts == 0 ? ExitOk : ExitFailed;
}

}  // namespace

int commandMod(const std::vector<std::string>& args) {
  if (args.empty()) return usage("");
  // The subcommand gets its arguments without its own name.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "make") return make(rest);
  if (args[0] == "show") return show(rest);
  if (args[0] == "check") return check(rest);
  return usage("unknown mod command " + args[0]);
}

}  // namespace kessik::tool
