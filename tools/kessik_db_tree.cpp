// The commands of kessik-db over a whole source root: check, diff, and the
// sheets of every section written to or applied from one folder.
#include <cstdio>
#include <string>
#include <vector>

#include "editors/schemas/tree.h"
#include "kessik_db.h"
#include "util/cp1251.h"
#include "platform/files.h"
#include "util/paths.h"

namespace kessik::tool {

// args[0] is the root. Remarks go to stdout and the summary to stderr. A root with no known
// section fails before the check, and any remark fails the command.
int commandCheck(const std::vector<std::string>& args) {
  auto root = existingFolder(args[0]);
  if (!root) return ExitFailed;
  const auto sections = sectionsOfRoot(*root);
  if (sections.empty()) {
    sayNoKnownSection(*root);
    return ExitFailed;
  }
  const auto lines = checkTree(*root);
  for (const auto& line : lines) sayLine(stdout, line);
  sayLine(stderr, ru("Проверено разделов: ") + std::to_string(sections.size()) + ru("; замечаний: ") +
                  std::to_string(lines.size()) + ".");
  return lines.empty() ? ExitOk : ExitFailed;
}

int commandDiff(const std::vector<std::string>& args) {
  auto a = existingFolder(args[0]);
  // The second folder is checked only when the first exists, so one bad argument gives one
  // message.
  auto b = a ? existingFolder(args[1]) : std::nullopt;
  // As diff(1): 0 the same, 1 different, 2 trouble.
  if (!a || !b) return ExitUsage;
  const auto lines = diffTrees(*a, *b);
  for (const auto& line : lines) sayLine(stdout, line);
  // Any reported difference gives ExitFailed, the "different" code.
  return lines.empty() ? ExitOk : ExitFailed;
}

// A path that does not convert is reported here, by windowsPathOf, and counts as no source root.
bool isSourceRootArgument(const std::string& hostPath) {
  auto folder = windowsPathOf(hostPath);
  return folder && isSourceRoot(withTrailingBackslash(*folder));
}

int exportWholeTree(const std::string& rootArg, const std::string& outputArg) {
  auto root = existingFolder(rootArg);
  auto out = windowsPathOf(outputArg);
  // The output folder need not exist yet; only the root must.
  if (!root || !out) return ExitFailed;
  // The sheets are read from the root: they are written nowhere in it.
  if (isWithinFolder(*out, *root)) {
    sayLine(stderr, ru("Папка ") + withTrailingBackslash(*out) + ru(" лежит внутри папки исходника ") + *root +
                    ru(", которую выгрузка читает. Выберите папку вне ее. Ничего не записано."));
    return ExitFailed;
  }
  TreeExport r = exportTree(*root, withTrailingBackslash(*out));
  for (const auto& p : r.problems) sayLine(stderr, p);
  sayLine(stdout, ru("Разделов записано: ") + std::to_string(r.sections) + ru(" в ") + withTrailingBackslash(*out) + ".");
  // Unreadable records are reported after the summary, and they fail the exit code too.
  const bool unreadable = reportUnreadable(r.unreadable);
  return r.problems.empty() && !unreadable ? ExitOk : ExitFailed;
}

int importWholeTree(const std::string& rootArg, const std::string& sheetsArg) {
  auto root = existingFolder(rootArg);
  // The sheets folder is checked only when the root exists.
  auto sheets = root ? existingFolder(sheetsArg) : std::nullopt;
  if (!root || !sheets) return ExitFailed;
  TreeImport r = importTree(*root, *sheets);
  // Any problem means nothing was written, so the count of errors always follows.
  if (!r.problems.empty()) {
    for (const auto& p : r.problems) sayLine(stderr, p);
    sayLine(stderr, ru("Ничего не записано: ошибок ") + std::to_string(r.problems.size()) + ".");
    return ExitFailed;
  }
  sayLine(stdout, ru("Разделов: ") + std::to_string(r.sections) + ru("; изменено записей: ") + std::to_string(r.changed) +
                  ru(" из ") + std::to_string(r.lines) + ".");
  const bool skipped = reportSkipped(r.skipped);
  return r.writeFailed || skipped ? ExitFailed : ExitOk;
}

}  // namespace kessik::tool
