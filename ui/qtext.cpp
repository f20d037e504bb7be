/*
 * Every conversion between the program's cp1251 bytes and QString passes through UTF-8. fromQ
 * gives nothing when a character has no cp1251 form, and the refusal messages name the first such
 * character by its code point. Paths go between Windows form and host form through
 * std::filesystem, with u8string bridging to QString's UTF-8.
 */
#include "ui/qtext.h"

#include <QList>

#include <cstdio>

#include "platform/host.h"
#include "util/cp1251.h"
#include "util/notify.h"

namespace kessik {

std::string appTitle() { return ru("Редактор части ресурсов ЗМ "); }

QString toQ(std::string_view cp1251) {
  const std::string utf8 = cp1251ToUtf8(cp1251);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::optional<std::string> fromQ(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // The result is empty when utf8ToCp1251 refuses a character.
  return utf8ToCp1251(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

std::string unmappableMessage(std::string_view utf8Character) {
  // Name the character by its code so that the message itself stays in cp1251.
  const QString ch = QString::fromUtf8(utf8Character.data(), static_cast<qsizetype>(utf8Character.size()));
  // An empty input gives code 0.
  const char32_t code = ch.isEmpty() ? 0 : ch.toUcs4().value(0);
  char buf[16];
  // At least four hex digits: code 0x1F600 is written "U+1F600" and code 0x41 is written "U+0041".
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(code));
  return ru("Символ ") + buf +
         ru(" нельзя записать в кодировке Windows-1251, в которой хранятся тексты игры. Текст с ним не "
            "принимается: уберите или замените этот символ.");
}

std::string unmappableTextMessage(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const auto bad = firstUnmappable(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
  // When no character is unmappable, the empty string goes in and the message names code 0.
  return unmappableMessage(std::string_view(bad.value_or("")));
}

std::string refusedCellMessage(const QString& text, const std::string& rowName) {
  return unmappableTextMessage(text) + "\n" + rowName + ru(": текст не принят, ячейка осталась прежней.");
}

std::optional<std::string> fromQOrRefuse(const QString& text) {
  if (auto bytes = fromQ(text)) return bytes;
  // The message goes through messageDialog with an error icon.
  messageDialog(Icon::Error, unmappableTextMessage(text));
  return std::nullopt;
}

QString toHostQ(std::string_view windowsPath) {
  const auto host = platform::toHost(windowsPath);
  // A Windows path with no host form comes back as an empty QString.
  if (!host) return {};
  const std::u8string u8 = host->u8string();
  // u8string holds char8_t, so its bytes are reinterpreted as char for fromUtf8.
  return QString::fromUtf8(reinterpret_cast<const char*>(u8.data()), static_cast<qsizetype>(u8.size()));
}

std::optional<std::string> fromHostQ(const QString& hostPath) {
  // An empty path, as from a cancelled dialog, gives nothing before any conversion.
  if (hostPath.isEmpty()) return std::nullopt;
  const QByteArray utf8 = hostPath.toUtf8();
  std::u8string u8(reinterpret_cast<const char8_t*>(utf8.constData()), static_cast<size_t>(utf8.size()));
  return platform::fromHost(std::filesystem::path(u8));
}

}  // namespace kessik
